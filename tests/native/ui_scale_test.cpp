// The window's layout at the monitor's density: unchanged at 96 DPI, in proportion above, with boxes that
// keep touching where they touch.
#include <gtest/gtest.h>

#include "shell/ui_scale.h"

namespace qjx {
namespace {

TEST(UiScale, At96DpiEveryValueIsUnchanged) {
    const UiScale s(96);
    EXPECT_TRUE(s.Unscaled());
    for (int v : {-500, -1, 0, 1, 12, 249, 250, 405, 428})
        EXPECT_EQ(s.Px(v), v) << v;
    EXPECT_EQ(s.Box({280, 136, 57, 29}), (UiBox{280, 136, 57, 29}));
}

struct ScaleCase {
    int dpi;
    int design;
    int scaled;
};

TEST(UiScale, ValuesScaleToTheNearestPixel) {
    const ScaleCase cases[] = {
        {144, 400, 600}, {144, 250, 375}, {144, 57, 86},  // 85.5 rounds up
        {144, -500, -750}, {144, -57, -86},               // left of the window: the mirror image
        {120, 13, 16},   {120, 12, 15},   {192, 29, 58},  {192, -500, -1000},
        {168, 15, 26},   {144, 1, 2},     {144, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiScale(c.dpi).Px(c.design), c.scaled) << c.dpi << " dpi, " << c.design;
}

TEST(UiScale, BoxesThatTouchKeepTouching) {
    // The three trigger buttons and the two fine-tune buttons: each one's right edge against the next.
    const UiBox row[] = {{15, 20, 56, 26}, {71, 20, 14, 26}, {85, 20, 56, 26}, {141, 20, 9, 26}, {150, 20, 82, 26}};
    for (int dpi : {120, 144, 168, 192, 216}) {
        const UiScale s(dpi);
        for (std::size_t i = 0; i + 1 < std::size(row); ++i) {
            const UiBox a = s.Box(row[i]), b = s.Box(row[i + 1]);
            EXPECT_EQ(a.x + a.width, b.x) << dpi << " dpi, box " << i;
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.height, b.height);
        }
    }
    // The page is the window's size at every density.
    EXPECT_EQ(UiScale(144).Box({0, 0, 400, 250}), (UiBox{0, 0, 600, 375}));
    EXPECT_EQ(UiScale(192).Box({36, 124, 230, 119}), (UiBox{72, 248, 460, 238}));
}

TEST(UiScale, AnImpossibleDpiIsTakenAsTheDesigns) {
    for (int dpi : {0, -96, 5, 100000}) {
        const UiScale s(dpi);
        EXPECT_EQ(s.Dpi(), 96) << dpi;
        EXPECT_EQ(s.Px(400), 400);
    }
    EXPECT_TRUE(UiScale(192).WholeMultiple());
    EXPECT_FALSE(UiScale(144).WholeMultiple());
}

}  // namespace
}  // namespace qjx
