#pragma once
// Turns the ball under the cursor into contact points for the six pockets and the chained target,
// draws them, picks the nearest pocket and places the cursor; and ends an aim.
#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

void ComputeAim(AimState& state, Platform& platform);
// The same for a cursor position the caller has just read: reading it again costs a round trip to the
// window system and tells nothing new.
void ComputeAimAt(AimState& state, Platform& platform, Point cursor);
void ClearAim(AimState& state, Platform& platform);

}  // namespace qjx
