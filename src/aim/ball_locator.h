#pragma once
// Finds the ball under the cursor by difference against the bare-table template of the current kind.
#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

// `cursor` in screen pixels. Returns a point in screen pixels and sets BallFound and BallRadius.
Point LocateBall(AimState& state, Platform& platform, Point cursor);

}  // namespace qjx
