// Where a moving ball's centre goes: balls, the cushions' straight parts, the pockets' mouths, bounces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "aim/table_paths.h"
#include "small_table.h"

namespace qjx {
namespace {

// The expected numbers in these tests follow from this table: the top cushion line is y = 100, the
// bottom one y = 400 and the right one x = 700, the top middle pocket's centre is (400, 90), and
// two balls touch when their centres are 20 apart.
TableGeometry Table() { return fake::SmallTable(); }

// Needs a non-zero vector, since a zero one would divide 0 by 0 and give NaN. Each direction in
// these tests has length 1, so expected distances are plain pixels.
Vec2 Unit(double x, double y) {
    const double l = std::hypot(x, y);
    return {x / l, y / l};
}

using Kind = PathEvent::Kind;

// `index` counts balls from 0 in the order of `balls`, whereas cushions and pockets use the
// table's own numbering, such as 1 for the top cushion and 2 for the top middle pocket.
struct EventCase {
    const char* name;
    Vec2 from, dir;
    std::vector<Vec2> balls;
    Kind kind;
    int index;
    Vec2 at;
    double distance;
};

TEST(TablePaths, FirstEventMeetsBallsCushionsAndPockets) {
    const double s = std::sqrt(400.0 - 25.0);
    const double along = 3.798 * 19.997 / 0.348;
    const EventCase cases[] = {
        {"straight into the top middle pocket", {400, 250}, {0, -1}, {}, Kind::Pocket, 2, {400, 90}, 160},
        {"onto the top cushion's straight part", {300, 250}, {0, -1}, {}, Kind::Cushion, 1, {300, 100}, 150},
        {"onto the right cushion", {300, 250}, {1, 0}, {}, Kind::Cushion, 2, {700, 250}, 400},
        {"a ball half a radius off the line", {200, 250}, {1, 0}, {{300, 255}}, Kind::Ball, 0, {300 - s, 250}, 100 - s},
        {"the nearer of two balls", {200, 250}, {1, 0}, {{500, 250}, {300, 250}}, Kind::Ball, 1, {280, 250}, 80},
        {"a ball behind is left", {200, 250}, {1, 0}, {{190, 250}}, Kind::Cushion, 2, {700, 250}, 500},
        {"a ball in the jaws before the pocket", {400, 250}, {0, -1}, {{400, 95}}, Kind::Ball, 0, {400, 115}, 135},
        {"into the corner pocket", {300, 300}, Unit(-205, -205), {}, Kind::Pocket, 1, {95, 95}, std::hypot(205, 205)},
        {"a frozen ball sent out across its cushion", {300, 100}, {0, -1}, {}, Kind::Cushion, 1, {300, 100}, 0},
        // Thin along the top cushion towards the top left pocket: through the middle pocket's mouth at
        // x = 381.755, 10.3 pixels from that pocket's centre, onto its jaw; never on into the far corner.
        {"along a cushion through the middle pocket's mouth", {600, 103.798}, Unit(-19.997, -0.348), {}, Kind::Jaw, -1,
         {600 - along, 100}, std::hypot(along, 3.798)},
        // Balls in the jaws, beyond the top line: each crosses it where it stands.
        {"a ball in the jaws sent on into its pocket", {400, 95}, {0, -1}, {}, Kind::Pocket, 2, {400, 90}, 5},
        {"a ball in the jaws sent past its pocket", {412, 97}, Unit(1, -1), {}, Kind::Jaw, -1, {412, 97}, 0},
    };
    const TableGeometry table = Table();
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PathEvent e = FirstEvent(table, c.from, c.dir, c.balls);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.index, c.index);
        EXPECT_NEAR(e.at.x, c.at.x, 1e-9);
        EXPECT_NEAR(e.at.y, c.at.y, 1e-9);
        EXPECT_NEAR(e.distance, c.distance, 1e-9);
    }
}

// The jaw event is placed on the cushion line itself, at y = 100, and not at the pocket's centre
// as a capture would be.
TEST(TablePaths, AMouthMissedByMoreThanTheCaptureRadiusIsAJaw) {
    // Crosses the top line at x = 412, inside the middle pocket's mouth, and passes 12.7 pixels from its centre.
    const PathEvent e = FirstEvent(Table(), {400, 250}, Unit(12, -150), {});
    EXPECT_EQ(e.kind, Kind::Jaw);
    EXPECT_NEAR(e.at.x, 412.0, 1e-9);
    EXPECT_NEAR(e.at.y, 100.0, 1e-9);
}

TEST(TablePaths, ReachEndsAPathWithNothingMet) {
    // The last argument limits the length. The right cushion is 400 away, so a reach of 50 ends
    // the path in the open at 300 + 50 = 350, and `at` still holds that end point.
    const PathEvent e = FirstEvent(Table(), {300, 250}, {1, 0}, {}, 50.0);
    EXPECT_EQ(e.kind, Kind::None);
    EXPECT_NEAR(e.at.x, 350.0, 1e-9);
}

// `points` holds the start, each bounce and the end, so a path with n bounces has n + 2 points.
// The last two arguments are the bounces allowed and the length limit.
TEST(TablePaths, TracePathBouncesLikeAMirrorUpToTheBouncesAllowed) {
    const TableGeometry table = Table();
    const Vec2 start{150, 300}, dir = Unit(1, -1);

    // Off the top cushion at (350, 100), then the bottom one at (650, 400).
    TracedPath one = TracePath(table, start, dir, {}, 1, 2000);
    // Stops the test here on a wrong count, because the lines below index into `points`.
    ASSERT_EQ(one.points.size(), 3u);
    EXPECT_NEAR(one.points[1].x, 350, 1e-9);
    EXPECT_NEAR(one.points[1].y, 100, 1e-9);
    EXPECT_NEAR(one.points[2].x, 650, 1e-9);
    EXPECT_NEAR(one.points[2].y, 400, 1e-9);
    EXPECT_EQ(one.end.kind, Kind::Cushion);
    EXPECT_EQ(one.end.index, 3);
    // The cushion that ends the path is not counted: only the top one was bounced off, while the
    // bottom one is reported in `end`.
    EXPECT_EQ(one.cushions, 1);

    // Three cushions (top, bottom, right), then a ball at (600, 250) right on the fourth leg.
    TracedPath three = TracePath(table, start, dir, {{600, 250}}, 3, 2000);
    ASSERT_EQ(three.points.size(), 5u);
    EXPECT_NEAR(three.points[3].x, 700, 1e-9);
    EXPECT_NEAR(three.points[3].y, 350, 1e-9);
    EXPECT_EQ(three.end.kind, Kind::Ball);
    // The fourth leg runs up and left at 45 degrees, so stopping 20 before the ball's centre means
    // 20 / sqrt(2) = 14.14 back on each axis, at about (614.14, 264.14).
    const double back = 20.0 / std::sqrt(2.0);
    EXPECT_NEAR(three.points[4].x, 600 + back, 1e-9);
    EXPECT_NEAR(three.points[4].y, 250 + back, 1e-9);
    EXPECT_EQ(three.cushions, 3);
}

TEST(TablePaths, TracePathEndsInAPocketAfterABounce) {
    // Aimed at the top middle pocket mirrored across the bottom cushion line: off that cushion at
    // x = 300 + 100 * 150 / 460, then straight into the pocket's centre.
    const Vec2 start{300, 250};
    // Mirroring y = 90 in the line y = 400 gives 710, which is 460 below the start, hence the
    // direction (100, 460). The bounce is then at x = 332.61.
    const TracedPath bank = TracePath(Table(), start, Unit(100, 460), {}, 1, 2000);
    ASSERT_EQ(bank.points.size(), 3u);
    EXPECT_NEAR(bank.points[1].x, 300 + 100.0 * 150 / 460, 1e-9);
    EXPECT_NEAR(bank.points[1].y, 400, 1e-9);
    EXPECT_EQ(bank.end.kind, Kind::Pocket);
    EXPECT_EQ(bank.end.index, 2);
    EXPECT_NEAR(bank.points[2].x, 400, 1e-9);
    EXPECT_NEAR(bank.points[2].y, 90, 1e-9);

    // With no bounce allowed it ends on the bottom cushion.
    const TracedPath none = TracePath(Table(), start, Unit(100, 460), {}, 0, 2000);
    EXPECT_EQ(none.end.kind, Kind::Cushion);
    EXPECT_EQ(none.cushions, 0);
}

TEST(TablePaths, WithoutCushionsOnlyBallsAndPocketsStopAPath) {
    TableGeometry table = Table();
    // Default cushion lines stand for a table whose cushions are not known. The pockets stay in
    // place, so the first shot still ends in one.
    table.cushions = CushionLines{};
    const TracedPath into = TracePath(table, {400, 250}, {0, -1}, {}, 3, 1000);
    EXPECT_EQ(into.end.kind, Kind::Pocket);
    EXPECT_EQ(into.end.index, 2);
    const TracedPath out = TracePath(table, {300, 250}, {0, -1}, {}, 3, 1000);
    EXPECT_EQ(out.end.kind, Kind::None);
    // Nothing is met, so the path uses up its whole length: 250 - 1000 = -750, well outside the
    // table.
    EXPECT_NEAR(out.points.back().y, -750, 1e-9);
}

struct ClearCase {
    const char* name;
    Vec2 from, to;
    std::vector<Vec2> balls;
    bool clear;
};

TEST(TablePaths, ClearPathStopsAtBallsStraightPartsAndForeignMouths) {
    const ClearCase cases[] = {
        {"up into the middle pocket", {400, 250}, {400, 90}, {}, true},
        {"a shallow shot along the top cushion into the middle pocket", {200, 105}, {400, 90}, {}, false},
        {"a ball frozen on the top cushion sent along it", {200, 100}, {400, 90}, {}, false},
        {"a point beyond the top cushion's straight part", {300, 300}, {300, 95}, {}, false},
        {"a point beyond a mouth that is no pocket's", {400, 250}, {400, 70}, {}, false},
        // Through the middle pocket's mouth to the top left pocket's centre.
        {"a pocket beyond another pocket's mouth", {600, 103.798}, {95, 95}, {}, false},
        {"a point on the cloth", {300, 300}, {500, 150}, {}, true},
        {"a ball on the way", {300, 300}, {500, 300}, {{400, 315}}, false},
        {"a ball beside the way", {300, 300}, {500, 300}, {{400, 325}}, true},
        {"a ball touching the end", {300, 300}, {500, 300}, {{515, 300}}, false},
        {"a ball beside the start", {300, 300}, {500, 300}, {{300, 315}}, true},
    };
    const TableGeometry table = Table();
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClearPath(table, c.from, c.to, c.balls), c.clear);
    }
}

TEST(TablePaths, AHeadingIsTheLastLegsDirectionAlsoWhenItHasNoLength) {
    // Touching the ball it moves towards: a leg of no length, the direction it was sent along.
    const double d = 20 / std::sqrt(2.0);
    const TracedPath touching = TracePath(Table(), {300, 250}, Unit(1, 1), {{300 + d, 250 + d}}, 3, 2000);
    EXPECT_EQ(touching.end.kind, Kind::Ball);
    EXPECT_NEAR(touching.end.distance, 0.0, 1e-9);
    EXPECT_NEAR(touching.heading.x, 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(touching.heading.y, 1 / std::sqrt(2.0), 1e-12);
    // After a bounce off the top cushion: turned down.
    const FollowedPath bounced = FollowPath(Table(), {150, 300}, Unit(1, -1), {}, 1);
    EXPECT_EQ(bounced.cushions, 1);
    EXPECT_NEAR(bounced.heading.x, 1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(bounced.heading.y, 1 / std::sqrt(2.0), 1e-12);
}

// The lines themselves count as cloth, as (100, 100) shows. A point in a pocket's mouth does not,
// since (400, 95) is already past y = 100.
TEST(TablePaths, OnClothIsInsideTheCushionLines) {
    const TableGeometry table = Table();
    EXPECT_TRUE(OnCloth(table, {100, 100}));
    EXPECT_TRUE(OnCloth(table, {400, 250}));
    EXPECT_FALSE(OnCloth(table, {400, 95}));
    EXPECT_FALSE(OnCloth(table, {705, 250}));
}

}  // namespace
}  // namespace qjx
