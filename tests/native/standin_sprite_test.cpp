// The stand-in's sprite style, pixel by pixel: a ball shaded towards its rim with a highlight up-left, its
// edge a mix with the cloth by coverage at a fractional centre, number circles and stripes' caps, and a
// soft shadow that darkens the cloth it falls on without changing its hue.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "aim/ball_classes.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

using standin::Scene;

int Ch(Colour c, int k) { return int((c >> (8 * k)) & 0xFF); }
int Sum(Colour c) { return Ch(c, 0) + Ch(c, 1) + Ch(c, 2); }

Scene Sprites(const char* line) {
    standin::LaunchOptions o;
    EXPECT_EQ(standin::ApplyTokens(standin::SplitTokens(line), o), std::nullopt) << line;
    return o.scene;
}

TEST(StandinSprite, AShadedBallWithAHighlightAndABlendedEdge) {
    const Scene scene = Sprites("--kind 1 --sprite --ball 300,200 --ball 400.5,200.25,0x1E1EC8");
    const Image img = standin::RenderTable(scene);
    const Image bare = standin::RenderTemplate(1);
    const double r = standin::LayoutOf(1).ballRadius;
    // The red ball: brightest near the middle, darker towards the rim, lighter up-left where the shine is.
    const Colour middle = img.At(402, 202), nearRim = img.At(400 + int(r) - 1, 200), shine = img.At(397, 196);
    EXPECT_GT(Ch(middle, 0), Ch(nearRim, 0) + 30);
    EXPECT_GT(Ch(shine, 1), Ch(middle, 1) + 40) << "the highlight whitens the face";
    // Its edge: pixels that mix the ball and the cloth, between the two.
    const Colour cloth = bare.At(420, 200);
    int mixed = 0;
    for (int x = 400; x < 420; ++x) {
        const Colour c = img.At(x, 200);
        if (Ch(c, 0) > Ch(cloth, 0) && Ch(c, 1) < Ch(cloth, 1) && Ch(c, 1) > Ch(nearRim, 1) + 5) ++mixed;
    }
    EXPECT_GE(mixed, 1);
    // The centre's fraction moves the picture: the same ball half a pixel to the left looks different.
    const Image whole = standin::RenderTable(Sprites("--kind 1 --sprite --ball 300,200 --ball 400,200.25,0x1E1EC8"));
    EXPECT_NE(whole.At(390, 200), img.At(390, 200));
    // Nothing of a ball is bare cloth.
    for (int y = 185; y <= 215; ++y)
        for (int x = 385; x <= 416; ++x) {
            if (std::hypot(x - 400.5, y - 200.25) >= r) continue;
            EXPECT_NE(img.At(x, y), bare.At(x, y)) << x << "," << y;
        }
}

TEST(StandinSprite, PoolBallsCarryNumberCirclesAndStripesWhiteCaps) {
    const Scene scene = Sprites("--kind 3 --sprite --ball 300,200 --ball 400,200,0x1EC8F5 --stripe 500,200,0x1EC8F5");
    const Image img = standin::RenderTable(scene);
    const double r = standin::LayoutOf(3).ballRadius;
    auto white = [](Colour c) { return Ch(c, 0) > 200 && Ch(c, 1) > 200 && Ch(c, 2) > 200; };
    EXPECT_TRUE(white(img.At(300, 200))) << "the cue ball";
    EXPECT_TRUE(white(img.At(401, 201))) << "the solid's number circle";
    EXPECT_FALSE(white(img.At(400 + int(0.65 * r), 201))) << "the solid's face";
    EXPECT_TRUE(white(img.At(501, 201))) << "the stripe's number circle";
    EXPECT_FALSE(white(img.At(500 + int(0.65 * r), 201))) << "the stripe's band";
    EXPECT_TRUE(white(img.At(501, 200 + int(0.7 * r)))) << "the stripe's lower cap";
    // On the snooker table no ball has a circle.
    const Image snooker = standin::RenderTable(Sprites("--kind 1 --sprite --ball 300,200 --ball 400,200,0x1EC8F5"));
    EXPECT_FALSE(white(snooker.At(401, 201)));
}

TEST(StandinSprite, AShadowDarkensTheClothKeepingItsHueWithASoftEdge) {
    struct Case {
        const char* shadow;
        double dx, dy;
        int percent;
    };
    const Case cases[] = {{"4,0", 4, 0, 70}, {"-2.8,2.8,60", -2.8, 2.8, 60}, {"0,-4,85", 0, -4, 85}};
    const Image bare = standin::RenderTemplate(2);
    const double r = standin::LayoutOf(2).ballRadius;
    for (const Case& c : cases) {
        const std::string line = std::string("--kind 2 --sprite --shadow ") + c.shadow + " --ball 500,300";
        const Image img = standin::RenderTable(Sprites(line.c_str()));
        // Just beyond the ball on the shadow's side: the cloth at the percentage, channel by channel.
        const double len = std::hypot(c.dx, c.dy);
        const int x = int(std::lround(500 + c.dx + (r - 2.0) * c.dx / len)), y = int(std::lround(300 + c.dy + (r - 2.0) * c.dy / len));
        ASSERT_GT(std::hypot(x - 500, y - 300), r + 1.0) << c.shadow;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Ch(img.At(x, y), k), Ch(bare.At(x, y), k) * c.percent / 100.0, 1.0) << c.shadow << " channel " << k;
        // Going out from there the shadow fades over a few pixels, never lighter than the cloth.
        int fading = 0;
        for (int d = 0; d < 6; ++d) {
            const int fx = int(std::lround(x + d * c.dx / len)), fy = int(std::lround(y + d * c.dy / len));
            const int s = Sum(img.At(fx, fy)), b = Sum(bare.At(fx, fy));
            EXPECT_LE(s, b) << c.shadow;
            if (s > Sum(img.At(x, y)) && s < b) ++fading;
        }
        EXPECT_GE(fading, 1) << c.shadow << ": a soft edge";
        // The opposite side has no shadow.
        const int ox = int(std::lround(500 - (r + 2.0) * c.dx / len)), oy = int(std::lround(300 - (r + 2.0) * c.dy / len));
        EXPECT_EQ(img.At(ox, oy), bare.At(ox, oy)) << c.shadow;
    }
}

TEST(StandinSprite, TheSceneLanguageCarriesStyleShadowAndFractions) {
    const Scene scene = Sprites("--kind 4 --sprite --shadow -1.5,2,75 --ball 300.25,200.5 --stripe 400,250.75,0x1E1EC8");
    EXPECT_EQ(scene.style, standin::BallStyle::Sprite);
    ASSERT_TRUE(scene.shadow);
    EXPECT_EQ(scene.shadow->dx, -1.5);
    EXPECT_EQ(scene.shadow->percent, 75);
    EXPECT_EQ(scene.balls[0].x, 300);
    EXPECT_EQ(scene.balls[0].fx, 0.25);
    EXPECT_EQ(scene.balls[1].fy, 0.75);
    EXPECT_EQ(Sprites(standin::FormatScene(scene).c_str()), scene);
    // Offsets beyond four pixels and darkness outside 60..85 % are refused.
    for (const char* bad : {"--shadow 4,1", "--shadow 1,1,50", "--shadow 1,1,90", "--shadow 1", "--ball 3x,4"}) {
        standin::LaunchOptions o;
        EXPECT_NE(standin::ApplyTokens(standin::SplitTokens(bad), o), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace qjx
