#pragma once
// Finds the ball under the cursor by difference against the bare-table template of the current kind.
#include <memory>

#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

// `cursor` in screen pixels. Returns a point in screen pixels and sets BallFound and BallRadius.
Point LocateBall(AimState& state, Platform& platform, Point cursor);

// The bare table a locate compares with for the window as it is now: the built-in template of the kind,
// or on a stretched window the picture of that kind and physical size, its top-left pixel at the
// window's. Null when there is none.
std::shared_ptr<const Image> BareTable(const AimState& state, Surfaces& surfaces);

}  // namespace qjx
