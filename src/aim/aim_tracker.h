#pragma once
// The half-second tracker tick: follows the cursor, aims in the automatic mode, re-aims, clears aims
// the cursor has left, and draws the rebound lines in the guide mode.
#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

void TrackerTick(AimState& state, Platform& platform);

}  // namespace qjx
