#pragma once
// The two-second tracking tick: finds and measures the game window, reports it in the status line,
// recognises the table, fills the pocket tables and lays the overlay over the game.
#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

void TrackingTick(AimState& state, Platform& platform);

}  // namespace qjx
