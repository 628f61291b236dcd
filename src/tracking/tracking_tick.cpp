#include "tracking/tracking_tick.h"

#include <cstdint>
#include <span>

#include "core/notices.h"
#include "tracking/game_locator.h"
#include "tracking/table_classifier.h"

namespace qjx {
namespace {

// The colours a probe gives a meaning to: on a stretched window a neighbour showing one of them counts.
constexpr Colour kKindProbeColours[] = {kSnookerNormalColour, kSnookerEnlargedColour, kPoolNormalColour,
                                        kPoolEnlargedColour,  kNonGreenClothColours[0], kNonGreenClothColours[1],
                                        kNonGreenClothColours[2]};
constexpr Colour kPoolProbeColours[] = {kPoolEnlargedConfirmColour};
constexpr Colour kFrameProbeColours[] = {kFrameColour};

bool OneOf(Colour c, std::span<const Colour> wanted) {
    for (Colour w : wanted)
        if (c == w) return true;
    return false;
}

// What the probe at logical point `at` sees. Unscaled: the one pixel there. On a stretched window: the
// physical pixel covering the logical probe's centre, or, since the stretch blends edges, the first of
// its eight neighbours that shows one of `wanted`; the 3 x 3 block is copied in one go rather than read
// pixel by pixel. Positions are summed in 64 bits: a window near the 16-bit limit just reads off screen.
Colour Probe(const AimState& state, Platform& platform, Point at, std::span<const Colour> wanted) {
    const int percent = ValidScalePercent(state.GameScalePercent);
    const std::int64_t x = std::int64_t(state.GameLeft) + ToPhysical(at.x, percent);
    const std::int64_t y = std::int64_t(state.GameTop) + ToPhysical(at.y, percent);
    if (percent == kUnscaledPercent) return platform.desktop.ScreenPixel(int(x), int(y));
    Image block;
    if (!platform.screen.Capture(Rect{int(x - 1), int(y - 1), int(x + 2), int(y + 2)}, block) || block.width != 3 ||
        block.height != 3)
        return platform.desktop.ScreenPixel(int(x), int(y));
    const Colour centre = block.At(1, 1);
    if (OneOf(centre, wanted)) return centre;
    for (const Colour c : block.pixels)
        if (OneOf(c, wanted)) return c;
    return centre;
}

void StopTracking(Platform& platform, const wchar_t* status) {
    platform.shell.SetStatus(status);
    platform.overlay.Clear();
    platform.shell.SetTrackerEnabled(false);
}

void ClothCheck(AimState& state, Platform& platform) {
    if (Probe(state, platform, kFrameProbe, kFrameProbeColours) != kFrameColour || state.GreenWarningShown) return;
    // Set before the box: the box runs a nested message loop in which another tick may arrive.
    state.GreenWarningShown = kTrue;
    platform.shell.ShowGreenWarning();
}

void Layout(AimState& state, Platform& platform) {
    platform.surfaces.captureWidth = state.GameWidth;
    platform.surfaces.captureHeight = state.GameHeight;
    // A stretched window's picture is asked for here, so that one saved or learned since the last tick is
    // read now rather than by the next aim, which may run inside the mouse hook.
    ScaledTables* tables = platform.surfaces.scaledTables;
    if (tables && ValidScalePercent(state.GameScalePercent) != kUnscaledPercent && AimableKind(state.TableKind))
        tables->Find(state.TableKind, state.GameWidth, state.GameHeight);
    platform.overlay.Place(state.GameLeft, state.GameTop, state.GameWidth, OverlayHeight(state));
}

}  // namespace

bool TableShownNow(const AimState& state, Platform& platform) {
    if (!AimableKind(state.TableKind)) return false;
    KindProbeResult match = MatchKindProbe(Probe(state, platform, kKindProbe, kKindProbeColours));
    if (match.verdict == KindProbeVerdict::NeedsPoolProbe &&
        Probe(state, platform, kPoolProbe, kPoolProbeColours) == kPoolEnlargedConfirmColour)
        match.verdict = KindProbeVerdict::Recognised;
    return match.verdict == KindProbeVerdict::Recognised && match.kind == state.TableKind &&
           Probe(state, platform, kFrameProbe, kFrameProbeColours) == kFrameColour;
}

void TrackingTick(AimState& state, Platform& platform) {
    Desktop& desktop = platform.desktop;
    FindGameProcess(state, desktop);
    TellGameRights(platform.notices, desktop, state.GameProcessId);
    if (state.GameProcessId == 0) return StopTracking(platform, L"状态：游戏未启动");
    if (!GameNotMinimized(desktop)) return StopTracking(platform, L"状态：游戏处于最小化");

    platform.shell.SetTrackerEnabled(true);
    MeasureGameWindows(state, desktop, state.GameProcessId);
    state.GameScalePercent = std::int16_t(DetectScalePercent(state.GameWidth, state.GameHeight));

    KindProbeResult match = MatchKindProbe(Probe(state, platform, kKindProbe, kKindProbeColours));
    if (match.verdict == KindProbeVerdict::NeedsPoolProbe)
        match.verdict = Probe(state, platform, kPoolProbe, kPoolProbeColours) == kPoolEnlargedConfirmColour
                            ? KindProbeVerdict::Recognised
                            : KindProbeVerdict::NonGreenCloth;
    switch (match.verdict) {
        case KindProbeVerdict::Recognised:
            state.TableKind = match.kind;
            platform.shell.SetStatus(KindStatus(match.kind));
            FillPockets(state, match.kind);
            break;
        case KindProbeVerdict::NonGreenCloth:
            ClothCheck(state, platform);
            break;
        case KindProbeVerdict::NeedsPoolProbe:
        case KindProbeVerdict::Unrecognised:
            state.TableKind = UnknownTable;
            return StopTracking(platform, Probe(state, platform, kFrameProbe, kFrameProbeColours) == kFrameColour
                                              ? L"状态：未知类型。"
                                              : L"状态：游戏窗口被遮住。");
    }
    Layout(state, platform);
}

std::optional<std::wstring> ScaledWindowNotice(const AimState& state, Surfaces& surfaces) {
    const int percent = ValidScalePercent(state.GameScalePercent);
    if (percent == kUnscaledPercent || !AimableKind(state.TableKind)) return std::nullopt;
    ScaledTables* tables = surfaces.scaledTables;
    if (tables && tables->Find(state.TableKind, state.GameWidth, state.GameHeight)) return std::nullopt;
    const int learned = tables ? tables->LearnedPercent(state.TableKind, state.GameWidth, state.GameHeight) : 0;
    return ScaledTableNotice(percent, learned);
}

}  // namespace qjx
