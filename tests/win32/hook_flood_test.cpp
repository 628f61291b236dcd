// A flood of real mouse events through the program's low-level mouse hook, installed in this process
// exactly as QJX.exe installs it, over a fake world that shows a stand-in table with a ball under the
// (fake) cursor, in the right-button mode: every right release asks for a whole aim and every left release
// for a clear, both run from the message loop right after the hook has returned. Two hooks of the test's own bracket the program's: one installed after it
// (called first) takes the time and passes the event on, one installed before it (called last) takes the
// time again and checks the event arrived as it was sent. A window of the test's own under the cursor
// counts the button events that reach it, which must be all of them, unchanged. The times are printed,
// not asserted. QJX_SOAK=long floods for a minute instead of a few seconds.
#include <gtest/gtest.h>

#include "input/win32/mouse_hook.h"  // first: it tames windows.h for the headers below

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "table/templates.h"
#include "committed_templates.h"
#include "fakes.h"
#include "standin/render/table_render.h"
#include "tracking/game_locator.h"
#include "tracking/tracking_tick.h"

namespace qjx::win32 {
namespace {


enum Kind { kMove, kLeftDown, kLeftUp, kRightDown, kRightUp, kKinds };
const char* const kKindNames[kKinds] = {"move", "left down", "left up", "right down", "right up"};

Kind KindOf(WPARAM message) {
    switch (message) {
        case WM_LBUTTONDOWN: return kLeftDown;
        case WM_LBUTTONUP: return kLeftUp;
        case WM_RBUTTONDOWN: return kRightDown;
        case WM_RBUTTONUP: return kRightUp;
        default: return kMove;
    }
}

// The fake cursor stays on the ball: every aim the hook asks for finds it, and each one places the cursor
// once (counted), whenever the message loop gets to it.
class BallCursor final : public qjx::Cursor {
public:
    Point at;
    long placed = 0;
    Point Position() override { return at; }
    void MoveTo(int, int) override { ++placed; }
};

// Everything the test's hooks and window share. Low-level hook procedures receive no user data, so they
// reach it through one pointer; all of them run on the test's main thread.
struct Flood {
    fake::World world;
    BallCursor cursor;
    Platform platform{world.desktop, world.desktop, world.pump,  cursor,         world.overlay,
                      world.options, world.shell,   world.surfaces};
    AppContext ctx{world.state, platform};
    Point ball;  // screen point of the ball in the fake world
    POINT target{};  // where the real cursor is sent, the counting window's centre (screen)
    LARGE_INTEGER frequency{};
    LONGLONG enteredAt = 0;   // set by the first hook, read by the last
    bool bracketOpen = false;
    std::vector<double> micros[kKinds];  // time between the first and the last hook, per event kind
    long seenByLast[kKinds] = {};
    long moved = 0;           // events whose point differs from where they were sent
    long injectedFlagLost = 0;
    // What reached the window.
    long windowButtons[kKinds] = {};
    long windowElsewhere = 0;
};
Flood* g_flood = nullptr;

LRESULT CALLBACK FirstHook(int code, WPARAM wp, LPARAM lp) noexcept {
    if (code >= 0 && g_flood) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        g_flood->enteredAt = now.QuadPart;
        g_flood->bracketOpen = true;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK LastHook(int code, WPARAM wp, LPARAM lp) noexcept {
    if (code >= 0 && g_flood) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        Flood& f = *g_flood;
        const Kind kind = KindOf(wp);
        if (f.bracketOpen) {
            f.micros[kind].push_back(double(now.QuadPart - f.enteredAt) * 1e6 / double(f.frequency.QuadPart));
            f.bracketOpen = false;
        }
        ++f.seenByLast[kind];
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lp);
        if (info->pt.x != f.target.x || info->pt.y != f.target.y) ++f.moved;
        if (!(info->flags & LLMHF_INJECTED)) ++f.injectedFlagLost;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Stands in the program's place to show what one more hook in the chain costs by itself.
LRESULT CALLBACK PassOnHook(int code, WPARAM wp, LPARAM lp) noexcept { return CallNextHookEx(nullptr, code, wp, lp); }

LRESULT CALLBACK CountingWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (g_flood && m >= WM_LBUTTONDOWN && m <= WM_RBUTTONUP && m != WM_LBUTTONDBLCLK && m != WM_RBUTTONDBLCLK) {
        POINT at{short(LOWORD(lp)), short(HIWORD(lp))};
        ClientToScreen(w, &at);
        ++g_flood->windowButtons[KindOf(m)];
        if (at.x != g_flood->target.x || at.y != g_flood->target.y) ++g_flood->windowElsewhere;
        return 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

struct Stats {
    std::size_t n = 0;
    double median = 0, p99 = 0, longest = 0;
};

Stats StatsOf(std::vector<double> v) {
    Stats s;
    s.n = v.size();
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.longest = v.back();
    return s;
}

struct HookFlood : ::testing::Test {
    Flood flood;
    HWND window = nullptr;
    HHOOK last = nullptr, first = nullptr, passOn = nullptr;

    void SetUp() override {
        QueryPerformanceFrequency(&flood.frequency);
        // A snooker table in the normal window at (100, 50), a ball on it and the fake cursor on the ball.
        const standin::Scene scene{1, standin::Cloth::Green, std::nullopt, {{300, 200, std::nullopt}}};
        const Image picture = standin::RenderTable(scene);
        flood.world.desktop.Blit(picture, 100, 50);
        flood.world.desktop.Add(4242, kGameTitle, Rect{100, 50, 100 + picture.width, 50 + picture.height});
        for (int k = 1; k <= 4; ++k) flood.world.surfaces.templates[k] = LoadTemplate(k);
        flood.world.options.trigger = TriggerMode::RightButton;  // right button
        TrackingTick(flood.world.state, flood.world.platform);
        ASSERT_EQ(flood.world.state.TableKind, SnookerNormal);
        flood.ball = {400, 250};
        flood.cursor.at = flood.ball;
        g_flood = &flood;

        WNDCLASSW wc{};
        wc.lpfnWndProc = CountingWindow;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"qjx.test.flood";
        RegisterClassW(&wc);
        window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"flood", WS_POPUP | WS_VISIBLE, 300, 300, 200,
                                 150, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        flood.target = {400, 375};
        SetForegroundWindow(window);
    }

    void TearDown() override {
        RemoveMouseHook(flood.world.state);
        RemoveBracket();
        if (window) DestroyWindow(window);
        UnregisterClassW(L"qjx.test.flood", GetModuleHandleW(nullptr));
        g_flood = nullptr;
    }

    // The bracket's own hooks: `last` goes in before the program's, `first` after it, since the system
    // calls the most recently installed low-level hook first.
    enum class Between { Nothing, PassOn, Program };
    void InstallBracket(Between between) {
        last = SetWindowsHookExW(WH_MOUSE_LL, LastHook, GetModuleHandleW(nullptr), 0);
        if (between == Between::Program) InstallMouseHook(flood.ctx);
        if (between == Between::PassOn) passOn = SetWindowsHookExW(WH_MOUSE_LL, PassOnHook, GetModuleHandleW(nullptr), 0);
        first = SetWindowsHookExW(WH_MOUSE_LL, FirstHook, GetModuleHandleW(nullptr), 0);
        ASSERT_TRUE(last && first);
    }

    void RemoveBracket() {
        for (HHOOK* h : {&first, &passOn, &last})
            if (*h) UnhookWindowsHookEx(*h), *h = nullptr;
        Flood& f = flood;
        for (auto& v : f.micros) v.clear();
        for (long& n : f.seenByLast) n = 0;
        for (long& n : f.windowButtons) n = 0;
        f.moved = f.injectedFlagLost = f.windowElsewhere = 0;
        f.cursor.placed = 0;
    }

    // Sends moves with, every `cycle` events, a right click (an aim) and a left click (a clear), all at
    // the window's centre, from another thread for `seconds` and until at least `moves` moves have gone (a
    // loaded machine sends fewer in the time), while this thread runs the hooks and the window. Returns the
    // number of events of each kind sent; `took` is how long it sent them.
    std::vector<long> Run(double seconds, int cycle, long moves = 0) {
        std::vector<long> sent(kKinds, 0);
        std::atomic<bool> done{false};
        const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        SetCursorPos(flood.target.x, flood.target.y);
        std::thread sender([&] {
            const DWORD start = GetTickCount();
            auto send = [&](DWORD flags, Kind kind) {
                INPUT in{};
                in.type = INPUT_MOUSE;
                in.mi.dwFlags = flags;
                if (flags & MOUSEEVENTF_MOVE) {
                    // Absolute coordinates, on the same pixel every time: a move to where the cursor
                    // already is still goes through the hooks.
                    in.mi.dwFlags |= MOUSEEVENTF_ABSOLUTE;
                    in.mi.dx = (flood.target.x * 65536 + w / 2) / w;
                    in.mi.dy = (flood.target.y * 65536 + h / 2) / h;
                }
                if (SendInput(1, &in, sizeof in) == 1) ++sent[kind];
            };
            const DWORD least = DWORD(seconds * 1000), most = least + 120000;  // should sending fail for good
            for (long i = 0; GetTickCount() - start < most &&
                             (GetTickCount() - start < least || sent[kMove] < moves); ++i) {
                if (i % cycle == 0) {
                    send(MOUSEEVENTF_RIGHTDOWN, kRightDown);
                    send(MOUSEEVENTF_RIGHTUP, kRightUp);
                    send(MOUSEEVENTF_LEFTDOWN, kLeftDown);
                    send(MOUSEEVENTF_LEFTUP, kLeftUp);
                } else {
                    send(MOUSEEVENTF_MOVE, kMove);
                }
            }
            took = (GetTickCount() - start) / 1000.0;
            done = true;
        });
        MSG msg;
        while (!done) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        sender.join();
        const DWORD drainFrom = GetTickCount();
        while (GetTickCount() - drainFrom < 1000) {  // what is still queued reaches the window
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            Sleep(5);
        }
        return sent;
    }
    double took = 0;
};

double FloodSeconds() {
    const char* soak = std::getenv("QJX_SOAK");
    return soak && std::string(soak) == "long" ? 60.0 : 4.0;
}

void Print(const char* what, const Flood& f, const std::vector<long>& sent, double seconds) {
    long total = 0;
    for (long n : sent) total += n;
    std::printf("[ figures  ] %s: %ld events in %.1f s (%.0f a second)\n", what, total, seconds, total / seconds);
    for (int k = 0; k < kKinds; ++k) {
        const Stats s = StatsOf(f.micros[k]);
        if (s.n)
            std::printf("[ figures  ]   %-10s n=%-7zu median %7.1f us  99%% %8.1f us  longest %8.1f us\n", kKindNames[k],
                        s.n, s.median, s.p99, s.longest);
    }
}

TEST_F(HookFlood, EveryEventPassesUnchangedAndTheHookKeepsAiming) {
    const double seconds = FloodSeconds();

    // First what the bracket costs by itself, with nothing and with a hook that only passes the event on
    // in the program's place: the program's own time is what it adds to the second.
    InstallBracket(Between::Nothing);
    const std::vector<long> alone = Run(1.0, 50);
    Print("the test's two hooks alone", flood, alone, took);
    RemoveBracket();
    InstallBracket(Between::PassOn);
    const std::vector<long> passed = Run(1.0, 50);
    Print("a hook that only passes events on between them", flood, passed, took);
    RemoveBracket();
    Flood& f = flood;

    InstallBracket(Between::Program);
    const std::vector<long> sent = Run(seconds, 50, 1000);
    Print("with the program's hook between them", flood, sent, took);

    // Every event went through all three hooks, in order, unchanged.
    for (int k = 0; k < kKinds; ++k) {
        EXPECT_EQ(f.seenByLast[k], sent[k]) << kKindNames[k];
        EXPECT_EQ(long(f.micros[k].size()), sent[k]) << kKindNames[k] << ": the first hook was not called first";
    }
    EXPECT_GE(sent[kMove], 1000);
    EXPECT_EQ(f.moved, 0);
    EXPECT_EQ(f.injectedFlagLost, 0);
    // The program did its work on every right release: each asked for an aim, which found the ball and
    // placed the cursor, after the clear the left release before it had asked for.
    EXPECT_EQ(f.cursor.placed, sent[kRightUp]);
    EXPECT_FALSE(f.world.state.AimShown) << "the last event of the flood, a left release, cleared";
    // Every button event reached the window under the cursor, where it was sent.
    for (int k = kLeftDown; k < kKinds; ++k) EXPECT_EQ(f.windowButtons[k], sent[k]) << kKindNames[k];
    EXPECT_EQ(f.windowElsewhere, 0);
    // And nothing is left hooked once the program removes its hook.
    RemoveMouseHook(f.world.state);
    EXPECT_EQ(f.world.state.MouseHookHandle, 0u);
}

}  // namespace
}  // namespace qjx::win32
