#pragma once
// How the locator takes its copy of the game window, and how far from the cursor it can ever read.
#include <cstdint>
#include <limits>

#include "platform/ports.h"
#include "core/aim_state.h"
#include "core/numeric.h"

namespace qjx {

enum class LocateCapture {
    // Only the pixels a locate around this cursor can reach: a few hundred microseconds less inside the
    // mouse hook, which Windows drops silently once a call overruns its timeout.
    Neighbourhood,
    // The whole capture surface, as a plain screen copy would take it. Kept to prove the two agree.
    FullWindow,
};

// Farthest a chord scan reads from its origin, and the largest radius searched (logical pixels).
inline constexpr int kMaxScanDistance = 50;

// The same on a window stretched by `scalePercent`: floor(50 * s) physical pixels.
inline constexpr int MaxScanDistance(int scalePercent) {
    return ScaleWhole(kMaxScanDistance, ValidScalePercent(scalePercent));
}

// The window-relative rectangle (right and bottom exclusive) that a locate with the cursor at window
// position (px, py) can read, before clipping to the capture surface: the horizontal chord reaches
// m = `maxScan` (50 unstretched) either side; the vertical chord runs on a column at most half(m - 1)
// from the cursor (24 for m = 50, halves going to even) and reaches m up and down; the radius probe runs
// from that column to m right of it on a row at most half(m - 1) from the cursor.
inline Rect LocateReach(std::int64_t px, std::int64_t py, int maxScan = kMaxScanDistance) {
    const std::int64_t reach = maxScan;
    const std::int64_t centreShift = std::int64_t(RoundHalfEven(double(maxScan - 1) / 2.0));
    auto clamp32 = [](std::int64_t v) {
        constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
        return std::int32_t(v < lo ? lo : v > hi ? hi : v);
    };
    return Rect{clamp32(px - reach), clamp32(py - reach), clamp32(px + centreShift + reach + 1),
                clamp32(py + reach + 1)};
}

Point LocateBallWith(AimState& state, Platform& platform, Point cursor, LocateCapture mode);

}  // namespace qjx
