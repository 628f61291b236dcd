// The Win32 desktop, screen capture, cursor and message pump against real windows on the test display.
#include <gtest/gtest.h>

#include "win32_pump.h"

#include <windows.h>
#undef Yield  // winbase.h's empty 16-bit macro would erase MessagePump::Yield

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/win32/cursor.h"
#include "platform/win32/desktop.h"
#include "platform/win32/handles.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/screen_capture.h"
#include "platform/win32/stretch.h"
#include "tracking/game_locator.h"

namespace qjx::win32 {
namespace {

using qjx::test::Pump;
using qjx::test::WaitFor;

// Messages from WM_APP up to 0xBFFF are left to applications, so no system message can be mistaken
// for a ping and counted.
constexpr UINT kPing = WM_APP + 1;
int g_pings = 0;  // test window procedure's only way to report; reset by each test that reads it

// A top-level popup (outer rectangle = client area) painted top half `top`, bottom half `bottom`.
struct PaintedWindow {
    // The window holds a raw pointer to this object in its user data, so the object must stay at
    // one address for as long as the window lives.
    UniqueWindow window;
    COLORREF top, bottom;

    // Static because Windows calls it with no object. The painting branch finds its object through
    // the window's user data, which the constructor fills in, and whatever is not handled here
    // goes to the default procedure.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == kPing) {
            ++g_pings;
            return 0;
        }
        if (msg == WM_PAINT) {
            auto* self = reinterpret_cast<PaintedWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            PAINTSTRUCT ps;
            // BeginPaint also marks the window as painted. It must run even when no object is
            // attached yet, or Windows would keep sending WM_PAINT.
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            if (self) {
                RECT upper = r, lower = r;
                // A client rectangle starts at 0,0, so r.bottom is the height. A window 80 high
                // splits into rows 0-39 and 40-79; FillRect leaves out the bottom edge, so the
                // halves do not overlap.
                upper.bottom = lower.top = r.bottom / 2;
                UniqueBrush a(CreateSolidBrush(self->top)), b(CreateSolidBrush(self->bottom));
                FillRect(dc, &upper, a.get());
                FillRect(dc, &lower, b.get());
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    // The rectangle is given as screen edges and turned into a size: {123, 77, 923, 677} makes a
    // window of 800 x 600. With `visible` false the window exists but is not shown.
    PaintedWindow(const wchar_t* title, RECT r, COLORREF topColour, COLORREF bottomColour, bool visible = true)
        : top(topColour), bottom(bottomColour) {
        // The static's initialiser runs for the first window alone. The class belongs to the whole
        // process, and registering the same name a second time would fail.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"QJXPlatformTestWindow";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        window.reset(CreateWindowExW(0, L"QJXPlatformTestWindow", title, WS_POPUP, r.left, r.top, r.right - r.left,
                                     r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        // Must come before the window is shown: a WM_PAINT that arrives earlier finds no object
        // and leaves both halves unpainted.
        SetWindowLongPtrW(window.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        if (visible) {
            ShowWindow(window.get(), SW_SHOWNOACTIVATE);
            // Calls the window procedure directly for the pending WM_PAINT, so the drawing is done
            // before the constructor returns. The screen itself may show it later, which is why
            // the pixel tests wait.
            UpdateWindow(window.get());
        }
    }
    WindowHandle Handle() const { return reinterpret_cast<WindowHandle>(window.get()); }
};

TEST(PlatformDesktop, FindsTheGameTitleAndMeasuresItsWindow) {
    PaintedWindow game(kGameTitle, {123, 77, 923, 677}, 0x336699, 0x336699);
    PaintedWindow other(L"QQGame-桌Q(2D桌球)", {10, 10, 50, 50}, 0, 0);
    Win32Desktop desktop;

    const WindowHandle found = desktop.FindTopLevelWindow(kGameTitle);
    EXPECT_EQ(found, game.Handle());
    // The title of `other` is this string without its ending, and still nothing is found: a window
    // whose title is just the beginning of the wanted one is no match.
    EXPECT_EQ(desktop.FindTopLevelWindow(L"QQGame-桌Q(2D桌球)角色版 "), 0u);
    EXPECT_EQ(desktop.WindowProcessId(found), GetCurrentProcessId());
    EXPECT_EQ(desktop.WindowProcessId(0), 0u);

    Rect rect;
    ASSERT_TRUE(desktop.WindowRect(found, rect));
    // The edges are screen coordinates, with right and bottom one past the last pixel.
    EXPECT_EQ(rect, (Rect{123, 77, 923, 677}));

    // The whole locator against the real desktop: this process's windows, the table one recognised.
    AimState state;
    FindGameProcess(state, desktop);
    EXPECT_EQ(state.GameProcessId, GetCurrentProcessId());
    EXPECT_TRUE(GameNotMinimized(desktop));
}

TEST(PlatformDesktop, EnumerationIncludesHiddenWindowsInThePlatformOrder) {
    PaintedWindow hidden(L"hidden helper", {0, 0, 10, 10}, 0, 0, false);
    PaintedWindow shown(L"shown", {20, 20, 40, 40}, 0, 0);
    Win32Desktop desktop;
    std::vector<WindowHandle> seen;
    desktop.EnumTopLevelWindows([&](WindowHandle h) { seen.push_back(h); });
    EXPECT_NE(std::find(seen.begin(), seen.end(), hidden.Handle()), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), shown.Handle()), seen.end());

    std::vector<WindowHandle> direct;
    // EnumWindows takes a plain function pointer, so the lambda cannot capture and the vector
    // travels through the LPARAM. Returning TRUE keeps the enumeration going.
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<WindowHandle>*>(p)->push_back(reinterpret_cast<WindowHandle>(h));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&direct));
    // Compares order as well as content. It relies on no top-level window of the display
    // appearing, vanishing or changing its place between the two enumerations.
    EXPECT_EQ(seen, direct);

    Rect rect;
    EXPECT_FALSE(desktop.WindowRect(0, rect));
}

TEST(PlatformScreen, APaintedPixelReadsBackExactly) {
    // A COLORREF is 0x00BBGGRR, so 0x00336699 has red 0x99, green 0x66 and blue 0x33.
    const COLORREF upper = 0x00336699, lower = 0x00C0A010;  // red and blue differ: a swap would show
    PaintedWindow w(L"painted", {200, 150, 300, 230}, upper, lower);
    Win32Desktop desktop;
    // The window spans rows 150 to 229 and changes colour at 190, so rows 160 and 220 test one
    // half each. Waiting for both avoids reading a half-updated screen.
    ASSERT_TRUE(WaitFor([&] { return desktop.ScreenPixel(250, 160) == upper && desktop.ScreenPixel(250, 220) == lower; }));
    EXPECT_EQ(desktop.ScreenPixel(200, 150), upper);
    // The last pixel inside is 299,229, because 300 and 230 are the open edges. The next two
    // checks step one pixel outside, and count on what lies behind the window having another
    // colour.
    EXPECT_EQ(desktop.ScreenPixel(299, 229), lower);
    EXPECT_NE(desktop.ScreenPixel(199, 150), upper);
    EXPECT_NE(desktop.ScreenPixel(300, 229), lower);
    EXPECT_EQ(desktop.ScreenPixel(-5000, -5000), kInvalidColour);
    EXPECT_EQ(desktop.ScreenPixel(50000, 50000), kInvalidColour);
}

TEST(PlatformScreen, CaptureCopiesTheScreenTopDownInColourOrder) {
    const COLORREF upper = 0x00336699, lower = 0x00C0A010;
    PaintedWindow w(L"painted", {200, 150, 300, 230}, upper, lower);
    Win32Desktop desktop;
    ASSERT_TRUE(WaitFor([&] { return desktop.ScreenPixel(250, 220) == lower; }));

    Win32ScreenCapture capture;
    Image image;
    ASSERT_TRUE(capture.Capture({200, 150, 300, 230}, image));
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 80);
    // Row 0 must be the top of the screen area. A bitmap stored bottom-up would give the lower
    // colour for the first 40 rows.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(image.At(x, y), y < 40 ? upper : lower) << x << "," << y;

    // A smaller capture reuses the surface; a larger one grows it.
    ASSERT_TRUE(capture.Capture({240, 180, 260, 200}, image));
    EXPECT_EQ(image.width, 20);
    // The area starts at screen row 180 and the colours change at 190, so rows 0-9 have the upper
    // colour and rows 10-19 the lower.
    EXPECT_EQ(image.At(0, 0), upper);
    EXPECT_EQ(image.At(19, 19), lower);
    EXPECT_EQ(capture.CapacityWidth(), 100);
    ASSERT_TRUE(capture.Capture({190, 140, 310, 240}, image));
    // The surface grows to the larger size in both directions, here 310 - 190 = 120 by 240 - 140 =
    // 100. The window starts 10 pixels in, so its first pixel is at 10,10 of the image.
    EXPECT_EQ(capture.CapacityWidth(), 120);
    EXPECT_EQ(capture.CapacityHeight(), 100);
    EXPECT_EQ(image.At(10, 10), upper);

    EXPECT_FALSE(capture.Capture({10, 10, 10, 20}, image));  // empty
}

TEST(PlatformScreen, PixelsOffTheScreenCaptureBlack) {
    const COLORREF colour = 0x00336699;
    PaintedWindow w(L"corner", {0, 0, 40, 40}, colour, colour);
    Win32Desktop desktop;
    ASSERT_TRUE(WaitFor([&] { return desktop.ScreenPixel(5, 5) == colour; }));
    RECT screen{};
    GetWindowRect(GetDesktopWindow(), &screen);

    Win32ScreenCapture capture;
    Image image;
    // First fill the surface with colour, so stale pixels would show where the screen ends.
    ASSERT_TRUE(capture.Capture({0, 0, 40, 40}, image));
    // The same 40 x 40 size as before, so the surface still holds the window's colour. Screen
    // point 0,0 now falls on image point 20,10, and whatever lies left of or above it must be
    // black.
    ASSERT_TRUE(capture.Capture({-20, -10, 20, 30}, image));
    EXPECT_EQ(image.At(0, 0), 0u);
    EXPECT_EQ(image.At(19, 9), 0u);
    EXPECT_EQ(image.At(19, 10), 0u);
    EXPECT_EQ(image.At(20, 10), colour);
    EXPECT_EQ(image.At(39, 39), colour);

    // Ten columns across the right edge: columns 0-4 are on the screen, columns 5-9 are past it.
    ASSERT_TRUE(capture.Capture({screen.right - 5, 0, screen.right + 5, 10}, image));
    EXPECT_EQ(image.At(5, 0), 0u);
    EXPECT_EQ(image.At(9, 9), 0u);
}

// A 2 x 1 bitmap of two colours for the screen's device, to stretch.
UniqueBitmap TwoPixels(HDC screen, COLORREF left, COLORREF right) {
    // Made for the screen's device, not for the memory one: a new memory device context holds a
    // monochrome bitmap, and a bitmap compatible with it would lose the colours.
    UniqueBitmap b(CreateCompatibleBitmap(screen, 2, 1));
    UniqueMemoryDc dc(CreateCompatibleDC(screen));
    // Declared after the device context and the bitmap, so it is destroyed first and the bitmap is
    // handed back selected into nothing.
    Selection into(dc.get(), b.get());
    SetPixel(dc.get(), 0, 0, left);
    SetPixel(dc.get(), 1, 0, right);
    return b;
}

// True when `bitmap` is selected into no device context: only then can it be selected into a new one.
bool Selectable(HDC screen, HBITMAP bitmap) {
    UniqueMemoryDc dc(CreateCompatibleDC(screen));
    Selection into(dc.get(), bitmap);
    return bool(into);
}

TEST(PlatformStretch, CopiesEveryPixelAtTheNewSizeAndLeavesTheSourceFree) {
    WindowDc screen(nullptr);
    const COLORREF left = 0x00336699, right = 0x00C0A010;
    UniqueBitmap source = TwoPixels(screen.get(), left, right);
    ASSERT_TRUE(source);
    // COLORONCOLOR does not blend. Going from 2 x 1 to 4 x 2 gives each source pixel two columns
    // in both rows: columns 0-1 are `left`, columns 2-3 are `right`.
    UniqueBitmap copy = StretchedCopy(screen.get(), source.get(), 4, 2, COLORONCOLOR);
    ASSERT_TRUE(copy);
    BITMAP made{};
    ASSERT_EQ(GetObjectW(copy.get(), sizeof made, &made), int(sizeof made));
    EXPECT_EQ(made.bmWidth, 4);
    EXPECT_EQ(made.bmHeight, 2);
    {
        UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
        Selection into(dc.get(), copy.get());
        ASSERT_TRUE(into) << "the copy is selected into nothing once made";
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dc.get(), x, y), x < 2 ? left : right) << x << "," << y;
    }
    EXPECT_TRUE(Selectable(screen.get(), source.get()));
}

// Every way the copy cannot be made gives no bitmap at all, never one with pixels left undrawn, and
// leaves the source selected into nothing.
TEST(PlatformStretch, AFailedCopyKeepsNothing) {
    WindowDc screen(nullptr);
    UniqueBitmap source = TwoPixels(screen.get(), 0x0000FF, 0xFF0000);
    UniqueBrush brush(CreateSolidBrush(0x00FF00));
    // A bitmap selected into another device context cannot be read from a second one.
    UniqueBitmap busy = TwoPixels(screen.get(), 0x0000FF, 0xFF0000);
    UniqueMemoryDc holder(CreateCompatibleDC(screen.get()));
    Selection held(holder.get(), busy.get());
    ASSERT_TRUE(held);
    UniqueBitmap gone = TwoPixels(screen.get(), 0x0000FF, 0xFF0000);
    // The raw handle value is read before the reset, which deletes the bitmap. What remains is a
    // number that names no bitmap.
    const HBITMAP deleted = gone.get();
    gone.reset();

    // Each case spoils one argument and keeps the others usable, so a refusal can be put down to
    // that argument.
    struct Case {
        const char* what;
        HDC reference;
        HBITMAP from;
        int width, height;
    } cases[] = {
        {"no source", screen.get(), nullptr, 4, 2},
        {"a deleted source", screen.get(), deleted, 4, 2},
        {"a brush for a source", screen.get(), reinterpret_cast<HBITMAP>(brush.get()), 4, 2},
        {"a source selected elsewhere", screen.get(), busy.get(), 4, 2},
        {"no width", screen.get(), source.get(), 0, 2},
        {"no height", screen.get(), source.get(), 4, 0},
        {"no device to be compatible with", reinterpret_cast<HDC>(brush.get()), source.get(), 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(StretchedCopy(c.reference, c.from, c.width, c.height, HALFTONE));
    }
    // The last three cases pass this source, and it must come out of them still free to be
    // selected.
    EXPECT_TRUE(Selectable(screen.get(), source.get()));
}

TEST(PlatformCursor, MovesAndReadsTheCursor) {
    Win32Cursor cursor;
    // The test moves the real cursor, so its place is kept and put back at the end.
    const Point saved = cursor.Position();
    cursor.MoveTo(321, 234);
    EXPECT_EQ(cursor.Position(), (Point{321, 234}));
    cursor.MoveTo(saved.x, saved.y);
}

TEST(PlatformPump, YieldDispatchesWaitingMessagesAndKeepsAQuit) {
    PaintedWindow w(L"pump", {0, 0, 10, 10}, 0, 0, false);
    Pump();
    g_pings = 0;
    // Posted, not sent: a message sent within one thread calls the window procedure at once and
    // would be counted without the pump doing anything.
    PostMessageW(w.window.get(), kPing, 0, 0);
    PostMessageW(w.window.get(), kPing, 0, 0);
    Win32MessagePump pump;
    pump.Yield();
    EXPECT_EQ(g_pings, 2);

    PostQuitMessage(7);
    // Windows hands out WM_QUIT after the posted messages, so this ping is still dispatched
    // although it was posted after the quit, and the count reaches 3.
    PostMessageW(w.window.get(), kPing, 0, 0);
    pump.Yield();  // returns, rather than looping on the quit it puts back
    EXPECT_EQ(g_pings, 3);
    MSG msg{};
    // Checks that the quit is still there with its exit code and also removes it, so that later
    // tests in this thread do not meet it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_EQ(msg.wParam, WPARAM(7));
}

}  // namespace
}  // namespace qjx::win32
