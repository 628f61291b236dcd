// The overlay's screen record without a window: given the image's rows and the time, it knows which screen
// pixels show the overlay, which have just left it and for how long (across the tick counter's 32-bit
// wrap), which a copy must leave out, whether a copy may hold them, how a withdrawal is undone, and which
// pixels a preview drawing may touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/screen_record.h"

namespace qjx {
namespace {

using Presence = ScreenRecord::Presence;

constexpr std::uint32_t kKey = kOverlayKeyPixel;
constexpr Colour kKeyColour = 0xFFFFC0;
// DIB pixels (0x00RRGGBB) and the colours (0x00BBGGRR) a screen copy reads for them; neither symmetric.
constexpr std::uint32_t kRedPixel = 0x00FF0000;
constexpr Colour kRed = 0x0000FF;
constexpr std::uint32_t kTealPixel = 0x00123456;
constexpr Colour kTeal = 0x563412;
constexpr Colour kBeneath = 0x306090;

// The overlay's image (45 x 30: rows are not a whole number of the record's 16-pixel runs) with its client
// area at (100, 80) on the screen, shown, and a clock the test moves.
class ScreenRecordTest : public ::testing::Test {
protected:
    static constexpr int kW = 45, kH = 30, kLeft = 100, kTop = 80;
    std::vector<std::uint32_t> image = std::vector<std::uint32_t>(std::size_t(kW) * kH, kKey);
    ScreenRecord record;
    std::uint64_t now = 50'000;

    void SetUp() override {
        record.Resize(kW, kH, now);
        record.Moved(Point{kLeft, kTop}, true, now);
    }
    ImageRows Rows() const { return ImageRows{image.data(), kW, kH}; }
    std::uint32_t& At(int x, int y) { return image[std::size_t(y) * kW + x]; }
    void EraseImage() { std::fill(image.begin(), image.end(), kKey); }
    // The whole client area painted, told that drawings may lie anywhere.
    Rect PaintAll() { return record.Painted(Rect{0, 0, kW, kH}, Rows(), Rect{0, 0, kW, kH}, now); }
    // One client pixel's presence, asked in screen coordinates.
    Presence At1(int x, int y) { return record.PresenceIn(Rect{kLeft + x, kTop + y, kLeft + x + 1, kTop + y + 1}, now); }
    // A copy of `r` showing the game beneath everywhere.
    static Image Copy(const Rect& r) { return Image(r.Width(), r.Height(), kBeneath); }
};

// ---- what the surface shows ----------------------------------------------------------------------------------

TEST_F(ScreenRecordTest, PresenceIsShownExactlyAtTheDrawnPixelsAndOnlyWhileShown) {
    EXPECT_EQ(record.PresenceIn(Rect{0, 0, 2000, 2000}, now), Presence::None) << "nothing drawn yet";
    At(10, 20) = kRedPixel;
    At(44, 0) = kTealPixel | 0xFF000000;  // the DIB's unused top byte is no drawing of its own
    EXPECT_EQ(At1(10, 20), Presence::None) << "drawn in the image, not yet painted";
    EXPECT_EQ(PaintAll(), (Rect{10, 0, 45, 21}));

    struct Case {
        Rect r;  // screen coordinates
        Presence expected;
    };
    const Case cases[] = {
        {{kLeft + 10, kTop + 20, kLeft + 11, kTop + 21}, Presence::Shown},
        {{kLeft + 11, kTop + 20, kLeft + 12, kTop + 21}, Presence::None},  // right beside it
        {{kLeft + 9, kTop + 19, kLeft + 10, kTop + 20}, Presence::None},   // diagonally before it
        {{kLeft + 11, kTop + 1, kLeft + 44, kTop + 20}, Presence::None},   // inside the drawings' box only
        {{0, 0, kLeft + 11, kTop + 21}, Presence::Shown},                  // from far beyond the overlay
        {{kLeft + 44, kTop - 5, kLeft + 60, kTop + 1}, Presence::Shown},   // over its top-right corner
        {{kLeft + 45, kTop, kLeft + 60, kTop + 30}, Presence::None},       // beside the overlay
        {{kLeft + 10, kTop + 20, kLeft + 10, kTop + 21}, Presence::None},  // empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(record.PresenceIn(c.r, now), c.expected) << c.r.left << "," << c.r.top << " " << c.r.right << ","
                                                           << c.r.bottom;
    record.Moved(Point{kLeft, kTop}, false, now);
    EXPECT_EQ(At1(10, 20), Presence::Lingering) << "hidden: it has left the surface, maybe not the screen";
    now += 2000;
    EXPECT_EQ(At1(10, 20), Presence::None);
    record.Moved(Point{kLeft, kTop}, true, now);
    EXPECT_EQ(At1(10, 20), Presence::Shown) << "shown again as it was painted";
}

TEST_F(ScreenRecordTest, ShowsTellsWhetherAPaintWouldChangeTheSurface) {
    At(20, 10) = kRedPixel;
    EXPECT_FALSE(record.Shows(Rect{0, 0, kW, kH}, Rows()));
    PaintAll();
    EXPECT_TRUE(record.Shows(Rect{0, 0, kW, kH}, Rows()));
    At(3, 3) = kKey | 0xFF000000;  // the same pixel to the eye
    EXPECT_TRUE(record.Shows(Rect{0, 0, kW, kH}, Rows()));
    At(30, 25) = kTealPixel;
    EXPECT_FALSE(record.Shows(Rect{0, 0, kW, kH}, Rows()));
    EXPECT_FALSE(record.Shows(Rect{30, 25, 31, 26}, Rows()));
    EXPECT_TRUE(record.Shows(Rect{0, 0, 30, kH}, Rows())) << "the change lies beyond";
    EXPECT_FALSE(record.Shows(Rect{0, 0, kW + 1, kH}, Rows())) << "reaching beyond the image";
    EXPECT_FALSE(record.Shows(Rect{0, 0, kW, kH}, ImageRows{image.data(), kW, kH - 1})) << "an image of another size";
}

// Painting in any order of rectangles leaves the record as a pixel-by-pixel model says: what the surface
// shows is the image where it was painted, and each drawn pixel that a paint changed lingers. The paints'
// rectangles start and end anywhere in the rows' 16-pixel runs, and the caller names the drawings' tight box.
TEST_F(ScreenRecordTest, PaintsAgreeWithAPixelByPixelModel) {
    std::vector<std::uint32_t> shown(image.size(), kKey);
    std::map<std::pair<int, int>, Colour> left;  // pixels that have left the surface
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const std::uint32_t palette[] = {kKey, kKey, kKey, kRedPixel, kTealPixel};
    for (int step = 0; step < 120; ++step) {
        ++now;  // one paint a millisecond
        SCOPED_TRACE(step);
        for (int k = pick(12); k > 0; --k) At(pick(kW), pick(kH)) = palette[pick(5)];
        if (step % 40 == 39) EraseImage();
        Rect drawings{};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (At(x, y) != kKey)
                    drawings = drawings.Width() ? Rect{std::min(drawings.left, x), std::min(drawings.top, y),
                                                       std::max(drawings.right, x + 1), std::max(drawings.bottom, y + 1)}
                                                : Rect{x, y, x + 1, y + 1};
        const int x0 = pick(kW), y0 = pick(kH);
        const Rect paint = step % 3 ? Rect{x0, y0, x0 + 1 + pick(kW), y0 + 1 + pick(kH)} : Rect{-3, -3, kW + 3, kH + 3};

        Rect changed{};
        bool any = false;
        for (int y = std::max(paint.top, 0); y < std::min(paint.bottom, kH); ++y)
            for (int x = std::max(paint.left, 0); x < std::min(paint.right, kW); ++x) {
                std::uint32_t& s = shown[std::size_t(y) * kW + x];
                if (s == At(x, y)) continue;
                if (s != kKey) left[{x, y}] = s;
                s = At(x, y);
                changed = any ? Rect{std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, x + 1),
                                     std::max(changed.bottom, y + 1)}
                              : Rect{x, y, x + 1, y + 1};
                any = true;
            }
        ASSERT_EQ(record.Painted(paint, Rows(), drawings, now), changed);
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const Presence expected = shown[std::size_t(y) * kW + x] != kKey ? Presence::Shown
                                          : left.count({x, y})                  ? Presence::Lingering
                                                                                : Presence::None;
                wrong += At1(x, y) != expected;
            }
        ASSERT_EQ(wrong, 0);
        ASSERT_EQ(record.Shows(Rect{0, 0, kW, kH}, Rows()), shown == image);
    }
}

// A move or a hiding makes all the surface showed leave the screen at its old place; a smaller image cuts
// off what no longer fits.
TEST_F(ScreenRecordTest, WhatAMoveAHidingOrAShrinkingTakesAwayLingersWhereItWas) {
    At(5, 5) = kRedPixel;
    At(40, 25) = kTealPixel;
    PaintAll();

    record.Moved(Point{kLeft + 7, kTop}, true, now);
    EXPECT_EQ(record.PresenceIn(Rect{kLeft + 5, kTop + 5, kLeft + 6, kTop + 6}, now), Presence::Lingering);
    EXPECT_EQ(record.PresenceIn(Rect{kLeft + 12, kTop + 5, kLeft + 13, kTop + 6}, now), Presence::Shown);
    EXPECT_EQ(record.Origin(), (Point{kLeft + 7, kTop}));
    record.Moved(Point{kLeft, kTop}, true, now);

    now += 2000;
    record.Resize(30, 20, now);
    EXPECT_EQ(At1(5, 5), Presence::Shown) << "what still fits stays";
    EXPECT_EQ(At1(40, 25), Presence::Lingering) << "cut off";
    EXPECT_EQ(record.LingeringCount(), 1u) << "the move's pixels have expired, the cut-off one is new";

    // Hidden, nothing more leaves the screen: a paint or a cut while hidden adds nothing.
    record.Moved(Point{kLeft, kTop}, false, now);
    const std::size_t hidden = record.LingeringCount();
    record.Resize(4, 4, now);
    EXPECT_EQ(At1(5, 5), Presence::Lingering) << "left when hidden";
    EXPECT_EQ(record.LingeringCount(), hidden);
}

// ---- how long what has left lingers ---------------------------------------------------------------------------

// A pixel lingers for 1 s after it left, wherever the tick counter's low 32 bits (by which each pixel is
// dated) wrap; the pixels leave in two paints 900 ms apart and each expires on its own.
TEST_F(ScreenRecordTest, LingeringPixelsExpireOneSecondAfterTheyLeftAcrossTheTickWrap) {
    constexpr std::uint64_t kWrap = std::uint64_t(1) << 32;
    const std::uint64_t starts[] = {50'000, kWrap - 600, kWrap - 1, kWrap, 5 * kWrap - 950};
    for (const std::uint64_t start : starts) {
        SCOPED_TRACE(start);
        EraseImage();
        now = start - 5000;
        record = ScreenRecord{};
        record.Resize(kW, kH, now);
        record.Moved(Point{kLeft, kTop}, true, now);
        At(1, 1) = kRedPixel;
        At(2, 2) = kTealPixel;
        PaintAll();

        now = start;
        At(1, 1) = kKey;
        PaintAll();  // the first leaves
        now = start + 900;
        At(2, 2) = kKey;
        PaintAll();  // the second leaves

        struct Check {
            std::uint64_t after;  // since the first left
            Presence first, second;
        };
        const Check checks[] = {
            {900, Presence::Lingering, Presence::Lingering},
            {1000, Presence::Lingering, Presence::Lingering},  // exactly a second: not yet gone
            {1001, Presence::None, Presence::Lingering},
            {1900, Presence::None, Presence::Lingering},
            {1901, Presence::None, Presence::None},
        };
        for (const Check& c : checks) {
            now = start + c.after;
            EXPECT_EQ(At1(1, 1), c.first) << c.after;
            EXPECT_EQ(At1(2, 2), c.second) << c.after;
        }
        EXPECT_EQ(record.LingeringCount(), 0u);
    }
}

// A copy that finds the screen clean somewhere ends the waiting for what had left there, and only there.
TEST_F(ScreenRecordTest, AConfirmedCleanCopyEndsTheLingeringInsideItOnly) {
    At(3, 3) = kRedPixel;
    At(30, 20) = kRedPixel;
    PaintAll();
    EraseImage();
    PaintAll();
    ASSERT_EQ(record.LingeringCount(), 2u);
    record.ConfirmClean(Rect{kLeft, kTop, kLeft + 10, kTop + 10});
    EXPECT_EQ(At1(3, 3), Presence::None);
    EXPECT_EQ(At1(30, 20), Presence::Lingering);
}

// ---- what a copy must leave out ---------------------------------------------------------------------------------

// The mask marks every pixel the screen may show of the overlay (drawn and painted, drawn and on its way to
// the surface, or just left) and nothing else, over a rectangle that reaches beyond the overlay.
TEST_F(ScreenRecordTest, TheMaskMarksShownPendingAndLingeringPixelsOnly) {
    At(0, 4) = kRedPixel;     // shown, on the left edge
    At(6, 5) = kTealPixel;    // shown, then cleared: lingering
    At(20, 25) = kRedPixel;   // shown, outside the mask's rectangle
    PaintAll();
    At(6, 5) = kKey;
    PaintAll();
    At(8, 1) = kTealPixel;  // drawn, not yet painted
    const Rect drawings{8, 1, 9, 2};

    const Rect r{kLeft - 4, kTop - 2, kLeft + 12, kTop + 9};
    std::vector<std::uint8_t> mask;
    ASSERT_TRUE(record.Mask(r, Rows(), drawings, now, mask));
    ASSERT_EQ(mask.size(), std::size_t(r.Width() * r.Height()));
    std::vector<std::pair<int, int>> marked;
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            if (mask[std::size_t(y) * r.Width() + x]) marked.push_back({r.left + x - kLeft, r.top + y - kTop});
    EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{8, 1}, {0, 4}, {6, 5}}));

    // Hidden, only what may not yet have left the screen is marked.
    record.Moved(Point{kLeft, kTop}, false, now);
    At(0, 4) = kKey;
    ASSERT_TRUE(record.Mask(Rect{kLeft, kTop + 4, kLeft + 1, kTop + 5}, Rows(), drawings, now, mask));
    EXPECT_EQ(mask, std::vector<std::uint8_t>{1}) << "it left the screen when the overlay was hidden";
    now += 1001;
    ASSERT_TRUE(record.Mask(r, Rows(), drawings, now, mask));
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 1), 0);

    std::vector<std::uint8_t> untouched{7};
    EXPECT_FALSE(record.Mask(Rect{10, 10, 5, 20}, Rows(), drawings, now, untouched));
    EXPECT_FALSE(record.Mask(r, ImageRows{image.data(), kW - 1, kH}, drawings, now, untouched)) << "another size";
    EXPECT_EQ(untouched, std::vector<std::uint8_t>{7});
}

// A copy may hold the overlay's pixel where it reads a drawn pixel's colour there, or where one has just left,
// its old colour or the key colour (Wine shows the key for a moment while the colour-keyed shape catches up).
TEST_F(ScreenRecordTest, ACopyMayHoldTheOverlayOnlyWhereItReadsItsColourOrTheKeyWhereOneLeft) {
    At(10, 10) = kRedPixel;   // shown
    At(12, 10) = kTealPixel;  // will have left
    PaintAll();
    At(12, 10) = kKey;
    PaintAll();
    const Rect r{kLeft + 5, kTop + 5, kLeft + 20, kTop + 15};
    struct Case {
        const char* what;
        int x, y;  // client coordinates of the copy's one unusual pixel
        Colour reads;
        bool mayHold;
    };
    const Case cases[] = {
        {"the game everywhere", 10, 10, kBeneath, false},
        {"a drawn pixel's colour there", 10, 10, kRed, true},
        {"its colour with red and blue swapped", 10, 10, 0xFF0000, false},
        {"the key where a pixel is drawn", 10, 10, kKeyColour, false},
        {"a drawn colour beside the drawing", 11, 10, kRed, false},
        {"a pixel that left, in its old colour", 12, 10, kTeal, true},
        {"a pixel that left, in the key colour", 12, 10, kKeyColour, true},
        {"a pixel that left, in another drawn colour", 12, 10, kRed, false},
    };
    for (const Case& c : cases) {
        Image copy = Copy(r);
        copy.At(kLeft + c.x - r.left, kTop + c.y - r.top) = c.reads;
        EXPECT_EQ(record.MayHold(r, copy), c.mayHold) << c.what;
    }
    Image shown = Copy(r);
    shown.At(kLeft + 10 - r.left, kTop + 10 - r.top) = kRed;
    EXPECT_FALSE(record.MayHold(Rect{r.left, r.top, r.right + 1, r.bottom}, shown)) << "a copy of another size";
    record.Moved(Point{kLeft, kTop}, false, now);
    now += 1001;
    EXPECT_EQ(record.PresenceIn(r, now), Presence::None) << "asked first, as every copy does";
    EXPECT_FALSE(record.MayHold(r, shown)) << "hidden long enough: the red is the screen's own";
}

// ---- a withdrawal -----------------------------------------------------------------------------------------------

// Taken off the screen for a copy, the overlay's pixels linger (and none expires while the copy waits for the
// screen); put back, they are its surface's again, and only what had left before is still waited for.
TEST_F(ScreenRecordTest, AWithdrawalIsUndoneToItsMark) {
    At(2, 2) = kRedPixel;
    PaintAll();
    At(2, 2) = kKey;
    At(20, 20) = kTealPixel;
    PaintAll();  // (2, 2) has left before the withdrawal
    ASSERT_EQ(record.LingeringCount(), 1u);

    record.MarkWithdrawal();
    EXPECT_TRUE(record.Withdrawn());
    record.Moved(Point{kLeft, kTop}, false, now);  // hidden for the copy
    EXPECT_EQ(At1(20, 20), Presence::Lingering);
    now += 5000;  // a copy that waits long
    EXPECT_EQ(At1(20, 20), Presence::Lingering) << "nothing expires while withdrawn";
    EXPECT_EQ(At1(2, 2), Presence::Lingering);
    record.Moved(Point{kLeft, kTop}, true, now);
    record.Restored(true);
    EXPECT_FALSE(record.Withdrawn());
    EXPECT_EQ(record.LingeringCount(), 1u) << "only what had left before the mark is still waited for";
    const Rect at{kLeft + 20, kTop + 20, kLeft + 21, kTop + 21};
    Image keyed = Copy(at);
    keyed.At(0, 0) = kKeyColour;
    EXPECT_FALSE(record.MayHold(at, keyed)) << "the pixel is shown again, not one that has just left";
    EXPECT_EQ(At1(20, 20), Presence::Shown);
    EXPECT_EQ(record.LingeringCount(), 0u) << "what had left before is long expired";

    // Withdrawn while hidden: nothing was taken off the screen, nothing is given back.
    record.Moved(Point{kLeft, kTop}, false, now);
    record.MarkWithdrawal();
    record.Restored(false);
    EXPECT_EQ(At1(20, 20), Presence::Lingering);
}

// ---- the preview's pixel runs ----------------------------------------------------------------------------------

// Distance from (px, py) to the segment (x1, y1)-(x2, y2).
double ToSegment(double px, double py, double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1, length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// Whether every pixel `near` says a drawing may touch lies in the record's runs, inside the image.
template <typename Near>
::testing::AssertionResult RunsHold(const ScreenRecord& record, int width, int height, Near near) {
    std::vector<std::uint8_t> covered(std::size_t(width) * height, 0);
    for (const ScreenRecord::Run& run : record.Runs()) {
        if (run.y < 0 || run.y >= height || run.left < 0 || run.right > width || run.left >= run.right)
            return ::testing::AssertionFailure() << "a run off the image: row " << run.y << " " << run.left << ".."
                                                 << run.right;
        for (int x = run.left; x < run.right; ++x) covered[std::size_t(run.y) * width + x] = 1;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (near(x, y) && !covered[std::size_t(y) * width + x])
                return ::testing::AssertionFailure() << "not in a run: " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// GDI puts each pixel of a one-pixel line or outline within a pixel of the ideal shape; the runs must hold all
// such pixels, at every slope and size, cut off at the image's edges.
TEST(ScreenRecordRuns, HoldEveryPixelALineOrCircleMayTouch) {
    constexpr int kW = 120, kH = 90;
    ScreenRecord record;
    record.Resize(kW, kH, 0);
    for (int k = 0; k < 24; ++k) {
        const double a = k * 3.14159265358979 / 12.0;
        const int x1 = 60 + int(std::lround(8 * std::cos(a))), y1 = 45 + int(std::lround(8 * std::sin(a)));
        const int x2 = 60 + int(std::lround(80 * std::cos(a))), y2 = 45 + int(std::lround(70 * std::sin(a)));
        record.RestartRuns();
        record.LineRuns(x1, y1, x2, y2);
        EXPECT_TRUE(RunsHold(record, kW, kH, [&](int x, int y) { return ToSegment(x, y, x1, y1, x2, y2) <= 1.0; }))
            << "line " << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
    struct Box {
        int left, top, right, bottom;  // inclusive corners, as GDI's ellipse is asked for
    };
    const Box boxes[] = {{50, 40, 51, 41}, {48, 38, 53, 43}, {40, 30, 60, 50}, {10, 20, 110, 70}, {-30, -20, 70, 60}};
    for (const Box& b : boxes) {
        record.RestartRuns();
        record.CircleRuns(b.left, b.top, b.right, b.bottom);
        // The pixels within a pixel of the ideal outline, found from points close together along it.
        const double cx = (b.left + b.right) / 2.0, cy = (b.top + b.bottom) / 2.0;
        const double rx = (b.right - b.left) / 2.0, ry = (b.bottom - b.top) / 2.0;
        std::vector<std::uint8_t> near(std::size_t(kW) * kH, 0);
        for (int k = 0; k < 4000; ++k) {
            const double t = k * 2 * 3.14159265358979 / 4000, ox = cx + rx * std::cos(t), oy = cy + ry * std::sin(t);
            for (int y = int(std::floor(oy)) - 1; y <= int(std::ceil(oy)) + 1; ++y)
                for (int x = int(std::floor(ox)) - 1; x <= int(std::ceil(ox)) + 1; ++x)
                    if (x >= 0 && y >= 0 && x < kW && y < kH && std::hypot(x - ox, y - oy) <= 1.0)
                        near[std::size_t(y) * kW + x] = 1;
        }
        EXPECT_TRUE(RunsHold(record, kW, kH, [&](int x, int y) { return near[std::size_t(y) * kW + x] != 0; }))
            << "circle in " << b.left << "," << b.top << " " << b.right << "," << b.bottom;
    }
    record.RestartRuns();
    record.RectRuns(Rect{100, 80, 130, 95});
    EXPECT_TRUE(RunsHold(record, kW, kH, [](int x, int y) { return x >= 100 && y >= 80; }));
}

// A preview that moves is painted through its old and new runs only: the old one's pixels linger, the new
// one shows, the aim's drawing elsewhere stays, and the box of what the surface shows shrinks to what it
// holds (not every place the preview has been).
TEST_F(ScreenRecordTest, APreviewMovedIsPaintedThroughItsOldAndNewRuns) {
    auto drawPreview = [&](int x, std::uint32_t pixel) {
        for (int y = 5; y < 25; ++y) At(x, y) = pixel;
        record.LineRuns(x, 5, x, 24);
    };
    At(2, 28) = kRedPixel;  // the aim's
    const Rect aim{1, 27, 4, 30};
    drawPreview(10, kTealPixel);
    PaintAll();
    ASSERT_EQ(At1(10, 12), Presence::Shown);

    // As the overlay replaces it: the old one's runs kept, its pixels erased, the new one drawn with its runs.
    record.NextPreview();
    for (int y = 5; y < 25; ++y) At(10, y) = kKey;
    drawPreview(30, kTealPixel);
    const Rect changed = record.PaintedRuns(Rows(), aim, Rect{28, 3, 33, 27}, now);
    EXPECT_EQ(changed, (Rect{10, 5, 31, 25}));
    EXPECT_EQ(At1(10, 12), Presence::Lingering);
    EXPECT_EQ(At1(30, 12), Presence::Shown);
    EXPECT_EQ(At1(2, 28), Presence::Shown);
    EXPECT_EQ(record.PaintedBounds(), (Rect{2, 5, 31, 29}));
    EXPECT_TRUE(record.Shows(Rect{0, 0, kW, kH}, Rows()));
}

}  // namespace
}  // namespace qjx
