#include "tracking/tracking_tick.h"

#include "core/notices.h"
#include "tracking/game_locator.h"
#include "tracking/table_classifier.h"

namespace qjx {
namespace {

// Probe positions are summed in 32 bits: a game window near the 16-bit limit just reads off screen.
Colour Probe(const AimState& state, Desktop& desktop, Point at) {
    return desktop.ScreenPixel(int(state.GameLeft) + at.x, int(state.GameTop) + at.y);
}

void StopTracking(Platform& platform, const wchar_t* status) {
    platform.shell.SetStatus(status);
    platform.overlay.Clear();
    platform.shell.SetTrackerEnabled(false);
}

void ClothCheck(AimState& state, Platform& platform) {
    if (Probe(state, platform.desktop, kFrameProbe) != kFrameColour || state.GreenWarningShown) return;
    // Set before the box: the box runs a nested message loop in which another tick may arrive.
    state.GreenWarningShown = kTrue;
    platform.shell.ShowGreenWarning();
}

void Layout(AimState& state, Platform& platform) {
    platform.surfaces.captureWidth = state.GameWidth;
    platform.surfaces.captureHeight = state.GameHeight;
    platform.overlay.Place(state.GameLeft, state.GameTop, state.GameWidth, OverlayHeight(state));
}

}  // namespace

void TrackingTick(AimState& state, Platform& platform) {
    Desktop& desktop = platform.desktop;
    FindGameProcess(state, desktop);
    TellGameRights(platform.notices, desktop, state.GameProcessId);
    if (state.GameProcessId == 0) return StopTracking(platform, L"状态：游戏未启动");
    if (!GameNotMinimized(desktop)) return StopTracking(platform, L"状态：游戏处于最小化");

    platform.shell.SetTrackerEnabled(true);
    MeasureGameWindows(state, desktop, state.GameProcessId);

    KindProbeResult match = MatchKindProbe(Probe(state, desktop, kKindProbe));
    if (match.verdict == KindProbeVerdict::NeedsPoolProbe)
        match.verdict = Probe(state, desktop, kPoolProbe) == kPoolEnlargedConfirmColour ? KindProbeVerdict::Recognised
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
            return StopTracking(platform, Probe(state, desktop, kFrameProbe) == kFrameColour
                                              ? L"状态：未知类型。"
                                              : L"状态：游戏窗口被遮住。");
    }
    Layout(state, platform);
}

}  // namespace qjx
