#include "table/table_learner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "table/templates.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

// A small table: a clock row above, a playing area below it. Pictures are generated, not drawn by the
// stand-in, so each case controls exactly what every pixel shows in every picture.
constexpr int kW = 64, kH = 40;
constexpr Rect kArea{4, 8, 60, 36};

using standin::Mix;

// A cloth of a base shade with a fine per-pixel texture, like the real game's.
Image Cloth(Colour base, std::uint32_t seed = 1) {
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t h = Mix(seed * 7919u + std::uint32_t(y * kW + x));
            img.At(x, y) = (base + (h & 0x030303u)) & 0xFFFFFFu;
        }
    return img;
}

void Disc(Image& img, int cx, int cy, int r, Colour c) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if (img.Contains(x, y) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.At(x, y) = c;
}

void Segment(Image& img, int x0, int y0, int x1, int y1, Colour c) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (steps ? (x1 - x0) * i / steps : 0), y = y0 + (steps ? (y1 - y0) * i / steps : 0);
        if (img.Contains(x, y)) img.At(x, y) = c;
    }
}

// Feeds `count` pictures made by `make(i)`.
void Feed(TableLearner& learner, int count, const std::function<Image(int)>& make) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(learner.Update(make(i))) << i;
}

// The pixels of the playing area where the learned picture differs from `expected`.
int Differences(const TableLearner& learner, const Image& expected, Rect within = kArea) {
    const Image learned = learner.Picture();
    int n = 0;
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x) n += learned.At(x, y) != expected.At(x, y);
    return n;
}

constexpr Colour kBall = 0xF0F0F0;
constexpr Colour kCloth = 0x3A7F6B;

TEST(TableLearner, APlayingAreaIsThePocketRectangleGrownByABallRadius) {
    // Pockets of kind 4 run from (72, 83) to (952, 530); its ball radius is 16.
    EXPECT_EQ(LearnPlayingArea(4), (Rect{56, 67, 969, 547}));
    // Kind 1: pockets (35, 50)..(765, 438), radius 10.2 grown to 11.
    EXPECT_EQ(LearnPlayingArea(1), (Rect{24, 39, 777, 450}));
    EXPECT_EQ(LearnPlayingArea(0), Rect{});
    EXPECT_EQ(LearnPlayingArea(5), Rect{});
    for (int kind = 1; kind <= 4; ++kind) {
        const Rect a = LearnPlayingArea(kind);
        const auto size = TemplateSizeOf(kind);
        EXPECT_TRUE(a.left > 0 && a.top > 0 && a.right <= size->width && a.bottom <= size->height) << kind;
    }
}

TEST(TableLearner, ABallStandingInOnePlaceForFortyPercentOfThePicturesIsNotLearned) {
    const Image bare = Cloth(kCloth);
    Image withBall = bare;
    Disc(withBall, 30, 20, 5, kBall);
    struct Case {
        const char* name;
        int pictures;
        std::function<bool(int)> ballShown;
        // A ball that stands in the first pictures is, so far, all there is to see there: it may be taken
        // for the table until the cloth has been seen more often. Mixed in, it never is.
        bool neverMeanwhile;
    };
    const Case cases[] = {
        {"two of every five", 100, [](int i) { return i % 5 < 2; }, true},
        {"the first forty", 100, [](int i) { return i < 40; }, false},
        {"the last forty", 100, [](int i) { return i >= 60; }, true},
        {"two of every five over many windows", 5 * kLearnWindow, [](int i) { return i % 5 < 2; }, true},
        {"twelve pictures off, eight on", 6 * kLearnWindow, [](int i) { return i % 20 >= 12; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableLearner learner(kW, kH, kArea);
        for (int i = 0; i < c.pictures; ++i) {
            ASSERT_TRUE(learner.Update(c.ballShown(i) ? withBall : bare));
            if (c.neverMeanwhile) {
                ASSERT_FALSE(learner.Settled(30, 20) && learner.Picture().At(30, 20) == kBall) << "picture " << i;
            }
        }
        EXPECT_TRUE(learner.Ready());
        EXPECT_EQ(Differences(learner, bare), 0);
    }
}

TEST(TableLearner, TheClothUnderABallThatNeverMovesIsNotInvented) {
    const Image bare = Cloth(kCloth);
    Image withBall = bare;
    Disc(withBall, 30, 20, 5, kBall);
    TableLearner learner(kW, kH, kArea);
    Feed(learner, 3 * kLearnWindow, [&](int) { return withBall; });
    // The only value ever seen there is the ball's: it stays the ball, never a guessed cloth.
    EXPECT_EQ(learner.Picture().At(30, 20), kBall);
    EXPECT_EQ(Differences(learner, withBall), 0);

    // Once it has moved, the cloth under it is seen and, within a window, learned.
    Image moved = bare;
    Disc(moved, 12, 14, 5, kBall);
    int needed = 0;
    while (learner.Picture().At(30, 20) != bare.At(30, 20) && needed < kLearnWindow) {
        ASSERT_TRUE(learner.Update(needed % 3 ? bare : moved));
        ++needed;
    }
    EXPECT_LT(needed, kLearnWindow) << "the ball learned while it stood still is forgotten";
    EXPECT_EQ(Differences(learner, bare, Rect{24, 14, 37, 27}), 0);
}

TEST(TableLearner, TexturedClothMovingBallsACueLineAndADialogEndInTheExactBarePicture) {
    const Image bare = Cloth(kCloth, 5);
    TableLearner learner(kW, kH, kArea);
    std::uint32_t rng = 99;
    auto next = [&](int n) { return int((rng = Mix(rng + 1)) % std::uint32_t(n)); };
    int readyAfter = -1;
    for (int i = 0; i < 80; ++i) {
        Image pic = bare;
        // A clock above the table changes every picture.
        for (int x = 0; x < kW; ++x) pic.At(x, 2) = Colour(i * 0x010203 + x);
        if (i >= 3 && i < 13) {
            // A game dialog over the middle of the table for ten pictures.
            for (int y = 12; y < 30; ++y)
                for (int x = 14; x < 50; ++x) pic.At(x, y) = (x == 14 || y == 12) ? 0x202020 : 0xE8E0D0;
        }
        // Four balls, each at a new place every picture, and the game's cue line from the first.
        int cx = 0, cy = 0;
        for (int b = 0; b < 4; ++b) {
            const int x = kArea.left + 4 + next(kArea.Width() - 8), y = kArea.top + 4 + next(kArea.Height() - 8);
            Disc(pic, x, y, 3, b == 0 ? kBall : 0x2020C0 + Colour(b));
            if (b == 0) cx = x, cy = y;
        }
        Segment(pic, cx, cy, cx + 25 - next(50), cy + 15 - next(30), 0xD0D0D0);
        ASSERT_TRUE(learner.Update(pic));
        if (learner.Ready() && readyAfter < 0) readyAfter = i + 1;
    }
    ASSERT_GT(readyAfter, 0);
    // The dialog covered the middle for ten of the first thirteen pictures: not ready before it is outvoted.
    EXPECT_GE(readyAfter, 21);
    EXPECT_EQ(Differences(learner, bare), 0);
    // The rows outside the playing area that never settle take their latest value.
    EXPECT_EQ(learner.Picture().At(10, 2), Colour(79 * 0x010203 + 10));
    EXPECT_EQ(learner.Picture().At(10, 5), bare.At(10, 5));
}

TEST(TableLearner, TheRollingWindowForgetsAChangedCloth) {
    const Image first = Cloth(kCloth, 1), second = Cloth(0x2A5A8F, 2);
    TableLearner learner(kW, kH, kArea);
    Feed(learner, 4 * kLearnWindow + 17, [&](int) { return first; });
    ASSERT_EQ(Differences(learner, first), 0);
    int needed = 0;
    while (Differences(learner, second, Rect{0, 0, kW, kH}) != 0 && needed < 2 * kLearnWindow) {
        ASSERT_TRUE(learner.Update(second));
        ++needed;
    }
    EXPECT_EQ(Differences(learner, second, Rect{0, 0, kW, kH}), 0);
    EXPECT_LE(needed, kLearnWindow / 2 + 1) << "relearned within half a window";
    EXPECT_TRUE(learner.Ready());
}

TEST(TableLearner, ReadyOnlyWhenTheWholePlayingAreaIsSettledAndNotBeforeTheMinimumCount) {
    const Image bare = Cloth(kCloth);
    TableLearner learner(kW, kH, kArea);
    Feed(learner, kLearnMinCount - 1, [&](int) { return bare; });
    EXPECT_FALSE(learner.Ready());
    EXPECT_EQ(learner.SettledPercent(), 0);
    ASSERT_TRUE(learner.Update(bare));
    EXPECT_TRUE(learner.Ready());
    EXPECT_EQ(learner.SettledPercent(), 100);

    // A quarter of the playing area keeps changing: 75 %, and not ready.
    TableLearner partly(kW, kH, kArea);
    Feed(partly, 40, [&](int i) {
        Image pic = bare;
        for (int y = kArea.top; y < kArea.top + kArea.Height() / 4; ++y)
            for (int x = kArea.left; x < kArea.right; ++x) pic.At(x, y) = Colour(i + 1);
        return pic;
    });
    EXPECT_FALSE(partly.Ready());
    EXPECT_EQ(partly.SettledPercent(), 75);
    EXPECT_EQ(partly.PicturesSeen(), 40);
    // Outside the playing area nothing needs to settle.
    TableLearner outside(kW, kH, kArea);
    Feed(outside, kLearnMinCount, [&](int i) {
        Image pic = bare;
        for (int x = 0; x < kW; ++x) pic.At(x, 1) = Colour(i * 31 + x);
        return pic;
    });
    EXPECT_TRUE(outside.Ready());
}

// Another window over part of the table: its pixels are in the copy, but they are not the table's.
void Cover(Image& img, const Rect& r, Colour c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) img.At(x, y) = c;
}

TEST(TableLearner, PixelsUnderACoveringWindowAreLeftOutAndTheRestIsLearned) {
    const Image bare = Cloth(kCloth, 3);
    const Image before = Cloth(0x506070, 9);  // the picture QJX had
    constexpr Colour kWindow = 0xF0F0F0;
    // The area is 56 x 28: a corner of 28 x 14 is a quarter of it, one of 28 x 20 more than that.
    const Rect quarter{32, 22, 60, 36}, more{32, 16, 60, 36};
    struct Case {
        const char* name;
        Rect cover;
        std::function<bool(int)> covered;  // in which pictures the window lies there
        int pictures;
        bool ready;
        bool coveredPartLearned;
    };
    const Case cases[] = {
        {"a quarter of the area covered all along", quarter, [](int) { return true; }, kLearnMinCount, true, false},
        {"more than a quarter covered all along", more, [](int) { return true; }, 3 * kLearnWindow, false, false},
        // Shown in one picture of five: the window is never learned, the cloth under it is once seen enough.
        {"a corner covered four pictures of five", more, [](int i) { return i % 5 != 0; }, 2 * kLearnWindow, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableLearner learner(kW, kH, kArea);
        int readyAfter = 0;
        for (int i = 0; i < c.pictures; ++i) {
            Image pic = bare;
            std::vector<Rect> covered;
            if (c.covered(i)) {
                Cover(pic, c.cover, kWindow);
                covered.push_back(c.cover);
            }
            ASSERT_TRUE(learner.Update(pic, covered));
            if (!readyAfter && learner.Ready()) readyAfter = i + 1;
            ASSERT_FALSE(learner.Settled(c.cover.left, c.cover.top) && learner.Picture().At(c.cover.left, c.cover.top) == kWindow)
                << "the covering window taken for the table, picture " << i;
        }
        EXPECT_EQ(learner.Ready(), c.ready);
        if (c.name == cases[0].name) {
            EXPECT_EQ(readyAfter, kLearnMinCount) << "no later than uncovered";
        }
        const Image learned = learner.Picture(&before);
        int wrongOutside = 0, wrongInside = 0;
        for (int y = kArea.top; y < kArea.bottom; ++y)
            for (int x = kArea.left; x < kArea.right; ++x) {
                const bool inside = x >= c.cover.left && x < c.cover.right && y >= c.cover.top && y < c.cover.bottom;
                const Colour want = inside && !c.coveredPartLearned ? before.At(x, y) : bare.At(x, y);
                (inside ? wrongInside : wrongOutside) += learned.At(x, y) != want;
            }
        EXPECT_EQ(wrongOutside, 0) << "the seen part is the bare cloth";
        EXPECT_EQ(wrongInside, 0) << (c.coveredPartLearned ? "learned once seen" : "the never-seen part keeps the picture QJX had");
        EXPECT_EQ(learner.Seen(c.cover.left, c.cover.top), c.coveredPartLearned);
    }

    // Covers reaching beyond the picture, overlapping and empty ones change nothing else.
    TableLearner clipped(kW, kH, kArea);
    const std::vector<Rect> covers{{-10, -10, 5, 5}, {50, 30, 90, 90}, {55, 28, 70, 38}, {20, 20, 20, 30}};
    for (int i = 0; i < kLearnMinCount; ++i) {
        Image pic = bare;
        for (const Rect& r : covers) Cover(pic, Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, kW), std::min(r.bottom, kH)}, kWindow);
        ASSERT_TRUE(clipped.Update(pic, covers));
    }
    EXPECT_TRUE(clipped.Ready());
    EXPECT_EQ(clipped.Picture(&before).At(56, 32), before.At(56, 32));
    EXPECT_EQ(clipped.Picture(&before).At(20, 25), bare.At(20, 25)) << "an empty cover hides nothing";
}

TEST(TableLearner, APictureOfAnotherSizeIsRefused) {
    TableLearner learner(kW, kH, kArea);
    EXPECT_FALSE(learner.Update(Image(kW + 1, kH)));
    EXPECT_FALSE(learner.Update(Image(kW, kH - 1)));
    Image lying(kW, kH);
    lying.pixels.pop_back();
    EXPECT_FALSE(learner.Update(lying));
    EXPECT_EQ(learner.PicturesSeen(), 0);
    // A playing area beyond the picture is cut to it.
    TableLearner clipped(kW, kH, Rect{-10, -10, kW + 10, kH + 10});
    Feed(clipped, kLearnMinCount, [&](int) { return Cloth(kCloth); });
    EXPECT_TRUE(clipped.Ready());
}

TEST(TableLearner, MemoryForAllFourKindsStaysUnder32Megabytes) {
    std::size_t total = 0;
    for (int kind = 1; kind <= 4; ++kind) {
        const auto size = TemplateSizeOf(kind);
        TableLearner learner(size->width, size->height, LearnPlayingArea(kind));
        total += learner.MemoryBytes();
    }
    RecordProperty("bytes", std::to_string(total));
    std::printf("learners of all four kinds: %zu bytes (%.1f MiB)\n", total, double(total) / (1024.0 * 1024.0));
    EXPECT_LT(total, std::size_t(32) * 1024 * 1024);
}

}  // namespace
}  // namespace qjx
