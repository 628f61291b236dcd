// The ball locator against synthetic tables: chord arithmetic, every outcome, the drifted radius grid
// and its size bands, and the neighbourhood capture proven equal to a copy of the whole window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "aim/ball_locator.h"
#include "aim/locator_capture.h"
#include "aim/locator_radius.h"
#include "fakes.h"

namespace qjx {
namespace {

constexpr Colour kBall = 0xF0F0F0;

// A cloth whose colour changes from pixel to pixel, so a read one column or row off is noticed.
Colour Cloth(int x, int y) { return 0x206000u + Colour((x * 7 + y * 13) & 0xFF); }

// Marks an expected result of screen (0, 0) in tables of window-relative points.
constexpr Point kZero{-99999, -99999};

struct TemplateSize {
    int width, height;
};
constexpr TemplateSize kTemplateSizes[5] = {{0, 0}, {800, 462}, {1024, 587}, {800, 464}, {1024, 588}};

// A game window on the fake screen showing the bare table of `kind`, with objects painted on top.
struct Scene {
    fake::World w;
    AimState& st = w.state;

    explicit Scene(std::uint8_t kind = SnookerNormal, int left = 100, int top = 50, int width = -1, int height = -1,
                   Point screenOrigin = {0, 0}) {
        st.TableKind = kind;
        st.GameLeft = std::int16_t(left);
        st.GameTop = std::int16_t(top);
        const TemplateSize t = kTemplateSizes[kind];
        w.surfaces.captureWidth = width < 0 ? t.width : width;
        w.surfaces.captureHeight = height < 0 ? t.height : height;
        Image bare(t.width, t.height);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) bare.At(x, y) = Cloth(x, y);
        w.surfaces.templates[kind] = bare;
        w.desktop.origin = screenOrigin;
        w.desktop.screen = Image(1600, 1200, 0x101010);
        w.desktop.Blit(bare, left, top);
        w.options.trigger = TriggerMode::Automatic;  // automatic
    }

    // Window-relative painting on the screen.
    void Pixel(int x, int y, Colour c = kBall) { w.desktop.SetPixel(x + st.GameLeft, y + st.GameTop, c); }
    void Disc(int cx, int cy, int r, Colour c = kBall) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Pixel(x, y, c);
    }
    void Box(int x0, int y0, int x1, int y1, Colour c = kBall) {  // inclusive
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Pixel(x, y, c);
    }
    // Makes a window-relative template pixel match or differ from what the screen shows there.
    void TemplateLike(int x, int y, Colour c) { w.surfaces.templates[st.TableKind].At(x, y) = c; }

    // Where a failed chord scan's screen (0, 0) lies in window-relative pixels.
    Point ScreenZero() const { return {-st.GameLeft, -st.GameTop}; }

    // Locates at a window-relative cursor; the result is window-relative too.
    Point Locate(int x, int y, LocateCapture mode = LocateCapture::Neighbourhood) {
        const Point p = LocateBallWith(st, w.platform, {x + st.GameLeft, y + st.GameTop}, mode);
        return {p.x - st.GameLeft, p.y - st.GameTop};
    }
};

// Balls 21 and 20 pixels wide: the centre column is the cursor minus half(L - R), halves to even.
TEST(BallLocatorChord, CentreColumnRoundsHalvesToEven) {
    struct Case {
        const char* what;
        int x0, x1, cursor;
        int cx;
    };
    const Case cases[] = {
        {"21 wide, cursor at 105: L=6, R=16", 100, 120, 105, 110},
        {"20 wide, cursor at 105: L-R=-9 -> -4", 100, 119, 105, 109},
        {"20 wide, cursor at 104: L-R=-11 -> -6", 100, 119, 104, 110},
        {"20 wide, cursor at 115: L-R=11 -> 6", 100, 119, 115, 109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.w.options.trigger = TriggerMode::RightButton;  // no size check: these are boxes, not discs
        s.Box(c.x0, 190, c.x1, 210);
        EXPECT_EQ(s.Locate(c.cursor, 200), (Point{c.cx, 200}));
        EXPECT_TRUE(s.st.BallFound);
        EXPECT_FLOAT_EQ(s.st.BallRadius, 10.2f);
    }
}

TEST(BallLocatorChord, FindsDiscCentreFromAnyPointOnIt) {
    Scene s(PoolEnlarged, 40, 30);
    s.Disc(300, 200, 15);
    for (int dy = -8; dy <= 8; dy += 4)
        for (int dx = -8; dx <= 8; dx += 4) {
            SCOPED_TRACE(testing::Message() << "cursor offset " << dx << "," << dy);
            EXPECT_EQ(s.Locate(300 + dx, 200 + dy), (Point{300, 200}));
            EXPECT_TRUE(s.st.BallFound);
            EXPECT_EQ(s.st.BallRadius, 16.0f);
        }
}

// The 21-wide ball yields after every scan step that goes on and nowhere else: 4 inward steps left,
// 5 outward right, none up or down (both start on the edge), 5 radius steps out to 10.6.
TEST(BallLocatorYield, YieldsOncePerContinuedStep) {
    Scene s;
    s.Disc(110, 200, 10);
    EXPECT_EQ(s.Locate(105, 200), (Point{110, 200}));
    EXPECT_TRUE(s.st.BallFound);
    EXPECT_EQ(s.w.pump.yields, 14);
}

TEST(BallLocatorYield, CursorOnClothNeitherScansNorYields) {
    Scene s;
    s.st.BallRadius = 7.5f;
    EXPECT_EQ(s.Locate(300, 300), (Point{300, 300}));
    EXPECT_FALSE(s.st.BallFound);
    EXPECT_EQ(s.st.BallRadius, 7.5f);
    EXPECT_EQ(s.w.pump.yields, 0);
}

// Each row of the outcome table: what is returned, BallFound, and what BallRadius is left holding.
TEST(BallLocatorOutcome, EachOutcomeReturnsItsPoint) {
    const float kBefore = 7.5f;
    struct Case {
        const char* what;
        std::function<void(Scene&)> paint;
        Point cursor;
        Point expected;
        bool found;
        std::function<bool(float)> radiusOk;
    };
    const Case cases[] = {
        {"ball found", [](Scene& s) { s.Disc(200, 200, 10); }, {195, 203}, {200, 200}, true,
         [](float r) { return r == 10.2f; }},
        {"cursor on cloth", [](Scene&) {}, {195, 203}, {195, 203}, false, [=](float r) { return r == kBefore; }},
        {"cursor left of the window", [](Scene&) {}, {-5, 100}, {-5, 100}, false, [=](float r) { return r == kBefore; }},
        {"cursor above the window", [](Scene&) {}, {100, -1}, {100, -1}, false, [=](float r) { return r == kBefore; }},
        {"cursor on the rightmost column: inward scan reaches 0", [](Scene& s) { s.Disc(200, 200, 10); }, {210, 200},
         kZero, false, [=](float r) { return r == kBefore; }},
        {"cursor on the bottom row: inward scan reaches 0", [](Scene& s) { s.Disc(200, 200, 10); }, {200, 210},
         kZero, false, [=](float r) { return r == kBefore; }},
        {"object wider than 50 to the right", [](Scene& s) { s.Box(190, 190, 260, 210); }, {200, 200}, kZero, false,
         [=](float r) { return r == kBefore; }},
        {"object taller than 50 downwards", [](Scene& s) { s.Box(190, 190, 210, 260); }, {200, 200}, kZero, false,
         [=](float r) { return r == kBefore; }},
        {"centre row runs on past 50: radius fails high",
         [](Scene& s) {
             s.Disc(200, 200, 10);
             s.Box(200, 200, 270, 200);
         },
         {200, 195}, {200, 200}, false, [](float r) { return r > 50.0f && r < 50.2f; }},
        {"centre row bare right of the centre: radius fails at 0",
         [](Scene& s) {
             s.Disc(200, 200, 10);
             for (int x = 200; x <= 212; ++x) s.Pixel(x, 200, Cloth(x, 200));
         },
         {197, 197}, {200, 200}, false, [](float r) { return r <= 0.0f && r > -0.2f; }},
        {"too small for kind 1 in automatic mode", [](Scene& s) { s.Disc(200, 200, 9); }, {200, 200}, {200, 200}, false,
         [](float r) { return r > 9.45f && r < 9.55f; }},  // measured 9.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.st.BallRadius = kBefore;
        c.paint(s);
        EXPECT_EQ(s.Locate(c.cursor.x, c.cursor.y), c.expected == kZero ? s.ScreenZero() : c.expected);
        EXPECT_EQ(s.st.BallFound != 0, c.found);
        EXPECT_TRUE(c.radiusOk(s.st.BallRadius)) << "BallRadius " << s.st.BallRadius;
    }
}

TEST(BallLocatorOutcome, KindOutsideTablesReturnsCursorWithoutCapturing) {
    for (std::uint8_t kind : {std::uint8_t(NoTable), std::uint8_t(UnknownTable)}) {
        Scene s;
        s.Disc(200, 200, 10);
        s.st.TableKind = kind;
        s.st.BallFound = kTrue;
        EXPECT_EQ(s.Locate(200, 200), (Point{200, 200}));
        EXPECT_FALSE(s.st.BallFound);
        EXPECT_EQ(s.w.desktop.captures, 0);
    }
}

// Below the template's last row the capture still holds pixels: every one of them is an object pixel,
// so the horizontal scans run past 50 and the locate fails.
TEST(BallLocatorOutcome, RowsBeyondTheTemplateAreObjects) {
    Scene s(SnookerNormal, 100, 50, 800, 600);
    EXPECT_EQ(s.Locate(400, 500), s.ScreenZero());
    EXPECT_FALSE(s.st.BallFound);
    EXPECT_EQ(s.w.desktop.captures, 1);
}

// Kind 3 (nominal 12.6) starts every scan at 12. On the right the cursor row reads object up to 11,
// cloth at 12, object at 13 and cloth at 14: from 12 the scan goes in and R = 12, while a start at 13
// would go out and give 14. With L = 14 the centre column is 199 only for the right start.
TEST(BallLocatorOutcome, StartDistanceIsTheWholePartOfTheNominalRadius) {
    Scene s(PoolNormal);
    s.w.options.trigger = TriggerMode::RightButton;
    s.Box(187, 188, 211, 212);
    s.Pixel(213, 200);
    EXPECT_EQ(s.Locate(200, 200), (Point{199, 200}));
    EXPECT_TRUE(s.st.BallFound);
    EXPECT_EQ(s.st.BallRadius, 12.6f);
}

TEST(BallLocatorRadius, SteppedGridDriftsAsStored) {
    struct Case {
        float from;
        int steps;
        double by;
        float expected;
    };
    const Case cases[] = {
        {10.0f, 1, -0.1, 9.8999996f}, {10.0f, 10, 0.1, 11.0000038f}, {16.0f, 10, -0.1, 14.9999962f},
        {9.8999996f, 1, 0.1, 10.0f},
    };
    for (const Case& c : cases) {
        float r = c.from;
        for (int i = 0; i < c.steps; ++i) r = StepRadius(r, c.by);
        EXPECT_EQ(r, c.expected) << c.from << " stepped " << c.steps << " by " << c.by;
    }
}

// Every grid value a measurement can end on, from the start value in and out, against each band.
TEST(BallLocatorRadius, SizeBandsOnTheDriftedGrid) {
    struct Band {
        std::uint8_t kind;
        float start;
        float firstPass, lastPass;  // both in steps of the grid from `start`
    };
    const Band bands[] = {
        {SnookerNormal, 10.0f, 10.0f, 10.9f},
        {SnookerEnlarged, 13.0f, 13.0f, 13.9f},
        {PoolNormal, 12.0f, 12.0f, 12.9f},
        {PoolEnlarged, 16.0f, 15.1f, 16.9f},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(testing::Message() << "kind " << int(b.kind));
        // Outwards from the start, then inwards from it; each value and whether it should pass.
        for (double by : {0.1, -0.1}) {
            float r = b.start;
            for (int i = 0; i < 30; ++i, r = StepRadius(r, by)) {
                const double nominal = b.start + by * i;
                const bool pass = nominal > b.firstPass - 0.05 && nominal < b.lastPass + 0.05;
                EXPECT_EQ(InSizeBand(b.kind, r), pass) << "r = " << r << " (" << i << " steps of " << by << ")";
            }
        }
    }
    EXPECT_FALSE(InSizeBand(SnookerNormal, 9.8999996f));
    EXPECT_FALSE(InSizeBand(SnookerNormal, 11.0000038f));
    EXPECT_FALSE(InSizeBand(PoolEnlarged, 14.9999962f));
    EXPECT_TRUE(InSizeBand(PoolEnlarged, 17.0f));  // reachable only by a value stored exactly as 17
}

// The probe ends where the pixels say; a change made in a yield (as a handler may make) lets the
// measurement end on any grid value, so each band edge is reached through LocateBall itself.
TEST(BallLocatorRadius, BandEdgesThroughTheLocator) {
    struct Case {
        const char* what;
        std::uint8_t kind;
        int discRadius;
        int tail;           // object pixels on the centre row up to this many columns right of the centre
        float flipBelow;    // a yield that leaves BallRadius below this...
        float flipAbove;    // ...or above this flips the centre row
        bool flipToObject;  // the row right of the centre becomes object (else bare cloth)
        bool found;
        float radiusAfter;
    };
    const Case cases[] = {
        {"kind 1, 10.0 reached from inside", SnookerNormal, 9, 9, 9.95f, 99.0f, true, true, 10.2f},
        {"kind 1, 9.8999996 one step in", SnookerNormal, 9, 9, 9.85f, 99.0f, true, false, 9.8999996f},
        {"kind 1, 10.9 going out", SnookerNormal, 10, 30, 0.0f, 10.85f, false, true, 10.2f},
        {"kind 1, 11.0000038 ten steps out", SnookerNormal, 10, 30, 0.0f, 10.95f, false, false, 11.0000038f},
        {"kind 4, 15.1 going in", PoolEnlarged, 14, 14, 15.05f, 99.0f, true, true, 16.0f},
        {"kind 4, 14.9999962 going in", PoolEnlarged, 14, 14, 14.95f, 99.0f, true, false, 14.9999962f},
        {"kind 4, 16.9 going out", PoolEnlarged, 16, 40, 0.0f, 16.85f, false, true, 16.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(c.kind);
        s.Disc(300, 200, c.discRadius);
        s.Box(300, 200, 300 + c.tail, 200);
        bool flipped = false;
        s.w.pump.onYield = [&] {
            const float r = s.st.BallRadius;
            if (flipped || r == 0.0f || !(r < c.flipBelow || r > c.flipAbove)) return;
            flipped = true;
            for (int x = 301; x <= 360; ++x) s.TemplateLike(x, 200, c.flipToObject ? Cloth(x, 200) ^ 1u : kBall);
        };
        s.Locate(300, 195);  // off the centre row, whose tail would pull the chord
        EXPECT_TRUE(flipped);
        EXPECT_EQ(s.st.BallFound != 0, c.found);
        EXPECT_EQ(s.st.BallRadius, c.radiusAfter);
    }
}

TEST(BallLocatorRadius, OtherModesMakeNoSizeCheck) {
    for (int trigger : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "trigger mode " << trigger);
        Scene s;
        s.w.options.trigger = static_cast<TriggerMode>(trigger);
        s.Disc(200, 200, 8);  // measures 8.5 or 8.6: far outside kind 1's band
        EXPECT_EQ(s.Locate(202, 198), (Point{200, 200}));
        EXPECT_TRUE(s.st.BallFound);
        EXPECT_EQ(s.st.BallRadius, 10.2f);
    }
}

// The window and kind are read at every pixel test: a window that moves during a yield is followed
// from the next read on, and reads the neighbourhood never copied come from one more copy.
TEST(BallLocatorCapture, WindowMovedDuringAYieldIsFollowed) {
    Scene s(SnookerNormal, 100, 50);
    s.Disc(200, 200, 10);
    s.Disc(600, 200, 12);
    bool moved = false;
    s.w.pump.onYield = [&] {
        if (moved) return;
        moved = true;
        // The capture is not retaken, so from now on the same screen cursor lies 400 columns further
        // left in the window: the locate measures the chord around what the old copy holds there.
        s.st.GameLeft = std::int16_t(s.st.GameLeft - 400);
    };
    const Point screenCentre = LocateBall(s.st, s.w.platform, {100 + 195, 50 + 200});
    EXPECT_TRUE(moved);
    EXPECT_EQ(s.w.desktop.captures, 2);  // the neighbourhood, then the rest of the window once
    Scene full(SnookerNormal, 100, 50);
    full.Disc(200, 200, 10);
    full.Disc(600, 200, 12);
    bool fullMoved = false;
    full.w.pump.onYield = [&] {
        if (fullMoved) return;
        fullMoved = true;
        full.st.GameLeft = std::int16_t(full.st.GameLeft - 400);
    };
    const Point fullCentre = LocateBallWith(full.st, full.w.platform, {100 + 195, 50 + 200}, LocateCapture::FullWindow);
    EXPECT_EQ(screenCentre, fullCentre);
    EXPECT_EQ(s.st.BallFound, full.st.BallFound);
    EXPECT_EQ(s.st.BallRadius, full.st.BallRadius);
    EXPECT_EQ(s.w.pump.yields, full.w.pump.yields);
}

TEST(BallLocatorCapture, CopiesOnlyTheReachableNeighbourhood) {
    Scene s(PoolEnlarged, 0, 0);
    s.Disc(500, 300, 15);
    s.Locate(500, 300);
    EXPECT_EQ(s.w.desktop.captures, 1);
    EXPECT_EQ(s.w.surfaces.captureOrigin, (Point{450, 250}));
    EXPECT_EQ(s.w.surfaces.capture.width, 125);
    EXPECT_EQ(s.w.surfaces.capture.height, 101);
    // Near the corner the copy is clipped to the window.
    s.Locate(3, 2);
    EXPECT_EQ(s.w.surfaces.captureOrigin, (Point{0, 0}));
    EXPECT_EQ(s.w.surfaces.capture.width, 78);
    EXPECT_EQ(s.w.surfaces.capture.height, 53);
}

TEST(BallLocatorCapture, FailedCopyKeepsThePreviousCapture) {
    struct FailingScreen : ScreenCapture {
        bool Capture(const Rect&, Image& into) override {
            into = Image(3, 3, 0x123456);
            return false;
        }
    } failing;
    Scene s;
    s.Disc(200, 200, 10);
    EXPECT_EQ(s.Locate(200, 200), (Point{200, 200}));
    const Image before = s.w.surfaces.capture;
    const Point origin = s.w.surfaces.captureOrigin;
    Platform p{s.w.desktop, failing, s.w.pump, s.w.cursor, s.w.overlay, s.w.options, s.w.shell, s.w.surfaces};
    const Point again = LocateBall(s.st, p, {200 + s.st.GameLeft, 200 + s.st.GameTop});
    EXPECT_EQ(again, (Point{200 + s.st.GameLeft, 200 + s.st.GameTop}));
    EXPECT_TRUE(s.st.BallFound);
    EXPECT_EQ(s.w.surfaces.capture.pixels, before.pixels);
    EXPECT_EQ(s.w.surfaces.captureOrigin, origin);
}

// The fake desktop's copy, a row at a time: the comparison below copies whole windows thousands of times.
struct RowCopyScreen : ScreenCapture {
    fake::Desktop& desktop;
    explicit RowCopyScreen(fake::Desktop& d) : desktop(d) {}
    int captures = 0;
    bool Capture(const Rect& r, Image& into) override {
        ++captures;
        into = Image(r.Width(), r.Height(), 0);
        const Image& screen = desktop.screen;
        const int x0 = std::max(r.left - desktop.origin.x, 0), x1 = std::min(r.right - desktop.origin.x, screen.width);
        for (int y = 0; y < into.height && x0 < x1; ++y) {
            const int sy = r.top + y - desktop.origin.y;
            if (sy < 0 || sy >= screen.height) continue;
            std::copy(&screen.pixels[std::size_t(sy) * screen.width + x0], &screen.pixels[std::size_t(sy) * screen.width + x1],
                      &into.pixels[std::size_t(y) * into.width + (x0 + desktop.origin.x - r.left)]);
        }
        return true;
    }
};

// The neighbourhood copy must never change an answer: on generated tables (balls, clusters, cues,
// windows at negative screen positions, templates smaller than the window, cursors on every border)
// the point, BallFound, BallRadius and the yields must equal those of a copy of the whole window.
TEST(BallLocatorCapture, NeighbourhoodAgreesWithFullWindowCopy) {
    std::mt19937 rng(20261214);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int found = 0, missed = 0, failed = 0, locates = 0;
    for (int scene = 0; scene < 60; ++scene) {
        const std::uint8_t kind = std::uint8_t(uni(1, 4));
        const TemplateSize t = kTemplateSizes[kind];
        const int width = uni(0, 3) == 0 ? t.width + uni(-100, 80) : t.width;
        const int height = uni(0, 2) == 0 ? t.height + uni(-60, 120) : t.height;
        const int left = uni(-700, 500), top = uni(-500, 400);
        Scene s(kind, left, top, width, height, {-800, -600});
        s.w.desktop.screen = Image(2400, 1800, 0x101010);
        Image bare = s.w.surfaces.templates[kind];
        s.w.desktop.Blit(bare, left, top);
        std::vector<Point> cursors;
        const int nominal = int(s.st.BallRadiusTable[kind]);
        for (int b = uni(3, 12); b > 0; --b) {
            const int bx = uni(-10, width + 10), by = uni(-10, height + 10), br = nominal + uni(-3, 2);
            s.Disc(bx, by, br, 0xC0C0C0u + Colour(uni(0, 3)));
            if (uni(0, 2) == 0) s.Disc(bx + 2 * br, by + uni(-br, br), br);  // a touching neighbour
            if (uni(0, 5) == 0) s.Box(bx, by - 1, bx + uni(20, 90), by + 1);  // a cue
            for (int k = 0; k < 3; ++k) cursors.push_back({bx + uni(-br - 2, br + 2), by + uni(-br - 2, br + 2)});
        }
        // Objects that stretch a locate to the edge of its reach: a chord of 2 and 50 shifts the centre
        // column by 24, a centre row running on to 50 beyond it, and a chord reaching 50 downwards.
        for (int b = uni(1, 3); b > 0; --b) {
            const int bx = uni(-10, width + 10), by = uni(-10, height + 10), sign = uni(0, 1) ? 1 : -1;
            s.Box(std::min(bx - sign, bx + 49 * sign), by - 8, std::max(bx - sign, bx + 49 * sign), by + 8);
            s.Box(std::min(bx + 24 * sign, bx + (24 + uni(45, 52)) * sign), by,
                  std::max(bx + 24 * sign, bx + (24 + uni(45, 52)) * sign), by);
            cursors.push_back({bx, by + uni(-3, 3)});
            const int tx = uni(-10, width + 10), ty = uni(-10, height + 10);
            s.Box(tx - 6, ty - 1, tx + 6, ty + uni(46, 52) * sign);
            cursors.push_back({tx, ty});
        }
        for (int k = 0; k < 6; ++k) {
            cursors.push_back({uni(-60, width + 60), uni(-60, height + 60)});
            cursors.push_back({uni(0, 1) ? uni(-3, 3) : width + uni(-3, 3), uni(0, height)});
            cursors.push_back({uni(0, width), uni(0, 1) ? uni(-3, 3) : height + uni(-3, 3)});
        }
        RowCopyScreen rows(s.w.desktop);
        Platform platform{s.w.desktop, rows, s.w.pump, s.w.cursor, s.w.overlay, s.w.options, s.w.shell, s.w.surfaces};
        for (const Point c : cursors) {
            const int trigger = uni(0, 1);
            Point got[2];
            Flag foundFlag[2];
            float radius[2];
            int yields[2];
            for (int m = 0; m < 2; ++m) {
                s.w.options.trigger = static_cast<TriggerMode>(trigger);
                s.st.BallRadius = 3.25f;
                s.w.pump.yields = 0;
                rows.captures = 0;
                const Point p = LocateBallWith(s.st, platform, {c.x + left, c.y + top},
                                               m == 0 ? LocateCapture::Neighbourhood : LocateCapture::FullWindow);
                got[m] = {p.x - left, p.y - top};
                foundFlag[m] = s.st.BallFound;
                radius[m] = s.st.BallRadius;
                yields[m] = s.w.pump.yields;
                // One copy: a second would mean the neighbourhood missed a pixel the locate needed.
                ASSERT_LE(rows.captures, 1) << (m == 0 ? "neighbourhood" : "full window");
            }
            SCOPED_TRACE(testing::Message() << "scene " << scene << " kind " << int(kind) << " window " << left << ","
                                            << top << " " << width << "x" << height << " cursor " << c.x << "," << c.y);
            ASSERT_EQ(got[0], got[1]);
            ASSERT_EQ(foundFlag[0], foundFlag[1]);
            ASSERT_EQ(std::memcmp(&radius[0], &radius[1], sizeof(float)), 0) << radius[0] << " vs " << radius[1];
            ASSERT_EQ(yields[0], yields[1]);
            ++locates;
            if (foundFlag[0]) ++found;
            else if (got[0] == (Point{-left, -top}) || radius[0] != 3.25f) ++failed;
            else ++missed;
        }
    }
    // The scenes must exercise every kind of outcome for the comparison to mean anything.
    EXPECT_GT(found, locates / 20);
    EXPECT_GT(missed, locates / 20);
    EXPECT_GT(failed, locates / 20);
}

}  // namespace
}  // namespace qjx
