#pragma once
// How the locator takes its copy of the game window, and how far from the cursor it can ever read.
#include <cstdint>
#include <limits>

#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

enum class LocateCapture {
    // Only the pixels a locate around this cursor can reach: a few hundred microseconds less inside the
    // mouse hook, which Windows drops silently once a call overruns its timeout.
    Neighbourhood,
    // The whole capture surface, as a plain screen copy would take it. Kept to prove the two agree.
    FullWindow,
};

// Farthest a chord scan reads from its origin, and the largest radius searched.
inline constexpr int kMaxScanDistance = 50;

// The window-relative rectangle (right and bottom exclusive) that a locate with the cursor at window
// position (px, py) can read, before clipping to the capture surface: the horizontal chord reaches
// 50 either side; the vertical chord runs on a column at most 24 from the cursor (half of |L - R| <= 49)
// and reaches 50 up and down; the radius probe runs from that column to 50 right of it on a row at
// most 24 from the cursor.
inline Rect LocateReach(std::int64_t px, std::int64_t py) {
    constexpr std::int64_t kCentreShift = 24;  // half(49) and half(-49), halves going to even
    auto clamp32 = [](std::int64_t v) {
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        return std::int32_t(v < lo ? lo : v > hi ? hi : v);
    };
    return Rect{clamp32(px - kMaxScanDistance), clamp32(py - kMaxScanDistance),
                clamp32(px + kCentreShift + kMaxScanDistance + 1), clamp32(py + kMaxScanDistance + 1)};
}

Point LocateBallWith(AimState& state, Platform& platform, Point cursor, LocateCapture mode);

}  // namespace qjx
