#pragma once
// The ball on, shown on the main page while "按规则选球" is ticked: each tracker tick reads the table the
// live watch (aim/live_preview.h) last saw at rest into the record, and the line names the ball on; a click
// on the line mends what QJX cannot see.
#include "aim/ball_on.h"
#include "core/aim_state.h"
#include "platform/ports.h"

namespace qjx {

// The tracker's half-second tick, after the live watch's: a new rest of the table goes into the record, and
// the line shows the ball on (hidden until the table has been seen at rest).
void BallOnTick(const AimState& state, Platform& platform);

// The tracking tick has run: with no table to aim at (none, covered, minimised, unknown), or the box
// unticked, the line goes.
void BallOnAfterTracking(const AimState& state, Platform& platform, bool trackerRunning);

// The player clicked the line.
void BallOnClicked(const AimState& state, Platform& platform);

}  // namespace qjx
