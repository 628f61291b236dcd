// The pick on hand-built tables: which ball on comes first by its chance, its value and the next shot its
// stun path leaves, where the cue ball is left, the way out when nothing pots, and the order stepped
// through by triggers on the cue ball. The best place is checked against every place along the stun path
// tried with the advice itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

#include "aim/aim_colours.h"
#include "aim/pick_view.h"
#include "aim/shot_pick.h"
#include "cushion_lines.h"

namespace qjx {
namespace {

constexpr double kR = 10.0;

// The advice's test table: 800 x 500, the cushion lines at 50, 60, 750 and 440, straight between mouths.
TableGeometry Table() {
    const Vec2 pockets[7] = {{}, {40, 50}, {400, 45}, {760, 50}, {40, 450}, {400, 455}, {760, 450}};
    return fake::Geometry(kR, pockets,
                          fake::Lines(50, 60, 750, 440, {80, 80, 430, 80, 80, 430}, {420, 370, 720, 420, 370, 720}));
}

struct Ball {
    Vec2 at;
    BallKind kind;
};

// The cue ball first.
BallMap Map(const std::vector<Ball>& balls) {
    BallMap map;
    map.taken = true;
    for (const Ball& b : balls) {
        MappedBall m{b.at.x, b.at.y, kR, b.kind == BallKind::Cue ? 1.0 : 0.0};
        m.kind = b.kind;
        map.balls.push_back(m);
    }
    map.cueBall = 0;
    return map;
}

// The rules' answer after a pot, from the potted ball's kind and the kinds the table then holds.
using NextByKinds = std::function<bool(BallKind potted, const std::vector<BallKind>& left, BallKind ball)>;
std::function<BallsOn(int, const std::vector<MappedBall>&)> ByKinds(const BallMap& map, NextByKinds rule) {
    return [map, rule](int potted, const std::vector<MappedBall>& after) -> BallsOn {
        std::vector<BallKind> left;
        for (const MappedBall& b : after)
            if (b.kind != BallKind::Cue) left.push_back(b.kind);
        const BallKind kind = map.balls[std::size_t(potted)].kind;
        return [=](BallKind k) { return rule(kind, left, k); };
    };
}

int CountOf(const std::vector<BallKind>& left, BallKind kind) { return int(std::count(left.begin(), left.end(), kind)); }

// Snooker as the rules have it: `colourOn` says whether a colour is on now; after a red a colour, after a
// colour a red while reds remain, and with none the lowest colour.
PickRules Snooker(bool colourOn, const BallMap& map) {
    bool reds = false;
    BallKind lowest = BallKind::Black;
    for (const MappedBall& b : map.balls) {
        reds = reds || b.kind == BallKind::Red;
        if (IsSnookerColour(b.kind)) lowest = std::min(lowest, b.kind);
    }
    PickRules rules;
    rules.game = PickGame::Snooker;
    rules.on = [=](BallKind k) {
        if (colourOn) return IsSnookerColour(k);
        return reds ? k == BallKind::Red : k == lowest;
    };
    rules.next = ByKinds(map, [](BallKind potted, const std::vector<BallKind>& left, BallKind k) {
        if (potted == BallKind::Red) return IsSnookerColour(k);
        if (CountOf(left, BallKind::Red) > 0) return k == BallKind::Red;
        BallKind low = BallKind::Black;
        for (const BallKind l : left)
            if (IsSnookerColour(l)) low = std::min(low, l);
        return k == low;
    });
    return rules;
}

// 9-ball: the lowest-numbered ball on the table.
PickRules NineBall(const BallMap& map) {
    int lowest = 99;
    for (const MappedBall& b : map.balls)
        if (PoolNumber(b.kind) > 0) lowest = std::min(lowest, PoolNumber(b.kind));
    PickRules rules;
    rules.game = PickGame::NineBall;
    rules.on = [=](BallKind k) { return PoolNumber(k) == lowest; };
    rules.next = ByKinds(map, [](BallKind, const std::vector<BallKind>& left, BallKind k) {
        int low = 99;
        for (const BallKind l : left)
            if (PoolNumber(l) > 0) low = std::min(low, PoolNumber(l));
        return PoolNumber(k) == low;
    });
    return rules;
}

const ColourSpots kNoSpots{};

TEST(PotChance, BothSidesOfTheMarginAgainstANormalErrorOfHalfADegree) {
    // Φ(1) = 0.8413447, Φ(2) = 0.9772499, Φ(0.2) = 0.5792597.
    struct Case {
        double plus, minus, chance;
    };
    for (const Case c : {Case{0.5, 0.5, 0.6826895}, Case{1.0, 0.5, 0.8185946}, Case{0.1, 0.1, 0.1585194},
                         Case{0.0, 0.0, 0.0}, Case{3.0, 3.0, 1.0}}) {
        EXPECT_NEAR(PotChance({c.plus, c.minus}), c.chance, 2e-7) << c.plus << " " << c.minus;
        EXPECT_NEAR(PotChance({c.minus, c.plus}), c.chance, 2e-7) << "the sides swapped";
    }
}

TEST(BallValue, SnookerByColourPoolOneAndTwoForTheBallThatEndsTheFrame) {
    struct Case {
        PickGame game;
        BallKind kind;
        int value;
    };
    const Case cases[] = {
        {PickGame::Snooker, BallKind::Red, 1},       {PickGame::Snooker, BallKind::Yellow, 2},
        {PickGame::Snooker, BallKind::Green, 3},     {PickGame::Snooker, BallKind::Brown, 4},
        {PickGame::Snooker, BallKind::Blue, 5},      {PickGame::Snooker, BallKind::Pink, 6},
        {PickGame::Snooker, BallKind::Black, 7},     {PickGame::Snooker, BallKind::Unknown, 1},
        {PickGame::EightBall, BallKind::Pool8, 2},   {PickGame::EightBall, BallKind::Pool9, 1},
        {PickGame::EightBall, BallKind::Pool3, 1},   {PickGame::NineBall, BallKind::Pool9, 2},
        {PickGame::NineBall, BallKind::Pool8, 1},    {PickGame::NineBall, BallKind::Unknown, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(BallValue(c.game, c.kind), c.value) << int(c.kind);
}

// The cue ball at (400, 300); a red up and left of it, a red's mirror image up and right.
TEST(PickShot, OnlyBallsOnAreCandidatesThoughAnotherIsEasier) {
    // The yellow is nearly straight into the bottom middle pocket; the red a long cut into the top left.
    const BallMap map = Map({{{400, 300}, BallKind::Cue}, {{250, 180}, BallKind::Red}, {{400, 380}, BallKind::Yellow}});
    const TableGeometry t = Table();
    const ShotAdvice red = AdviseShot(map, {250, 180}, t.pockets, kR, t.cushions);
    const ShotAdvice yellow = AdviseShot(map, {400, 380}, t.pockets, kR, t.cushions);
    ASSERT_NE(red.chosen, 0);
    ASSERT_NE(yellow.chosen, 0);
    ASSERT_LT(red.pockets[red.chosen].marginDegrees, yellow.pockets[yellow.chosen].marginDegrees);

    const ShotPick pick = PickShot(map, t, Snooker(false, map), kNoSpots);
    ASSERT_TRUE(pick.given);
    ASSERT_EQ(pick.order.size(), 1u);
    const PickedShot& s = pick.order[0];
    EXPECT_EQ(s.ball, 1);
    EXPECT_EQ(s.advice.chosen, red.chosen);
    EXPECT_DOUBLE_EQ(s.chance, PotChance(SidesOf(red.pockets[red.chosen])));
    EXPECT_EQ(s.value, 1);
    // After the red the yellow is on: the pick leaves the cue ball for it.
    ASSERT_TRUE(s.placed);
    EXPECT_EQ(s.next.ball, 2);
    EXPECT_NEAR(s.worth, s.chance * (1 + s.next.chance * 2), 1e-12);
}

// The reds mirror each other about x = 400: the same cut into the top corners. The stun paths run up
// towards the top cushion on either side of the middle; the blue stands right of the middle pocket, open
// into it only from the right-hand red's side.
BallMap TwoRedsAndABlue() {
    return Map({{{400, 300}, BallKind::Cue}, {{250, 160}, BallKind::Red}, {{550, 160}, BallKind::Red}, {{430, 80}, BallKind::Blue}});
}

TEST(PickShot, OfTwoEquallyEasyRedsTheOneWhoseStunPathLeavesAColourOpen) {
    const BallMap map = TwoRedsAndABlue();
    const TableGeometry t = Table();
    const ShotPick pick = PickShot(map, t, Snooker(false, map), kNoSpots);
    ASSERT_EQ(pick.order.size(), 2u);
    const PickedShot& first = pick.order[0];
    const PickedShot& second = pick.order[1];
    EXPECT_NEAR(first.chance, second.chance, 1e-9);
    EXPECT_EQ(first.ball, 2);
    ASSERT_TRUE(first.placed);
    EXPECT_EQ(first.next.ball, 3);
    EXPECT_EQ(first.next.pocket, 2);
    EXPECT_GT(first.worth, second.worth);
    EXPECT_GT(first.next.chance * first.next.value, second.next.chance * second.next.value);
    // The place lies on the stun path, past the contact point by whole radii.
    ASSERT_GE(first.stun.size(), 2u);
    EXPECT_EQ(first.stun.back().x, first.place.x);
    EXPECT_EQ(first.stun.back().y, first.place.y);
}

TEST(PickShot, ABlackIsWorthMoreThanAnEquallyEasyYellow) {
    // Mirror images again, with a colour on and nothing after: each worth its chance times its value.
    const BallMap map = Map({{{400, 300}, BallKind::Cue}, {{250, 160}, BallKind::Yellow}, {{550, 160}, BallKind::Black}});
    PickRules rules = Snooker(true, map);
    rules.next = [](int, const std::vector<MappedBall>&) { return [](BallKind) { return false; }; };
    const ShotPick pick = PickShot(map, Table(), rules, kNoSpots);
    ASSERT_EQ(pick.order.size(), 2u);
    EXPECT_EQ(pick.order[0].ball, 2);
    EXPECT_EQ(pick.order[1].ball, 1);
    EXPECT_NEAR(pick.order[0].chance, pick.order[1].chance, 1e-9);
    EXPECT_NEAR(pick.order[0].worth, 7 * pick.order[0].chance, 1e-12);
    EXPECT_NEAR(pick.order[1].worth, 2 * pick.order[1].chance, 1e-12);
    EXPECT_FALSE(pick.order[0].placed);
}

TEST(PickShot, TheLastBallIsWorthItsChanceTimesItsValue) {
    const BallMap map = Map({{{400, 300}, BallKind::Cue}, {{550, 160}, BallKind::Black}});
    const ShotPick pick = PickShot(map, Table(), Snooker(false, map), kNoSpots);
    ASSERT_EQ(pick.order.size(), 1u);
    const PickedShot& s = pick.order[0];
    EXPECT_GT(s.chance, 0.0);
    EXPECT_DOUBLE_EQ(s.worth, 7 * s.chance);
    EXPECT_FALSE(s.placed);
    EXPECT_TRUE(s.stun.empty());
}

TEST(PickShot, AStraightShotLeavesTheCueBallAtTheContactPoint) {
    // The red straight below the top middle pocket, the cue ball straight below it: after a stun hit
    // the cue ball stands at the contact point (400, 170), from which the pink goes into the top right.
    const BallMap map = Map({{{400, 300}, BallKind::Cue}, {{400, 150}, BallKind::Red}, {{560, 140}, BallKind::Pink}});
    const TableGeometry t = Table();
    const ShotPick pick = PickShot(map, t, Snooker(false, map), kNoSpots);
    ASSERT_EQ(pick.order.size(), 1u);
    const PickedShot& s = pick.order[0];
    EXPECT_EQ(s.advice.chosen, 2);
    EXPECT_TRUE(s.straight);
    ASSERT_TRUE(s.placed);
    const Vec2 contact = s.advice.pockets[2].contact;
    EXPECT_NEAR(s.place.x, contact.x, 1e-9);
    EXPECT_NEAR(s.place.y, contact.y, 1e-9);
    ASSERT_EQ(s.stun.size(), 1u);
    EXPECT_EQ(s.next.ball, 2);
    // From there: the pink's own best pocket by the advice from the contact point.
    BallMap after = Map({{contact, BallKind::Cue}, {{560, 140}, BallKind::Pink}});
    const ShotAdvice pink = AdviseShot(after, {560, 140}, t.pockets, kR, t.cushions);
    double best = 0.0;
    for (int p = 1; p <= 6; ++p)
        if (pink.pockets[p].open) best = std::max(best, PotChance(SidesOf(pink.pockets[p])));
    EXPECT_NEAR(s.next.chance, best, 1e-12);
    EXPECT_NEAR(s.worth, s.chance * (1 + 6 * best), 1e-12);
}

// Nine-ball: only the lowest ball is on, however easy the 9 is.
TEST(PickShot, NineBallTheLowestBallThoughTheNineIsEasier) {
    const BallMap map = Map({{{400, 300}, BallKind::Cue},
                             {{250, 160}, BallKind::Pool3},
                             {{400, 390}, BallKind::Pool9},
                             {{600, 250}, BallKind::Pool5}});
    const ShotPick pick = PickShot(map, Table(), NineBall(map), kNoSpots);
    ASSERT_EQ(pick.order.size(), 1u);
    EXPECT_EQ(pick.order[0].ball, 1);
    EXPECT_EQ(pick.order[0].value, 1);
    // The 5 follows the 3.
    if (pick.order[0].placed) {
        EXPECT_EQ(pick.order[0].next.ball, 3);
    }
}

// A red inside a ring of five colours 23 pixels out, the gap towards the cue ball: nothing pots it, off the
// cushions neither, and the cue ball reaches it only through the gap.
void Ring(std::vector<Ball>& balls, Vec2 red, double gapAngle) {
    balls.push_back({red, BallKind::Red});
    for (int k = 1; k < 6; ++k) {
        const double a = gapAngle + k * std::acos(-1.0) / 3.0;
        balls.push_back({{red.x + 23.0 * std::cos(a), red.y + 23.0 * std::sin(a)}, BallKind::Brown});
    }
}

TEST(PickShot, SnookeredOnTheRedsTheWayOutWithTheWidestRangeToAnyRed) {
    std::vector<Ball> balls{{{400, 250}, BallKind::Cue}};
    Ring(balls, {250, 250}, 0.0);      // gap to the right, towards the cue ball, 150 away
    Ring(balls, {650, 250}, std::acos(-1.0));  // gap to the left, 250 away
    const BallMap map = Map(balls);
    const TableGeometry t = Table();
    const ShotPick pick = PickShot(map, t, Snooker(false, map), kNoSpots);
    ASSERT_TRUE(pick.given);
    EXPECT_TRUE(pick.order.empty());
    const ShotAdvice near = AdviseShot(map, {250, 250}, t.pockets, kR, t.cushions);
    const ShotAdvice far = AdviseShot(map, {650, 250}, t.pockets, kR, t.cushions);
    ASSERT_EQ(near.route.kind, RouteKind::WayOut);
    ASSERT_EQ(far.route.kind, RouteKind::WayOut);
    ASSERT_GT(near.route.marginDegrees, far.route.marginDegrees);
    EXPECT_EQ(pick.wayOutBall, 1);
    EXPECT_EQ(pick.wayOut.route.kind, RouteKind::WayOut);
    EXPECT_DOUBLE_EQ(pick.wayOut.route.marginDegrees, near.route.marginDegrees);
}

TEST(LearnSpots, AFullRackTeachesEveryColoursSpotAndNothingElseDoes) {
    std::vector<Ball> balls{{{200, 250}, BallKind::Cue}};
    for (int i = 0; i < 15; ++i) balls.push_back({{600.0 + 18 * (i % 5), 200.0 + 21 * (i / 5)}, BallKind::Red});
    for (int k = int(BallKind::Yellow); k <= int(BallKind::Black); ++k)
        balls.push_back({{150.0 + 50 * k, 400}, BallKind(k)});
    const BallMap full = Map(balls);
    BallMap oneRedShort = full;
    oneRedShort.balls.erase(oneRedShort.balls.begin() + 1);
    ColourSpots spots;
    LearnSpots(spots, oneRedShort);
    for (int k = int(BallKind::Yellow); k <= int(BallKind::Black); ++k) EXPECT_FALSE(spots.known[k]) << k;
    LearnSpots(spots, full);
    for (int k = int(BallKind::Yellow); k <= int(BallKind::Black); ++k) {
        EXPECT_TRUE(spots.known[k]) << k;
        EXPECT_EQ(spots.at[k].x, 150.0 + 50 * k) << k;
    }
}

TEST(PickShot, AColourPottedWhileRedsRemainGoesBackOnItsSpotForTheNextShot) {
    // The pink straight into the top middle pocket, the cue ball stopping at the contact point (400,
    // 170); the red below it straight into the bottom middle pocket from there. While its spot is unknown
    // the pink comes back where it stood, behind the cue ball; once known, the spot (400, 250) stands on
    // the cue ball's way to the red and closes that pot.
    const BallMap map = Map({{{400, 300}, BallKind::Cue}, {{400, 150}, BallKind::Pink}, {{400, 380}, BallKind::Red}});
    PickRules rules = Snooker(true, map);
    const ShotPick unknown = PickShot(map, Table(), rules, kNoSpots);
    ASSERT_EQ(unknown.order.size(), 1u);
    ASSERT_TRUE(unknown.order[0].placed);
    EXPECT_EQ(unknown.order[0].next.ball, 2);
    EXPECT_EQ(unknown.order[0].next.pocket, 5);
    ColourSpots spots;
    spots.known[int(BallKind::Pink)] = true;
    spots.at[int(BallKind::Pink)] = {400, 250};
    const ShotPick spotted = PickShot(map, Table(), rules, spots);
    ASSERT_EQ(spotted.order.size(), 1u);
    EXPECT_LT(spotted.order[0].worth, unknown.order[0].worth);
    if (spotted.order[0].placed) {
        EXPECT_NE(spotted.order[0].next.pocket, 5);
    }
}

// ---- against every place tried with the advice ----------------------------------------------------

// Every R along the stun path as the advice starts it, off one cushion, each place tried as a cue ball on
// the table without the potted ball: the best direct pot's chance times value by the advice.
double BestFromPlaces(const BallMap& map, const TableGeometry& t, const PickedShot& s, const PickRules& rules) {
    const ShotAdvice& a = s.advice;
    const Vec2 contact = a.chosen ? a.pockets[a.chosen].contact : a.route.contact;
    std::vector<Vec2> stay;
    std::vector<Ball> after;
    for (std::size_t i = 0; i < map.balls.size(); ++i) {
        if (int(i) == s.ball || int(i) == map.cueBall) continue;
        stay.push_back({map.balls[i].x, map.balls[i].y});
        after.push_back({{map.balls[i].x, map.balls[i].y}, map.balls[i].kind});
    }
    std::vector<Vec2> places;
    if (s.straight) {
        places.push_back(contact);
    } else if (a.stunPath) {
        const TracedPath path = TracePath(t, contact, Unit(a.stunEnd - contact), stay, 1, 2000.0);
        double walked = 0.0;
        for (std::size_t i = 1; i < path.points.size(); ++i) {
            const Vec2 from = path.points[i - 1], leg = path.points[i] - from;
            const double length = Length(leg);
            for (int k = 1; k * kR <= walked + length + 1e-9; ++k)
                if (k * kR > walked) places.push_back(from + leg * ((k * kR - walked) / length));
            walked += length;
        }
    }
    double best = 0.0;
    for (const Vec2 place : places) {
        if (!OnCloth(t, place)) continue;
        bool free = true;
        for (const Vec2 b : stay) free = free && Length(b - place) >= 2 * kR;
        if (!free) continue;
        BallMap table;
        table.taken = true;
        table.cueBall = 0;
        table.balls.push_back({place.x, place.y, kR, 1.0});
        for (const Ball& b : after) {
            MappedBall m{b.at.x, b.at.y, kR, 0.0};
            m.kind = b.kind;
            table.balls.push_back(m);
        }
        std::vector<MappedBall> rest(table.balls.begin() + 1, table.balls.end());
        rest.push_back(table.balls[0]);
        const BallsOn on = rules.next(s.ball, rest);
        for (const Ball& b : after) {
            if (!on(b.kind)) continue;
            const ShotAdvice next = AdviseShot(table, b.at, t.pockets, kR, t.cushions);
            for (int p = 1; p <= 6; ++p)
                if (next.pockets[p].open)
                    best = std::max(best, PotChance(SidesOf(next.pockets[p])) * BallValue(rules.game, b.kind));
        }
    }
    return best;
}

TEST(PickShot, TheBestPlaceIsTheBestOfEveryPlaceTriedWithTheAdvice) {
    std::mt19937 random(29);
    std::uniform_real_distribution<double> x(70, 730), y(70, 430);
    int checked = 0, placed = 0;
    for (int scene = 0; scene < 40; ++scene) {
        BallMap map = Map({{{x(random), y(random)}, BallKind::Cue}});
        auto add = [&](BallKind kind) {
            for (;;) {
                const Vec2 at{x(random), y(random)};
                bool free = true;
                for (const MappedBall& b : map.balls) free = free && std::hypot(b.x - at.x, b.y - at.y) > 2.5 * kR;
                if (!free) continue;
                MappedBall m{at.x, at.y, kR, 0.0};
                m.kind = kind;
                map.balls.push_back(m);
                return;
            }
        };
        for (int i = 0; i < 4; ++i) add(BallKind::Red);
        for (const BallKind k : {BallKind::Yellow, BallKind::Blue, BallKind::Black}) add(k);
        const PickRules rules = Snooker(false, map);
        const ShotPick pick = PickShot(map, Table(), rules, kNoSpots);
        for (const PickedShot& s : pick.order) {
            // Only cushion lines' straight shots and cuts with a stun path are tried here.
            if (!s.straight && !s.advice.stunPath) continue;
            const double best = BestFromPlaces(map, Table(), s, rules);
            EXPECT_NEAR(s.placed ? s.next.chance * s.next.value : 0.0, best, 1e-9) << "scene " << scene << " ball " << s.ball;
            ++checked;
            placed += s.placed ? 1 : 0;
        }
    }
    EXPECT_GT(checked, 40);
    EXPECT_GT(placed, checked / 2) << "most shots leave the cue ball somewhere worth it";
}

// ---- stepping through the order ------------------------------------------------------------------

TEST(StepPick, EachTriggerTheNextShotWrappingAndATableThatChangedMakesItAnew) {
    const BallMap map = Map({{{400, 300}, BallKind::Cue},
                             {{250, 160}, BallKind::Red},
                             {{550, 160}, BallKind::Red},
                             {{430, 80}, BallKind::Blue},
                             {{300, 400}, BallKind::Red}});
    const TableGeometry t = Table();
    const PickRules rules = Snooker(false, map);
    PickOrder order;
    ASSERT_TRUE(StepPick(order, map, t, rules, kNoSpots));
    const int n = int(order.pick.order.size());
    ASSERT_EQ(n, 3);
    std::vector<int> seen{order.pick.order[std::size_t(order.shown)].ball};
    for (int i = 0; i < n; ++i) {
        EXPECT_FALSE(StepPick(order, map, t, rules, kNoSpots));
        seen.push_back(order.pick.order[std::size_t(order.shown)].ball);
    }
    EXPECT_EQ(order.shown, 0) << "after the last the first again";
    EXPECT_EQ(seen.front(), seen.back());
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);

    // The same table mapped a pixel off: the same order.
    BallMap again = map;
    for (MappedBall& b : again.balls) b.x += 1.0;
    EXPECT_FALSE(StepPick(order, again, t, rules, kNoSpots));
    EXPECT_EQ(order.shown, 1);

    // The first red potted, a colour on: the order is made anew and a colour leads it.
    BallMap after = map;
    const int potted = order.pick.order[0].ball;
    after.balls.erase(after.balls.begin() + potted);
    const PickRules colour = Snooker(true, after);
    EXPECT_TRUE(StepPick(order, after, t, colour, kNoSpots));
    EXPECT_EQ(order.shown, 0);
    ASSERT_FALSE(order.pick.order.empty());
    EXPECT_EQ(after.balls[std::size_t(order.pick.order[0].ball)].kind, BallKind::Blue);

    // The same table, the balls on mended by the player: made anew too.
    EXPECT_TRUE(StepPick(order, after, t, Snooker(false, after), kNoSpots));
    EXPECT_EQ(after.balls[std::size_t(order.pick.order[0].ball)].kind, BallKind::Red);
}

// ---- what a pick adds to its drawing -------------------------------------------------------------

TEST(PickMarks, TheCrossTheNextShotInItsColourAndAGreyCrossOverEveryBallNotOn) {
    const BallMap map = TwoRedsAndABlue();
    const TableGeometry t = Table();
    const PickRules rules = Snooker(false, map);
    const ShotPick pick = PickShot(map, t, rules, kNoSpots);
    ASSERT_FALSE(pick.order.empty());
    const PickedShot& s = pick.order[0];
    ASSERT_TRUE(s.placed);
    const std::vector<OverlayShape> marks = PickMarks(s, map, rules.on, t.pockets, kR);
    auto count = [&](Colour c) {
        return std::count_if(marks.begin(), marks.end(), [&](const OverlayShape& m) { return m.colour == c; });
    };
    // One ball not on, the blue: its two diagonals, grey, across its centre.
    EXPECT_EQ(count(kPickNotOnGrey), 2);
    for (const OverlayShape& m : marks)
        if (m.colour == kPickNotOnGrey) {
            EXPECT_FLOAT_EQ(0.5f * (m.a + m.c), 430.0f);
            EXPECT_FLOAT_EQ(0.5f * (m.b + m.d), 80.0f);
        }
    // The next shot: dashes from the cross towards the blue's contact point, then the blue's path, whose
    // last line ends in its pocket.
    ASSERT_GT(count(kPickNextColour), 2);
    const OverlayShape& path = *std::find_if(marks.rbegin(), marks.rend(), [](const OverlayShape& m) {
        return m.colour == kPickNextColour;
    });
    EXPECT_FLOAT_EQ(path.a, 430.0f);
    EXPECT_FLOAT_EQ(path.c, float(t.pockets[s.next.pocket].x));
    // The white cross's two diagonals meet at the place.
    int crossing = 0;
    for (const OverlayShape& m : marks)
        if (m.colour == kAimWhite && std::abs(0.5f * (m.a + m.c) - float(s.place.x)) < 1e-3f &&
            std::abs(0.5f * (m.b + m.d) - float(s.place.y)) < 1e-3f && std::abs(m.a - m.c) > 1.0f)
            ++crossing;
    EXPECT_GE(crossing, 2);
    EXPECT_EQ(PickPrefix(1, 4), L"1/4 ");
    EXPECT_EQ(PickPrefix(12, 15), L"12/15 ");
}

}  // namespace
}  // namespace qjx
