// learn_timing: what learning the table adds to a tracking tick, on a real window.
//
// It shows the stand-in's scripted game (enlarged 8/9-ball table, felt cloth, balls moving every 200 ms)
// in this process and runs N tracking ticks with the real desktop. For each it times the learning step as
// the program runs it (the checks that the table is in view, the windows lying over it, the copy of the table's
// top part of the window in bands, counting it, and the learned picture once ready), and on its own the copy
// (at once and in bands) and the count. It prints median, 10th and 90th percentile, minimum and maximum in
// microseconds, and after how many ticks the table was learned. Nothing is written to disk.
//
//   learn_timing [--n N]
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "table/table_learning.h"
#include "platform/banded_capture.h"
#include "platform/quiet.h"
#include "platform/win32/cursor.h"
#include "platform/win32/desktop.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/screen_capture.h"
#include "table/win32/table_learning_host.h"
#include "standin/app/standin_window.h"
#include "standin/render/scene_args.h"
#include "timing_stats.h"
#include "timing_standin.h"
#include "tracking/tracking_tick.h"

namespace {

using namespace qjx;
using namespace qjx::win32;
using timing::Pump;

void Print(const char* what, const std::vector<double>& v) {
    if (!v.empty()) timing::PrintSummary(what, timing::Summarise(v), 26);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int n = 40;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == L"--n") n = std::max(1, _wtoi(argv[i + 1]));
    standin::win32::EnableDpiAwareness();
    auto game = timing::StartStandin("--kind 4 --at 0,0 --play 3 --step-ms 200");
    if (!game) return 1;

    AimState state;
    FillBallRadiusTable(state);
    Win32Desktop desktop;
    Win32ScreenCapture screen;
    Win32MessagePump pump;
    Win32Cursor cursor;
    QuietOverlay overlay;
    FixedOptions options{TriggerMode::RightButton};
    QuietShell shell;
    Surfaces surfaces;
    Platform platform{desktop, screen, pump, cursor, overlay, options, shell, surfaces};
    TableLearning learning;

    LARGE_INTEGER frequency, t0, t1;
    QueryPerformanceFrequency(&frequency);
    auto us = [&] { return double(t1.QuadPart - t0.QuadPart) * 1e6 / double(frequency.QuadPart); };
    std::vector<double> tick, step, copy, banded, count;
    int readyAfter = 0;
    for (int i = 0; i < n; ++i) {
        Pump(220);  // the game moves on
        QueryPerformanceCounter(&t0);
        TrackingTick(state, platform);
        QueryPerformanceCounter(&t1);
        tick.push_back(us());
        if (state.TableKind != PoolEnlarged) {
            std::printf("tracking saw kind %d\n", state.TableKind);
            return 1;
        }
        QueryPerformanceCounter(&t0);
        const auto plan = PlanLearning(state, platform, VirtualScreen());
        const Rect window{state.GameLeft, state.GameTop, state.GameLeft + state.GameWidth, state.GameTop + state.GameHeight};
        // Every tick is counted here, as while a table is being learned; once its picture agrees with the
        // screen the program counts only one tick in kLearnSampleEvery.
        LearnTickResult result;
        BandedCapture sampleScreen(screen);
        if (plan)
            result = LearnPlanned(learning, *plan, platform, sampleScreen,
                                  WindowsAbove(state.GameProcessId, window, plan->screenRect, nullptr));
        QueryPerformanceCounter(&t1);
        if (!result.step.counted) {
            std::printf("tick %d did not learn (%s)\n", i, plan ? "no copy" : "no plan");
            return 1;
        }
        step.push_back(us());
        if (!readyAfter && learning.Notice(plan->key).empty()) readyAfter = i + 1;

        Image picture;
        QueryPerformanceCounter(&t0);
        screen.Capture(plan->screenRect, picture);
        QueryPerformanceCounter(&t1);
        copy.push_back(us());
        BandedCapture bands(screen);
        QueryPerformanceCounter(&t0);
        bands.Capture(plan->screenRect, picture);
        QueryPerformanceCounter(&t1);
        banded.push_back(us());
        TableLearner alone(picture.width, picture.height, LearnPlayingArea(plan->key));
        QueryPerformanceCounter(&t0);
        alone.Update(picture);
        QueryPerformanceCounter(&t1);
        count.push_back(us());
    }
    std::printf("learning on the enlarged 8/9-ball table (1024 x 588 copied), %d ticks:\n", n);
    Print("tracking tick itself", tick);
    Print("learning step", step);
    Print("  copy of the table", copy);
    Print("  the same copy in bands", banded);
    Print("  counting one picture", count);
    std::printf("  ready after %d ticks (the game's balls move every tick here)\n", readyAfter);
    return 0;
}
