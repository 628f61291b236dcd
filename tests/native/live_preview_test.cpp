// The live preview on the stand-in's table: drawn once the table rests, following the cursor without a
// copy, gone while balls move and back on their new places, never fooled by the game's cue line, and
// nothing at all while the option is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "aim/aim_colours.h"
#include "aim/aim_solver.h"
#include "aim/live_preview.h"
#include "aim/shot_preview.h"
#include "aim/table_aim.h"
#include "standin_table.h"

namespace qjx {
namespace {

// The cue ball at (512, 420) stands straight below the red ball at (512, 300) and the top middle pocket.
constexpr char kTable[] = "--kind 4 --ball 512,420 --ball 512,300,0x1C1CC8 --ball 161,148,0x20D0F0";
// The same with the cue ball played to (420, 330).
constexpr char kCueMoved[] = "--kind 4 --ball 420,330 --ball 512,300,0x1C1CC8 --ball 161,148,0x20D0F0";

// Compares kind and exact colour but not position, so tests that care where a shape lies look it
// up themselves.
bool Has(const std::vector<OverlayShape>& shapes, OverlayShape::Kind kind, Colour colour) {
    return std::any_of(shapes.begin(), shapes.end(),
                       [&](const OverlayShape& s) { return s.kind == kind && s.colour == colour; });
}

struct LivePreviewTest : ::testing::Test {
    StandinTable t{kTable};
    LivePreview lp;
    // Refers to the fake overlay's own list, so each check sees the current picture. It must stay
    // declared after t, because members are initialised in order of declaration.
    std::vector<OverlayShape>& layer = t.w.overlay.preview;

    void SetUp() override {
        // ComputeAim and RestingMap are handed no LivePreview; the platform is how they reach this
        // one.
        t.w.platform.preview = &lp;
        t.w.options.shotPreview = true;
        t.w.options.trigger = TriggerMode::RightButton;  // no aim of its own while the cursor rests
    }
    // One tracker tick with the cursor at window (x, y).
    void Tick(int x, int y) {
        t.RestOn(x, y);
        PreviewTick(t.w.state, t.w.platform, lp);
    }
    void MoveTo(int x, int y) {
        t.w.cursor.position = {StandinTable::kAt.x + x, StandinTable::kAt.y + y};
        PreviewCursorMoved(t.w.state, t.w.platform, lp, t.w.cursor.position);
    }
    // Call once the table is mapped with its cue ball: cueBall is an index, and a negative one
    // would turn into a huge size_t.
    const MappedBall& Cue() const { return lp.map.balls[std::size_t(lp.map.cueBall)]; }
};

TEST_F(LivePreviewTest, ShownOnceTwoCopiesAgreeThenFollowsTheCursorWithoutCopying) {
    Tick(512, 300);
    EXPECT_TRUE(layer.empty()) << "one copy cannot tell a resting table";
    Tick(512, 300);
    ASSERT_TRUE(lp.atRest);
    ASSERT_FALSE(layer.empty());
    EXPECT_TRUE(Has(layer, OverlayShape::Kind::Line, kPreviewGreen)) << "full on: into the top middle pocket";
    EXPECT_TRUE(Has(layer, OverlayShape::Kind::Circle, kPreviewGreen));
    EXPECT_FALSE(Has(layer, OverlayShape::Kind::Line, kPreviewOrange));

    // Both kinds of copy are added up, so one of either kind during the move would show.
    const long copies = lp.cleanCopies + lp.plainCopies;
    const int captures = t.w.desktop.captures;
    MoveTo(536, 300);  // a cut sends the red ball into the top cushion's straight part
    EXPECT_TRUE(Has(layer, OverlayShape::Kind::Line, kPreviewOrange));
    EXPECT_FALSE(Has(layer, OverlayShape::Kind::Line, kPreviewGreen));
    EXPECT_EQ(lp.cleanCopies + lp.plainCopies, copies);
    EXPECT_EQ(t.w.desktop.captures, captures);

    // Counts calls instead of comparing the layer, since setting an equal picture again would
    // leave the layer looking the same.
    const int sets = t.w.overlay.previewSets;
    MoveTo(536, 300);
    EXPECT_EQ(t.w.overlay.previewSets, sets) << "the same picture is not set again";
}

TEST_F(LivePreviewTest, GoneOffTheClothOnTheCueBallAndUnderTheReboundLines) {
    Tick(300, 300);
    Tick(300, 300);
    ASSERT_FALSE(layer.empty());
    // 3 across and 3 up is about 4.2 pixels from the centre.
    MoveTo(int(Cue().x) + 3, int(Cue().y) - 3);
    EXPECT_TRUE(layer.empty()) << "within a radius of the cue ball";
    // The picture is brought back before the next case, so that an empty layer there comes from
    // that case and is not left over from the last.
    MoveTo(300, 300);
    ASSERT_FALSE(layer.empty());
    MoveTo(300, 20);
    EXPECT_TRUE(layer.empty()) << "over the cushion";
    MoveTo(300, 300);
    t.w.state.GuideActive = kTrue;
    Tick(300, 300);
    EXPECT_TRUE(layer.empty()) << "the rebound lines are shown";
    t.w.state.GuideActive = kFalse;
    // One tick is enough here, where a fresh table needs two: the resting map outlived the rebound
    // lines. Losing the table, below, drops atRest as well.
    Tick(300, 300);
    EXPECT_FALSE(layer.empty());
    PreviewAfterTracking(t.w.state, t.w.platform, lp, false);
    EXPECT_TRUE(layer.empty()) << "no table to aim at";
    EXPECT_FALSE(lp.atRest);
}

TEST_F(LivePreviewTest, MovedBallsTakeItAwayAtOnceAndBringItBackOnTheirNewPlaces) {
    Tick(300, 250);
    Tick(300, 250);
    ASSERT_FALSE(layer.empty());
    t.Show(kCueMoved);
    // The first tick after the change notices the movement, the second still shows nothing, and
    // the third brings the preview back.
    Tick(300, 250);
    EXPECT_TRUE(layer.empty());
    EXPECT_EQ(lp.movements, 1);
    Tick(300, 250);
    EXPECT_TRUE(layer.empty()) << "the table is not known to rest yet";
    Tick(300, 250);
    ASSERT_FALSE(layer.empty());
    EXPECT_NEAR(Cue().x, 420, 1.0);
    EXPECT_NEAR(Cue().y, 330, 1.0);
    // Relies on the layer's order: the cue path is its first shape, and a is the x where it
    // starts.
    EXPECT_FLOAT_EQ(layer.front().a, float(Cue().x)) << "the cue path starts at the new place";
}

TEST_F(LivePreviewTest, AnotherBallMovedAloneIsSeenWithinAFewTicks) {
    Tick(300, 250);
    Tick(300, 250);
    ASSERT_TRUE(lp.atRest);
    // Only the third ball differs, from (161, 148) to (200, 300); the cue ball and the ball in
    // front of it stay put.
    t.Show("--kind 4 --ball 512,420 --ball 512,300,0x1C1CC8 --ball 200,300,0x20D0F0");
    // Stops at the first movement noticed, because further ticks could find the table at rest
    // again and refill the layer.
    for (int i = 0; i < kDiscCheckTicks && lp.movements == 0; ++i) Tick(300, 250);
    EXPECT_EQ(lp.movements, 1);
    EXPECT_TRUE(layer.empty());
}

TEST_F(LivePreviewTest, TheGameCueLineIsNoMovementButABallPlacedOnTheClothIs) {
    Tick(300, 250);
    Tick(300, 250);
    ASSERT_TRUE(lp.atRest);
    const std::string withCue = std::string(kTable) + " --cue 600,420";
    t.Show(withCue.c_str());
    // Twice the interval, so a check of the whole table falls within the run wherever the count
    // stood at the start.
    for (int i = 0; i < 2 * kWholeTableCheckTicks; ++i) Tick(300, 250);
    EXPECT_EQ(lp.movements, 0);
    EXPECT_FALSE(layer.empty());

    // The cue line stays in the picture, so the added ball is the one difference from the table
    // that was just accepted as resting.
    const std::string placed = withCue + " --ball 700,300,0x20D0F0";
    t.Show(placed.c_str());
    for (int i = 0; i < kWholeTableCheckTicks && lp.movements == 0; ++i) Tick(300, 250);
    EXPECT_EQ(lp.movements, 1);
    EXPECT_TRUE(layer.empty());
}

TEST_F(LivePreviewTest, AnAimTakesItsBallFromTheRestingMapWithoutACopy) {
    t.w.options.wholeTable = true;
    Tick(300, 250);
    Tick(300, 250);
    ASSERT_TRUE(lp.atRest);
    // Of the screen, the aim copies only two discs, to see that the table still rests as mapped: the object
    // ball's and the cue ball's.
    const std::int64_t disc = std::int64_t(std::ceil(2.0 * lp.table.radius + 3.0)) * std::int64_t(std::ceil(2.0 * lp.table.radius + 3.0));
    auto copiedSince = [&, captures = t.w.desktop.captures, pixels = t.w.desktop.capturedPixels] {
        return std::pair{t.w.desktop.captures - captures, t.w.desktop.capturedPixels - pixels};
    };
    t.w.cursor.position = {StandinTable::kAt.x + 514, StandinTable::kAt.y + 303};
    ComputeAim(t.w.state, t.w.platform);
    ASSERT_EQ(t.w.state.AimShown, kTrue);
    EXPECT_EQ(t.w.state.BallX, 512);
    EXPECT_EQ(t.w.state.BallY, 300);
    EXPECT_EQ(copiedSince(), (std::pair{2, 2 * disc}));
    EXPECT_EQ(t.table.tableCopies, 0);
    EXPECT_EQ(t.table.advice.chosen, 2);

    // The cursor on the cloth finds no ball there, and copies no more than the discs either.
    ClearAim(t.w.state, t.w.platform);
    t.w.cursor.position = {StandinTable::kAt.x + 600, StandinTable::kAt.y + 300};
    ComputeAim(t.w.state, t.w.platform);
    EXPECT_EQ(t.w.state.AimShown, kFalse);
    EXPECT_EQ(copiedSince(), (std::pair{4, 4 * disc}));
}

// The table moves between two ticks (a shot played), and an aim comes before the preview's next look: the
// resting map no longer holds where the aim needs it, so it is dropped and the aim maps the table anew, the
// cue ball where it is now.
TEST_F(LivePreviewTest, AnAimNeverUsesTheMapOfATableThatHasMovedSince) {
    t.w.options.wholeTable = true;
    Tick(300, 250);
    Tick(300, 250);
    ASSERT_TRUE(lp.atRest);
    ASSERT_FALSE(layer.empty());
    t.Show(kCueMoved);
    t.w.cursor.position = {StandinTable::kAt.x + 514, StandinTable::kAt.y + 303};
    ComputeAim(t.w.state, t.w.platform);
    ASSERT_EQ(t.w.state.AimShown, kTrue);
    EXPECT_FALSE(lp.atRest) << "the moved table's map is gone";
    EXPECT_TRUE(layer.empty()) << "and the preview drawn from it";
    EXPECT_EQ(lp.movements, 1);
    EXPECT_EQ(t.table.tableCopies, 1) << "the aim mapped the table itself";
    EXPECT_NEAR(t.table.advice.cue.x, 420, 1.0);
    EXPECT_NEAR(t.table.advice.cue.y, 330, 1.0);
}

// A kept advice (here a pocket's, in the right-button mode) is shown again when the cursor returns to the
// ball after a clear, unless the table has moved meanwhile: then the return aims anew, from a new map.
TEST_F(LivePreviewTest, AReturnToAKeptAdviceAfterTheTableMovedAimsAnew) {
    t.w.options.wholeTable = true;
    t.w.options.shotPreview = false;
    t.w.cursor.position = {StandinTable::kAt.x + 514, StandinTable::kAt.y + 303};
    ComputeAim(t.w.state, t.w.platform);
    ASSERT_EQ(t.w.state.AimShown, kTrue);
    ASSERT_EQ(t.table.tableCopies, 1);
    ClearAim(t.w.state, t.w.platform);

    // Back on the ball, the table as it was: the kept advice comes back, no new copy of the table.
    t.RestOn(513, 302);
    EXPECT_EQ(t.w.state.AimShown, kTrue);
    EXPECT_EQ(t.table.tableCopies, 1);
    ClearAim(t.w.state, t.w.platform);

    t.Show(kCueMoved);
    t.RestOn(513, 302);
    EXPECT_EQ(t.w.state.AimShown, kTrue);
    EXPECT_EQ(t.table.tableCopies, 2) << "a new map";
    EXPECT_NEAR(t.table.advice.cue.x, 420, 1.0);
    EXPECT_NEAR(t.table.advice.cue.y, 330, 1.0);
}

TEST_F(LivePreviewTest, TheAutomaticAimsCursorShowsItsShotDroppingAndNoSecondLabel) {
    t.w.options.trigger = TriggerMode::Automatic;
    t.w.options.wholeTable = true;
    // The cursor rests on the cloth while the table is mapped, then on a ball of a cut into the top middle pocket.
    constexpr char kCut[] = "--kind 4 --ball 700,420 --ball 560,250,0x1C1CC8 --ball 161,148,0x20D0F0";
    t.Show(kCut);
    Tick(600, 300);
    Tick(600, 300);
    ASSERT_TRUE(lp.atRest);
    Tick(561, 252);  // the aim puts the cursor on the chosen contact point
    ASSERT_EQ(t.w.state.AimShown, kTrue);
    ASSERT_TRUE(t.table.shown);
    const int chosen = t.table.advice.chosen;
    // Chosen indexes the pocket arrays below, so the test must stop here if no pocket was advised.
    ASSERT_GE(chosen, 1);
    const double margin = t.table.advice.pockets[chosen].marginDegrees;
    const MappedBall& cue = Cue();
    // The angle, in degrees, by which one pixel sideways at the ghost ball turns the line from the
    // cue ball. At a distance of 200 pixels it is about 0.29.
    const double pixel = std::atan(1.0 / std::hypot(t.w.state.GhostX[chosen] - cue.x, t.w.state.GhostY[chosen] - cue.y)) *
                         180.0 / 3.14159265358979;
    // The cursor sits on whole pixels. With a margin narrower than one pixel's turn, rounding
    // alone could make the shot miss and the ring below fail to appear.
    ASSERT_GT(margin, pixel);
    // Hands the preview the position at which the aim left the cursor, so both describe the same
    // shot.
    PreviewCursorMoved(t.w.state, t.w.platform, lp, t.w.cursor.position);
    const auto ring = std::find_if(layer.begin(), layer.end(), [](const OverlayShape& s) {
        return s.kind == OverlayShape::Kind::Circle && s.colour == kPreviewGreen;
    });
    ASSERT_NE(ring, layer.end()) << "the object ball drops";
    EXPECT_FLOAT_EQ(ring->a, float(t.w.state.PocketX[chosen]));
    EXPECT_FLOAT_EQ(ring->b, float(t.w.state.PocketY[chosen]));
    EXPECT_FALSE(Has(layer, OverlayShape::Kind::Text, kAimWhite)) << "the aim's own label gives the cut";
}

// A kick is aimed at its bounce, but its label stands at its contact point: the preview of the same shot
// gives its cut there, so it leaves its own label out.
TEST_F(LivePreviewTest, AKickAimedAtItsBounceKeepsThePreviewsLabelOutAtItsContactPoint) {
    t.w.options.wholeTable = true;
    Tick(300, 300);
    Tick(300, 300);
    ASSERT_TRUE(lp.atRest);
    t.w.cursor.position = {StandinTable::kAt.x + 514, StandinTable::kAt.y + 303};
    ComputeAim(t.w.state, t.w.platform);
    ASSERT_TRUE(t.table.shown);

    // Off the right cushion full onto the red ball: aimed at the red ball mirrored in the cushion line.
    const double right = lp.table.cushions.right;
    const Vec2 bounce{right, 360.0};
    const ShotPreview shot = PreviewShot(lp.table, lp.map, bounce);
    ASSERT_EQ(shot.cue.cushions, 1);
    ASSERT_GE(shot.object.ball, 0);
    EXPECT_NEAR(lp.map.balls[std::size_t(shot.object.ball)].x, 512, 1.0) << "the red ball";
    ShotAdvice& a = t.table.advice;
    for (PocketShot& p : a.pockets) p.open = false;
    a.chosen = 0;
    a.route.kind = RouteKind::Kick;
    a.route.pocket = 4;
    a.route.cushions = 1;
    a.route.cushion[0] = 2;
    a.route.bounces[0] = shot.cue.points[1];
    a.route.contact = shot.contact;
    a.route.cutDegrees = shot.cutDegrees;
    ShowTableAim(t.w.state, t.w.platform, t.table);
    ASSERT_TRUE(t.table.bounceChosen);
    ASSERT_NEAR(t.table.BounceX, right, 0.5);
    ASSERT_EQ(t.w.cursor.position, (Point{StandinTable::kAt.x + t.table.BounceX, StandinTable::kAt.y + 360}));

    PreviewCursorMoved(t.w.state, t.w.platform, lp, t.w.cursor.position);
    EXPECT_TRUE(Has(layer, OverlayShape::Kind::Circle, kAimWhite)) << "the preview's contact circle";
    EXPECT_FALSE(Has(layer, OverlayShape::Kind::Text, kAimWhite)) << "the aim's own label gives the cut";
}

TEST_F(LivePreviewTest, UntickedNothingIsCopiedOrDrawn) {
    t.w.options.shotPreview = false;
    const int captures = t.w.desktop.captures;
    // Well beyond the two ticks that bring up the preview when the option is on.
    for (int i = 0; i < 6; ++i) Tick(512, 300);
    EXPECT_EQ(t.w.overlay.previewSets, 0);
    EXPECT_EQ(lp.cleanCopies + lp.plainCopies, 0);
    EXPECT_EQ(t.w.desktop.captures, captures);
    // Null means there is no map to use, so callers must check before reading it.
    EXPECT_EQ(RestingMap(t.w.state, t.w.platform), nullptr);
}

TEST(DiscChange, CountsOnlyThePixelsBesideTheOverlay) {
    // The light square covers screen 110 to 129 both ways. A disc of radius 8 about (120, 120)
    // spans 112 to 128 and lies wholly inside, hence a change of 1.0.
    Image rest(40, 40, 0x228B22), now = rest;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) now.At(x, y) = 0xF0F0F0;
    std::vector<std::uint8_t> none(40 * 40, 0), most(40 * 40, 1);
    EXPECT_NEAR(*DiscChange(rest, {100, 100}, now, {100, 100}, none, 120, 120, 8), 1.0, 1e-9);
    EXPECT_NEAR(*DiscChange(rest, {100, 100}, rest, {100, 100}, none, 120, 120, 8), 0.0, 1e-9);
    // With every pixel masked there is nothing to compare. The empty result keeps that apart from
    // 0.0, which would mean an unchanged disc.
    EXPECT_FALSE(DiscChange(rest, {100, 100}, now, {100, 100}, most, 120, 120, 8).has_value());
    // The sample taken elsewhere than the resting copy: positions are screen positions.
    Image part(20, 20, 0x228B22);
    // The mask has 400 entries, 20 by 20, so it belongs to the sample and not to the resting copy.
    // Sample pixel (0, 0) lies over resting pixel (10, 10).
    EXPECT_NEAR(*DiscChange(rest, {100, 100}, part, {110, 110}, std::vector<std::uint8_t>(400, 0), 120, 120, 8), 0.0,
                1e-9);
}

}  // namespace
}  // namespace qjx
