// The stand-in stretched like a scaled desktop stretches a program that is not DPI-aware: bilinear
// filtering that blends edges, areas of one colour kept exact, the probe points readable at every scale,
// and nothing changed at 100 %.
#include <gtest/gtest.h>

#include <set>

#include "core/display_scale.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"

namespace qjx::standin {
namespace {

Scene Bare(int kind, Cloth cloth = Cloth::Green) { return Scene{kind, cloth, std::nullopt, {}}; }

TEST(StandinStretch, BilinearMixesNeighboursAndKeepsFlatAreas) {
    // Two columns, black and white, stretched to four: the outer pixels keep their colour, the inner two
    // mix a quarter and three quarters (u = 0.25 and 0.75 on the source).
    Image two(2, 1);
    two.At(0, 0) = 0x000000;
    two.At(1, 0) = 0xFFFFFF;
    const Image four = StretchBilinear(two, 4, 1);
    EXPECT_EQ(four.At(0, 0), 0x000000u);
    EXPECT_EQ(four.At(1, 0), 0x404040u);  // 255 / 4 = 63.75 -> 64
    EXPECT_EQ(four.At(2, 0), 0xBFBFBFu);  // 191.25 -> 191
    EXPECT_EQ(four.At(3, 0), 0xFFFFFFu);

    // Channels are mixed separately.
    Image rg(2, 1);
    rg.At(0, 0) = 0x0000FF;
    rg.At(1, 0) = 0x00FF00;
    EXPECT_EQ(StretchBilinear(rg, 4, 1).At(1, 0), 0x0040BFu);

    // One colour stays exactly that colour, whatever the stretch; the same size is a plain copy.
    const Image flat(7, 5, 0x123456);
    for (const auto& [w, h] : {std::pair{9, 6}, {14, 10}, {17, 13}, {28, 20}})
        for (const Colour c : StretchBilinear(flat, w, h).pixels) ASSERT_EQ(c, 0x123456u) << w << "x" << h;
    const Image table = RenderTable(Bare(3));
    EXPECT_EQ(StretchBilinear(table, table.width, table.height).pixels, table.pixels);
}

TEST(StandinStretch, TheWindowIsTheGamesSizeTimesTheScale) {
    struct Case {
        int kind, percent, width, height;
    };
    const Case cases[] = {{1, 100, 800, 600},   {1, 125, 1000, 750}, {3, 150, 1200, 900}, {1, 175, 1400, 1050},
                          {3, 200, 1600, 1200}, {2, 125, 1280, 960}, {4, 150, 1536, 1152}, {2, 110, 1126, 845},
                          {4, 250, 2560, 1920}};
    for (const Case& c : cases) {
        const Image img = RenderStretched(Bare(c.kind), c.percent);
        EXPECT_EQ(img.width, c.width) << c.kind << " at " << c.percent;
        EXPECT_EQ(img.height, c.height) << c.kind << " at " << c.percent;
        EXPECT_EQ(DetectScalePercent(img.width, img.height), c.percent) << c.kind << " at " << c.percent;
    }
    // At 100 % nothing is widened or filtered: the picture the templates are made from.
    for (int kind = 1; kind <= 4; ++kind) {
        Scene scene = Bare(kind);
        scene.balls = {{300, 200, std::nullopt}, {500, 260, 0x1C1CC8}};
        EXPECT_EQ(RenderStretched(scene, 100).pixels, RenderTable(scene).pixels) << kind;
    }
}

// Every probe pixel and its eight neighbours show the exact colour the unstretched probe shows.
TEST(StandinStretch, ProbePixelsAndTheirNeighboursKeepTheirColour) {
    const Point probes[] = {kFrameProbe, kKindProbe, kPoolProbe};
    for (const int percent : {101, 110, 125, 133, 150, 175, 200, 250, 400}) {
        for (int kind = 1; kind <= 4; ++kind) {
            // The other cloths change the colours, not the areas: two scales cover them.
            for (const Cloth cloth : {Cloth::Green, Cloth::NonGreen, Cloth::Unknown}) {
                if (cloth != Cloth::Green && percent != 125 && percent != 175) continue;
                const Image plain = RenderTable(Bare(kind, cloth));
                const Image stretched = RenderStretched(Bare(kind, cloth), percent);
                for (const Point p : probes) {
                    const Colour want = plain.At(p.x, p.y);
                    const int px = int(ToPhysical(p.x, percent)), py = int(ToPhysical(p.y, percent));
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            ASSERT_EQ(stretched.At(px + dx, py + dy), want)
                                << "kind " << kind << " cloth " << int(cloth) << " at " << percent << "%, probe "
                                << p.x << "," << p.y << " neighbour " << dx << "," << dy;
                }
            }
        }
    }
}

// As on a real scaled desktop, the stretch blends edges: a ball's outline and the table's own edges
// show colours that are in neither picture, so no copy of the unstretched pictures can match it.
TEST(StandinStretch, EdgesBlend) {
    Scene scene = Bare(1);
    scene.balls = {{300, 200, 0xF0F0F0}};
    const Image plain = RenderTable(scene);
    const std::set<Colour> plainColours(plain.pixels.begin(), plain.pixels.end());
    for (const int percent : {125, 150, 200}) {
        const Image stretched = RenderStretched(scene, percent);
        const Image bare = RenderStretched(Bare(1), percent);
        int blendedBallEdge = 0, newColours = 0;
        for (std::size_t i = 0; i < stretched.pixels.size(); ++i) {
            const Colour c = stretched.pixels[i];
            newColours += plainColours.count(c) == 0;
            blendedBallEdge += c != bare.pixels[i] && c != 0xF0F0F0 && c != 0xF7F7F7;  // neither cloth nor ball
        }
        EXPECT_GT(blendedBallEdge, 20) << percent;
        EXPECT_GT(newColours, 1000) << percent;
    }
}

TEST(StandinStretch, ScaleOption) {
    struct Case {
        const char* text;
        std::optional<int> percent;
    };
    const Case cases[] = {{"1", 100},          {"1.25", 125},         {"1.5", 150},          {"2", 200},
                          {"2.5", 250},        {"4", 400},            {"1.1", 110},          {"1.05", 105},
                          {"0.5", std::nullopt}, {"4.01", std::nullopt}, {"5", std::nullopt},  {"1.", std::nullopt},
                          {".5", std::nullopt}, {"1.255", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt},
                          {"1,5", std::nullopt}, {"12", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ParseScalePercent(c.text), c.percent) << c.text;

    LaunchOptions options;
    EXPECT_FALSE(ApplyTokens({"--kind", "3", "--scale", "1.5"}, options));
    EXPECT_EQ(options.scalePercent, 150);
    EXPECT_TRUE(ApplyTokens({"--scale", "6"}, options));
    EXPECT_TRUE(ApplyTokens({"--scale", "2"}, options, true)) << "a running window keeps its scale";
    // A scene line sent to the running window keeps the scale it was started with.
    EXPECT_FALSE(ApplySceneLine("--ball 300,200", options));
    EXPECT_EQ(options.scalePercent, 150);
}

}  // namespace
}  // namespace qjx::standin
