#include "tracking/table_classifier.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"
#include "tracking/table_size.h"

namespace qjx {

const PocketGeometry kPocketGeometry[5] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    {{35, 400, 765}, {58, 50, 58}, {430, 438, 430}},   // snooker, normal window
    {{44, 513, 981}, {67, 58, 67}, {544, 553, 544}},   // snooker, enlarged window
    {{56, 400, 743}, {81, 72, 81}, {412, 418, 412}},   // 8/9-ball, normal window
    {{72, 512, 952}, {95, 83, 95}, {520, 530, 520}},   // 8/9-ball, enlarged window
};

KindProbeResult MatchKindProbe(Colour c) {
    switch (c) {
        case kSnookerNormalColour: return {KindProbeVerdict::Recognised, SnookerNormal};
        case kSnookerEnlargedColour: return {KindProbeVerdict::Recognised, SnookerEnlarged};
        case kPoolNormalColour: return {KindProbeVerdict::Recognised, PoolNormal};
        case kPoolEnlargedColour: return {KindProbeVerdict::NeedsPoolProbe, PoolEnlarged};
        default: break;
    }
    for (Colour cloth : kNonGreenClothColours)
        if (c == cloth) return {KindProbeVerdict::NonGreenCloth, NoTable};
    return {KindProbeVerdict::Unrecognised, UnknownTable};
}

void FillPockets(AimState& state, std::uint8_t kind) {
    if (!AimableKind(kind)) return;
    const PocketGeometry& g = kPocketGeometry[kind];
    // The calibration offsets are logical pixels like the geometry: on a stretched window a press of
    // F5..F8 moves the pockets by 5 * s physical pixels.
    const int percent = ValidScalePercent(state.GameScalePercent);
    auto place = [percent](std::int16_t logical) { return Saturate16(ToPhysical(logical, percent)); };
    for (int i = 0; i < 3; ++i) {
        state.PocketX[1 + i] = place(Add16(state.TableLeft, g.x[i]));
        state.PocketX[4 + i] = place(Add16(state.TableLeft, g.x[i]));
        state.PocketY[1 + i] = place(Add16(state.TableTop, g.top[i]));
        state.PocketY[4 + i] = place(Add16(state.TableTop, g.bottom[i]));
    }
}

namespace {

// Below the bottom-middle pocket by the ball's radius and 2 (2 * s on a stretched window), in single
// precision as the radius is stored: 438 + 10.2f + 2 must round like 450.2f does.
int BelowBottomPocket(const AimState& state) {
    const int percent = ValidScalePercent(state.GameScalePercent);
    const float margin = percent == kUnscaledPercent ? 2.0f : static_cast<float>(ScaleLength(2.0, percent));
    float height = static_cast<float>(state.PocketY[5]) + state.BallRadius;
    height = height + margin;
    if (!std::isfinite(height)) return 0;
    const double rounded = RoundHalfEven(static_cast<double>(height));
    if (rounded < 0.0) return 0;
    if (rounded > 1e6) return 1000000;  // a radius measured as nonsense must not ask for a giant window
    return static_cast<int>(rounded);
}

// The bottom of the bare table's picture: the window's top down to the bottom rail, stretched with it.
int PictureBottom(const AimState& state) {
    if (const auto scaled = ScaledTemplateSize(state.TableKind, state.GameWidth, state.GameHeight)) return scaled->height;
    const auto size = TemplateSizeOf(state.TableKind);
    return size ? size->height : 0;
}

}  // namespace

int OverlayHeight(const AimState& state) {
    // Just below the bottom pocket is too short for what is drawn round the bottom pockets (a ring of
    // radius R + 2, an aim's circle before the first locate measured R): the overlay reaches down to the
    // bottom rail, which the preview and the aims never draw below. Transparent and click-through, the
    // extra rows change nothing else. Pockets fine-tuned further down still take it below them.
    return std::max(PictureBottom(state), BelowBottomPocket(state));
}

const wchar_t* KindStatus(std::uint8_t kind) {
    switch (kind) {
        case SnookerNormal: return L"状态：斯诺克原始窗口";
        case SnookerEnlarged: return L"状态：斯诺克放大窗口";
        case PoolNormal: return L"状态：8,9球原始窗口";
        case PoolEnlarged: return L"状态：8,9球放大窗口";
        default: return L"";
    }
}

}  // namespace qjx
