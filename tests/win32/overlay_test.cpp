// The overlay window against the real window system: hidden at creation, click-through, colour-keyed,
// drawing exactly where asked, and giving back every GDI object it takes.
#include <gtest/gtest.h>

#include "win32_pump.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/win32/desktop.h"
#include "platform/win32/handles.h"
#include "platform/win32/screen_capture.h"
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

// ---- the preview layer ------------------------------------------------------------------------------

constexpr Colour kGreen = 0x00FF00;
constexpr Colour kKey = 0xFFFFC0;

// A preview as the shot preview draws one: a path, the ball at contact, and a label, shifted by `dx`.
std::vector<OverlayShape> Preview(float dx) {
    using Kind = OverlayShape::Kind;
    return {
        {Kind::Line, 200.0f + dx, 50.0f, 200.0f + dx, 250.0f, kGreen, {}},
        {Kind::Circle, 240.0f + dx, 150.0f, 15.0f, 0.0f, kGreen, {}},
        {Kind::Text, 210.0f + dx, 60.0f, 0.0f, 0.0f, kGreen, L"28°"},
    };
}

// Lines from near the middle at every slope (steep, diagonal, shallow, level and upright among them, ends
// not whole), and circles from a few pixels to most of the window, turned by `turn` radians.
std::vector<OverlayShape> Fan(double turn) {
    using Kind = OverlayShape::Kind;
    std::vector<OverlayShape> shapes;
    for (int k = 0; k < 12; ++k) {
        const double a = turn + k * 3.14159265358979 / 12.0;
        shapes.push_back({Kind::Line, float(200.3 + 20 * std::cos(a)), float(150.6 + 20 * std::sin(a)),
                          float(200.3 + 190 * std::cos(a)), float(150.6 + 140 * std::sin(a)), k % 2 ? kGreen : kRed,
                          {}});
    }
    for (float r : {1.5f, 4.0f, 9.7f, 40.0f, 120.0f})
        shapes.push_back({Kind::Circle, float(180.0 + 30 * std::cos(turn)), 150.5f, r, 0.0f, kGreen, {}});
    return shapes;
}

// The image's pixels of one colour, and the box that holds them.
struct Found {
    int count = 0;
    RECT box{};
};
Found FindInImage(OverlayWindow& overlay, Colour c) {
    Found f;
    for (int y = 0; y < overlay.ImageHeight(); ++y)
        for (int x = 0; x < overlay.ImageWidth(); ++x) {
            if (overlay.ImagePixel(x, y) != c) continue;
            const RECT one{x, y, x + 1, y + 1};
            f.box = f.count++ ? RECT{std::min(f.box.left, one.left), std::min(f.box.top, one.top),
                                     std::max(f.box.right, one.right), std::max(f.box.bottom, one.bottom)}
                              : one;
        }
    return f;
}

RECT Grown(RECT r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }
RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}
bool In(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The aim keeps clearing and drawing as it always did; the preview stays over it through every kind of
// frame: one ending empty, one drawn fresh across it, one that differs part-way from the one shown.
TEST_F(OverlayTest, ThePreviewStaysOverTheAimThroughItsClearsAndRedraws) {
    overlay.Show();
    overlay.Clear();
    overlay.Line(10.0f, 100.0f, 390.0f, 100.0f, kRed);  // across the preview's line
    overlay.SetPreview(Preview(0.0f));
    ASSERT_TRUE(ScreenShows(200, 150, kGreen));
    EXPECT_TRUE(ScreenShows(100, 100, kRed));
    EXPECT_EQ(Screen(200, 100), kGreen) << "the preview lies over the aim where they cross";

    overlay.Clear();  // the aim's frame ends empty
    qjx::test::PumpPosted();
    EXPECT_TRUE(ScreenShows(100, 100, kBeneath));
    EXPECT_TRUE(ScreenShows(200, 100, kGreen)) << "the aim's clear leaves the preview";
    EXPECT_EQ(overlay.ImagePixel(200, 100), kGreen);
    EXPECT_EQ(overlay.ImagePixel(200, 200), kGreen);

    struct Frame {
        const char* what;
        float lineY;
        Colour circle;  // drawn exactly over the preview's circle
    };
    const Frame frames[] = {
        {"drawn fresh across the preview", 120.0f, kRed},
        {"the same again", 120.0f, kRed},
        {"differing after its first shape", 120.0f, 0x00FFFF},
        {"differing from its first shape", 140.0f, 0x00FFFF},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        overlay.Clear();
        overlay.Line(10.0f, f.lineY, 390.0f, f.lineY, kRed);
        overlay.Circle(240.0f, 150.0f, 15.0f, f.circle);
        EXPECT_TRUE(ScreenShows(100, int(f.lineY), kRed));
        EXPECT_TRUE(ScreenShows(200, int(f.lineY), kGreen)) << "the preview's line over the aim's";
        EXPECT_TRUE(ScreenShows(255, 150, kGreen)) << "the preview's circle over the aim's";
        EXPECT_EQ(overlay.ImagePixel(255, 150), kGreen);
        EXPECT_EQ(overlay.ImagePixel(200, int(f.lineY)), kGreen);
        EXPECT_TRUE(ScreenShows(200, 230, kGreen));
    }
    EXPECT_TRUE(ScreenShows(100, 120, kBeneath)) << "the aim's own line moved";
}

// The same list again changes nothing; a new one is painted at once, only within the old and the new one's
// boxes, brings back the aim's drawings it covered and leaves no pixel of the old one; an empty list takes
// it all away.
TEST_F(OverlayTest, ThePreviewRepaintsOnlyWhereItWasAndWhereItIs) {
    overlay.Show();
    overlay.Clear();
    overlay.Line(10.0f, 100.0f, 390.0f, 100.0f, kRed);
    overlay.Circle(60.0f, 240.0f, 30.0f, kRed);
    overlay.SetPreview(Preview(0.0f));
    ASSERT_TRUE(ScreenShows(200, 150, kGreen));
    qjx::test::PumpFor(100);
    const long paints = overlay.SurfacePaints();
    RECT pending{};

    overlay.SetPreview(Preview(0.0f));
    EXPECT_FALSE(GetUpdateRect(overlay.Handle(), &pending, FALSE)) << "the same list again";
    qjx::test::PumpFor(100);
    EXPECT_EQ(overlay.SurfacePaints(), paints);

    for (float dx : {30.0f, 31.0f, -120.0f}) {
        SCOPED_TRACE(dx);
        const Found before = FindInImage(overlay, kGreen);
        const long paintsBefore = overlay.SurfacePaints();
        overlay.SetPreview(Preview(dx));
        const Found after = FindInImage(overlay, kGreen);
        ASSERT_GT(before.count, 100);
        ASSERT_GT(after.count, 100);
        EXPECT_NE(before.box.left, after.box.left);
        // Put on the surface at once, nothing left waiting for a paint, in one paint that holds every pixel
        // of the old and of the new preview and reaches no further than their boxes (a glyph may overhang its
        // cell by two pixels).
        RECT waiting{};
        EXPECT_FALSE(GetUpdateRect(overlay.Handle(), &waiting, FALSE));
        EXPECT_EQ(overlay.SurfacePaints(), paintsBefore + 1);
        const RECT painted = overlay.LastPaint(), both = Union(before.box, after.box), reach = Grown(both, 3);
        EXPECT_TRUE(painted.left <= both.left && painted.top <= both.top && painted.right >= both.right &&
                    painted.bottom >= both.bottom);
        EXPECT_TRUE(painted.left >= reach.left && painted.top >= reach.top && painted.right <= reach.right &&
                    painted.bottom <= reach.bottom);
        EXPECT_FALSE(In(painted, 60, 210)) << "the aim's circle, away from both";

        ASSERT_TRUE(ScreenShows(int(200 + dx), 150, kGreen));
        if (dx < 0) continue;
        EXPECT_TRUE(ScreenShows(200, 150, kBeneath)) << "the old line is gone";
        EXPECT_TRUE(ScreenShows(200, 100, kRed)) << "and the aim's line it crossed is back";
        EXPECT_EQ(overlay.ImagePixel(200, 100), kRed);
    }

    overlay.SetPreview({});
    EXPECT_EQ(FindInImage(overlay, kGreen).count, 0);
    EXPECT_TRUE(ScreenShows(80, 150, kBeneath));
    EXPECT_TRUE(ScreenShows(80, 100, kRed));
    EXPECT_TRUE(ScreenShows(30, 240, kRed));
    qjx::test::PumpFor(100);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const Colour c = overlay.ImagePixel(x, y);
            ASSERT_TRUE(c == kKey || c == kRed) << std::hex << c << " at " << std::dec << x << "," << y;
        }
    const long cleared = overlay.SurfacePaints();
    overlay.SetPreview({});
    overlay.Clear();  // the aim's same frame again
    overlay.Line(10.0f, 100.0f, 390.0f, 100.0f, kRed);
    overlay.Circle(60.0f, 240.0f, 30.0f, kRed);
    qjx::test::PumpFor(100);
    EXPECT_EQ(overlay.SurfacePaints(), cleared) << "no preview, and no aim change: no paint";
}

// What a player sees after the preview changes, whichever way it reaches the surface (painted at once, or
// by the paint the system asks for while the window is hidden or just moved, or while an aim's frame is
// still being compared): every pixel of the overlay shows the image's colour where it holds a drawing and
// the game beneath everywhere else. Nothing of an old preview stays, nothing of the new one is missing,
// and the screen copies take each drawn pixel for the overlay's.
TEST_F(OverlayTest, TheScreenShowsExactlyTheImageWhicheverWayThePreviewChanges) {
    Win32ScreenCapture screen;
    auto aim = [&](float radius) {
        overlay.Clear();
        overlay.Line(10.0f, 100.0f, 390.0f, 100.0f, kRed);
        overlay.Circle(60.0f, 240.0f, radius, kRed);
    };
    // The pixels the screen shows otherwise than the image says, once the paints asked for have had their
    // turn (waited for until there are none, or for a few seconds).
    auto wrongOnScreen = [&] {
        qjx::test::PumpPosted();  // an aim's frame being compared ends: the image is final from here on
        std::vector<Colour> expected(std::size_t(400) * 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const Colour c = overlay.ImagePixel(x, y);
                expected[std::size_t(y) * 400 + std::size_t(x)] = c == kKey ? kBeneath : c;
            }
        int wrong = -1;
        Image copy;
        WaitFor([&] {
            if (!screen.Capture(Rect{kLeft, kTop, kLeft + 400, kTop + 300}, copy) || copy.pixels.size() != expected.size())
                return false;
            wrong = 0;
            for (std::size_t i = 0; i < expected.size(); ++i) wrong += copy.pixels[i] != expected[i] ? 1 : 0;
            return wrong == 0;
        });
        return wrong;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"shown over the aim", [&] { overlay.SetPreview(Preview(0.0f)); }},
        {"moved three times with no message handled between",
         [&] {
             for (float dx : {30.0f, 31.0f, -120.0f}) overlay.SetPreview(Preview(dx));
         }},
        {"moved while the aim's unchanged frame is being compared",
         [&] {
             aim(30.0f);
             overlay.SetPreview(Preview(10.0f));
         }},
        {"moved part-way through an aim's frame that then differs",
         [&] {
             overlay.Clear();
             overlay.Line(10.0f, 100.0f, 390.0f, 100.0f, kRed);
             overlay.SetPreview(Preview(40.0f));
             overlay.Circle(60.0f, 240.0f, 20.0f, kRed);
         }},
        {"moved while hidden, then shown",
         [&] {
             ShowWindow(overlay.Handle(), SW_HIDE);
             overlay.SetPreview(Preview(-60.0f));
             overlay.Show();
         }},
        {"moved right after the window was moved away and back",
         [&] {
             overlay.Place(kLeft + 5, kTop, 400, 300);
             overlay.Place(kLeft, kTop, 400, 300);
             overlay.SetPreview(Preview(25.0f));
         }},
        {"moved again", [&] { overlay.SetPreview(Preview(-30.0f)); }},
        {"lines of every slope and circles of every size, turned by small steps",
         [&] {
             for (double turn = 0.0; turn < 0.5; turn += 0.07) overlay.SetPreview(Fan(turn));
         }},
        {"turned far", [&] { overlay.SetPreview(Fan(1.3)); }},
        {"taken away", [&] { overlay.SetPreview({}); }},
    };
    overlay.Show();
    aim(30.0f);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(wrongOnScreen(), 0);
        // And the screen copies know every drawn pixel shown is the overlay's.
        int unknown = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (overlay.ImagePixel(x, y) != kKey &&
                    overlay.PresenceIn(Rect{kLeft + x, kTop + y, kLeft + x + 1, kTop + y + 1}) !=
                        OverlayPixels::Presence::Shown)
                    ++unknown;
        EXPECT_EQ(unknown, 0);
    }
}

// A preview resting while the aim's unchanged frame is drawn again costs no paint either.
TEST_F(OverlayTest, AnUnchangedFrameUnderARestingPreviewIsNotPaintedAgain) {
    auto frame = [&] {
        overlay.Clear();
        overlay.Line(10.0f, 100.0f, 390.0f, 100.0f, kRed);
        overlay.Circle(240.0f, 150.0f, 15.0f, kRed);
    };
    overlay.Show();
    frame();
    overlay.SetPreview(Preview(0.0f));
    frame();  // drawn after the preview
    ASSERT_TRUE(ScreenShows(255, 150, kGreen));
    qjx::test::PumpFor(100);
    const long paints = overlay.SurfacePaints();
    RECT pending{};
    for (int i = 0; i < 3; ++i) {
        frame();
        overlay.SetPreview(Preview(0.0f));
        qjx::test::PumpPosted();
        EXPECT_FALSE(GetUpdateRect(overlay.Handle(), &pending, FALSE)) << i;
    }
    overlay.Clear();  // the aim gone, the preview alone, cleared every tick
    ASSERT_TRUE(ScreenShows(100, 100, kBeneath));
    qjx::test::PumpFor(100);
    const long alone = overlay.SurfacePaints();
    EXPECT_GT(alone, paints);
    overlay.Clear();
    qjx::test::PumpPosted();
    EXPECT_FALSE(GetUpdateRect(overlay.Handle(), &pending, FALSE)) << "an empty aim cleared again";
    EXPECT_TRUE(ScreenShows(255, 150, kGreen));
}

// The screen copies' bookkeeping counts the preview's pixels like the aim's: shown, then lingering for a
// second after it moved; the mask marks exactly those pixels. The overlay's clock stands still until the
// test moves it, however slow the machine.
std::uint64_t g_ticks = 0;

TEST_F(OverlayTest, TheDrawnMaskMarksShownAndJustClearedPixelsOnly) {
    g_ticks = GetTickCount64();
    overlay.SetClock([] { return g_ticks; });
    overlay.Show();
    overlay.Clear();
    overlay.Line(10.0f, 100.0f, 390.0f, 100.0f, kRed);
    overlay.SetPreview(Preview(0.0f));
    ASSERT_TRUE(ScreenShows(200, 150, kGreen));
    ASSERT_TRUE(ScreenShows(100, 100, kRed));

    // 25 x 25 around the crossing, and a rectangle reaching beyond the overlay's left edge.
    const Rect around{kLeft + 188, kTop + 88, kLeft + 213, kTop + 113};
    const Rect edge{kLeft - 10, kTop + 90, kLeft + 25, kTop + 115};
    for (const Rect& r : {around, edge}) {
        std::vector<std::uint8_t> mask;
        ASSERT_TRUE(overlay.DrawnMask(r, mask));
        ASSERT_EQ(mask.size(), std::size_t(r.Width() * r.Height()));
        int marked = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const Colour c = overlay.ImagePixel(x - kLeft, y - kTop);
                const bool drawn = c != kKey && c != kInvalidColour;
                const bool m = mask[std::size_t(y - r.top) * r.Width() + (x - r.left)] != 0;
                marked += m;
                EXPECT_EQ(m, drawn) << x - kLeft << "," << y - kTop;
            }
        EXPECT_GT(marked, 10);
    }
    EXPECT_EQ(overlay.PresenceIn(Rect{kLeft + 200, kTop + 200, kLeft + 201, kTop + 201}), OverlayPixels::Presence::Shown);

    // Moved: its old pixels have left the surface but may still be on the screen.
    const Found old = FindInImage(overlay, kGreen);
    overlay.SetPreview(Preview(60.0f));
    ASSERT_TRUE(WaitFor([&] { return Screen(200, 150) == kBeneath; }));
    g_ticks += 1000;  // a second after they left
    const Rect all{kLeft, kTop, kLeft + 400, kTop + 300};
    std::vector<std::uint8_t> mask;
    ASSERT_TRUE(overlay.DrawnMask(all, mask));
    EXPECT_EQ(overlay.PresenceIn(Rect{kLeft + 200, kTop + 200, kLeft + 201, kTop + 201}),
              OverlayPixels::Presence::Lingering);
    for (int y = old.box.top; y < old.box.bottom; ++y)
        for (int x = old.box.left; x < old.box.right; ++x) {
            const Colour c = overlay.ImagePixel(x, y);
            const bool m = mask[std::size_t(y) * 400 + x] != 0;
            if (c != kKey) {
                EXPECT_TRUE(m) << "drawn now at " << x << "," << y;
            }
        }
    EXPECT_TRUE(mask[std::size_t(200) * 400 + 200]) << "the old line's pixel, just cleared";
    EXPECT_TRUE(mask[std::size_t(150) * 400 + 255]) << "the old circle's";
    int stray = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            if (mask[std::size_t(y) * 400 + x] && overlay.ImagePixel(x, y) == kKey && !In(Grown(old.box, 2), x, y)) ++stray;
    EXPECT_EQ(stray, 0) << "marked pixels never drawn there";
    EXPECT_TRUE(mask[std::size_t(150) * 400 + 260]) << "the new line";
    EXPECT_FALSE(mask[std::size_t(280) * 400 + 20]);

    // A millisecond later they are off the screen on any live desktop: the mask marks what is drawn, no more.
    g_ticks += 1;
    EXPECT_EQ(overlay.PresenceIn(Rect{kLeft + 200, kTop + 200, kLeft + 201, kTop + 201}),
              OverlayPixels::Presence::None);
    ASSERT_TRUE(overlay.DrawnMask(all, mask));
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) wrong += (mask[std::size_t(y) * 400 + x] != 0) != (overlay.ImagePixel(x, y) != kKey);
    EXPECT_EQ(wrong, 0);

    std::vector<std::uint8_t> untouched{7};
    EXPECT_FALSE(overlay.DrawnMask(Rect{10, 10, 5, 20}, untouched));
    EXPECT_EQ(untouched, std::vector<std::uint8_t>{7});
}

// When the display, the compositor, the theme or a system setting changes, the system may have thrown
// away what the surface showed: the next paint it asks for paints, even though the image is unchanged.
TEST_F(OverlayTest, APaintAfterADisplayOrThemeChangePaintsInFull) {
    overlay.Show();
    overlay.Clear();
    overlay.Line(10.0f, 100.0f, 390.0f, 100.0f, kRed);
    overlay.SetPreview(Preview(0.0f));
    ASSERT_TRUE(ScreenShows(200, 150, kGreen));
    qjx::test::PumpFor(100);
    auto systemPaint = [&] {
        const long before = overlay.SurfacePaints();
        RedrawWindow(overlay.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return overlay.SurfacePaints() - before;
    };
    EXPECT_EQ(systemPaint(), 0) << "a paint of what the surface already shows is skipped";
    const struct {
        const char* name;
        UINT message;
    } changes[] = {
        {"WM_DISPLAYCHANGE", WM_DISPLAYCHANGE},
        {"WM_DWMCOMPOSITIONCHANGED", 0x031E},
        {"WM_THEMECHANGED", WM_THEMECHANGED},
        {"WM_SETTINGCHANGE", WM_SETTINGCHANGE},
    };
    for (const auto& c : changes) {
        SendMessageW(overlay.Handle(), c.message, 0, 0);
        EXPECT_EQ(systemPaint(), 1) << c.name;
        EXPECT_EQ(systemPaint(), 0) << c.name << ": and only the next one";
    }
    EXPECT_TRUE(ScreenShows(200, 150, kGreen));
    EXPECT_TRUE(ScreenShows(100, 100, kRed));
}

}  // namespace
}  // namespace qjx::win32
