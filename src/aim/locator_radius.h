#pragma once
// The radius grid of the ball locator and the sizes a ball of each table kind may measure.
#include <cstdint>

#include "core/aim_state.h"

namespace qjx {

inline constexpr double kRadiusStep = 0.1;

// How far, in physical pixels, a stretched window's filtered ball edge may reach beyond the ball.
inline constexpr double kBlendedEdge = 1.0;

// One step of the radius estimate: added in double, stored back in single precision. The estimate
// therefore drifts from exact tenths (10 - 0.1 is kept as 9.8999996), and the size bands see the drift.
inline float StepRadius(float r, double by) { return float(double(r) + by); }

// Whether a measured radius fits a ball of this table kind; both bounds inclusive. On a window stretched
// by `scalePercent` the band is stretched alike, and its top is one physical pixel higher: the stretch's
// filter blends every ball's outline into the cloth, so the pixels that differ from the bare table reach
// up to one pixel beyond the stretched ball (measured: up to 0.85 pixel over, at 125 % to 250 %).
inline bool InSizeBand(std::uint8_t kind, float r, int scalePercent = kUnscaledPercent) {
    struct Band {
        float low, high;
    };
    constexpr Band kBands[5] = {{0.0f, -1.0f}, {10.0f, 11.0f}, {13.0f, 14.0f}, {12.0f, 13.0f}, {15.0f, 17.0f}};
    if (!AimableKind(kind)) return false;
    const int percent = ValidScalePercent(scalePercent);
    if (percent == kUnscaledPercent) return r >= kBands[kind].low && r <= kBands[kind].high;
    return r >= float(ScaleLength(kBands[kind].low, percent)) &&
           r <= float(ScaleLength(kBands[kind].high, percent) + kBlendedEdge);
}

// The nominal radius of a ball of `kind` on the window as it is now: BallRadiusTable(kind), stretched by
// the display scale. Exactly the table's value when the window is not stretched.
inline float ScaledBallRadius(const AimState& state, std::uint8_t kind) {
    if (!AimableKind(kind)) return 0.0f;
    const int percent = ValidScalePercent(state.GameScalePercent);
    const float r = state.BallRadiusTable[kind];
    return percent == kUnscaledPercent ? r : float(ScaleLength(double(r), percent));
}

}  // namespace qjx
