/*
 * Checks the scripted play from its cloth texture up to a learner that watches it. PlayScene turns
 * a kind, a seed and a step number into a scene, RenderTable draws it, and TopOf cuts the picture
 * to template height before the learner takes it. The tests build on one another's facts: the felt
 * must keep the probe colours, the script must repeat exactly, and balls must keep moving, or the
 * learner at the end could not recover the bare table. Scenes are built afresh for each step, so
 * no test depends on another having run.
 */
#include "standin/render/play_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "table/table_learner.h"
#include "table/templates.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"

namespace qjx::standin {
namespace {

// Pixels are stored row by row and the width stays the same, so the top rows are simply the first
// width * height pixels. The kind must have a template size, and the picture must be at least that
// tall.
Image TopOf(const Image& full, int kind) {
    const int height = TemplateSizeOf(kind)->height;
    Image out(full.width, height);
    std::copy(full.pixels.begin(), full.pixels.begin() + std::ptrdiff_t(full.width) * height, out.pixels.begin());
    return out;
}

TEST(StandinPlay, TheFeltIsRecognisedButNoBuiltInPictureMatchesItsPlayingArea) {
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        const Image felt = RenderTable(Scene{kind, Cloth::Felt, std::nullopt, {}});
        const Image green = RenderTable(Scene{kind, Cloth::Green, std::nullopt, {}});
        // The tracker tells tables apart by these pixels, so the felt must leave them as they are
        // on the green table.
        for (Point p : {kFrameProbe, kKindProbe}) EXPECT_EQ(felt.At(p.x, p.y), green.At(p.x, p.y));
        // Comparing two truth values checks both directions: kind 4 must show the confirming
        // colour and the other kinds must not.
        EXPECT_EQ(felt.At(kPoolProbe.x, kPoolProbe.y) == kPoolConfirmColour, kind == 4);
        const Image builtIn = RenderTemplate(kind);
        const Rect surface = PlaySurface(kind);
        std::set<Colour> shades;
        int same = 0;
        for (int y = surface.top; y < surface.bottom; ++y)
            for (int x = surface.left; x < surface.right; ++x) {
                same += felt.At(x, y) == builtIn.At(x, y);
                shades.insert(felt.At(x, y));
            }
        EXPECT_EQ(same, 0) << "a cloth pixel equals the built-in picture";
        EXPECT_GE(shades.size(), 32u) << "a fine texture, not a flat shade";
        // Neighbours differ often: the texture is per pixel.
        int changes = 0;
        // Stops one pixel early so that the right-hand neighbour is still on the playing surface.
        for (int x = surface.left; x + 1 < surface.right; ++x) changes += felt.At(x, 200) != felt.At(x + 1, 200);
        // Blocks two pixels wide would change at every second pair at best, which is not more than
        // half the width, so such a coarser texture fails here.
        EXPECT_GT(changes, surface.Width() / 2);
    }
}

TEST(StandinPlay, TheScriptIsDeterminedBySeedAndStepAndKeepsBallsApartOnTheCloth) {
    for (int kind : {1, 4}) {
        const double r = LayoutOf(kind).ballRadius;
        const Rect surface = PlaySurface(kind);
        for (int step = 0; step < 60; ++step) {
            const Scene scene = PlayScene(kind, 7, step);
            // Two separate calls must agree, so a scene can be asked for in any order without
            // playing the earlier steps first.
            ASSERT_EQ(scene, PlayScene(kind, 7, step));
            EXPECT_EQ(scene.cloth, Cloth::Felt);
            ASSERT_FALSE(scene.balls.empty());
            EXPECT_EQ(scene.balls[0].colour, Colour(0xF0F0F0)) << "the cue ball comes first";
            for (std::size_t i = 0; i < scene.balls.size(); ++i) {
                const Ball& b = scene.balls[i];
                EXPECT_TRUE(b.x >= surface.left && b.x < surface.right && b.y >= surface.top && b.y < surface.bottom);
                // Starting at i + 1 visits each pair once. Centres must be more than two radii
                // apart, 20.4 pixels for kind 1 and 32 for kind 4, so discs do not overlap.
                for (std::size_t j = i + 1; j < scene.balls.size(); ++j)
                    EXPECT_GT(std::hypot(b.x - scene.balls[j].x, b.y - scene.balls[j].y), 2 * r) << step;
            }
        }
        EXPECT_NE(PlayScene(kind, 7, 5), PlayScene(kind, 8, 5));
    }
}

TEST(StandinPlay, BallsMoveRestForAWhileAndArePocketed) {
    int moved = 0, rested = 0, pocketed = 0, longestRest = 0;
    // Keyed by colour rather than index, because the indices shift when a ball leaves the list.
    std::map<Colour, int> restFor;
    for (int step = 1; step < 80; ++step) {
        const Scene before = PlayScene(4, 3, step - 1), after = PlayScene(4, 3, step);
        EXPECT_NE(before.balls[0], after.balls[0]) << "the cue ball moves every step";
        // Counts steps on which the list got shorter, not balls: two balls gone in one step add
        // one.
        if (after.balls.size() < before.balls.size()) ++pocketed;
        for (std::size_t i = 1; i < after.balls.size(); ++i) {
            const Colour c = *after.balls[i].colour;
            bool same = false;
            // Looks through the whole earlier scene, since a resting ball may have moved to
            // another index. An equal ball means it has not moved.
            for (const Ball& b : before.balls) same = same || b == after.balls[i];
            (same ? rested : moved) += 1;
            int& run = restFor[c];
            // The run counts unchanged steps, not scenes: a ball in the same place in three scenes
            // in a row has a run of 2. Any move sets it back to 0.
            run = same ? run + 1 : 0;
            longestRest = std::max(longestRest, run);
        }
    }
    EXPECT_GT(moved, 100);
    EXPECT_GT(rested, 20);
    EXPECT_GT(pocketed, 5);
    EXPECT_GE(longestRest, 2) << "some ball stays in place for several steps";
    EXPECT_LE(longestRest, 6) << "no ball stands still for long";
}

TEST(StandinPlay, TheCueLineRunsFromTheCueBallTowardsTheTarget) {
    Scene scene{4, Cloth::Felt, std::nullopt, {{500, 300, 0xF0F0F0}, {700, 400, {}}}};
    const Image without = RenderTable(scene);
    scene.cueTarget = Point{500, 100};  // straight up
    const Image with = RenderTable(scene);
    const int r = 16;
    // The ball covers 16 pixels above its centre, so this samples row 282, just outside the disc,
    // and the next check samples row 134, well along the line.
    EXPECT_EQ(with.At(500, 300 - r - 2), kCueLineColour);
    EXPECT_EQ(with.At(500, 300 - r - 150), kCueLineColour);
    EXPECT_EQ(with.At(500, 99), without.At(500, 99)) << "never past the target";
    EXPECT_EQ(with.At(501, 250), without.At(501, 250)) << "one pixel wide";
    int changed = 0;
    for (std::size_t i = 0; i < with.pixels.size(); ++i) changed += with.pixels[i] != without.pixels[i];
    // From row 283 just above the ball up to row 100 there are 184 pixels, which fits between the
    // two bounds and leaves a little room at the ends.
    EXPECT_GE(changed, 180);
    EXPECT_LE(changed, 190);
    // This target is 535 pixels left and 335 up from the cue ball, about 631 away.
    scene.cueTarget = Point{-35, -35};  // the cursor far off the window: the line stops at its length
    const Image far = RenderTable(scene);
    int line = 0;
    for (std::size_t i = 0; i < far.pixels.size(); ++i) line += far.pixels[i] != without.pixels[i];
    EXPECT_GE(line, 200);
    EXPECT_LE(line, kCueLineLength + 1) << "one pixel per step along the line";
}

TEST(StandinPlay, CommandLineStartsAPlayAndSceneLinesKnowTheFelt) {
    LaunchOptions o;
    // ApplyTokens returns an empty optional on success and a value on refusal, so the refusals
    // below are tested with EXPECT_NE.
    ASSERT_EQ(ApplyTokens(SplitTokens("--kind 4 --play 12 --step-ms 1500 --play-log Z:\\tmp\\p.log"), o), std::nullopt);
    EXPECT_EQ(o.playSeed, 12u);
    EXPECT_EQ(o.playStepMs, 1500);
    EXPECT_EQ(o.playLog, "Z:\\tmp\\p.log");
    // No cloth was named on the command line: starting a play selects the felt by itself.
    EXPECT_EQ(o.scene.cloth, Cloth::Felt);
    LaunchOptions runtime;
    // The same option is refused when the third argument is true, so a play can be started at
    // launch but not by a later command.
    EXPECT_NE(ApplyTokens(SplitTokens("--play 1"), runtime, true), std::nullopt);
    EXPECT_NE(ApplyTokens(SplitTokens("--step-ms 50"), runtime), std::nullopt);
    const Scene felt{4, Cloth::Felt, std::nullopt, {{300, 200, 0x102030}}};
    // A fresh set of options, so the scene compared below can come only from the formatted text.
    LaunchOptions back;
    ASSERT_EQ(ApplyTokens(SplitTokens(FormatScene(felt)), back), std::nullopt);
    EXPECT_EQ(back.scene, felt);
}

// What QJX would see of the stand-in's play, one picture per two-second tick, the steps three seconds
// apart and the cursor off the window's top-left corner: the learner is ready within thirty pictures and
// has learned the felt table exactly.
TEST(StandinPlay, ALearnerWatchingThePlayLearnsTheExactFeltTableWithinThirtyTicks) {
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        const auto size = *TemplateSizeOf(kind);
        TableLearner learner(size.width, size.height, LearnPlayingArea(kind));
        int needed = 0;
        for (int tick = 0; tick < 30 && !learner.Ready(); ++tick) {
            // Integer division turns ticks 0, 1, 2, 3, 4 into steps 0, 0, 1, 2, 2. Some scenes are
            // therefore seen twice, and thirty ticks reach no further than step 19.
            Scene scene = PlayScene(kind, 1, tick * 2000 / 3000);
            // Draws the cue line across the cloth in each picture, so the learner has to see past
            // the line as well as the balls.
            scene.cueTarget = Point{-35, -35};
            // The learner was built for the template's size, so the full window picture has to be
            // cut first.
            ASSERT_TRUE(learner.Update(TopOf(RenderTable(scene), kind)));
            needed = tick + 1;
        }
        ASSERT_TRUE(learner.Ready());
        std::printf("kind %d: ready after %d pictures\n", kind, needed);
        const Image bare = TopOf(RenderTable(Scene{kind, Cloth::Felt, std::nullopt, {}}), kind);
        const Image learned = learner.Picture();
        const Rect area = LearnPlayingArea(kind);
        int wrong = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) wrong += learned.At(x, y) != bare.At(x, y);
        // Counts the playing area separately, so a failure there can be told from one in the title
        // band or rails, which only the next check covers.
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(learned.pixels, bare.pixels) << "the whole picture, title band and rails included";
    }
}

}  // namespace
}  // namespace qjx::standin
