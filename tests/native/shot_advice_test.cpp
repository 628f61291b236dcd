// Which pockets are open, how much room each shot leaves, the stun path, the routes off the cushions
// (banks, kicks, the way out), on hand-built tables; the cushion lines measured from the stand-in's bare
// tables.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "aim/shot_advice.h"
#include "aim/shot_preview.h"
#include "cushion_lines.h"
#include "small_table.h"
#include "core/display_scale.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

constexpr double kR = 10.0;

// A table of 800 x 500 with the cloth's edges 10 pixels inside the pockets' rectangle, so the cushion
// lines lie at 50, 60, 750 and 440; every cushion straight between the pockets' mouths.
const Vec2 kPockets[7] = {{}, {40, 50}, {400, 45}, {760, 50}, {40, 450}, {400, 455}, {760, 450}};

CushionLines Cushions() {
    return fake::Lines(50, 60, 750, 440, {80, 80, 430, 80, 80, 430}, {420, 370, 720, 420, 370, 720});
}

BallMap Map(std::initializer_list<Vec2> balls, int cue) {
    BallMap map;
    map.taken = true;
    for (const Vec2 b : balls) map.balls.push_back({b.x, b.y, kR, 0.0});
    map.cueBall = cue;
    return map;
}

// The cue ball 200 pixels short of the contact point, coming in at `cut` degrees to the object ball's
// path towards a pocket 200 pixels to the right.
struct Cut {
    Vec2 cue, object{400, 300}, pocket{600, 300};
    explicit Cut(double degrees) {
        const double a = degrees * std::acos(-1.0) / 180.0;
        cue = {object.x - 2 * kR - 200 * std::cos(a), object.y - 200 * std::sin(a)};
    }
};

TEST(ShotMargin, TheExactCollisionOfTwoEqualDiscs) {
    // The cue may turn by a until the object ball's path, at a - asin(d sin a / 2R) to the cue's line
    // (d: cue to object ball), passes a radius from the pocket's centre: asin(R / 200) = 2.866° either
    // way. Straight on, d = 220: a - asin(11 sin a) = -2.866° gives a = 0.28644° (about a tenth of it).
    // With a cut the two sides differ and the smaller one counts; the values come from simulating the
    // hit for each cue direction and bisecting where the ball stops dropping.
    struct Case {
        double cut, margin;
    };
    for (const Case c : {Case{0, 0.286441}, Case{30, 0.243877}, Case{60, 0.136434}}) {
        const Cut shot(c.cut);
        EXPECT_NEAR(ShotMargin(shot.cue, shot.object, shot.pocket, kR), c.margin, 2e-6) << c.cut << "°";
        // Mirrored about the object ball's path: the same.
        const Vec2 mirrored{shot.cue.x, 2 * shot.object.y - shot.cue.y};
        EXPECT_NEAR(ShotMargin(mirrored, shot.object, shot.pocket, kR), c.margin, 2e-6) << c.cut << "° mirrored";
    }
    // A thinner cut or a longer shot leaves less room; a cut of 90° or more, or balls touching, none.
    EXPECT_LT(ShotMargin(Cut(75).cue, {400, 300}, {600, 300}, kR), 0.136434);
    EXPECT_LT(ShotMargin(Cut(0).cue, {400, 300}, {800, 300}, kR), 0.286441);
    EXPECT_EQ(ShotMargin(Cut(90).cue, {400, 300}, {600, 300}, kR), 0.0);
    EXPECT_EQ(ShotMargin(Cut(120).cue, {400, 300}, {600, 300}, kR), 0.0);
    EXPECT_EQ(ShotMargin({380, 300}, {400, 300}, {600, 300}, kR), 0.0);
}

TEST(AdviseShot, EachRuleClosesAPocketAndABallBehindNeverDoes) {
    // The cue ball below the object ball, both in the middle of the table: pocket 2 straight up is open.
    const Vec2 object{400, 250}, cue{400, 400};
    struct Case {
        const char* what;
        std::initializer_list<Vec2> more;
        bool open;
        ShotBlock block;
    };
    const Case cases[] = {
        {"nothing in the way", {}, true, ShotBlock::None},
        // (a) a ball 19 pixels beside the object ball's path: closer than 2R; 20 pixels is not.
        {"a ball at the object ball's path", {{419, 120}}, false, ShotBlock::ObjectPath},
        {"a ball 2R beside the object ball's path", {{420, 120}}, true, ShotBlock::None},
        // Past the pocket the path ends: a ball 19 pixels beyond its centre still blocks, 21 not.
        {"a ball next to the pocket", {{400, 26}}, false, ShotBlock::ObjectPath},
        {"a ball beyond the pocket", {{400, 24}}, true, ShotBlock::None},
        // (b) a ball 15 pixels beside the cue ball's path.
        {"a ball at the cue ball's path", {{415, 330}}, false, ShotBlock::CuePath},
        // Touching from behind: neither the object ball's nor the cue ball's.
        {"a ball touching the object ball beside and behind", {{420, 252}}, true, ShotBlock::None},
        {"a ball touching the cue ball from behind", {{400, 420}, {385, 414}}, true, ShotBlock::None},
    };
    for (const Case& c : cases) {
        BallMap map = Map({cue, object}, 0);
        for (const Vec2 b : c.more) map.balls.push_back({b.x, b.y, kR, 0.0});
        const ShotAdvice a = AdviseShot(map, object, kPockets, kR, Cushions());
        ASSERT_TRUE(a.given) << c.what;
        EXPECT_EQ(a.pockets[2].open, c.open) << c.what;
        EXPECT_EQ(a.pockets[2].block, c.block) << c.what;
    }

    // (c) the cut: pockets 4 to 6 lie behind the object ball as the cue ball sees it; pocket 1 is a cut of
    // 90° or more from where the cue ball stands level with the object ball on its right.
    const ShotAdvice a = AdviseShot(Map({cue, object}, 0), object, kPockets, kR, Cushions());
    for (int p = 4; p <= 6; ++p) {
        EXPECT_FALSE(a.pockets[p].open) << p;
        EXPECT_EQ(a.pockets[p].block, ShotBlock::Cut) << p;
        EXPECT_GE(a.pockets[p].cutDegrees, 90.0) << p;
    }
    const Vec2 level{600, 250};
    const ShotAdvice b = AdviseShot(Map({level, object}, 0), object, kPockets, kR, Cushions());
    EXPECT_EQ(b.pockets[3].block, ShotBlock::Cut);
    EXPECT_TRUE(b.pockets[1].open);
    EXPECT_LT(b.pockets[1].cutDegrees, 90.0);
}

// The cushions close a pocket as a ball does: each case is open on a table without cushion lines, and
// closed by the rule named with them.
TEST(AdviseShot, TheCushionsCloseTheWayBeforeTheMouthAndAContactPointBeyondThem) {
    struct Case {
        const char* what;
        Vec2 cue, object;
        int pocket;
        ShotBlock block;
    };
    const Case cases[] = {
        // Towards the top middle pocket at 17° to the cushion: its centre meets the top line at x = 350,
        // on the straight part left of the mouth (370 to 430).
        {"a shallow shot along the top cushion into the middle pocket", {154, 119}, {250, 90}, 2, ShotBlock::ObjectPath},
        {"a steep shot into the middle pocket", {380, 255}, {390, 150}, 2, ShotBlock::None},
        // On the top line, sent to the top left pocket whose centre lies beyond that line: out at once.
        {"a ball frozen on the top cushion sent along it", {300, 70}, {200, 60}, 1, ShotBlock::ObjectPath},
        {"the cue ball frozen on the top cushion sent along it into it", {100, 60}, {300, 72}, 6, ShotBlock::CuePath},
        // To the bottom right pocket from just below the top cushion: the contact point is 2.7 pixels
        // beyond the top line.
        {"a contact point beyond the top cushion line", {100, 62}, {300, 70}, 6, ShotBlock::Contact},
    };
    for (const Case& c : cases) {
        const ShotAdvice bare = AdviseShot(Map({c.cue, c.object}, 0), c.object, kPockets, kR, CushionLines{});
        EXPECT_TRUE(bare.pockets[c.pocket].open) << c.what << ", without cushions";
        const ShotAdvice a = AdviseShot(Map({c.cue, c.object}, 0), c.object, kPockets, kR, Cushions());
        EXPECT_EQ(a.pockets[c.pocket].open, c.block == ShotBlock::None) << c.what;
        EXPECT_EQ(a.pockets[c.pocket].block, c.block) << c.what;
        // A closed pocket keeps no margin by the table's pot rule only when its own path is the cause.
        if (c.block == ShotBlock::ObjectPath) {
            EXPECT_EQ(a.pockets[c.pocket].marginDegrees, 0.0) << c.what;
        }
    }
}

// Where the object ball goes when the cue ball's centre leaves `cue` at `angle` and meets it: along the
// line of centres at the touch.
Vec2 Leaves(Vec2 cue, Vec2 object, double angle) {
    const Vec2 d{std::cos(angle), std::sin(angle)};
    const Vec2 rel{object.x - cue.x, object.y - cue.y};
    const double along = rel.x * d.x + rel.y * d.y, off2 = rel.x * rel.x + rel.y * rel.y - along * along;
    const double t = along - std::sqrt(4 * kR * kR - off2);
    const Vec2 touch{cue.x + d.x * t, cue.y + d.y * t};
    const double l = std::hypot(object.x - touch.x, object.y - touch.y);
    return {(object.x - touch.x) / l, (object.y - touch.y) / l};
}

// The margin agrees with the table's pot rule: a straight shot into the middle pocket whose path crosses
// the top line 2.9 pixels from the straight part loses most of the directions on that side. Within the
// margin each cue direction drops the ball, by the engine; a little beyond it on one side it does not.
TEST(ShotMargin, OnTheTableOnlyTheDirectionsThatDropThroughTheMouthCount) {
    TableGeometry table;
    table.radius = kR;
    for (int p = 1; p <= 6; ++p) table.pockets[p] = kPockets[p];
    table.cushions = Cushions();
    const Vec2 object{210, 150};
    const double l = std::hypot(400.0 - 210.0, 45.0 - 150.0);
    const Vec2 u{190 / l, -105 / l};
    const Vec2 cue{object.x - 100 * u.x, object.y - 100 * u.y}, contact{object.x - 2 * kR * u.x, object.y - 2 * kR * u.y};
    const double pure = ShotMargin(cue, object, kPockets[2], kR);
    const double onTable = ShotMargin(cue, object, 2, table);
    EXPECT_GT(onTable, 0.0);
    EXPECT_LT(onTable, pure - 0.05);
    const double a0 = std::atan2(contact.y - cue.y, contact.x - cue.x), m = onTable * std::acos(-1.0) / 180.0;
    auto drops = [&](double a) {
        const PathEvent e = FirstEvent(table, object, Leaves(cue, object, a), {});
        return e.kind == PathEvent::Kind::Pocket && e.index == 2;
    };
    for (const double k : {-0.999, -0.5, 0.0, 0.5, 0.999}) EXPECT_TRUE(drops(a0 + k * m)) << k;
    EXPECT_FALSE(drops(a0 + 1.01 * m) && drops(a0 - 1.01 * m)) << "one side ends at the margin";
    // Without cushion lines the two agree.
    table.cushions = CushionLines{};
    EXPECT_NEAR(ShotMargin(cue, object, 2, table), pure, 1e-9);
}

// After the cut the cue ball runs at right angles to the object ball's path: here straight into the
// bottom right pocket's mouth, where its path ends, and the cue ball drops with the object ball.
TEST(AdviseShot, AStunPathIntoAPocketsMouthEndsThereAndSaysSo) {
    // The object ball at 45° below the top right pocket (760, 50), the contact point (560, 250), the cue
    // ball coming along the row from the left: a 45° cut, the stun path along (1, 1) to (760, 450).
    const double d = 200.0 - 2 * kR / std::sqrt(2.0);
    const Vec2 object{760 - d, 50 + d}, cue{410, 250};
    // Balls closing the other pockets the object ball could take.
    const ShotAdvice a =
        AdviseShot(Map({cue, object, {680, 300}, {600, 100}}, 0), object, kPockets, kR, Cushions());
    ASSERT_EQ(a.chosen, 3);
    EXPECT_NEAR(a.pockets[3].contact.x, 560.0, 1e-9);
    EXPECT_NEAR(a.pockets[3].contact.y, 250.0, 1e-9);
    ASSERT_TRUE(a.stunPath);
    EXPECT_EQ(a.stunPocket, 6);
    EXPECT_NEAR(a.stunEnd.x, 760.0, 1e-6);
    EXPECT_NEAR(a.stunEnd.y, 450.0, 1e-6);

    // Into a straight part instead (the cue ball from the other side: the stun path runs to the top
    // left): it ends on the cushion line, and nothing drops.
    const ShotAdvice b = AdviseShot(Map({{560, 410}, object, {680, 300}, {600, 100}}, 0), object, kPockets, kR,
                                    Cushions());
    ASSERT_EQ(b.chosen, 3);
    ASSERT_TRUE(b.stunPath);
    EXPECT_EQ(b.stunPocket, 0);
}

// The small table of the path engine's tests (600 x 300, R = 10, the middle pockets' mouths 380 to 420).
ShotAdvice OnSmallTable(std::initializer_list<Vec2> balls) {
    const TableGeometry t = fake::SmallTable();
    BallMap map;
    map.taken = true;
    for (const Vec2 b : balls) map.balls.push_back({b.x, b.y, t.radius, 0.0});
    map.cueBall = 0;
    return AdviseShot(map, map.balls.size() > 1 ? Vec2{map.balls[1].x, map.balls[1].y} : Vec2{}, t.pockets, t.radius,
                      t.cushions);
}

TEST(AdviseShot, AMouthBelongsToItsOwnPocketAndABallInTheJawsIsPlayedFromWhereItStands) {
    // Played thin along the top cushion towards the top left pocket: the object ball's path crosses the
    // top line at x = 382, inside the middle pocket's mouth, 10.3 pixels from its centre: it meets the jaw.
    const ShotAdvice thin = OnSmallTable({{679.988, 105.191}, {600, 103.798}});
    EXPECT_FALSE(thin.pockets[1].open);
    EXPECT_EQ(thin.pockets[1].block, ShotBlock::ObjectPath);
    EXPECT_EQ(thin.pockets[1].marginDegrees, 0.0);

    // The object ball 5 pixels beyond the top line in the middle pocket's mouth, 5 from its centre.
    const ShotAdvice jaws = OnSmallTable({{350, 200}, {400, 95}});
    ASSERT_TRUE(jaws.pockets[2].open);
    EXPECT_GT(jaws.pockets[2].marginPlusDegrees, 0.0);
    EXPECT_GT(jaws.pockets[2].marginMinusDegrees, 0.0);
}

// Another ball beside the object ball's path narrows the margin on its side only; one beside the cue
// ball's path too. Straight up into the middle pocket from (400, 400) over (400, 250): both sides alike,
// until a ball stands 21 pixels to the right of the object ball's path, half-way to the pocket.
TEST(AdviseShot, BallsBesideEitherPathNarrowTheirSideOfTheMargin) {
    const Vec2 object{400, 250}, cue{400, 400};
    const ShotAdvice free = AdviseShot(Map({cue, object}, 0), object, kPockets, kR, Cushions());
    const PocketShot& alone = free.pockets[2];
    ASSERT_TRUE(alone.open);
    EXPECT_NEAR(alone.marginPlusDegrees, alone.marginMinusDegrees, 1e-9);
    EXPECT_NEAR(alone.marginDegrees, ShotMargin(cue, object, kPockets[2], kR), 1e-9);
    struct Case {
        const char* what;
        Vec2 ball;
        bool plusNarrower;
    };
    // A cue direction turned clockwise on the screen (plus) sends the object ball to the left: a ball on
    // the object ball's path to the left narrows plus, one beside the cue ball's path to the right too.
    const Case cases[] = {
        {"beside the object ball's path, on the left", {379, 150}, true},
        {"beside the object ball's path, on the right", {421, 150}, false},
        {"beside the cue ball's path, on the right", {420.5, 330}, true},
        {"beside the cue ball's path, on the left", {379.5, 330}, false},
    };
    for (const Case& c : cases) {
        const ShotAdvice a = AdviseShot(Map({cue, object, c.ball}, 0), object, kPockets, kR, Cushions());
        const PocketShot& shot = a.pockets[2];
        ASSERT_TRUE(shot.open) << c.what;
        const double narrowed = c.plusNarrower ? shot.marginPlusDegrees : shot.marginMinusDegrees;
        const double kept = c.plusNarrower ? shot.marginMinusDegrees : shot.marginPlusDegrees;
        EXPECT_LT(narrowed, alone.marginPlusDegrees - 1e-3) << c.what;
        EXPECT_GT(narrowed, 0.0) << c.what;
        EXPECT_NEAR(kept, alone.marginPlusDegrees, 1e-9) << c.what;
        EXPECT_EQ(shot.marginDegrees, narrowed) << c.what;
    }
}

TEST(AdviseShot, NoCueBallOrTheCueBallAimedAtGivesNoAdvice) {
    const Vec2 object{400, 250};
    EXPECT_FALSE(AdviseShot(Map({{400, 400}, object}, -1), object, kPockets, kR, Cushions()).given);
    EXPECT_FALSE(AdviseShot(Map({{400, 400}, object}, 1), object, kPockets, kR, Cushions()).given);
    // The locator's centre a pixel off the map's: still that ball.
    EXPECT_FALSE(AdviseShot(Map({{400, 400}, object}, 1), {401, 249}, kPockets, kR, Cushions()).given);
    const ShotAdvice a = AdviseShot(Map({{400, 400}, object}, 0), {401, 249}, kPockets, kR, Cushions());
    EXPECT_TRUE(a.given);
    EXPECT_EQ(a.objectBall, 1);
    EXPECT_EQ(a.cue.x, 400);
    EXPECT_EQ(a.cue.y, 400);
}

TEST(AdviseShot, TheOpenPocketWithTheLargestMarginIsChosen) {
    // Straight at pocket 2 from below: the largest margin, although pocket 1 is as near.
    const Vec2 object{400, 250};
    const ShotAdvice a = AdviseShot(Map({{400, 400}, object}, 0), object, kPockets, kR, Cushions());
    EXPECT_EQ(a.chosen, 2);
    for (int p = 1; p <= 6; ++p) {
        if (p != 2 && a.pockets[p].open) {
            EXPECT_LT(a.pockets[p].marginDegrees, a.pockets[2].marginDegrees) << p;
        }
        const Vec2 d{kPockets[p].x - object.x, kPockets[p].y - object.y};
        const double length = std::hypot(d.x, d.y);
        EXPECT_NEAR(a.pockets[p].contact.x, object.x - 2 * kR * d.x / length, 1e-9) << p;
        EXPECT_NEAR(a.pockets[p].contact.y, object.y - 2 * kR * d.y / length, 1e-9) << p;
    }
    // With pocket 2 blocked, the better of the two corners: from the left of the middle the cut to the
    // right one is the fuller, 48° against 87°.
    const ShotAdvice b =
        AdviseShot(Map({{350, 400}, object, {400, 200}}, 0), object, kPockets, kR, Cushions());
    EXPECT_FALSE(b.pockets[2].open);
    ASSERT_TRUE(b.pockets[1].open && b.pockets[3].open);
    EXPECT_GT(b.pockets[3].marginDegrees, b.pockets[1].marginDegrees);
    EXPECT_EQ(b.chosen, 3);

    // Equal margins: the nearer pocket, then the lower one. The object ball in the middle of a square of
    // four pockets, the cue ball straight below it: the two upper pockets mirror each other.
    // (Without cushion lines: these pockets would lie inside them. Pocket 3 lies farther and at a thinner
    // cut than the two: it takes no part in the tie.)
    const Vec2 square[7] = {{}, {200, 100}, {600, 100}, {700, 100}, {200, 700}, {400, 900}, {600, 700}};
    const ShotAdvice c = AdviseShot(Map({{400, 600}, {400, 400}}, 0), {400, 400}, square, kR, CushionLines{});
    ASSERT_TRUE(c.pockets[1].open && c.pockets[2].open && c.pockets[3].open);
    EXPECT_NEAR(c.pockets[1].marginDegrees, c.pockets[2].marginDegrees, 1e-12);
    EXPECT_EQ(c.chosen, 1);
}

TEST(AdviseShot, TheStunPathLeavesAtRightAnglesToTheObjectBall) {
    // A 30° cut to pocket 2 straight above: the cue ball keeps its sideways motion, to the right, and
    // stops at the right cushion line (x = 750) on the contact point's row.
    const Vec2 object{400, 250};
    const Vec2 contact{400, 270};
    const double a = 30.0 * std::acos(-1.0) / 180.0;
    const Vec2 cue{contact.x - 150 * std::sin(a), contact.y + 150 * std::cos(a)};
    const ShotAdvice s = AdviseShot(Map({cue, object}, 0), object, kPockets, kR, Cushions());
    ASSERT_EQ(s.chosen, 2);
    EXPECT_NEAR(s.pockets[2].cutDegrees, 30.0, 1e-9);
    ASSERT_TRUE(s.stunPath);
    EXPECT_NEAR(s.stunEnd.x, 750.0, 1e-9);
    EXPECT_NEAR(s.stunEnd.y, 270.0, 1e-9);

    // A ball on the way stops it where the two touch: centre (600, 280) is met at x = 600 - sqrt(400 - 100).
    const ShotAdvice t = AdviseShot(Map({cue, object, {600, 280}}, 0), object, kPockets, kR, Cushions());
    ASSERT_TRUE(t.stunPath);
    EXPECT_NEAR(t.stunEnd.x, 600.0 - std::sqrt(300.0), 1e-9);
    EXPECT_NEAR(t.stunEnd.y, 270.0, 1e-9);

    // Under half a degree of cut the cue ball follows the object ball: no stun path.
    const Vec2 nearlyStraight{contact.x + 150 * std::sin(0.4 * std::acos(-1.0) / 180.0), 420};
    const ShotAdvice u = AdviseShot(Map({nearlyStraight, object}, 0), object, kPockets, kR, Cushions());
    EXPECT_EQ(u.chosen, 2);
    EXPECT_FALSE(u.stunPath);
}

TEST(AdviseShot, TheOneCushionBankWhenNoPocketIsOpen) {
    // Every pocket lies below the object ball and the cue ball comes from below: every direct cut is 90°
    // or more. Only the top cushion's middle is straight (380 to 420), so only pocket 5 at (460, 450)
    // can be banked: mirrored across the top line (y = 60) it lies at (460, -330), the path from
    // (400, 200) meets the line 140 / 530 of the way, at x = 400 + 60 * 140 / 530 = 415.849; the contact
    // point is 2R back along that path, the cut 7.174°, and the margin towards the mirrored pocket
    // 0.118155° (simulated as in the margin test).
    const Vec2 pockets[7] = {{}, {40, 450}, {150, 450}, {650, 450}, {760, 450}, {460, 450}, {700, 450}};
    CushionLines c = Cushions();
    for (const int i : {0, 3, 4, 5}) c.straightFrom[i] = 1, c.straightTo[i] = 0;
    c.straightFrom[1] = 380, c.straightTo[1] = 420, c.straightFrom[2] = 1, c.straightTo[2] = 0;
    const Vec2 object{400, 200}, cue{400, 400};
    const ShotAdvice a = AdviseShot(Map({cue, object}, 0), object, pockets, kR, c);
    EXPECT_EQ(a.chosen, 0);
    for (int p = 1; p <= 6; ++p) EXPECT_EQ(a.pockets[p].block, ShotBlock::Cut) << p;
    ASSERT_TRUE(a.route.Open());
    EXPECT_EQ(a.route.pocket, 5);
    EXPECT_EQ(a.route.kind, RouteKind::Bank);
    EXPECT_EQ(a.route.cushions, 1);
    EXPECT_EQ(a.route.cushion[0], 1);
    EXPECT_NEAR(a.route.bounces[0].x, 415.849057, 1e-6);
    EXPECT_NEAR(a.route.bounces[0].y, 60.0, 1e-9);
    EXPECT_NEAR(a.route.contact.x, 397.750220, 1e-6);
    EXPECT_NEAR(a.route.contact.y, 219.873059, 1e-6);
    EXPECT_NEAR(a.route.cutDegrees, 7.174402, 1e-6);
    EXPECT_NEAR(a.route.marginDegrees, 0.118155, 2e-6);
    EXPECT_TRUE(a.stunPath);

    // A ball on the second leg closes it; so does the cue ball itself, standing at the contact point,
    // when the pocket lies behind it (pocket 5 moved to (404, 450): the way back passes the contact point).
    // Nothing else pots either: only the way out is left, the straight hit.
    EXPECT_EQ(AdviseShot(Map({cue, object, {440, 260}}, 0), object, pockets, kR, c).route.kind, RouteKind::WayOut);
    Vec2 behind[7];
    std::copy(std::begin(pockets), std::end(pockets), behind);
    behind[5] = {404, 450};
    const ShotAdvice d = AdviseShot(Map({cue, object}, 0), object, behind, kR, c);
    EXPECT_EQ(d.route.kind, RouteKind::WayOut);
    // The same bounce in a pocket's mouth: no bank.
    c.straightFrom[1] = 420;
    EXPECT_EQ(AdviseShot(Map({cue, object}, 0), object, pockets, kR, c).route.kind, RouteKind::WayOut);
}

// ---- routes off the cushions ---------------------------------------------------------------------

TableGeometry Geometry(const Vec2 (&pockets)[7], const CushionLines& c) { return fake::Geometry(kR, pockets, c); }

// The same table with no mouth at all: every cushion straight from end to end, so nothing ever drops and
// only the way out is left.
CushionLines NoMouths() {
    CushionLines c = Cushions();
    c.straightFrom[0] = c.straightFrom[3] = 60, c.straightTo[0] = c.straightTo[3] = 440;
    c.straightFrom[1] = c.straightFrom[4] = 50, c.straightTo[1] = c.straightTo[4] = 750;
    c.straightFrom[2] = c.straightFrom[5] = 1, c.straightTo[2] = c.straightTo[5] = 0;
    return c;
}

Vec2 Toward(Vec2 from, Vec2 to) { return (to - from) * (1.0 / Length(to - from)); }

Vec2 Turned(Vec2 dir, double degrees) {
    const double a = degrees * std::acos(-1.0) / 180.0;
    return {dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a)};
}

// The shot played for real, off the route's cushions, with no other ball in the way: the cue ball leaves
// along `first`, bounces `cueBounces` times, hits the object ball, which leaves along the line of centres,
// bounces `objectBounces` times and drops into `pocket`, or not.
bool Pots(const TableGeometry& t, Vec2 cue, Vec2 object, Vec2 first, int cueBounces, int objectBounces, int pocket) {
    const FollowedPath cuePath = FollowPath(t, cue, first, {object}, cueBounces);
    if (cuePath.end.kind != PathEvent::Kind::Ball || cuePath.cushions != cueBounces) return false;
    const FollowedPath ball = FollowPath(t, object, Toward(cuePath.end.at, object), {}, objectBounces);
    return ball.cushions == objectBounces && ball.end.kind == PathEvent::Kind::Pocket && ball.end.index == pocket;
}

// The route's margin is what the table says: strayed by a little less either way the shot still pots,
// strayed by a little more one way it does not.
void ExpectMarginHolds(const TableGeometry& t, const ShotAdvice& a) {
    const RouteShot& r = a.route;
    ASSERT_GT(r.marginDegrees, 0.0);
    const int cueBounces = r.kind == RouteKind::Kick ? r.cushions : 0;
    const int objectBounces = r.kind == RouteKind::Bank ? r.cushions : 0;
    const Vec2 first = Toward(a.cue, r.CueBounces() ? r.bounces[0] : r.contact);
    for (const double way : {-1.0, 1.0})
        EXPECT_TRUE(Pots(t, a.cue, a.object, Turned(first, way * 0.97 * r.marginDegrees), cueBounces, objectBounces,
                         r.pocket))
            << way;
    EXPECT_FALSE(Pots(t, a.cue, a.object, Turned(first, -1.03 * r.marginDegrees), cueBounces, objectBounces, r.pocket) &&
                 Pots(t, a.cue, a.object, Turned(first, 1.03 * r.marginDegrees), cueBounces, objectBounces, r.pocket));
}

// The cue ball below the object ball and a ball between them: the straight cue path to every pocket is
// blocked. The object ball's paths to the corner pockets are blocked by balls on them, to the bottom middle
// pocket by the ball between: only pocket 2, straight up, is left, and only by a kick.
const std::initializer_list<Vec2> kKickTable = {{400, 400},   {400, 200},   {400, 310},  {307.7, 161.5},
                                                 {492.3, 161.5}, {252.1, 302.7}, {547.9, 302.7}};

TEST(AdviseShot, AKickOffOneCushionWhenTheCueBallsWayIsBlocked) {
    // Off the left cushion onto (400, 220): mirrored across x = 50 the contact point lies at (-300, 220),
    // the path from (400, 400) meets the line half-way, at (50, 310), and arrives at a cut of
    // acos(90 / |(350, -90)|) = 75.579°. The right cushion gives the same mirrored: the left one is found
    // first. A two-cushion kick with a larger margin exists (next test) but one cushion comes first.
    const Vec2 object{400, 200};
    const ShotAdvice a = AdviseShot(Map(kKickTable, 0), object, kPockets, kR, Cushions());
    EXPECT_EQ(a.chosen, 0);
    EXPECT_EQ(a.pockets[2].block, ShotBlock::CuePath);
    ASSERT_EQ(a.route.kind, RouteKind::Kick);
    EXPECT_EQ(a.route.pocket, 2);
    EXPECT_EQ(a.route.cushions, 1);
    EXPECT_EQ(a.route.cushion[0], 0);
    EXPECT_NEAR(a.route.bounces[0].x, 50.0, 1e-9);
    EXPECT_NEAR(a.route.bounces[0].y, 310.0, 1e-9);
    EXPECT_NEAR(a.route.contact.x, 400.0, 1e-9);
    EXPECT_NEAR(a.route.contact.y, 220.0, 1e-9);
    EXPECT_NEAR(a.route.cutDegrees, 75.579226, 1e-5);
    EXPECT_LT(a.route.marginDegrees, 0.031424);
    ExpectMarginHolds(Geometry(kPockets, Cushions()), a);
    // The stun path leaves from the contact point across the object ball's path, the way the last leg ran.
    ASSERT_TRUE(a.stunPath);
    EXPECT_NEAR(a.stunEnd.x, 750.0, 1e-9);
    EXPECT_NEAR(a.stunEnd.y, 220.0, 1e-9);
}

TEST(AdviseShot, AKickOffTwoCushionsWhenNoneOffOneIsClearAndEachLegCounts) {
    // Balls on the first legs of both one-cushion kicks. Off the bottom and then the left cushion: the
    // contact point mirrored across x = 50 and y = 440 lies at (-300, 660); the path from (400, 400) meets
    // the bottom at x = 400 - 700 * 40 / 260 = 292.308, the left at y = 350, and comes in at
    // acos(130 / |(350, -130)|) = 69.624°.
    struct Case {
        const char* what;
        std::initializer_list<Vec2> more;
        bool straightShorter;  // the bottom's left straight part ends at 280, before the first bounce
        int second;            // the second cushion of the kick chosen
        Vec2 first, then;
    };
    const Vec2 left[2] = {{292.307692, 440}, {50, 350}}, right[2] = {{507.692308, 440}, {750, 350}};
    const Case cases[] = {
        {"both ways clear: the left one is found first", {}, false, 0, left[0], left[1]},
        {"a ball on the left one's first leg", {{346, 420}}, false, 2, right[0], right[1]},
        {"a ball on its second leg", {{171.2, 395}}, false, 2, right[0], right[1]},
        {"its first bounce in a pocket's mouth", {}, true, 2, right[0], right[1]},
    };
    for (const Case& c : cases) {
        BallMap map = Map(kKickTable, 0);
        for (const Vec2 b : {Vec2{225, 355}, Vec2{575, 355}}) map.balls.push_back({b.x, b.y, kR, 0.0});
        for (const Vec2 b : c.more) map.balls.push_back({b.x, b.y, kR, 0.0});
        CushionLines lines = Cushions();
        if (c.straightShorter) lines.straightTo[4] = 280;
        const ShotAdvice a = AdviseShot(map, {400, 200}, kPockets, kR, lines);
        ASSERT_EQ(a.route.kind, RouteKind::Kick) << c.what;
        EXPECT_EQ(a.route.pocket, 2) << c.what;
        EXPECT_EQ(a.route.cushions, 2) << c.what;
        EXPECT_EQ(a.route.cushion[0], 3) << c.what;
        EXPECT_EQ(a.route.cushion[1], c.second) << c.what;
        EXPECT_NEAR(a.route.bounces[0].x, c.first.x, 1e-6) << c.what;
        EXPECT_NEAR(a.route.bounces[0].y, c.first.y, 1e-9) << c.what;
        EXPECT_NEAR(a.route.bounces[1].x, c.then.x, 1e-9) << c.what;
        EXPECT_NEAR(a.route.bounces[1].y, c.then.y, 1e-6) << c.what;
        EXPECT_NEAR(a.route.cutDegrees, 69.623565, 1e-5) << c.what;
        EXPECT_NEAR(a.route.marginDegrees, 0.031424, 1e-6) << c.what;
        ExpectMarginHolds(Geometry(kPockets, lines), a);
    }
}

TEST(AdviseShot, BanksAndKicksOffOneCushionThenOffTwoEachByItsMargin) {
    // One pocket, at (40, 450) beyond the bottom left mouth (the left cushion straight from 60 to 400, the
    // bottom from 90); the others out of reach. Pockets 1's direct cut is more than 90° from below.
    Vec2 pockets[7] = {{}, {40, 450}};
    for (int p = 2; p <= 6; ++p) pockets[p] = {-1000, -1000};
    CushionLines lines = NoMouths();
    lines.straightTo[0] = 400;
    lines.straightFrom[4] = 90;
    const TableGeometry table = Geometry(pockets, lines);
    const Vec2 cue{400, 400}, object{400, 200};
    struct Case {
        const char* what;
        std::initializer_list<Vec2> more;
        RouteKind kind;
        int cushions, first, second;
        Vec2 bounce, contact;
        double cut;
    };
    const Case cases[] = {
        // Off the top: the pocket mirrored to (40, -330), met at x = 400 - 360 * 140 / 530 = 304.906. The
        // bank's margin (0.0765°) beats the kick off the right cushion (0.0222°).
        {"a bank off the top", {}, RouteKind::Bank, 1, 1, -1, {304.905660, 60}, {411.237661, 216.544334}, 37.691422},
        // A ball on its first leg: the kick off the right cushion onto (416.427, 188.592), met at
        // y = 400 - 211.408 * 350 / 683.573 = 291.756.
        {"a kick off the right", {{352.4, 130}}, RouteKind::Kick, 1, 2, -1, {750, 291.755798}, {416.427399, 188.592084}, 51.963056},
        // A ball standing where the cue ball would strike for a kick: no kick at all. Off the top and
        // the right cushion: the pocket mirrored to (1460, -330), met at (680, 60) and (750, 95).
        {"a bank off two", {{352.4, 130}, {406.1, 173.8}}, RouteKind::Bank, 2, 1, 2, {680, 60}, {382.111456, 208.944272}, 68.783957},
    };
    for (const Case& c : cases) {
        BallMap map = Map({cue, object}, 0);
        for (const Vec2 b : c.more) map.balls.push_back({b.x, b.y, kR, 0.0});
        const ShotAdvice a = AdviseShot(map, object, pockets, kR, lines);
        EXPECT_EQ(a.chosen, 0) << c.what;
        ASSERT_EQ(a.route.kind, c.kind) << c.what;
        EXPECT_EQ(a.route.pocket, 1) << c.what;
        EXPECT_EQ(a.route.cushions, c.cushions) << c.what;
        EXPECT_EQ(a.route.cushion[0], c.first) << c.what;
        if (c.cushions == 2) {
            EXPECT_EQ(a.route.cushion[1], c.second) << c.what;
        }
        EXPECT_NEAR(a.route.bounces[0].x, c.bounce.x, 1e-5) << c.what;
        EXPECT_NEAR(a.route.bounces[0].y, c.bounce.y, 1e-5) << c.what;
        EXPECT_NEAR(a.route.contact.x, c.contact.x, 1e-5) << c.what;
        EXPECT_NEAR(a.route.contact.y, c.contact.y, 1e-5) << c.what;
        EXPECT_NEAR(a.route.cutDegrees, c.cut, 1e-5) << c.what;
        ExpectMarginHolds(table, a);
    }
}

// The widest run of first directions that touch the object ball before any other, found the slow way:
// every direction round the cue ball, a thousandth of a degree apart, followed off up to two cushions.
struct DirectionRun {
    int cushions = -1;
    int sequence = 0;  // the cushions met, as digits
    double from = 0.0, width = 0.0;
};
DirectionRun WidestRun(const TableGeometry& t, Vec2 cue, Vec2 object, const std::vector<Vec2>& others) {
    std::vector<Vec2> balls = others;
    balls.push_back(object);
    constexpr double kStep = 0.001;
    DirectionRun best, run;
    int last = -2;
    for (int i = 0; i <= 360000; ++i) {
        const double degrees = i * kStep;
        const FollowedPath path = FollowPath(t, cue, Turned({1, 0}, degrees), balls, 2);
        int key = -1, sequence = 0;
        if (path.end.kind == PathEvent::Kind::Ball && path.end.index == int(balls.size()) - 1) {
            for (int k = 0; k < path.cushions; ++k) sequence = sequence * 10 + path.cushion[k] + 1;
            key = sequence;
        }
        if (key != last || key < 0) run = DirectionRun{key < 0 ? -1 : path.cushions, sequence, degrees, 0.0};
        else run.width = degrees - run.from;
        last = key;
        if (key >= 0 && (run.width > best.width + kStep / 2 ||
                         (run.width > best.width - kStep / 2 && run.cushions < best.cushions)))
            best = run;
    }
    return best;
}

TEST(AdviseShot, TheWayOutIsTheWidestRangeOfDirectionsThatTouchTheObjectBallFirst) {
    const Vec2 cue{400, 400}, object{400, 200};
    struct Case {
        const char* what;
        std::vector<Vec2> others;
        int cushions;
    };
    const std::vector<Vec2> wall = {{360, 300}, {400, 300}, {440, 300}};
    std::vector<Vec2> walled = wall;
    walled.insert(walled.end(), {{225, 250}, {575, 250}});
    const Case cases[] = {
        {"nothing in the way: the straight hit, the whole ball wide", {{200, 300}}, 0},
        // The wall covers the straight hit and those off the top and the bottom: off the left cushion,
        // the whole ball as seen from (-300, 400), 2 asin(20 / |(700, -200)|) = 3.148°.
        {"snookered: off one cushion", wall, 1},
        {"snookered off one cushion too: off two", walled, 2},
    };
    for (const Case& c : cases) {
        BallMap map = Map({cue, object}, 0);
        for (const Vec2 b : c.others) map.balls.push_back({b.x, b.y, kR, 0.0});
        const ShotAdvice a = AdviseShot(map, object, kPockets, kR, NoMouths());
        ASSERT_EQ(a.route.kind, RouteKind::WayOut) << c.what;
        EXPECT_EQ(a.route.pocket, 0) << c.what;
        EXPECT_EQ(a.route.cushions, c.cushions) << c.what;
        EXPECT_FALSE(a.stunPath) << c.what;

        const TableGeometry table = Geometry(kPockets, NoMouths());
        const DirectionRun run = WidestRun(table, cue, object, c.others);
        EXPECT_EQ(run.cushions, c.cushions) << c.what;
        EXPECT_NEAR(a.route.marginDegrees, run.width, 0.003) << c.what;
        // Aimed along the middle of that range, at the first bounce: the path meets the object ball there.
        const Vec2 first = Toward(cue, a.route.cushions > 0 ? a.route.bounces[0] : a.route.contact);
        const double middle = std::atan2(first.y, first.x) * 180.0 / std::acos(-1.0);
        EXPECT_NEAR(std::remainder(middle - (run.from + run.width / 2), 360.0), 0.0, 0.003) << c.what;
        EXPECT_NEAR(Length(a.route.contact - object), 2 * kR, 1e-6) << c.what;
    }
    // Each edge of the range is exact: here the tangents to the object ball as seen from (-300, 400).
    EXPECT_NEAR(AdviseShot(Map({cue, object, wall[0], wall[1], wall[2]}, 0), object, kPockets, kR, NoMouths())
                    .route.marginDegrees,
                2 * std::asin(20 / std::hypot(700, 200)) * 180 / std::acos(-1.0), 1e-9);
}

TEST(AdviseShot, TheWayOutFindsAGapNarrowerThanAHundredthOfTheBall) {
    // The cue ball in a ring of seven balls 28.325 pixels from its centre, the one straight above it
    // missing: its path passes the ring's neighbours at 315° and 225° only within 45° - asin(20 / 28.325)
    // = 0.0821° of straight up, and then meets the object ball full on.
    const Vec2 cue{400, 400}, object{400, 200};
    std::vector<Vec2> ring;
    for (int k = 0; k < 8; ++k) {
        if (k == 6) continue;
        const double a = k * std::acos(-1.0) / 4;
        ring.push_back({cue.x + 28.325 * std::cos(a), cue.y + 28.325 * std::sin(a)});
    }
    BallMap map = Map({cue, object}, 0);
    for (const Vec2 b : ring) map.balls.push_back({b.x, b.y, kR, 0.0});
    const ShotAdvice a = AdviseShot(map, object, kPockets, kR, NoMouths());
    ASSERT_EQ(a.route.kind, RouteKind::WayOut);
    EXPECT_EQ(a.route.cushions, 0);
    const double gap = 2 * (45.0 - std::asin(20 / 28.325) * 180 / std::acos(-1.0));
    EXPECT_NEAR(a.route.marginDegrees, gap, 1e-9);
    EXPECT_NEAR(a.route.marginPlusDegrees, gap / 2, 1e-9);
    EXPECT_NEAR(a.route.marginMinusDegrees, gap / 2, 1e-9);
    const DirectionRun run = WidestRun(Geometry(kPockets, NoMouths()), cue, object, ring);
    EXPECT_EQ(run.cushions, 0);
    EXPECT_NEAR(a.route.marginDegrees, run.width, 0.002);
    EXPECT_NEAR(a.route.contact.x, 400, 1e-9);
    EXPECT_NEAR(a.route.contact.y, 220, 1e-9);
}

TEST(AdviseShot, NoWayOutWhenTheCueBallCannotReachTheObjectBall) {
    // The cue ball shut in by eight touching balls: no path leaves it.
    const Vec2 cue{400, 400}, object{400, 200};
    BallMap map = Map({cue, object}, 0);
    for (int i = 0; i < 8; ++i) {
        const double a = i * std::acos(-1.0) / 4;
        map.balls.push_back({cue.x + 20.5 * std::cos(a), cue.y + 20.5 * std::sin(a), kR, 0.0});
    }
    const ShotAdvice a = AdviseShot(map, object, kPockets, kR, NoMouths());
    EXPECT_TRUE(a.given);
    EXPECT_FALSE(a.route.Open());
}

// The preview and the advice tell "母球落袋" by the one pot rule: the stun path of the 45° cut into the top
// right pocket (as above), moved 7.5 pixels right and up, runs along x - y = 325 and crosses the right
// line at (750, 425), in the bottom right pocket's mouth but 10.6 pixels from its centre: a jaw for both.
TEST(AdviseShot, TheAdviceAndThePreviewAgreeThatAJawStopsTheCueBall) {
    const double d = 200.0 - 2 * kR / std::sqrt(2.0);
    const Vec2 object{760 - d + 7.5, 50 + d - 7.5}, cue{417.5, 242.5};
    const BallMap map = Map({cue, object, {680, 300}, {600, 100}}, 0);
    const ShotAdvice a = AdviseShot(map, object, kPockets, kR, Cushions());
    ASSERT_EQ(a.chosen, 3);
    ASSERT_TRUE(a.stunPath);
    EXPECT_EQ(a.stunPocket, 0);
    EXPECT_NEAR(a.stunEnd.x, 750.0, 1e-6);
    EXPECT_NEAR(a.stunEnd.y, 425.0, 1e-6);

    const ShotPreview p = PreviewShot(Geometry(kPockets, Cushions()), map, a.pockets[3].contact);
    ASSERT_EQ(p.object.ball, 1);
    EXPECT_TRUE(p.object.drops);
    ASSERT_TRUE(p.stun);
    EXPECT_EQ(p.stunPath.end.kind, PathEvent::Kind::Jaw);
    EXPECT_FALSE(p.stunDrops);
    EXPECT_NEAR(p.stunPath.points.back().x, 750.0, 1e-6);
    EXPECT_NEAR(p.stunPath.points.back().y, 425.0, 1e-6);
}

TEST(MeasureCushions, WhereTheClothEndsOnEveryStandInTable) {
    for (int kind = 1; kind <= 4; ++kind) {
        const standin::TableLayout& t = standin::LayoutOf(kind);
        const Image bare = standin::RenderTemplate(kind);
        const Rect pockets{t.pocketX[0], t.pocketTopY[0], t.pocketX[2], t.pocketBottomY[0]};
        const CushionLines c = MeasureCushions(bare, pockets, t.ballRadius);
        ASSERT_TRUE(c.measured) << kind;
        // The stand-in's cloth: its bed reaches r / 2 + 1 past the corner pockets, the cloth r inside that.
        const int r = int(t.ballRadius), edge = r / 2 + 1;
        const int clothLeft = t.pocketX[0] - edge + r, clothRight = t.pocketX[2] + edge - r;  // last pixel
        const int clothTop = t.pocketTopY[0] - edge + r, clothBottom = t.pocketBottomY[0] + edge - r;
        EXPECT_DOUBLE_EQ(c.left, clothLeft + t.ballRadius) << kind;
        EXPECT_DOUBLE_EQ(c.right, clothRight - t.ballRadius) << kind;
        EXPECT_DOUBLE_EQ(c.top, clothTop + t.ballRadius) << kind;
        EXPECT_DOUBLE_EQ(c.bottom, clothBottom - t.ballRadius) << kind;
        // The straight parts end at the pockets' rims: inside the table, clear of every pocket's centre
        // by more than the hole, and the middle pockets split the long cushions.
        const double rim = r + r / 2 + 1 + 2;
        for (int i = 0; i < 6; ++i) EXPECT_LT(c.straightFrom[i], c.straightTo[i]) << kind << " " << i;
        EXPECT_GT(c.straightFrom[0], t.pocketTopY[0] + rim / 2) << kind;
        EXPECT_LT(c.straightTo[0], t.pocketBottomY[0] - rim / 2) << kind;
        EXPECT_LT(c.straightTo[1], t.pocketX[1] - rim / 2) << kind;
        EXPECT_GT(c.straightFrom[2], t.pocketX[1] + rim / 2) << kind;
        EXPECT_GT(c.straightFrom[1], t.pocketX[0] + rim / 2) << kind;
        EXPECT_LT(c.straightTo[2], t.pocketX[2] - rim / 2) << kind;
        EXPECT_DOUBLE_EQ(c.straightFrom[0], c.straightFrom[3]) << kind;
        EXPECT_DOUBLE_EQ(c.straightFrom[1], c.straightFrom[4]) << kind;
    }
    // Stretched to 150 %, where the filter blends the cloth's edge: within a pixel of the stretched edge.
    for (int kind = 1; kind <= 4; ++kind) {
        const standin::TableLayout& t = standin::LayoutOf(kind);
        const standin::Scene bareScene{kind, standin::Cloth::Green, std::nullopt, {}};
        const Image bare = standin::RenderStretched(bareScene, 150);
        const Rect pockets{int(ToPhysical(t.pocketX[0], 150)), int(ToPhysical(t.pocketTopY[0], 150)),
                           int(ToPhysical(t.pocketX[2], 150)), int(ToPhysical(t.pocketBottomY[0], 150))};
        const double radius = t.ballRadius * 1.5;
        const CushionLines c = MeasureCushions(bare, pockets, radius);
        ASSERT_TRUE(c.measured) << kind;
        const int r = int(t.ballRadius), edge = r / 2 + 1;
        // The cloth's outer edges in the game's own pixels, then stretched: its first pixel's left side and
        // its last pixel's right side.
        const double left = (t.pocketX[0] - edge + r) * 1.5, right = (t.pocketX[2] + edge - r + 1) * 1.5 - 1;
        const double top = (t.pocketTopY[0] - edge + r) * 1.5, bottom = (t.pocketBottomY[0] + edge - r + 1) * 1.5 - 1;
        EXPECT_NEAR(c.left, left + radius, 1.0) << kind;
        EXPECT_NEAR(c.right, right - radius, 1.0) << kind;
        EXPECT_NEAR(c.top, top + radius, 1.0) << kind;
        EXPECT_NEAR(c.bottom, bottom - radius, 1.0) << kind;
        for (int i = 0; i < 6; ++i) EXPECT_LT(c.straightFrom[i], c.straightTo[i]) << kind << " " << i;
    }
    // No table in the picture: nothing measured.
    EXPECT_FALSE(MeasureCushions(Image(800, 462, 0x202020), Rect{35, 58, 765, 430}, 10.2).measured);
}

}  // namespace
}  // namespace qjx
