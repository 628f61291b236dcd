// Screen copies through OverlayFreeScreen against the real window system: Wine's copies include layered
// windows, so whatever the overlay shows would be read; through the wrapper no copy holds the overlay's
// pixels, whether they are drawn now or have only just been cleared, and the overlay comes back as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "win32_pump.h"

#include <cstdio>

#include "platform/overlay_free_screen.h"
#include "platform/win32/desktop.h"
#include "platform/win32/handles.h"
#include "platform/win32/screen_capture.h"
#include "shell/win32/overlay.h"

namespace qjx::win32 {
namespace {

using qjx::test::Pump;
using qjx::test::WaitFor;

constexpr Colour kRed = 0x0000FF;
constexpr Colour kCyan = 0xFFFF00;
constexpr Colour kGame = 0x00306090;  // what the "game" beneath shows everywhere

LRESULT CALLBACK GameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        UniqueBrush brush(CreateSolidBrush(kGame));
        FillRect(dc, &ps.rcPaint, brush.get());
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

UniqueWindow MakeGame(RECT r) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = GameProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QJXOverlayFreeTestGame";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    UniqueWindow w(CreateWindowExW(0, L"QJXOverlayFreeTestGame", L"game", WS_POPUP, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ShowWindow(w.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(w.get());
    return w;
}

int Count(const Image& image, Colour c) {
    int n = 0;
    for (Colour v : image.pixels) n += v == c;
    return n;
}

// The colours in `image` other than `c`, for a failure's message.
std::string Others(const Image& image, Colour c) {
    std::set<Colour> seen;
    for (const Colour p : image.pixels)
        if (p != c) seen.insert(p);
    std::string out;
    char hex[16];
    for (const Colour p : seen) {
        std::snprintf(hex, sizeof hex, " %06X", unsigned(p));
        out += hex;
    }
    return out;
}

class OverlayFreeScreenTest : public ::testing::Test {
protected:
    static constexpr int kLeft = 120, kTop = 90;
    UniqueWindow game = MakeGame({kLeft - 20, kTop - 20, kLeft + 420, kTop + 320});
    OverlayWindow overlay;
    Win32Desktop desktop;
    Win32ScreenCapture raw;
    OverlayFreeScreen screen{raw, desktop, &overlay};
    OverlayFreeDesktop pixels{desktop, screen};

    void SetUp() override {
        ASSERT_TRUE(overlay.Create(GetModuleHandleW(nullptr)));
        // The copies wait for the screen as long as it takes here: Xvfb on a loaded machine has lagged more
        // than the program's 150 ms. Giving up after the limit is tested with fakes.
        overlay.SetAwaitLimit(10000);
        overlay.Place(kLeft, kTop, 400, 300);
        ASSERT_TRUE(WaitFor([&] { return desktop.ScreenPixel(kLeft + 200, kTop + 150) == kGame; }));
    }
    Rect Around(int x, int y, int half) { return {kLeft + x - half, kTop + y - half, kLeft + x + half, kTop + y + half}; }
    // Draws a red circle and a cyan line ending at its centre, shows the overlay and waits until a plain
    // copy sees them.
    void DrawAim(int x, int y) {
        overlay.Clear();
        overlay.Circle(float(x), float(y), 13.2f, kRed);
        overlay.Line(float(x - 150), float(y - 100), float(x), float(y), kCyan);
        overlay.Show();
        ASSERT_TRUE(WaitFor([&] { return desktop.ScreenPixel(kLeft + x + 13, kTop + y) == kRed; }));
        Image plain;
        ASSERT_TRUE(raw.Capture(Around(x, y, 20), plain));
        ASSERT_GT(Count(plain, kRed), 10) << "this system's plain copies include the overlay";
    }
};

TEST_F(OverlayFreeScreenTest, ACopyMeetingDrawnPixelsHoldsNoneAndTheOverlayComesBack) {
    DrawAim(200, 150);
    for (int i = 0; i < 5; ++i) {
        Image copy;
        ASSERT_TRUE(screen.Capture(Around(200, 150, 20), copy));
        EXPECT_EQ(Count(copy, kGame), int(copy.pixels.size())) << "copy " << i;
        EXPECT_TRUE(IsWindowVisible(overlay.Handle()));
        EXPECT_TRUE(WaitFor([&] { return desktop.ScreenPixel(kLeft + 213, kTop + 150) == kRed; }))
            << "the drawing is back on the screen";
    }
    const auto& c = screen.counts();
    std::printf("[ figures  ] withdrawn %ld, retaken %ld, gave up %ld\n", c.withdrawn, c.retaken, c.gaveUp);
    EXPECT_EQ(c.gaveUp, 0);
    EXPECT_EQ(c.withdrawn, 5);
}

TEST_F(OverlayFreeScreenTest, ACopyFarFromTheDrawingsIsAPlainCopy) {
    DrawAim(200, 150);
    const auto before = screen.counts();
    Image copy;
    ASSERT_TRUE(screen.Capture(Around(330, 250, 20), copy));
    EXPECT_EQ(Count(copy, kGame), int(copy.pixels.size()));
    EXPECT_EQ(screen.counts().plain, before.plain + 1);
    EXPECT_EQ(screen.counts().withdrawn, before.withdrawn);
}

TEST_F(OverlayFreeScreenTest, PixelsJustClearedAreNotRead) {
    DrawAim(200, 150);
    overlay.Clear();
    qjx::test::PumpPosted();         // the frame after the clear ends: nothing drawn
    UpdateWindow(overlay.Handle());  // the cleared picture is on the surface; the screen may lag behind
    const auto before = screen.counts();
    Image copy;
    ASSERT_TRUE(screen.Capture(Around(200, 150, 20), copy));
    EXPECT_EQ(Count(copy, kGame), int(copy.pixels.size())) << "other colours:" << Others(copy, kGame);
    EXPECT_EQ(screen.counts().checked, before.checked + 1) << "the copy was checked at the pixels just cleared";
    EXPECT_EQ(screen.counts().withdrawn, before.withdrawn) << "nothing drawn there: the overlay stayed";
    // Once a copy has shown them gone, the next copy there is a plain one.
    ASSERT_TRUE(screen.Capture(Around(200, 150, 20), copy));
    EXPECT_EQ(screen.counts().plain, before.plain + 1);
}

TEST_F(OverlayFreeScreenTest, AProbePixelUnderADrawingReadsTheGame) {
    DrawAim(200, 150);
    EXPECT_EQ(pixels.ScreenPixel(kLeft + 213, kTop + 150), kGame);
    EXPECT_TRUE(WaitFor([&] { return desktop.ScreenPixel(kLeft + 213, kTop + 150) == kRed; }));
}

// The same with the game in a process of its own, as the real game is: what the overlay uncovers is
// repainted by that process, not by this thread.
class GameProcess {
public:
    GameProcess(int left, int top) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring exe = path;
        exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"standin.exe";
        std::wstring command = L"\"" + exe + L"\" --kind 1 --at " + std::to_wstring(left) + L"," + std::to_wstring(top);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            process_.reset(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }
    ~GameProcess() {
        if (!process_) return;
        TerminateProcess(process_.get(), 9);
        WaitForSingleObject(process_.get(), 5000);
    }
    bool Started() const { return bool(process_); }

private:
    UniqueHandle process_;
};

TEST(OverlayFreeScreenOtherProcess, ACopyMeetingDrawnPixelsHoldsNone) {
    constexpr int kLeft = 60, kTop = 40;
    GameProcess game(kLeft, kTop);
    ASSERT_TRUE(game.Started());
    Win32Desktop desktop;
    Win32ScreenCapture raw;
    OverlayWindow overlay;
    ASSERT_TRUE(overlay.Create(GetModuleHandleW(nullptr)));
    overlay.SetAwaitLimit(10000);  // as long as the screen takes, as above
    OverlayFreeScreen screen{raw, desktop, &overlay};
    const Rect around{kLeft + 280, kTop + 180, kLeft + 320, kTop + 220};
    Image bare;
    // The game's cloth, once it has painted.
    ASSERT_TRUE(WaitFor([&] {
        Image a, b;
        return raw.Capture(around, a) && a.pixels[0] != 0 && (Sleep(200), raw.Capture(around, b)) && a.pixels == b.pixels &&
               (bare = a, true);
    }, 10000));
    overlay.Place(kLeft, kTop, 800, 470);
    overlay.Circle(300.0f, 200.0f, 13.2f, kRed);
    overlay.Line(150.0f, 100.0f, 300.0f, 200.0f, kCyan);
    overlay.Show();
    ASSERT_TRUE(WaitFor([&] { return desktop.ScreenPixel(kLeft + 313, kTop + 200) == kRed; }));
    SetCursorPos(kLeft + 300, kTop + 200);  // resting on the drawing, as after an aim
    for (int k = 0; k < 3; ++k) {  // tracker ticks: cleared and drawn again
        overlay.Clear();
        overlay.Circle(300.0f, 200.0f, 13.2f, kRed);
        overlay.Line(150.0f, 100.0f, 300.0f, 200.0f, kCyan);
        qjx::test::PumpFor(300);
    }
    for (int i = 0; i < 5; ++i) {
        Image copy;
        ASSERT_TRUE(screen.Capture(around, copy));
        EXPECT_EQ(copy.pixels, bare.pixels) << "copy " << i;
        Pump();
        Sleep(100);
        Pump();
    }
    const auto& c = screen.counts();
    std::printf("[ figures  ] withdrawn %ld, retaken %ld, gave up %ld\n", c.withdrawn, c.retaken, c.gaveUp);
    EXPECT_EQ(c.gaveUp, 0);
}

}  // namespace
}  // namespace qjx::win32
