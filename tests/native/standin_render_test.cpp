/*
 * Checks the drawn table pixel by pixel against what the tracker and the ball locator rely on. A
 * scene from MakeScene goes through RenderTable, and the picture is compared with fixed sizes,
 * probe colours and pocket positions, or with a second picture of the bare table. That bare
 * picture is the common yardstick: a ball is whatever differs from it, and a template is its upper
 * part. Drawing must therefore give the same background each time, or the ball and template
 * comparisons would fail.
 */
#include "standin/render/table_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "table/templates.h"

namespace qjx::standin {
namespace {

// The defaults give a bare green table with no probe override, so each test names only what it
// changes.
Scene MakeScene(int kind, Cloth cloth = Cloth::Green, std::optional<Colour> probe = std::nullopt,
                std::vector<Ball> balls = {}) {
    return Scene{kind, cloth, probe, std::move(balls)};
}

// Every colour the tracker gives a meaning to at the kind probe.
const std::set<Colour> kKnownProbeColours = {0x1A394E, 0x4F598D, 0x415C94, 0x161310, 0x415D92, 0x425C94, 0x1F1716};

TEST(StandinRender, WindowSizePerKind) {
    // Indexed by kind, so row 0 is filler. Kinds 1 and 3 use the small window, kinds 2 and 4 the
    // enlarged one.
    const int sizes[5][2] = {{800, 600}, {800, 600}, {1024, 768}, {800, 600}, {1024, 768}};
    for (int kind = 1; kind <= 4; ++kind) {
        const Image img = RenderTable(MakeScene(kind));
        EXPECT_EQ(img.width, sizes[kind][0]) << kind;
        EXPECT_EQ(img.height, sizes[kind][1]) << kind;
    }
}

struct ProbeCase {
    const char* name;
    Scene scene;
    Colour kindProbe;
    bool poolConfirmed;  // the enlarged-pool probe shows 0x265A9A
};
// Test listings show the case's name rather than its bytes.
void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

// Each case in the list below becomes a test of its own, so one wrong colour does not hide the
// results of the others.
class StandinProbes : public testing::TestWithParam<ProbeCase> {};

TEST_P(StandinProbes, ShowTheColoursTheTrackerReads) {
    const ProbeCase& c = GetParam();
    const Image img = RenderTable(c.scene);
    EXPECT_EQ(img.At(kFrameProbe.x, kFrameProbe.y), kFrameColour);
    EXPECT_EQ(img.At(kKindProbe.x, kKindProbe.y), c.kindProbe);
    // The colour reported for a scene and the pixel drawn for it must agree, including when the
    // scene overrides the probe.
    EXPECT_EQ(KindProbeColour(c.scene), c.kindProbe);
    // Checks absence as well as presence: a table that should not be confirmed must not show the
    // confirming colour by accident.
    EXPECT_EQ(img.At(kPoolProbe.x, kPoolProbe.y) == kPoolConfirmColour, c.poolConfirmed);
    // An unknown cloth must miss every colour with a meaning, even narrowly: 0x1B394E is one step
    // in one channel away from kind 1's 0x1A394E.
    if (c.scene.cloth == Cloth::Unknown) {
        EXPECT_EQ(kKnownProbeColours.count(c.kindProbe), 0u);
    }
}

// Several cases share a kind colour and differ elsewhere. 0x161310 appears with the confirming
// pixel on green kind 4, and without it on non-green kind 4 and on kind 1 with an override. The
// override on green kind 4 shows the reverse: it changes the kind probe and leaves the
// confirmation in place. The names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinProbes,
    testing::Values(
        ProbeCase{"Kind1", MakeScene(1), 0x1A394E, false}, ProbeCase{"Kind2", MakeScene(2), 0x4F598D, false},
        ProbeCase{"Kind3", MakeScene(3), 0x415C94, false}, ProbeCase{"Kind4", MakeScene(4), 0x161310, true},
        ProbeCase{"NonGreen1", MakeScene(1, Cloth::NonGreen), 0x1F1716, false},
        ProbeCase{"NonGreen2", MakeScene(2, Cloth::NonGreen), 0x425C94, false},
        ProbeCase{"NonGreen3", MakeScene(3, Cloth::NonGreen), 0x415D92, false},
        ProbeCase{"NonGreen4WithoutConfirmation", MakeScene(4, Cloth::NonGreen), 0x161310, false},
        ProbeCase{"Unknown1", MakeScene(1, Cloth::Unknown), 0x1B394E, false},
        ProbeCase{"Unknown4", MakeScene(4, Cloth::Unknown), 0x171310, false},
        ProbeCase{"ProbeOverride3", MakeScene(3, Cloth::NonGreen, 0x425C94), 0x425C94, false},
        ProbeCase{"ProbeOverrideOnGreen4", MakeScene(4, Cloth::Green, 0x1F1716), 0x1F1716, true},
        ProbeCase{"Kind1WithEnlargedPoolColour", MakeScene(1, Cloth::Green, 0x161310), 0x161310, false}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

TEST(StandinRender, PocketsLieOnTheGeometryOfEachKind) {
    struct Geometry {
        int x[3], top[3], bottom[3];
        double radius;
    };
    // Written out here instead of being read from LayoutOf, so a changed layout fails the test.
    // Row 0 is empty because kinds start at 1.
    const Geometry g[5] = {{},
                           {{35, 400, 765}, {58, 50, 58}, {430, 438, 430}, 10.2},
                           {{44, 513, 981}, {67, 58, 67}, {544, 553, 544}, 13.2},
                           {{56, 400, 743}, {81, 72, 81}, {412, 418, 412}, 12.6},
                           {{72, 512, 952}, {95, 83, 95}, {520, 530, 520}, 16.0}};
    for (int kind = 1; kind <= 4; ++kind) {
        const TableLayout& t = LayoutOf(kind);
        EXPECT_EQ(t.ballRadius, g[kind].radius);
        const Image img = RenderTable(MakeScene(kind));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.pocketX[i], g[kind].x[i]);
            EXPECT_EQ(t.pocketTopY[i], g[kind].top[i]);
            EXPECT_EQ(t.pocketBottomY[i], g[kind].bottom[i]);
            // The top and bottom pockets of a column share one x, so each column is checked at two
            // heights.
            for (const int y : {g[kind].top[i], g[kind].bottom[i]}) {
                // A pocket is a dark hole around its point, a ball radius across each way.
                const int x = g[kind].x[i], r = int(g[kind].radius);
                // Five samples: the centre and the points one whole-pixel radius right, left,
                // below and above. A radius of 10.2 is cut to 10, which stays inside the hole.
                for (const auto& [dx, dy] : {std::pair{0, 0}, {r, 0}, {-r, 0}, {0, r}, {0, -r}}) {
                    const Colour c = img.At(x + dx, y + dy);
                    // Each of the three colour channels must be below 0x20. The highest one is not
                    // masked, so stray bits above the colour would fail too.
                    EXPECT_TRUE((c & 0xFF) < 0x20 && ((c >> 8) & 0xFF) < 0x20 && (c >> 16) < 0x20)
                        << "kind " << kind << " pocket at " << x << "," << y << " offset " << dx << "," << dy;
                }
            }
        }
    }
}

struct BallCase {
    const char* name;
    int kind;
    Point centre;
    bool colourOfTheClothBeneath;  // the ball asks for exactly the bare pixel's colour
};
void PrintTo(const BallCase& c, std::ostream* os) { *os << c.name; }

// The cases place balls on cloth, in a pocket, on a rail edge and partly outside the window, so
// the disc rule is tested over different backgrounds.
class StandinBalls : public testing::TestWithParam<BallCase> {};

// The locator sees a ball as the pixels that differ from the bare table: they must be exactly the disc.
TEST_P(StandinBalls, DifferFromTheBareTableExactlyOnTheirDisc) {
    const BallCase& c = GetParam();
    const Image bare = RenderTable(MakeScene(c.kind));
    Scene scene = MakeScene(c.kind);
    Ball ball{c.centre.x, c.centre.y, std::nullopt};
    // A ball in exactly the colour beneath it would vanish from the comparison. The renderer must
    // still make such a ball differ from the bare table on its whole disc.
    if (c.colourOfTheClothBeneath) ball.colour = bare.At(c.centre.x, c.centre.y);
    scene.balls.push_back(ball);
    const Image img = RenderTable(scene);
    const double r = LayoutOf(c.kind).ballRadius;
    int inside = 0;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const int dx = x - c.centre.x, dy = y - c.centre.y;
            // The edge counts as inside. With a radius of 10.2 the limit is 104.04, so offset 10,2
            // at 104 belongs to the ball and offset 10,3 at 109 does not.
            const bool onDisc = dx * dx + dy * dy <= r * r;
            inside += onDisc;
            // Fails both for a disc pixel left unchanged and for a changed pixel outside the disc.
            // The assertion ends the test at the first mismatch, which avoids a message for each
            // pixel.
            ASSERT_EQ(img.At(x, y) != bare.At(x, y), onDisc) << x << "," << y;
        }
    }
    // Without this, a ball wholly outside the picture would pass with nothing compared.
    EXPECT_GT(inside, 0);
}

// The last two cases are clipped by the window: the ball at x = 3 loses the columns left of 0, and
// the one at 1023,767 keeps only the quarter of its disc that lies inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinBalls,
    testing::Values(BallCase{"Kind1Cloth", 1, {200, 200}, false}, BallCase{"Kind2Cloth", 2, {300, 300}, false},
                    BallCase{"Kind3Cloth", 3, {500, 250}, false}, BallCase{"Kind4Cloth", 4, {600, 400}, false},
                    BallCase{"Kind1InAPocket", 1, {35, 58}, false}, BallCase{"Kind4OnTheRailEdge", 4, {72, 300}, false},
                    BallCase{"Kind1ColouredLikeTheCloth", 1, {300, 300}, true},
                    BallCase{"Kind3ColouredLikeTheCushion", 3, {400, 86}, true},
                    BallCase{"Kind2HalfOffTheWindow", 2, {3, 400}, false},
                    BallCase{"Kind4InTheCorner", 4, {1023, 767}, false}),
    [](const testing::TestParamInfo<BallCase>& info) { return std::string(info.param.name); });

TEST(StandinRender, BallsOfOneSceneKeepTheirOwnColours) {
    Scene scene = MakeScene(1);
    scene.balls = {{100, 100, 0x0000FF}, {200, 100, std::nullopt}, {300, 100, std::nullopt}};
    const Image img = RenderTable(scene);
    // Offset 5,5 is about 7 pixels from the centre, well within the radius of 10.2.
    EXPECT_EQ(img.At(100 + 5, 100 + 5), 0x0000FFu);  // away from the highlight
    // Both samples sit at the same offset from their centres, so the comparison is between the
    // balls' colours and not between different spots on a ball.
    EXPECT_NE(img.At(205, 105), img.At(305, 105)) << "default colours differ from ball to ball";
}

TEST(StandinRender, TemplateIsTheBareWindowDownToTheBottomRail) {
    for (int kind = 1; kind <= 4; ++kind) {
        const Image tpl = RenderTemplate(kind);
        EXPECT_TRUE(IsTemplateSize(kind, tpl)) << kind;
        const Image full = RenderTable(MakeScene(kind));
        // Both pictures have the same width and store rows from the top, so the template must
        // equal the first pixels of the full window. The full picture must be the longer one,
        // since its end is not passed.
        EXPECT_TRUE(std::equal(tpl.pixels.begin(), tpl.pixels.end(), full.pixels.begin())) << kind;
        // The last template row still belongs to the rail; the row below it does not.
        const int mid = tpl.width / 2;
        // Two points 40 pixels apart on the last row have the same colour, as expected along a
        // plain rail.
        EXPECT_EQ(tpl.At(mid, tpl.height - 1), tpl.At(mid + 40, tpl.height - 1)) << kind;
        // Row tpl.height is the first one below the cut, so it exists only in the full picture. If
        // it matched the rail, the template would have been cut too early.
        EXPECT_NE(full.At(mid, tpl.height), tpl.At(mid, tpl.height - 1)) << kind;
    }
}

}  // namespace
}  // namespace qjx::standin
