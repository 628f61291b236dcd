// aim_timing: how long one whole aim takes on a real window, next to one plain copy of that window.
//
// It shows the stand-in game in this process with a ball on the table (enlarged windows, kinds 2 and 4),
// lets the tracking tick recognise it with the real desktop, then times N whole ComputeAim calls
// (neighbourhood copy, locate, solve, draw on a real overlay, cursor placement asked of a cursor that
// stays put) and N copies of the whole game window with the same screen capture; then the same aim with the
// whole table mapped (one template-sized copy, the ball map and the advice), and that copy and map alone. It prints median, 10th
// and 90th percentile, minimum and maximum in microseconds and the ratio of the medians, and the parts:
// the locate, its copy and its yields, the overlay's clear, drawings and show, and first what one look at
// an empty message queue costs by each way of looking. Every copy goes through the overlay-free screen as
// in QJX.exe; the whole aim is timed three ways: with nothing of the overlay within the locate's reach (the
// ordinary aim), with the last aim's drawings still shown there (the overlay is taken off the screen for
// the copy), and right after a clear (the copy waits for the pixels just cleared to leave the screen).
//
//   aim_timing [--templates FOLDER\] [--n N] [--scale S]
// FOLDER holds templates\table<k>.bmp; by default the repository's resources folder as Wine sees it.
// With --scale S the stand-in is stretched by S as a scaled desktop shows it (the normal windows, kinds 1
// and 3, so that it fits the screen), and the locator compares with the stretched bare table.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "aim/aim_solver.h"
#include "aim/ball_map.h"
#include "aim/table_aim.h"
#include "aim/ball_locator.h"
#include "aim/live_preview.h"
#include "platform/banded_capture.h"
#include "aim/locator_capture.h"
#include "table/templates.h"
#include "core/display_scale.h"
#include "platform/quiet.h"
#include "platform/overlay_free_screen.h"
#include "platform/win32/desktop.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/screen_capture.h"
#include "timing_stats.h"
#include "timing_standin.h"
#include "shell/win32/overlay.h"
#include "table/win32/template_source.h"
#include "standin/app/standin_window.h"
#include "standin/render/scene_args.h"
#include "tracking/tracking_tick.h"

namespace {

using namespace qjx;
using namespace qjx::win32;
using timing::Pump;
using timing::Summarise;
using timing::Summary;

// Points at the ball and never moves the real cursor: the player's mouse stays where it is.
class BallCursor final : public qjx::Cursor {
public:
    Point at;
    Point Position() override { return at; }
    void MoveTo(int, int) override {}
};

// The stretched bare table of one kind and size, as a saved capture would give it.
class OneScaledTable final : public qjx::ScaledTables {
public:
    std::shared_ptr<const Image> picture;
    std::shared_ptr<const Image> Find(int, int, int) override { return picture; }
};

// Counts the locate's yields and the time they take, passing each on to the real pump.
class CountingPump final : public qjx::MessagePump {
public:
    explicit CountingPump(qjx::MessagePump& inner) : inner_(inner) {}
    void Yield() override {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        inner_.Yield();
        QueryPerformanceCounter(&b);
        ++count;
        ticks += b.QuadPart - a.QuadPart;
    }
    long count = 0;
    long long ticks = 0;

private:
    qjx::MessagePump& inner_;
};

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency) {
    return double(to.QuadPart - from.QuadPart) * 1e6 / double(frequency.QuadPart);
}

void Print(const char* what, const Summary& s) { timing::PrintSummary(what, s, 22); }

std::wstring DefaultTemplateFolder() {
    // Wine shows the host's root as drive Z:.
    std::wstring folder = L"Z:";
    for (const char* c = QJX_SOURCE_DIR; *c; ++c) folder += *c == '/' ? L'\\' : wchar_t(*c);
    return folder + L"\\resources\\";
}

int TimeKind(int kind, Point ball, const std::wstring& templates, int n, LARGE_INTEGER frequency, int percent) {
    standin::LaunchOptions launch;
    launch.scalePercent = percent;
    // A red ball under the cursor, and a white cue ball away from it for the whole-table aim's advice.
    const std::string scene = "--kind " + std::to_string(kind) + " --at 0,0 --ball " + std::to_string(ball.x + 250) +
                              "," + std::to_string(ball.y + 100) + " --ball " + std::to_string(ball.x) + "," +
                              std::to_string(ball.y) + ",0x1C1CC8";
    auto game = timing::StartStandin(scene, launch);
    if (!game) return 1;

    AimState state;
    FillBallRadiusTable(state);
    Win32Desktop rawDesktop;
    Win32ScreenCapture rawScreen;
    Win32MessagePump realPump;
    CountingPump pump(realPump);
    BallCursor cursor;
    OverlayWindow overlay;
    overlay.Create(GetModuleHandleW(nullptr));
    // As QJX.exe reads the screen: never the overlay's own pixels.
    overlay.VerifyLeftOutOfCopies(rawScreen, Rect{0, 0, 16, 16});
    OverlayFreeScreen screen(rawScreen, rawDesktop, &overlay);
    OverlayFreeDesktop desktop(rawDesktop, screen);
    // Right-button mode (no size check), drawing and cursor placement both on: the longest aim.
    FixedOptions options{TriggerMode::RightButton};
    QuietShell shell;
    Surfaces surfaces;
    LoadTemplates(GetModuleHandleW(nullptr), 0, templates, surfaces);
    OneScaledTable scaled;
    if (percent != 100) {
        const Image full = standin::RenderStretched(standin::Scene{kind, standin::Cloth::Green, std::nullopt, {}}, percent);
        const auto size = ScaledTemplateSize(kind, full.width, full.height);
        if (!size) {
            std::printf("kind %d at %d%%: %dx%d is no stretched window\n", kind, percent, full.width, full.height);
            return 1;
        }
        auto picture = std::make_shared<Image>(size->width, size->height);
        std::copy(full.pixels.begin(), full.pixels.begin() + std::ptrdiff_t(size->width) * size->height,
                  picture->pixels.begin());
        scaled.picture = std::move(picture);
        surfaces.scaledTables = &scaled;
    }
    Platform platform{desktop, screen, pump, cursor, overlay, options, shell, surfaces};

    TrackingTick(state, platform);
    if (state.TableKind != kind || surfaces.templates[kind].width == 0) {
        std::printf("kind %d: tracking saw kind %d, template %dx%d\n", kind, state.TableKind,
                    surfaces.templates[kind].width, surfaces.templates[kind].height);
        return 1;
    }
    // On the ball, off its centre; on a stretched window where the stretch puts the ball.
    const Point centre{int(ToPhysical(ball.x, percent)), int(ToPhysical(ball.y, percent))};
    cursor.at = {state.GameLeft + centre.x + 3, state.GameTop + centre.y - 2};
    ComputeAim(state, platform);
    if (!state.BallFound) {
        std::printf("kind %d: no ball found under the cursor\n", kind);
        return 1;
    }
    Pump(200);

    // The ordinary aim starts as after the player's left click and the move to the next ball: the overlay
    // cleared and repainted, and the screen caught up with it (a copy of the reach has shown the cleared
    // pixels gone; a player takes far longer than the screen to get to the next ball).
    std::vector<double> aims, overDrawings, afterClear, locates, neighbourhoods, copies, clears, drawings, shows;
    int missed = 0;
    const Rect reach = LocateReach(cursor.at.x, cursor.at.y, MaxScanDistance(state.GameScalePercent));
    Image seen;
    pump.count = 0;
    pump.ticks = 0;
    const auto before = screen.counts();
    for (int i = 0; i < n; ++i) {
        Pump(0);  // the last aim drawn on the screen
        ClearAim(state, platform);
        Pump(0);  // and cleared from it
        screen.Capture(reach, seen);
        const long checkedBefore = screen.counts().checked;
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        ComputeAim(state, platform);
        QueryPerformanceCounter(&b);
        aims.push_back(Microseconds(a, b, frequency));
        missed += state.BallFound ? 0 : 1;
        if (screen.counts().checked != checkedBefore) std::printf("  (an ordinary aim met the overlay)\n");
    }
    const double yieldsPerAim = double(pump.count) / n;
    const auto ordinary = screen.counts();
    // The last aim still drawn round the ball (the second F2 of a player who did not move): the overlay is
    // taken off the screen for the copy and put back.
    for (int i = 0; i < n; ++i) {
        Pump(0);
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        ComputeAim(state, platform);
        QueryPerformanceCounter(&b);
        overDrawings.push_back(Microseconds(a, b, frequency));
        missed += state.BallFound ? 0 : 1;
    }
    const auto drawn = screen.counts();
    // Right after a clear: the copy waits until the cleared pixels have left the screen.
    for (int i = 0; i < n; ++i) {
        Pump(0);  // the last aim drawn on the screen
        ClearAim(state, platform);
        Pump(0);  // and cleared from it a moment ago
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        ComputeAim(state, platform);
        QueryPerformanceCounter(&b);
        afterClear.push_back(Microseconds(a, b, frequency));
        missed += state.BallFound ? 0 : 1;
    }
    const auto cleared = screen.counts();
    const double yieldMicroseconds =
        double(pump.ticks) * 1e6 / double(frequency.QuadPart) / double(std::max(pump.count, 1L));
    ClearAim(state, platform);
    Pump(50);
    // The overlay's share: a clear, the drawings of one aim (eight circles and a line) and the show.
    for (int i = 0; i < n; ++i) {
        LARGE_INTEGER a, b, c, d;
        QueryPerformanceCounter(&a);
        overlay.Clear();
        QueryPerformanceCounter(&b);
        for (int k = 0; k < 8; ++k)
            overlay.Circle(float(state.GhostX[k % 7]), float(state.GhostY[k % 7]), state.BallRadius, 0x0000FF);
        overlay.Line(float(state.PocketX[1]), float(state.PocketY[1]), float(state.GhostX[1]), float(state.GhostY[1]),
                     0xFFFF00);
        QueryPerformanceCounter(&c);
        overlay.Show();
        QueryPerformanceCounter(&d);
        clears.push_back(Microseconds(a, b, frequency));
        drawings.push_back(Microseconds(b, c, frequency));
        shows.push_back(Microseconds(c, d, frequency));
        Pump(0);
    }
    overlay.Clear();
    Pump(50);
    // Its parts: the locate alone (with its copy and yields), and a copy of the locate's reach alone.
    Win32ScreenCapture partial;
    Image part;
    screen.Capture(reach, seen);
    for (int i = 0; i < n; ++i) {
        LARGE_INTEGER a, b, c;
        QueryPerformanceCounter(&a);
        LocateBall(state, platform, cursor.at);
        QueryPerformanceCounter(&b);
        partial.Capture(reach, part);
        QueryPerformanceCounter(&c);
        locates.push_back(Microseconds(a, b, frequency));
        neighbourhoods.push_back(Microseconds(b, c, frequency));
        missed += state.BallFound ? 0 : 1;
        Pump(0);
    }
    Win32ScreenCapture full;
    Image window;
    const Rect rect{state.GameLeft, state.GameTop, state.GameLeft + state.GameWidth, state.GameTop + state.GameHeight};
    for (int i = 0; i < n; ++i) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        full.Capture(rect, window);
        QueryPerformanceCounter(&b);
        copies.push_back(Microseconds(a, b, frequency));
        Pump(0);
    }
    // The same ordinary aim with the whole table mapped: one template-sized copy, the map and the advice.
    FixedOptions wholeOptions{TriggerMode::RightButton, true};
    TableAim tableAim;
    Platform wholePlatform{desktop, screen, pump, cursor, overlay, wholeOptions, shell, surfaces, nullptr, &tableAim};
    std::vector<double> wholeAims, tableCopies, maps;
    const auto beforeWhole = screen.counts();
    for (int i = 0; i < n; ++i) {
        Pump(0);
        ClearAim(state, wholePlatform);
        Pump(50);  // the cleared pixels gone from the screen, as by the time a player reaches the next ball
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        ComputeAim(state, wholePlatform);
        QueryPerformanceCounter(&b);
        wholeAims.push_back(Microseconds(a, b, frequency));
        missed += state.BallFound && tableAim.shown ? 0 : 1;
    }
    const auto afterWhole = screen.counts();
    ClearAim(state, wholePlatform);
    Pump(50);
    const std::shared_ptr<const Image> bare = BareTable(state, surfaces);
    const Rect top{state.GameLeft, state.GameTop, state.GameLeft + bare->width, state.GameTop + bare->height};
    Image table;
    for (int i = 0; i < n; ++i) {
        LARGE_INTEGER a, b, c;
        QueryPerformanceCounter(&a);
        screen.Capture(top, table);
        QueryPerformanceCounter(&b);
        const BallMap map = MapBalls(table, Point{0, 0}, *bare,
                                     Rect{0, 0, bare->width, bare->height}, double(state.BallRadius), state.TableKind);
        QueryPerformanceCounter(&c);
        tableCopies.push_back(Microseconds(a, b, frequency));
        maps.push_back(Microseconds(b, c, frequency));
        Pump(0);
    }
    // The whole-table aim's own drawings: its label and a stun path's dashes.
    std::vector<double> texts, dashes;
    for (int i = 0; i < n; ++i) {
        LARGE_INTEGER a, b, c;
        overlay.Clear();
        QueryPerformanceCounter(&a);
        overlay.Text(float(state.GhostX[1] + 20), float(state.GhostY[1]), L"28° ±1.4°", 0xFFFFFF);
        QueryPerformanceCounter(&b);
        for (int k = 0; k < 100; ++k)
            overlay.Line(float(state.BallX + 6 * k), float(state.BallY), float(state.BallX + 6 * k + 2),
                         float(state.BallY), 0xFFFFFF);
        QueryPerformanceCounter(&c);
        texts.push_back(Microseconds(a, b, frequency));
        dashes.push_back(Microseconds(b, c, frequency));
        Pump(0);
    }
    overlay.Clear();
    Pump(50);
    // With the shot preview ticked: the map of the resting table is taken, the preview's lines run from the
    // cue ball across the ball under the cursor, and each aim takes its ball from the map.
    FixedOptions previewOptions{TriggerMode::RightButton, false, true};
    LivePreview preview;
    BandedCapture plain(rawScreen);
    Platform previewPlatform{desktop, screen, pump, cursor, overlay, previewOptions, shell, surfaces, nullptr, nullptr,
                             &preview, &plain};
    state.CursorPos = cursor.at;
    for (int i = 0; i < 3 && !preview.atRest; ++i) {
        PreviewTick(state, previewPlatform, preview);
        Pump(100);
    }
    const std::size_t previewShapes = preview.shown.size();
    std::vector<double> previewAims;
    const auto beforePreview = screen.counts();
    for (int i = 0; i < n && preview.atRest; ++i) {
        Pump(0);
        ClearAim(state, previewPlatform);
        Pump(50);
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        ComputeAim(state, previewPlatform);
        QueryPerformanceCounter(&b);
        previewAims.push_back(Microseconds(a, b, frequency));
        missed += state.BallFound ? 0 : 1;
    }
    const auto afterPreview = screen.counts();
    ClearAim(state, previewPlatform);
    PreviewAfterTracking(state, previewPlatform, preview, false);
    Pump(50);
    const Summary aim = Summarise(aims), copy = Summarise(copies);
    std::printf("kind %d, window %dx%d (scale %d%%), ball at (%d, %d), n = %d, locates that missed the ball: %d\n",
                kind, state.GameWidth, state.GameHeight, int(state.GameScalePercent), state.BallX, state.BallY, n,
                missed);
    std::printf("  the system leaves the overlay out of copies: %s\n", overlay.LeftOutOfCopies() ? "yes" : "no");
    Print("whole ComputeAim", aim);
    auto printCounts = [](const char* what, const OverlayFreeScreen::Counts& from, const OverlayFreeScreen::Counts& to) {
        std::printf("    %s: copies plain %ld, checked %ld, overlay taken away %ld, taken again %ld, waits given up %ld\n",
                    what, to.plain - from.plain, to.checked - from.checked, to.withdrawn - from.withdrawn,
                    to.retaken - from.retaken, to.gaveUp - from.gaveUp);
    };
    printCounts("ordinary aims", before, ordinary);
    Print("ComputeAim over drawings", Summarise(overDrawings));
    printCounts("over drawings", ordinary, drawn);
    Print("ComputeAim after a clear", Summarise(afterClear));
    printCounts("after a clear", drawn, cleared);
    Print("  of which LocateBall", Summarise(locates));
    Print("  reach-sized copy", Summarise(neighbourhoods));
    std::printf("    yields per aim %.1f, each %.1f us on average\n", yieldsPerAim, yieldMicroseconds);
    Print("  overlay Clear", Summarise(clears));
    Print("  overlay drawings", Summarise(drawings));
    Print("  overlay Show", Summarise(shows));
    Print("full-window copy", copy);
    std::printf("  full-window copy / whole aim (medians): %.1f\n", copy.median / aim.median);
    const Summary whole = Summarise(wholeAims);
    Print("ComputeAim, whole table", whole);
    printCounts("whole-table aims", beforeWhole, afterWhole);
    Print("  overlay Text", Summarise(texts));
    Print("  100 dashes", Summarise(dashes));
    Print("  template-sized copy", Summarise(tableCopies));
    Print("  MapBalls", Summarise(maps));
    std::printf("  whole-table aim / ordinary aim (medians): %.1f\n", whole.median / aim.median);
    if (previewAims.empty()) {
        std::printf("  the preview's map of the resting table was not taken\n");
    } else {
        const Summary withPreview = Summarise(previewAims);
        Print("ComputeAim, preview shown", withPreview);
        printCounts("aims under the preview", beforePreview, afterPreview);
        std::printf("  preview aim / ordinary aim (medians): %.2f; the preview's lines across the ball: %zu shapes\n",
                    withPreview.median / aim.median, previewShapes);
    }
    return 0;
}

// What one look at an empty message queue costs, by each way of looking, taken in turns so that the
// machine's other load falls on each alike.
void TimeQueueChecks(int n, LARGE_INTEGER frequency) {
    Pump(50);
    Win32MessagePump pump;
    struct Way {
        const char* what;
        void (*call)(Win32MessagePump&);
        std::vector<double> v;
    };
    Way ways[] = {
        {"PeekMessageW PM_REMOVE", [](Win32MessagePump&) { MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); }, {}},
        {"GetQueueStatus", [](Win32MessagePump&) { (void)GetQueueStatus(QS_ALLINPUT); }, {}},
        {"GetInputState", [](Win32MessagePump&) { (void)GetInputState(); }, {}},
        {"MsgWaitForMultiple 0",
         [](Win32MessagePump&) {
             (void)MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
         },
         {}},
        {"Win32MessagePump::Yield", [](Win32MessagePump& p) { p.Yield(); }, {}},
    };
    for (int i = 0; i < 5 * n; ++i)
        for (Way& way : ways) {
            LARGE_INTEGER a, b;
            QueryPerformanceCounter(&a);
            way.call(pump);
            QueryPerformanceCounter(&b);
            way.v.push_back(Microseconds(a, b, frequency));
        }
    std::printf("empty queue, n = %d\n", 5 * n);
    for (const Way& way : ways) Print(way.what, Summarise(way.v));
}

}  // namespace

int main(int argc, char** argv) {
    qjx::standin::win32::EnableDpiAwareness();
    std::wstring templates = DefaultTemplateFolder();
    int n = 200;
    int percent = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--templates") templates = qjx::standin::win32::FromUtf8(argv[i + 1]);
        else if (name == "--n") n = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--scale") percent = qjx::standin::ParseScalePercent(argv[i + 1]).value_or(100);
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    TimeQueueChecks(n, frequency);
    int failures = 0;
    if (percent == 100) {
        failures += TimeKind(2, {512, 300}, templates, n, frequency, percent);
        failures += TimeKind(4, {600, 320}, templates, n, frequency, percent);
    } else {
        failures += TimeKind(1, {400, 240}, templates, n, frequency, percent);
        failures += TimeKind(3, {470, 250}, templates, n, frequency, percent);
    }
    return failures == 0 ? 0 : 1;
}
