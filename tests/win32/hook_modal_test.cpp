// The warning box opened in the middle of a right-button aim holds no mouse event of the desktop. Over a
// fake world with a ball under the (fake) cursor, in the right-button mode, a real right click asks the
// program's hook for an aim; the aim's first yield runs a tracking tick that sees a non-green cloth and
// opens the real modal warning box. While the box is open, another thread's window (as another program's
// would) must receive every click sent to it at once, the right release that started it all included: the
// hook returned before the aim began. Before issue 10 the aim ran inside the hook, and every event of the
// desktop waited for the box (or for the system to give up on the hook).
#include <gtest/gtest.h>

#include "input/win32/mouse_hook.h"  // first: it tames windows.h for the headers below

#include <atomic>
#include <chrono>
#include <cstdio>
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
#include "win32_pump.h"

namespace qjx::win32 {
namespace {


constexpr wchar_t kWarningTitle[] = L"错误提示：";

// The main window's warning, shown for real: a modal box on this thread.
class BoxShell final : public fake::Shell {
public:
    void ShowGreenWarning() override {
        ++warnings;
        MessageBoxW(nullptr, L"球桌背景颜色不是绿色，请设置为绿色！", kWarningTitle, MB_OK);
    }
};

class BallCursor final : public qjx::Cursor {
public:
    Point at;
    Point Position() override { return at; }
    void MoveTo(int, int) override {}
};

// Another thread's window that counts the button events reaching it.
struct Counter {
    std::atomic<long> downs{0}, ups{0}, rightUps{0};
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> stop{false};
};
Counter* g_counter = nullptr;

LRESULT CALLBACK CounterProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (g_counter) {
        if (m == WM_LBUTTONDOWN) return ++g_counter->downs, 0;
        if (m == WM_LBUTTONUP) return ++g_counter->ups, 0;
        if (m == WM_RBUTTONUP) return ++g_counter->rightUps, 0;
    }
    return DefWindowProcW(w, m, wp, lp);
}

// Installed before the program's hook, so the system calls it after the program's has passed the event on.
std::atomic<bool> g_rightUpPassedOn{false};
LRESULT CALLBACK LastHook(int code, WPARAM wp, LPARAM lp) noexcept {
    if (code >= 0 && wp == WM_RBUTTONUP) g_rightUpPassedOn = true;
    return CallNextHookEx(nullptr, code, wp, lp);
}

void SendClick(DWORD down, DWORD up) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = down;
    in[1].mi.dwFlags = up;
    SendInput(2, in, sizeof(INPUT));
}

TEST(HookModal, ClicksReachAnotherWindowWhileTheWarningOpenedByARightButtonAimIsUp) {
    fake::World world;
    BoxShell shell;
    BallCursor cursor;
    Platform platform{world.desktop, world.desktop, world.pump, cursor, world.overlay, world.options, shell,
                      world.surfaces};
    AppContext ctx{world.state, platform};

    // A snooker table in the normal window at (100, 50) with a ball; the fake cursor on the ball.
    const standin::Scene green{1, standin::Cloth::Green, std::nullopt, {{300, 200, std::nullopt}}};
    const standin::Scene other{1, standin::Cloth::NonGreen, std::nullopt, {{300, 200, std::nullopt}}};
    const Image picture = standin::RenderTable(green);
    world.desktop.Blit(picture, 100, 50);
    world.desktop.Add(4242, kGameTitle, Rect{100, 50, 100 + picture.width, 50 + picture.height});
    for (int k = 1; k <= 4; ++k) world.surfaces.templates[k] = LoadTemplate(k);
    world.options.trigger = TriggerMode::RightButton;
    TrackingTick(world.state, platform);
    ASSERT_EQ(world.state.TableKind, SnookerNormal);
    cursor.at = {400, 250};
    // The aim's first yield: the player has switched the cloth, and a tracking tick runs in the yield.
    bool ticked = false;
    world.pump.onYield = [&] {
        if (ticked) return;
        ticked = true;
        world.desktop.Blit(standin::RenderTable(other), 100, 50);
        TrackingTick(world.state, platform);
    };

    Counter counter;
    g_counter = &counter;
    std::thread owner([&] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = CounterProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"qjx.test.modal.counter";
        RegisterClassW(&wc);
        HWND w = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"counter", WS_POPUP | WS_VISIBLE, 700, 500, 200,
                                 150, nullptr, nullptr, wc.hInstance, nullptr);
        counter.window = w;
        MSG msg;
        while (!counter.stop) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        DestroyWindow(w);
    });
    while (!counter.window) Sleep(5);
    SetCursorPos(800, 575);  // the real cursor over the other window
    test::PumpFor(200);

    HHOOK last = SetWindowsHookExW(WH_MOUSE_LL, LastHook, GetModuleHandleW(nullptr), 0);
    ASSERT_NE(last, nullptr);
    InstallMouseHook(ctx);
    ASSERT_NE(world.state.MouseHookHandle, 0u);

    struct Seen {
        bool boxOpened = false;
        bool boxStillOpen = false;
        bool rightUpPassedOn = false;
        long rightUps = -1, downs = -1, ups = -1;
        double milliseconds = -1;
    } seen;
    constexpr long kClicks = 20;
    std::atomic<bool> done{false};
    std::thread player([&] {
        SendClick(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);  // the aim
        HWND box = nullptr;
        const auto opened = std::chrono::steady_clock::now();
        while (!(box = FindWindowW(L"#32770", kWarningTitle)) &&
               std::chrono::steady_clock::now() - opened < std::chrono::seconds(10))
            Sleep(10);
        seen.boxOpened = box != nullptr;
        if (box) {
            const auto start = std::chrono::steady_clock::now();
            for (long i = 0; i < kClicks; ++i) SendClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
            // Well under the hook's time limit (at most 1 s on Windows 10): nothing may wait for the box.
            while ((counter.downs < kClicks || counter.ups < kClicks || counter.rightUps < 1) &&
                   std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700))
                Sleep(5);
            seen.milliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            seen.rightUps = counter.rightUps;
            seen.downs = counter.downs;
            seen.ups = counter.ups;
            seen.boxStillOpen = IsWindow(box) != FALSE;
            seen.rightUpPassedOn = g_rightUpPassedOn;
            PostMessageW(box, WM_CLOSE, 0, 0);
        }
        done = true;
    });
    while (!done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        test::Pump();
    }
    player.join();
    test::PumpFor(300);
    RemoveMouseHook(world.state);
    UnhookWindowsHookEx(last);
    counter.stop = true;
    owner.join();
    g_counter = nullptr;

    std::printf("[ figures  ] %ld clicks reached the other window in %.1f ms while the box was open\n", seen.downs,
                seen.milliseconds);
    ASSERT_TRUE(seen.boxOpened) << "the right-button aim led to the warning box";
    EXPECT_EQ(shell.warnings, 1);
    EXPECT_TRUE(seen.boxStillOpen);
    EXPECT_TRUE(seen.rightUpPassedOn) << "the program's hook returned before the aim and its box";
    EXPECT_EQ(seen.rightUps, 1) << "the right release that started the aim reached the window";
    EXPECT_EQ(seen.downs, kClicks);
    EXPECT_EQ(seen.ups, kClicks);
}

}  // namespace
}  // namespace qjx::win32
