#include "shell/win32/template_capture.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "table/bmp.h"
#include "platform/quiet.h"
#include "platform/overlay_free_screen.h"
#include "platform/win32/cursor.h"
#include "platform/win32/desktop.h"
#include "platform/win32/handles.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/screen_capture.h"
#include "shell/win32/overlay.h"
#include "table/win32/template_source.h"

namespace qjx::win32 {
namespace {

std::optional<std::wstring> Environment(const wchar_t* name) {
    wchar_t buffer[32] = {};
    const DWORD n = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer)) return std::nullopt;  // absent, or too long to be a number
    return std::wstring(buffer, n);
}

}  // namespace

CaptureOutcome CaptureTemplate(const std::wstring& folder, int waitSeconds, const std::function<void(int)>& sleep) {
    AimState state;
    FillBallRadiusTable(state);
    Win32Desktop rawDesktop;
    Win32ScreenCapture rawScreen;
    // The picture must not hold the drawings of a QJX that runs beside this one: its overlay is hidden
    // for any copy it covers (the tracking probes' and the template's).
    OtherOverlays others;
    OverlayFreeScreen screen(rawScreen, rawDesktop, &others);
    OverlayFreeDesktop desktop(rawDesktop, screen);
    Win32MessagePump pump;
    Win32Cursor cursor;
    QuietOverlay overlay;
    FixedOptions options{TriggerMode::Automatic};  // the tracking tick reads none of them
    QuietShell shell;
    Surfaces surfaces;
    Platform platform{desktop, screen, pump, cursor, overlay, options, shell, surfaces};

    CaptureOutcome outcome;
    outcome.failure = WaitForTable(state, platform, waitSeconds, sleep);
    if (outcome.failure != CaptureFailure::None) return outcome;

    const TemplateCropPlan plan = PlanTemplateCrop(state, VirtualScreen());
    outcome.kind = plan.kind;
    outcome.scalePercent = plan.scalePercent;
    outcome.path = folder + PlannedTemplatePath(plan);
    outcome.failure = plan.failure;
    if (outcome.failure != CaptureFailure::None) return outcome;

    if (folder.empty()) {  // the program's own path could not be had
        outcome.failure = CaptureFailure::WriteFailed;
        return outcome;
    }
    Image picture;
    if (!screen.Capture(plan.screenRect, picture)) {
        outcome.failure = CaptureFailure::ScreenUnread;
        return outcome;
    }
    // An existing folder is fine; any other failure shows when the file cannot be created in it.
    CreateDirectoryW((folder + L"templates").c_str(), nullptr);
    if (!WriteFileReplacing(outcome.path, EncodeBmp24(picture))) outcome.failure = CaptureFailure::WriteFailed;
    return outcome;
}

int RunTemplateCapture(HMODULE module) {
    const int waitSeconds = CaptureWaitSeconds(Environment(L"QJX_CAPTURE_WAIT_SECONDS"));
    const CaptureOutcome outcome = CaptureTemplate(ModuleFolder(module), waitSeconds, [](int ms) { Sleep(DWORD(ms)); });
    const bool ok = outcome.failure == CaptureFailure::None;
    const std::wstring text =
        CaptureMessage(outcome.failure, outcome.kind, outcome.path, waitSeconds, outcome.scalePercent);
    MessageBoxW(nullptr, text.c_str(), L"QJX", MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONWARNING));
    return ok ? 0 : 1;
}

}  // namespace qjx::win32
