// pick_timing: how long a pick takes on a real window, from the trigger on the cue ball to the pick drawn
// on the overlay and shown.
//
// It shows the stand-in's enlarged snooker table in this process with the cue ball and 21 balls, reds on, lets the
// tracking tick recognise it with the real desktop, and with "按规则选球" ticked times N right releases on
// the cue ball (one copy of the table, the ball map, the pick, the drawing on a real overlay and its show):
// each with the order made anew, as after a shot, and each stepping on through an order already made.
//
//   pick_timing [--templates FOLDER\] [--n N]
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "aim/aim_solver.h"
#include "aim/pick_aim.h"
#include "aim/table_aim.h"
#include "platform/overlay_free_screen.h"
#include "platform/quiet.h"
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

class FixedCursor final : public qjx::Cursor {
public:
    Point at;
    Point Position() override { return at; }
    void MoveTo(int, int) override {}
};

// The right button, with the rules' box ticked.
class PickOptions final : public Options {
public:
    TriggerMode Trigger() const override { return TriggerMode::RightButton; }
    FineTuneMode FineTune() const override { return FineTuneMode::Pockets; }
    bool DrawGuides() const override { return true; }
    bool PlaceCursor() const override { return true; }
    bool WholeTable() const override { return false; }
    bool BallOnRules() const override { return true; }
};

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return double(to.QuadPart - from.QuadPart) * 1e6 / double(frequency.QuadPart);
}

std::wstring DefaultTemplateFolder() {
    std::wstring folder = L"Z:";
    for (const char* c = QJX_SOURCE_DIR; *c; ++c) folder += *c == '/' ? L'\\' : wchar_t(*c);
    return folder + L"\\resources\\";
}

// The cue ball, fifteen reds about the table and the six colours, drawn as game sprites: five reds have a
// route.
std::string Scene() {
    std::string scene = "--kind 2 --at 0,0 --sprite --ball 724,300";
    for (const char* red : {"513,150", "324,420", "204,160", "600,400", "650,460", "860,420", "900,150", "560,480",
                            "380,500", "150,470", "300,330", "480,380", "650,200", "880,480", "700,120"})
        scene += std::string(" --ball ") + red + ",0x1E1EC8";
    for (const char* colour : {"774,330,0x28D2F0", "774,210,0x3C8214", "774,270,0x1E4B82", "424,280,0xC8461E",
                               "224,250,0xAA8CF5", "124,300,0x141414"})
        scene += std::string(" --ball ") + colour;
    return scene;
}

}  // namespace

int main(int argc, char** argv) {
    std::wstring templates = DefaultTemplateFolder();
    int n = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--templates") templates = standin::win32::FromUtf8(argv[i + 1]);
        else if (name == "--n") n = std::max(1, std::atoi(argv[i + 1]));
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);

    auto game = timing::StartStandin(Scene());
    if (!game) return 1;

    AimState state;
    FillBallRadiusTable(state);
    Win32Desktop rawDesktop;
    Win32ScreenCapture rawScreen;
    Win32MessagePump pump;
    FixedCursor cursor;
    OverlayWindow overlay;
    overlay.Create(GetModuleHandleW(nullptr));
    overlay.VerifyLeftOutOfCopies(rawScreen, Rect{0, 0, 16, 16});
    OverlayFreeScreen screen(rawScreen, rawDesktop, &overlay);
    OverlayFreeDesktop desktop(rawDesktop, screen);
    PickOptions options;
    QuietShell shell;
    Surfaces surfaces;
    LoadTemplates(GetModuleHandleW(nullptr), 0, templates, surfaces);
    TableAim tableAim;
    PickAim pick;
    Platform platform{desktop, screen, pump, cursor, overlay, options, shell, surfaces, nullptr, &tableAim};
    platform.pick = &pick;
    TrackingTick(state, platform);
    if (state.TableKind != 2) {
        std::printf("tracking saw kind %d\n", state.TableKind);
        return 1;
    }
    cursor.at = {state.GameLeft + 725, state.GameTop + 301};

    std::vector<double> anew, stepped;
    int missed = 0;
    std::size_t shots = 0;
    for (int i = 0; i < 2 * n; ++i) {
        const bool makeAnew = i % 2 == 0;
        if (makeAnew) pick.order.made = false;
        ClearAim(state, platform);
        timing::Pump(50);  // the cleared pixels gone from the screen
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        ComputeAim(state, platform);
        QueryPerformanceCounter(&b);
        (makeAnew ? anew : stepped).push_back(Microseconds(a, b, frequency));
        missed += tableAim.picked && state.AimShown ? 0 : 1;
        shots = pick.order.pick.order.size();
    }
    std::printf("snooker, window %dx%d, %zu balls mapped, %zu shots in the order, triggers without a pick: %d\n",
                state.GameWidth, state.GameHeight, tableAim.map.balls.size(), shots, missed);
    timing::PrintSummary("pick, the order made anew", timing::Summarise(anew), 28);
    timing::PrintSummary("pick, stepping on", timing::Summarise(stepped), 28);
    return 0;
}
