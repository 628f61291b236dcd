// The overlay window against the real window system: hidden at creation, click-through, colour-keyed,
// drawing exactly where asked, and giving back every GDI object it takes.
#include <gtest/gtest.h>

#include "win32_pump.h"

#include <functional>

#include "platform/win32/desktop.h"
#include "platform/win32/handles.h"
#include "shell/win32/overlay.h"

namespace qjx::win32 {
namespace {

using qjx::test::Pump;
using qjx::test::WaitFor;

constexpr Colour kRed = 0x0000FF;
constexpr Colour kBeneath = 0x00306090;  // the "game" under the overlay

int g_gameClicks = 0;  // left-button presses the stand-in game received

LRESULT CALLBACK SolidProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_LBUTTONDOWN) ++g_gameClicks;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        UniqueBrush brush(CreateSolidBrush(kBeneath));
        FillRect(dc, &ps.rcPaint, brush.get());
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// A plain window standing in for the game.
UniqueWindow MakeBeneath(RECT r) {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = SolidProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QJXOverlayTestGame";
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
    UniqueWindow w(CreateWindowExW(0, L"QJXOverlayTestGame", L"beneath", WS_POPUP, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    ShowWindow(w.get(), SW_SHOWNOACTIVATE);
    UpdateWindow(w.get());
    return w;
}

// The overlay over a solid "game" window, both at (100, 80) and 400 x 300.
class OverlayTest : public ::testing::Test {
protected:
    static constexpr int kLeft = 100, kTop = 80;
    UniqueWindow beneath = MakeBeneath({kLeft - 20, kTop - 20, kLeft + 420, kTop + 320});
    OverlayWindow overlay;
    Win32Desktop desktop;

    void SetUp() override {
        ASSERT_TRUE(overlay.Create(GetModuleHandleW(nullptr)));
        ASSERT_TRUE(WaitFor([&] { return Screen(200, 200) == kBeneath; }));
        overlay.Place(kLeft, kTop, 400, 300);
    }
    // Overlay coordinates read from the screen.
    Colour Screen(int x, int y) { return desktop.ScreenPixel(kLeft + x, kTop + y); }
    bool ScreenShows(int x, int y, Colour c) {
        return WaitFor([&] { return Screen(x, y) == c; });
    }
};

TEST_F(OverlayTest, IsCreatedHiddenClickThroughTopmostAndOutOfTheTaskBar) {
    HWND h = overlay.Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(IsWindowVisible(h));
    const LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
    const LONG_PTR bits[] = {WS_EX_LAYERED, WS_EX_TRANSPARENT, WS_EX_TOPMOST, WS_EX_NOACTIVATE, WS_EX_TOOLWINDOW};
    for (LONG_PTR bit : bits)
        EXPECT_EQ(ex & bit, bit) << std::hex << bit;
    EXPECT_EQ(ex & 0x80020, 0x80020);
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0);

    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(h, &key, &alpha, &flags));
    EXPECT_EQ(key, 0x00FFFFC0u);
    EXPECT_EQ(flags, DWORD(LWA_COLORKEY));
}

TEST_F(OverlayTest, PlaceMovesAndSizesWithoutShowing) {
    RECT r{};
    GetWindowRect(overlay.Handle(), &r);
    EXPECT_EQ(r.left, kLeft);
    EXPECT_EQ(r.top, kTop);
    EXPECT_EQ(r.right, kLeft + 400);
    EXPECT_EQ(r.bottom, kTop + 300);
    EXPECT_FALSE(IsWindowVisible(overlay.Handle()));
    EXPECT_EQ(overlay.ImageWidth(), 400);
    EXPECT_EQ(overlay.ImageHeight(), 300);

    overlay.Place(kLeft, kTop, -5, 20);  // a nonsense size makes an empty window, not an error
    GetWindowRect(overlay.Handle(), &r);
    EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(OverlayTest, DrawingsLandOnTheExactPixelsAndClearingShowsTheGame) {
    overlay.Show();
    overlay.Clear();
    ASSERT_TRUE(ScreenShows(200, 150, kBeneath)) << "a cleared overlay shows what is beneath";
    EXPECT_TRUE(IsWindowVisible(overlay.Handle()));

    overlay.Line(10.0f, 20.0f, 110.4f, 20.0f, kRed);
    overlay.Circle(200.0f, 150.0f, 10.2f, kRed);
    ASSERT_TRUE(ScreenShows(110, 20, kRed)) << "the line includes its end pixel";
    struct Probe {
        int x, y;
        bool red;
    };
    const Probe probes[] = {
        {10, 20, true}, {60, 20, true}, {9, 20, false}, {111, 20, false}, {60, 19, false}, {60, 21, false},
        {210, 150, true}, {190, 150, true}, {200, 140, true}, {200, 160, true},  // through (x ± r, y), (x, y ± r)
        {211, 150, false}, {189, 150, false}, {200, 150, false},                // an outline, not a disc
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(Screen(p.x, p.y) == kRed, p.red) << p.x << "," << p.y;
        EXPECT_EQ(overlay.ImagePixel(p.x, p.y) == kRed, p.red) << p.x << "," << p.y;
    }
    EXPECT_EQ(Screen(200, 150), kBeneath);

    overlay.Clear();
    ASSERT_TRUE(ScreenShows(60, 20, kBeneath));
    EXPECT_EQ(Screen(210, 150), kBeneath);
    EXPECT_EQ(overlay.ImagePixel(60, 20), 0xFFFFC0u);
}

// Clearing fills only what was drawn since the last clear, so every pixel any drawing touched must be
// counted in, wherever it lies: on the edges, partly off the image, from far-off or outsized coordinates,
// and across a resize.
TEST_F(OverlayTest, ClearingLeavesNoPixelOfAnyDrawing) {
    auto keyEverywhere = [&]() -> ::testing::AssertionResult {
        for (int y = 0; y < overlay.ImageHeight(); ++y)
            for (int x = 0; x < overlay.ImageWidth(); ++x)
                if (overlay.ImagePixel(x, y) != 0xFFFFC0u)
                    return ::testing::AssertionFailure() << "left at " << x << "," << y;
        return ::testing::AssertionSuccess();
    };
    struct Shape {
        bool circle;
        float a, b, c, d;  // a line's two ends, or a circle's centre and radius
    };
    const Shape batches[][3] = {
        {{false, 0.0f, 0.0f, 399.0f, 0.0f}, {false, 399.0f, 0.0f, 399.0f, 299.0f}, {false, 0.0f, 299.0f, 0.0f, 0.0f}},
        {{true, 0.0f, 0.0f, 30.6f, 0.0f}, {true, 399.5f, 299.5f, 12.0f, 0.0f}, {true, 200.0f, 150.0f, 1000.0f, 0.0f}},
        {{false, -5000.0f, 150.0f, 5000.0f, 151.0f}, {false, 1e12f, -1e12f, 100.0f, 100.0f}, {true, 200.0f, 150.0f, 0.4f, 0.0f}},
        {{false, 1.0f, 298.0f, 398.0f, 1.0f}, {true, -10.0f, 150.0f, 10.0f, 0.0f}, {true, 390.0f, -3.0f, 4.0f, 0.0f}},
    };
    for (const auto& batch : batches) {
        for (const Shape& s : batch) {
            if (s.circle)
                overlay.Circle(s.a, s.b, s.c, kRed);
            else
                overlay.Line(s.a, s.b, s.c, s.d, kRed);
        }
        overlay.Clear();
        EXPECT_TRUE(keyEverywhere()) << "batch starting at " << batch[0].a << "," << batch[0].b;
    }

    // Drawn, grown, drawn again beyond the old size, shrunk and grown back: the clear still finds it all.
    overlay.Line(390.0f, 290.0f, 399.0f, 299.0f, kRed);
    overlay.Place(kLeft, kTop, 500, 400);
    overlay.Circle(480.0f, 380.0f, 15.0f, kRed);
    overlay.Place(kLeft, kTop, 420, 320);
    overlay.Place(kLeft, kTop, 500, 400);
    overlay.Clear();
    EXPECT_TRUE(keyEverywhere()) << "after resizing";
}

// The overlay asks for a repaint only of what is not already waiting for one; a drawing must still reach
// the screen when it comes before an earlier request was painted, and after the window moved.
TEST_F(OverlayTest, DrawingsBeforeThePendingPaintStillReachTheScreen) {
    overlay.Show();
    overlay.Clear();
    overlay.Line(10.0f, 40.0f, 100.0f, 40.0f, kRed);  // no messages handled since the clear
    ASSERT_TRUE(ScreenShows(50, 40, kRed));

    overlay.Clear();
    ASSERT_TRUE(ScreenShows(50, 40, kBeneath));
    overlay.Line(10.0f, 60.0f, 100.0f, 60.0f, kRed);
    overlay.Circle(300.0f, 200.0f, 20.0f, kRed);  // drawn while the line still waits to be painted
    ASSERT_TRUE(ScreenShows(320, 200, kRed));
    EXPECT_TRUE(ScreenShows(50, 60, kRed));

    overlay.Clear();
    overlay.Place(kLeft + 10, kTop, 390, 300);  // moved while the clear waits to be painted
    overlay.Line(10.0f, 100.0f, 100.0f, 100.0f, kRed);
    ASSERT_TRUE(ScreenShows(60, 100, kRed));  // overlay x 50 is screen-relative x 60 now
    EXPECT_TRUE(ScreenShows(50, 60, kBeneath));
    EXPECT_TRUE(ScreenShows(330, 200, kBeneath));
}

// A clear repaints only where the surface may still show a drawing: an empty overlay cleared every tick
// asks for no repaint at all, yet a drawing painted long ago still leaves the screen.
TEST_F(OverlayTest, ClearRepaintsOnlyWhereADrawingMayStillShow) {
    overlay.Show();
    overlay.Clear();
    Pump();
    RECT pending{};
    overlay.Clear();
    EXPECT_FALSE(GetUpdateRect(overlay.Handle(), &pending, FALSE));

    overlay.Line(10.0f, 40.0f, 100.0f, 40.0f, kRed);
    ASSERT_TRUE(ScreenShows(50, 40, kRed));
    overlay.Clear();
    qjx::test::PumpPosted();  // the frame after a clear is over once the thread is back at its messages
    ASSERT_TRUE(GetUpdateRect(overlay.Handle(), &pending, FALSE));
    EXPECT_LE(pending.left, 10);
    EXPECT_GE(pending.right, 101);
    EXPECT_LE(pending.top, 40);
    EXPECT_GE(pending.bottom, 41);
    EXPECT_LT(pending.bottom - pending.top, 300);  // not the whole window
    EXPECT_TRUE(ScreenShows(50, 40, kBeneath));
    EXPECT_TRUE(ScreenShows(300, 200, kBeneath));
}

// A frame drawn again exactly as it is shown is not painted again; any frame that differs is, and a
// move or show paints in full whatever the image holds.
TEST_F(OverlayTest, AFrameDrawnAgainUnchangedIsNotPaintedAgain) {
    auto frame = [&](float y) {
        overlay.Clear();
        overlay.Line(10.0f, y, 100.0f, y, kRed);
        overlay.Circle(300.0f, 200.0f, 20.0f, kRed);
    };
    overlay.Show();
    frame(40.0f);
    ASSERT_TRUE(ScreenShows(50, 40, kRed));
    qjx::test::PumpFor(100);
    const long painted = overlay.SurfacePaints();

    frame(40.0f);
    qjx::test::PumpFor(100);
    EXPECT_EQ(overlay.SurfacePaints(), painted);
    EXPECT_TRUE(ScreenShows(50, 40, kRed));
    EXPECT_TRUE(ScreenShows(320, 200, kRed));

    frame(41.0f);  // one pixel lower
    ASSERT_TRUE(ScreenShows(50, 41, kRed));
    EXPECT_TRUE(ScreenShows(50, 40, kBeneath));
    EXPECT_GT(overlay.SurfacePaints(), painted);

    overlay.Place(kLeft + 10, kTop, 400, 300);  // moved: painted anew even though the frame is the same
    frame(41.0f);
    ASSERT_TRUE(ScreenShows(60, 41, kRed));
    EXPECT_TRUE(ScreenShows(330, 200, kRed));
}

// The next frame is compared with the one in the image as it is drawn: the same frame again asks for no
// paint at all; one that ends short, or differs part-way, leaves exactly its own shapes on the screen.
TEST_F(OverlayTest, AFrameIsComparedWithTheImageAsItIsDrawn) {
    auto line = [&](float y) { overlay.Line(10.0f, y, 100.0f, y, kRed); };
    overlay.Show();
    overlay.Clear();
    line(40.0f);
    line(60.0f);
    overlay.Circle(300.0f, 200.0f, 20.0f, kRed);
    ASSERT_TRUE(ScreenShows(320, 200, kRed));
    qjx::test::PumpFor(100);
    RECT pending{};

    overlay.Clear();
    line(40.0f);
    line(60.0f);
    overlay.Circle(300.0f, 200.0f, 20.0f, kRed);
    qjx::test::PumpPosted();
    EXPECT_FALSE(GetUpdateRect(overlay.Handle(), &pending, FALSE)) << "the same frame again";

    overlay.Clear();  // ends after its first two shapes
    line(40.0f);
    line(60.0f);
    EXPECT_TRUE(ScreenShows(320, 200, kBeneath));
    EXPECT_TRUE(ScreenShows(50, 40, kRed));
    EXPECT_TRUE(ScreenShows(50, 60, kRed));

    overlay.Clear();  // the same start, then another second line and one more shape
    line(40.0f);
    line(80.0f);
    overlay.Circle(300.0f, 100.0f, 20.0f, kRed);
    EXPECT_TRUE(ScreenShows(50, 60, kBeneath));
    EXPECT_TRUE(ScreenShows(50, 40, kRed));
    EXPECT_TRUE(ScreenShows(50, 80, kRed));
    EXPECT_TRUE(ScreenShows(320, 100, kRed));

    overlay.Clear();  // nothing at all
    EXPECT_EQ(overlay.ImagePixel(50, 40), 0xFFFFC0u);
    EXPECT_TRUE(ScreenShows(50, 40, kBeneath));
    EXPECT_TRUE(ScreenShows(320, 100, kBeneath));
}

// A frame drawn again after the window shrank and grew back is drawn in full, not only the part the
// smaller image kept.
TEST_F(OverlayTest, AFrameDrawnAgainAfterAResizeIsWhole) {
    auto frame = [&] {
        overlay.Clear();
        overlay.Line(10.0f, 40.0f, 300.0f, 40.0f, kRed);
    };
    overlay.Show();
    frame();
    ASSERT_TRUE(ScreenShows(250, 40, kRed));
    overlay.Place(kLeft, kTop, 100, 300);
    overlay.Place(kLeft, kTop, 400, 300);
    frame();
    EXPECT_EQ(overlay.ImagePixel(250, 40), kRed);
    EXPECT_TRUE(ScreenShows(250, 40, kRed));
}

// Show leaves a window that is already visible and on top alone, so it must notice when it is not.
TEST_F(OverlayTest, ShowRaisesItAgainAboveOtherTopmostWindowsAndAfterHiding) {
    overlay.Show();
    ASSERT_TRUE(IsWindowVisible(overlay.Handle()));
    EXPECT_EQ(GetWindow(overlay.Handle(), GW_HWNDPREV), nullptr);

    UniqueWindow above = MakeBeneath({kLeft, kTop, kLeft + 50, kTop + 50});
    SetWindowPos(above.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    ASSERT_NE(GetWindow(overlay.Handle(), GW_HWNDPREV), nullptr);
    overlay.Show();
    EXPECT_EQ(GetWindow(overlay.Handle(), GW_HWNDPREV), nullptr);
    EXPECT_EQ(GetWindow(above.get(), GW_HWNDPREV), overlay.Handle());

    ShowWindow(overlay.Handle(), SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(overlay.Handle()));
    overlay.Show();
    EXPECT_TRUE(IsWindowVisible(overlay.Handle()));
    EXPECT_EQ(GetWindow(overlay.Handle(), GW_HWNDPREV), nullptr);
    EXPECT_NE(GetForegroundWindow(), overlay.Handle());

    overlay.Line(0.0f, 10.0f, 30.0f, 10.0f, kRed);  // over the other window's corner
    EXPECT_TRUE(ScreenShows(20, 10, kRed));
}

TEST_F(OverlayTest, ClicksAndPointerLookupsGoThroughToTheGame) {
    overlay.Show();
    overlay.Line(0.0f, 100.0f, 399.0f, 100.0f, kRed);
    ASSERT_TRUE(ScreenShows(200, 100, kRed));
    // Over a drawn pixel and over a transparent one, the window under the point is the game.
    EXPECT_EQ(WindowFromPoint(POINT{kLeft + 200, kTop + 100}), beneath.get());
    EXPECT_EQ(WindowFromPoint(POINT{kLeft + 200, kTop + 200}), beneath.get());
    EXPECT_NE(GetForegroundWindow(), overlay.Handle());

    // A real click on the drawn line reaches the game beneath.
    g_gameClicks = 0;
    SetCursorPos(kLeft + 200, kTop + 100);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ASSERT_EQ(SendInput(2, clicks, sizeof(INPUT)), 2u);
    EXPECT_TRUE(WaitFor([] { return g_gameClicks > 0; }));
    EXPECT_NE(GetForegroundWindow(), overlay.Handle());
}

TEST_F(OverlayTest, FractionalCirclesAndTheReservedKeyColour) {
    struct Case {
        float x, y, r;
        int rightEdge;  // pixel where the outline crosses the centre row on the right
    };
    const Case cases[] = {
        {200.0f, 150.0f, 10.2f, 210},
        {200.4f, 150.0f, 10.4f, 211},  // 210.8
        {200.5f, 150.0f, 10.0f, 210},  // 210.5: the half goes to the even neighbour
        {200.0f, 150.0f, 0.0f, 200},
    };
    for (const Case& c : cases) {
        overlay.Clear();
        overlay.Circle(c.x, c.y, c.r, kRed);
        EXPECT_EQ(overlay.ImagePixel(c.rightEdge, 150), kRed) << c.x << " r " << c.r;
        EXPECT_NE(overlay.ImagePixel(c.rightEdge + 1, 150), kRed) << c.x << " r " << c.r;
    }
    overlay.Clear();
    overlay.Line(5.0f, 5.0f, 5.0f, 5.0f, 0xFFFFC0);
    const Colour drawn = overlay.ImagePixel(5, 5);
    EXPECT_NE(drawn, 0xFFFFC0u);  // drawing never punches a hole
    overlay.Line(5.0f, 6.0f, 5.0f, 6.0f, 0xFF00FFFF);
    EXPECT_EQ(overlay.ImagePixel(5, 6), 0x00FFFFu);  // only the 24 colour bits count
}

TEST_F(OverlayTest, ResizingKeepsTheDrawingsThatStillFit) {
    overlay.Line(5.0f, 5.0f, 50.0f, 5.0f, kRed);
    overlay.Place(kLeft + 10, kTop, 600, 500);
    EXPECT_EQ(overlay.ImageWidth(), 600);
    EXPECT_EQ(overlay.ImagePixel(50, 5), kRed);
    EXPECT_EQ(overlay.ImagePixel(599, 499), 0xFFFFC0u);
    overlay.Place(kLeft, kTop, 30, 30);
    EXPECT_EQ(overlay.ImagePixel(29, 5), kRed);
    EXPECT_EQ(overlay.ImagePixel(30, 5), kInvalidColour);
}

// A text is drawn without smoothing: every pixel of the image is the text's colour or the key, none a blend
// of the two that the key would leave on the screen. Its pixels lie beside the given corner, a clear
// removes them all, and its font is freed.
TEST_F(OverlayTest, ATextHasOnlyItsOwnColourAndClearsWithoutTrace) {
    constexpr Colour kWhite = 0xFFFFFF;
    overlay.Show();
    overlay.Text(0.0f, 0.0f, L"0", kWhite);  // the font is made once, at the first text
    overlay.Clear();
    const long live = overlay.GdiObjects().Live();
    overlay.Text(150.0f, 100.0f, L"28° ±1.4°", kWhite);
    int white = 0;
    RECT box{1000, 1000, -1, -1};
    for (int y = 0; y < overlay.ImageHeight(); ++y)
        for (int x = 0; x < overlay.ImageWidth(); ++x) {
            const Colour c = overlay.ImagePixel(x, y);
            ASSERT_TRUE(c == kWhite || c == 0xFFFFC0u) << std::hex << c << " at " << std::dec << x << "," << y;
            if (c != kWhite) continue;
            ++white;
            box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                   std::max<LONG>(box.bottom, y)};
        }
    EXPECT_GT(white, 30);
    EXPECT_GE(box.left, 148);
    EXPECT_GE(box.top, 100);
    EXPECT_LE(box.bottom, 100 + 16);
    EXPECT_GT(box.right - box.left, 30) << "nine characters side by side";
    EXPECT_EQ(overlay.GdiObjects().Live(), live);
    POINT first{-1, -1};
    for (int y = box.top; y <= box.bottom && first.x < 0; ++y)
        for (int x = box.left; x <= box.right && first.x < 0; ++x)
            if (overlay.ImagePixel(x, y) == kWhite) first = {x, y};
    EXPECT_TRUE(ScreenShows(first.x, first.y, kWhite)) << "the text reaches the screen";

    overlay.Clear();
    for (int y = 0; y < overlay.ImageHeight(); ++y)
        for (int x = 0; x < overlay.ImageWidth(); ++x) ASSERT_EQ(overlay.ImagePixel(x, y), 0xFFFFC0u) << x << "," << y;
}

TEST_F(OverlayTest, EveryGdiObjectMadeIsFreed) {
    overlay.Show();
    const long live = overlay.GdiObjects().Live();
    const long created = overlay.GdiObjects().created;
    for (int i = 0; i < 200; ++i) {
        overlay.Clear();
        overlay.Circle(100.0f + i, 100.0f, 12.6f, 0x00FFFF);
        overlay.Line(0.0f, 0.0f, float(i), 200.0f, 0xFF00FF);
        overlay.Place(kLeft, kTop, 401 - i % 2, 300);  // a new size every time
        Pump();
    }
    EXPECT_EQ(overlay.GdiObjects().Live(), live);
    EXPECT_EQ(overlay.GdiObjects().created - created, 600);  // two pens and an image per round
}

}  // namespace
}  // namespace qjx::win32
