#pragma once
// The radius grid of the ball locator and the sizes a ball of each table kind may measure.
#include <cstdint>

#include "core/aim_state.h"

namespace qjx {

inline constexpr double kRadiusStep = 0.1;

// One step of the radius estimate: added in double, stored back in single precision. The estimate
// therefore drifts from exact tenths (10 - 0.1 is kept as 9.8999996), and the size bands see the drift.
inline float StepRadius(float r, double by) { return float(double(r) + by); }

// Whether a measured radius fits a ball of this table kind; both bounds inclusive.
inline bool InSizeBand(std::uint8_t kind, float r) {
    struct Band {
        float low, high;
    };
    constexpr Band kBands[5] = {{0.0f, -1.0f}, {10.0f, 11.0f}, {13.0f, 14.0f}, {12.0f, 13.0f}, {15.0f, 17.0f}};
    if (!AimableKind(kind)) return false;
    return r >= kBands[kind].low && r <= kBands[kind].high;
}

}  // namespace qjx
