// preview_timing: how long a cursor move takes to reach the screen as the shot preview's new lines.
//
// It shows the stand-in game in this process (the enlarged 8/9-ball table, a cue ball below a red ball),
// lets the tracking tick recognise it and the preview map the resting table, installs the mouse hook as
// QJX.exe does, then moves the real cursor by a system input event between two points on the cloth, n
// times, and times each move until a pixel of the cue ball's new path shows white on the screen (and,
// moving back, until it shows the cloth again). The screen is read with one-pixel copies. Also the time
// each redraw spends in the preview itself (compute, shapes, overlay), and the moves the hook merged.
//
//   preview_timing [--n N]
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "aim/live_preview.h"
#include "core/app_context.h"
#include "input/win32/mouse_hook.h"
#include "platform/banded_capture.h"
#include "platform/overlay_free_screen.h"
#include "platform/quiet.h"
#include "platform/win32/cursor.h"
#include "platform/win32/desktop.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/screen_capture.h"
#include "shell/win32/overlay.h"
#include "standin/app/standin_window.h"
#include "standin/render/scene_args.h"
#include "table/win32/template_source.h"
#include "timing_stats.h"
#include "timing_standin.h"
#include "tracking/tracking_tick.h"

namespace {

using namespace qjx;
using namespace qjx::win32;

std::wstring DefaultTemplateFolder() {
    std::wstring folder = L"Z:";  // Wine shows the host's root as drive Z:
    for (const char* c = QJX_SOURCE_DIR; *c; ++c) folder += *c == '/' ? L'\\' : wchar_t(*c);
    return folder + L"\\resources\\";
}

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return double(to.QuadPart - from.QuadPart) * 1e6 / double(frequency.QuadPart);
}

void MoveCursor(POINT to) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG((to.x * 65535LL + (w - 1) / 2) / (w - 1));
    in.mi.dy = LONG((to.y * 65535LL + (h - 1) / 2) / (h - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

// The redraws the hook asked for, and what they cost.
struct Redraws {
    long count = 0;
    std::vector<double> micros;
    LARGE_INTEGER frequency{};
};
Redraws g_redraws;

}  // namespace

int main(int argc, char** argv) {
    standin::win32::EnableDpiAwareness();
    int n = 100;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--n") n = std::max(1, std::atoi(argv[i + 1]));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    g_redraws.frequency = frequency;

    auto game = timing::StartStandin("--kind 4 --at 0,0 --ball 512,420 --ball 512,300,0x1C1CC8");
    if (!game) return 1;

    AimState state;
    FillBallRadiusTable(state);
    Win32Desktop rawDesktop;
    Win32ScreenCapture rawScreen;
    Win32MessagePump pump;
    Win32Cursor cursor;
    OverlayWindow overlay;
    overlay.Create(GetModuleHandleW(nullptr));
    overlay.VerifyLeftOutOfCopies(rawScreen, Rect{0, 0, 16, 16});
    OverlayFreeScreen screen(rawScreen, rawDesktop, &overlay);
    OverlayFreeDesktop desktop(rawDesktop, screen);
    BandedCapture plain(rawScreen);
    FixedOptions options{TriggerMode::RightButton, false, true};
    QuietShell shell;
    Surfaces surfaces;
    LoadTemplates(GetModuleHandleW(nullptr), 0, DefaultTemplateFolder(), surfaces);
    LivePreview preview;
    Platform platform{desktop, screen, pump, cursor, overlay, options, shell, surfaces, nullptr, nullptr, &preview, &plain};
    AppContext context{state, platform};

    TrackingTick(state, platform);
    if (state.TableKind != 4) {
        std::printf("the table was not recognised (kind %d)\n", state.TableKind);
        return 1;
    }
    // Two points on the cloth above the cue ball, to its left and right: each move draws the cue ball's path
    // towards the other side. The pixel watched lies 60 pixels along the path to B, clear of both balls.
    const POINT a{state.GameLeft + 380, state.GameTop + 330}, b{state.GameLeft + 644, state.GameTop + 330};
    const double dx = 644 - 512, dy = 330 - 420, len = std::hypot(dx, dy);
    const POINT watched{LONG(std::lround(state.GameLeft + 512 + 60 * dx / len)),
                        LONG(std::lround(state.GameTop + 420 + 60 * dy / len))};
    MoveCursor(a);
    timing::Pump(100);
    state.CursorPos = cursor.Position();
    for (int i = 0; i < 4 && !preview.atRest; ++i) {
        PreviewTick(state, platform, preview);
        timing::Pump(200);
    }
    if (!preview.atRest) {
        std::printf("the preview's map of the resting table was not taken\n");
        return 1;
    }

    OnCursorMoves([](AppContext& ctx, POINT at) {
        LARGE_INTEGER s, e;
        QueryPerformanceCounter(&s);
        PreviewCursorMoved(ctx.state, ctx.platform, *ctx.platform.preview, Point{at.x, at.y});
        QueryPerformanceCounter(&e);
        ++g_redraws.count;
        g_redraws.micros.push_back(Microseconds(s, e, g_redraws.frequency));
    });
    InstallMouseHook(context);
    WatchCursorMoves(true);
    if (state.MouseHookHandle == 0) {
        std::printf("the mouse hook was refused\n");
        return 1;
    }

    Image one;
    auto read = [&] {
        rawScreen.Capture(Rect{watched.x, watched.y, watched.x + 1, watched.y + 1}, one);
        return one.pixels.empty() ? Colour(0) : one.pixels[0];
    };
    timing::Pump(300);
    const Colour cloth = read();
    std::vector<double> shown, gone;
    int timeouts = 0;
    for (int i = 0; i < n; ++i) {
        for (const bool toB : {true, false}) {
            LARGE_INTEGER s, now;
            QueryPerformanceCounter(&s);
            MoveCursor(toB ? b : a);
            bool done = false;
            do {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
                const Colour c = read();
                done = toB ? c == 0xFFFFFF : c == cloth;
                QueryPerformanceCounter(&now);
            } while (!done && Microseconds(s, now, frequency) < 500000.0);
            if (!done) ++timeouts;
            else (toB ? shown : gone).push_back(Microseconds(s, now, frequency));
            timing::Pump(30);
        }
    }
    RemoveMouseHook(state);
    std::printf("preview timing, n = %d moves each way, cloth 0x%06X at (%ld, %ld), timeouts %d\n", n, unsigned(cloth),
                watched.x, watched.y, timeouts);
    if (!shown.empty()) timing::PrintSummary("move -> new line shown", timing::Summarise(shown), 26);
    if (!gone.empty()) timing::PrintSummary("move back -> line gone", timing::Summarise(gone), 26);
    if (!g_redraws.micros.empty()) timing::PrintSummary("one redraw (hook's call)", timing::Summarise(g_redraws.micros), 26);
    std::printf("  redraws %ld for %d moves\n", g_redraws.count, 2 * n);
    return timeouts == 0 ? 0 : 1;
}
