// The previewed shot: which ball the cue ball meets, where each ball goes, and what is drawn for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "aim/aim_colours.h"
#include "aim/shot_preview.h"
#include "small_table.h"

namespace qjx {
namespace {

// The expected numbers below rest on this table: a ball's centre turns back at x = 100 and 700 and
// at y = 100 and 400, and pocket 2 is centred on (400, 90). Changing the table means working them
// all out again.
TableGeometry Table() { return fake::SmallTable(); }

// The cue ball first, then the others.
BallMap Map(Vec2 cue, std::vector<Vec2> others) {
    // The cue ball takes index 0, so the first of the others is ball 1, the number the tests look
    // for. With a radius of 10 for every ball, two of them touch when their centres are 20 apart.
    BallMap map;
    map.taken = true;
    map.balls.push_back({cue.x, cue.y, 10.0, 1.0});
    for (const Vec2 b : others) map.balls.push_back({b.x, b.y, 10.0, 0.0});
    map.cueBall = 0;
    return map;
}

using Kind = PathEvent::Kind;
// For the shot straight up the table, whose numbers stay round; slanting paths get 1e-6.
constexpr double kEps = 1e-9;

TEST(ShotPreview, AStraightPotDropsWithNoStunPath) {
    // The contact point is 20 below the object ball, at (400, 220). Hit full, the cue ball has no
    // sideways motion left, hence no stun path.
    const ShotPreview p = PreviewShot(Table(), Map({400, 300}, {{400, 200}}), {400, 200});
    ASSERT_TRUE(p.shown);
    EXPECT_EQ(p.object.ball, 1);
    EXPECT_NEAR(p.contact.y, 220, kEps);
    EXPECT_NEAR(p.cutDegrees, 0, kEps);
    EXPECT_TRUE(p.object.drops);
    EXPECT_EQ(p.object.path.end.index, 2);
    EXPECT_FALSE(p.stun);
}

TEST(ShotPreview, ACutPotDropsAndTheCueBallRunsOffAtRightAngles) {
    // Aimed at the contact point for the top middle pocket.
    const ShotPreview p = PreviewShot(Table(), Map({300, 300}, {{400, 200}}), {400, 220});
    ASSERT_TRUE(p.shown);
    EXPECT_NEAR(p.contact.x, 400, 1e-6);
    EXPECT_NEAR(p.contact.y, 220, 1e-6);
    // The cue ball travels along (100, -80) and the object ball leaves straight up, so the angle
    // between them is atan(100 / 80), about 51.3°.
    EXPECT_NEAR(p.cutDegrees, std::atan2(100.0, 80.0) * 180 / std::acos(-1.0), 1e-6);
    EXPECT_TRUE(p.object.drops);
    EXPECT_EQ(p.object.path.end.index, 2);
    ASSERT_TRUE(p.stun);
    EXPECT_EQ(p.stunPath.end.kind, Kind::Cushion);
    // What is left of the cue ball's motion is the part across the object ball's path: to the
    // right along y = 220, until the cushion at x = 700.
    EXPECT_NEAR(p.stunPath.points.back().x, 700, 1e-6);
    EXPECT_NEAR(p.stunPath.points.back().y, 220, 1e-6);
}

TEST(ShotPreview, AMissComesOffOneCushionAndStopsAtTheNext) {
    // Full on at 45°: the object ball meets the top cushion at (200, 100), then the left one at (100, 200).
    const ShotPreview p = PreviewShot(Table(), Map({400, 300}, {{300, 200}}), {300, 200});
    ASSERT_EQ(p.object.ball, 1);
    EXPECT_FALSE(p.object.drops);
    // Start, bounce and end: the second cushion closes the path instead of turning it.
    ASSERT_EQ(p.object.path.points.size(), 3u);
    EXPECT_NEAR(p.object.path.points[1].x, 200, 1e-6);
    EXPECT_NEAR(p.object.path.points[2].y, 200, 1e-6);
    EXPECT_EQ(p.object.path.end.kind, Kind::Cushion);
}

TEST(ShotPreview, TheCueBallComesOffCushionsOntoABall) {
    // Two radii, measured back along a 45° path, are 14.14 in x and in y. After one cushion the
    // cue ball comes down from the left, so both are subtracted; after three it comes up from the
    // right, so both are added.
    const double back = 20.0 / std::sqrt(2.0);
    struct Case {
        const char* name;
        Vec2 ball;
        int cushions;
        Vec2 contact;
    } cases[] = {
        {"one cushion", {450, 200}, 1, {450 - back, 200 - back}},
        {"three cushions", {600, 250}, 3, {600 + back, 250 + back}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From (150, 300) up and to the right: the top cushion at (350, 100), the bottom at (650, 400), the
        // right at (700, 350).
        const ShotPreview p = PreviewShot(Table(), Map({150, 300}, {c.ball}), {160, 290});
        // The aim point (160, 290) only gives the direction. It is 14.1 from the cue ball's
        // centre, just far enough not to lie on the ball.
        ASSERT_EQ(p.object.ball, 1);
        EXPECT_EQ(p.cue.cushions, c.cushions);
        EXPECT_NEAR(p.contact.x, c.contact.x, 1e-6);
        EXPECT_NEAR(p.contact.y, c.contact.y, 1e-6);
        // The ball's centre lies on the cue ball's path in both cases, so it is hit full.
        EXPECT_NEAR(p.cutDegrees, 0, 1e-4);  // acos is coarse next to 1
    }
}

TEST(ShotPreview, AfterThreeCushionsWithoutABallThePathEndsAtTheNext) {
    const ShotPreview p = PreviewShot(Table(), Map({150, 300}, {}), {160, 290});
    // Only cushions the path comes off are counted. From (700, 350) it runs on to the top line at
    // (450, 100), which ends it and leaves the count at 3.
    EXPECT_EQ(p.cue.cushions, 3);
    EXPECT_EQ(p.cue.end.kind, Kind::Cushion);
    // -1 stands for no ball, since 0 is already the cue ball's index.
    EXPECT_EQ(p.object.ball, -1);
}

TEST(ShotPreview, TheCueBallIntoAPocket) {
    // The way straight up to pocket 2 is free: the other ball is 200 to the side.
    const ShotPreview p = PreviewShot(Table(), Map({400, 250}, {{200, 200}}), {400, 150});
    EXPECT_TRUE(p.cueDrops);
    EXPECT_EQ(p.cue.end.kind, Kind::Pocket);
    EXPECT_EQ(p.object.ball, -1);
    const auto shapes = PreviewShapes(p, Table(), std::nullopt);
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [](const OverlayShape& s) { return s.text == L"母球落袋"; }));
}

TEST(ShotPreview, ACombinationFollowsTheSecondBallOneStep) {
    // All three balls stand on x = 400, so each hit is full and sends the next ball straight up to
    // pocket 2.
    const ShotPreview p = PreviewShot(Table(), Map({400, 350}, {{400, 250}, {400, 200}}), {400, 250});
    ASSERT_EQ(p.object.ball, 1);
    EXPECT_FALSE(p.object.drops);
    EXPECT_EQ(p.object.path.end.kind, Kind::Ball);
    // The meaning of index depends on kind: here 2 is a ball in the map, in the last check below
    // it is a pocket.
    EXPECT_EQ(p.object.path.end.index, 2);
    ASSERT_EQ(p.second.ball, 2);
    EXPECT_TRUE(p.second.drops);
    EXPECT_EQ(p.second.path.end.index, 2);
}

TEST(ShotPreview, NothingIsShownOffTheClothOnTheCueBallOrWithoutOne) {
    const TableGeometry table = Table();
    const BallMap map = Map({400, 300}, {{400, 200}});
    EXPECT_FALSE(PreviewShot(table, map, {400, 79}).shown);   // beyond the pockets' rectangle grown by R
    EXPECT_FALSE(PreviewShot(table, map, {716, 300}).shown);
    EXPECT_FALSE(PreviewShot(table, map, {405, 305}).shown);  // on the cue ball
    BallMap noCue = map;
    noCue.cueBall = -1;
    EXPECT_FALSE(PreviewShot(table, noCue, {400, 200}).shown);
    EXPECT_TRUE(PreviewShapes(PreviewShot(table, map, {405, 305}), table, std::nullopt).empty());
}

// The cloth reaches a ball's radius beyond the pockets' rectangle, past the cushion lines: a cursor in the
// strip between them and the cloth's edge, along every cushion and at every corner, still shows the cue ball
// struck towards it, off the cushion it lies beyond.
TEST(ShotPreview, TheCursorBeyondACushionLineStillShowsTheShotTowardsIt) {
    const TableGeometry table = Table();
    const BallMap map = Map({400, 250}, {});
    const Vec2 strip[] = {{250, 95},  {550, 82},  {250, 405}, {550, 419}, {97, 200},  {86, 320},
                          {703, 200}, {714, 320}, {86, 81},   {714, 81},  {86, 419},  {714, 419}};
    for (const Vec2 at : strip) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        const ShotPreview p = PreviewShot(table, map, at);
        ASSERT_TRUE(p.shown);
        ASSERT_GE(p.cue.points.size(), 2u);
        const Vec2 cue{400, 250}, first = p.cue.points[1] - p.cue.points[0];
        const Vec2 want = at - cue;
        EXPECT_NEAR(first.x * want.y - first.y * want.x, 0.0, 1e-6 * Length(first) * Length(want)) << "towards the cursor";
        EXPECT_GT(Dot(first, want), 0.0);
        EXPECT_FALSE(PreviewShapes(p, table, std::nullopt).empty());
    }
}

int Count(const std::vector<OverlayShape>& shapes, OverlayShape::Kind kind, Colour colour) {
    return int(std::count_if(shapes.begin(), shapes.end(),
                             [&](const OverlayShape& s) { return s.kind == kind && s.colour == colour; }));
}

TEST(ShotPreview, ShapesColourEachPathByWhetherItsBallDrops) {
    const TableGeometry table = Table();
    using K = OverlayShape::Kind;

    const ShotPreview pot = PreviewShot(table, Map({300, 300}, {{400, 200}}), {400, 220});
    const auto shapes = PreviewShapes(pot, table, std::nullopt);
    // One line, because the object ball drops without touching a cushion.
    EXPECT_EQ(Count(shapes, K::Line, kPreviewGreen), 1);
    EXPECT_EQ(Count(shapes, K::Circle, kPreviewGreen), 1);  // the ring round the pocket
    EXPECT_EQ(Count(shapes, K::Line, kPreviewOrange), 0);
    EXPECT_EQ(Count(shapes, K::Circle, kAimWhite), 1);      // the cue ball at the contact
    // Each dot of the stun path is a line of its own, so the test asks for many and leaves their
    // exact number open.
    EXPECT_GT(Count(shapes, K::Line, kAimWhite), 10);       // the cue path and the dotted stun path
    const auto ring = std::find_if(shapes.begin(), shapes.end(),
                                   [](const OverlayShape& s) { return s.kind == K::Circle && s.colour == kPreviewGreen; });
    // For the ring, a and b are the centre, which is pocket 2's.
    EXPECT_FLOAT_EQ(ring->a, 400.0f);
    EXPECT_FLOAT_EQ(ring->b, 90.0f);
    EXPECT_FLOAT_EQ(ring->c, 12.0f);
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [](const OverlayShape& s) { return s.text == L"51°"; }));

    // The aim's own label at that contact point already gives the cut.
    const auto withAim = PreviewShapes(pot, table, Vec2{400, 220});
    // The aim's contact point equals the preview's, so the 51° text is left out rather than
    // written twice.
    EXPECT_EQ(Count(withAim, K::Text, kAimWhite), 0);

    const ShotPreview miss = PreviewShot(table, Map({400, 300}, {{300, 200}}), {300, 200});
    const auto missed = PreviewShapes(miss, table, std::nullopt);
    // One line up to the top cushion and one from there to the left cushion.
    EXPECT_EQ(Count(missed, K::Line, kPreviewOrange), 2);
    EXPECT_EQ(Count(missed, K::Line, kPreviewGreen) + Count(missed, K::Circle, kPreviewGreen), 0);
}

// Where a line through `a` and `b` crosses the horizontal line at `y`.
double CrossingX(Vec2 a, Vec2 b, double y) { return a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y); }

TEST(ShotPreview, AMouthBelongsToItsOwnPocket) {
    // Played thin along the top cushion: the object ball's path crosses the top line inside the middle
    // pocket's mouth (380 to 420), 10.3 pixels from that pocket's centre, more than the capture radius:
    // it meets the jaw there and does not run on into the top left pocket.
    const Vec2 cue{679.988, 105.191}, object{600, 103.798}, cursor{619.997, 104.146};
    const ShotPreview p = PreviewShot(Table(), Map(cue, {object}), cursor);
    ASSERT_EQ(p.object.ball, 1);
    const Vec2 touch = p.contact;
    EXPECT_FALSE(p.object.drops);
    EXPECT_EQ(p.object.path.end.kind, Kind::Jaw);
    EXPECT_NEAR(p.object.path.end.at.y, 100.0, kEps);
    EXPECT_NEAR(p.object.path.end.at.x, CrossingX(touch, object, 100.0), 1e-6);
    EXPECT_NEAR(p.object.path.end.at.x, 382.0, 0.5);
}

TEST(ShotPreview, TheCutOfACueBallTouchingTheBallItHitsComesFromItsDirection) {
    struct Case {
        const char* name;
        Vec2 object;
        double cut;
        bool stun;
    } cases[] = {
        {"straight on", {320, 250}, 0.0, false},
        // The line of centres at 45° up and to the right: the cue ball runs off down and to the right,
        // along (1, 1) from its own centre, onto the bottom cushion's right straight part at (450, 400).
        {"at 45°", {314.142, 235.858}, 45.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShotPreview p = PreviewShot(Table(), Map({300, 250}, {c.object}), {500, 250});
        ASSERT_EQ(p.object.ball, 1);
        EXPECT_NEAR(p.contact.x, 300, kEps);
        EXPECT_NEAR(p.contact.y, 250, kEps);
        EXPECT_NEAR(p.cutDegrees, c.cut, 1e-3);
        EXPECT_EQ(p.stun, c.stun);
        if (c.stun) {
            EXPECT_EQ(p.stunPath.end.kind, Kind::Cushion);
            EXPECT_NEAR(p.stunPath.points.back().x, 450, 0.01);
            EXPECT_NEAR(p.stunPath.points.back().y, 400, kEps);
        }
    }
}

TEST(ShotPreview, ABallInAPocketsJawsIsFollowedFromWhereItStands) {
    // The object ball's centre 5 pixels beyond the top line in the middle pocket's mouth, hit straight up.
    const ShotPreview p = PreviewShot(Table(), Map({350, 200}, {{400, 95}}), {400, 115});
    ASSERT_EQ(p.object.ball, 1);
    EXPECT_TRUE(p.object.drops);
    EXPECT_EQ(p.object.path.end.kind, Kind::Pocket);
    EXPECT_EQ(p.object.path.end.index, 2);
    for (const Vec2 q : p.object.path.points) {
        EXPECT_NEAR(q.x, 400, 1e-6);
        EXPECT_GE(q.y, 89.0);
    }
}

TEST(ShotPreview, ACueBallIntoAJawStopsThereAndDoesNotDrop) {
    // Crosses the top line at x = 412 in the middle pocket's mouth and passes 12.8 pixels from its centre.
    const ShotPreview p = PreviewShot(Table(), Map({400, 250}, {{200, 200}}), {404, 200});
    EXPECT_FALSE(p.cueDrops);
    EXPECT_EQ(p.cue.end.kind, Kind::Jaw);
    EXPECT_NEAR(p.cue.end.at.x, 412, 1e-9);
    const auto shapes = PreviewShapes(p, Table(), std::nullopt);
    EXPECT_TRUE(std::none_of(shapes.begin(), shapes.end(), [](const OverlayShape& s) { return s.text == L"母球落袋"; }));
}

}  // namespace
}  // namespace qjx
