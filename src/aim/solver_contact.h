#pragma once
// One coordinate of a contact point: where the cue ball's centre must be when it strikes the object
// ball so that the object ball runs to the target.
#include <cstdint>
#include <optional>

#include "core/numeric.h"

namespace qjx {

// radius: the ball radius; delta: ball minus target on this axis (window-relative); distance: ball to
// target; ballScreen: the ball centre on this axis in screen pixels; windowEdge: GameLeft or GameTop.
// Evaluated in double in exactly this order, so results match to the last bit: 2R, times delta, over
// distance, plus the ball's screen coordinate, minus the window edge. Nothing when the value cannot be
// a 16-bit coordinate (zero distance, or out of range).
inline std::optional<std::int16_t> ContactCoordinate(float radius, std::int64_t delta, double distance,
                                                     std::int64_t ballScreen, std::int64_t windowEdge) {
    double v = double(2.0f * radius);
    v = v * double(delta);
    v = v / distance;
    v = v + double(ballScreen);
    v = v - double(windowEdge);
    return ToInt16(v);
}

}  // namespace qjx
