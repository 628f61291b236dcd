// A copy taken in bands is the same picture as one taken at once, whatever the rectangle's shape.
#include <gtest/gtest.h>

#include <vector>

#include "platform/banded_capture.h"

namespace qjx {
namespace {

Colour PixelAt(int x, int y) { return Colour((std::uint32_t(x) * 2654435761u) ^ (std::uint32_t(y) * 40503u)); }

// A screen whose every pixel tells where it is; it can refuse the copy of a given band.
class PatternScreen : public ScreenCapture {
public:
    std::vector<Rect> asked;
    int refuseCall = -1;
    bool Capture(const Rect& r, Image& into) override {
        asked.push_back(r);
        if (int(asked.size()) - 1 == refuseCall) return false;
        into = Image(r.Width(), r.Height());
        for (int y = 0; y < r.Height(); ++y)
            for (int x = 0; x < r.Width(); ++x) into.At(x, y) = PixelAt(r.left + x, r.top + y);
        return true;
    }
};

TEST(BandedCapture, PutsTheBandsTogetherIntoTheWholePicture) {
    struct Case {
        Rect r;
        std::int64_t maxPixels;
        std::size_t calls;
    };
    const Case cases[] = {
        {{-20, 30, 1004, 618}, 128 * 1024, 5},  // the enlarged table: 1024 x 588 in bands of 128 rows
        {{0, 0, 100, 10}, 1000, 1},             // exactly one band's worth
        {{0, 0, 100, 11}, 1000, 2},             // one row more: a second band of one row
        {{5, 7, 3005, 10}, 1000, 3},            // wider than a band may be: a row at a time
    };
    for (const Case& c : cases) {
        PatternScreen screen;
        BandedCapture banded(screen, c.maxPixels);
        Image copy(3, 3, 0xABCDEF);  // another size: resized
        ASSERT_TRUE(banded.Capture(c.r, copy));
        ASSERT_EQ(copy.width, c.r.Width());
        ASSERT_EQ(copy.height, c.r.Height());
        EXPECT_EQ(screen.asked.size(), c.calls);
        int next = c.r.top;
        for (const Rect& band : screen.asked) {
            EXPECT_EQ(band.top, next);
            EXPECT_EQ(band.left, c.r.left);
            EXPECT_EQ(band.right, c.r.right);
            EXPECT_TRUE(std::int64_t(band.Width()) * band.Height() <= c.maxPixels || band.Height() == 1);
            next = band.bottom;
        }
        EXPECT_EQ(next, c.r.bottom);
        int wrong = 0;
        for (int y = 0; y < copy.height; ++y)
            for (int x = 0; x < copy.width; ++x) wrong += copy.At(x, y) != PixelAt(c.r.left + x, c.r.top + y);
        EXPECT_EQ(wrong, 0) << c.r.Width() << " x " << c.r.Height();
    }
}

TEST(BandedCapture, FailsWhenAnyBandCannotBeCopied) {
    for (int refused : {0, 2, 4}) {
        PatternScreen screen;
        screen.refuseCall = refused;
        BandedCapture banded(screen);
        Image copy;
        EXPECT_FALSE(banded.Capture(Rect{0, 0, 1024, 588}, copy)) << refused;
        EXPECT_EQ(screen.asked.size(), std::size_t(refused + 1)) << "no band copied after a refusal";
    }
}

}  // namespace
}  // namespace qjx
