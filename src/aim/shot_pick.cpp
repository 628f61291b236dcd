#include "aim/shot_pick.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "aim/live_preview.h"

namespace qjx {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// Two worths or chances this close are equal: the next rule decides.
constexpr double kSame = 1e-9;
// A full snooker rack.
constexpr int kFullRackReds = 15;

Vec2 Centre(const MappedBall& b) { return {b.x, b.y}; }

double Phi(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

double AngleBetween(Vec2 a, Vec2 b) {
    const double la = Length(a), lb = Length(b);
    if (la <= 0.0 || lb <= 0.0) return 0.0;
    return std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0)) * kDegrees;
}

// A ball of the table the next shot is played on.
struct NextBall {
    Vec2 at;
    int index = -1;  // into the map
    BallKind kind = BallKind::Unknown;
};

bool Clear(Vec2 at, const std::vector<NextBall>& balls, double touch) {
    for (const NextBall& b : balls)
        if (Length(b.at - at) < touch) return false;
    return true;
}

// The table once the ball at `potted` has dropped: every other object ball where it stands, and a snooker
// colour potted while reds remain back on its spot (where it stood while its spot is unknown or taken).
std::vector<NextBall> NextTable(const BallMap& map, int potted, const PickRules& rules, const ColourSpots& spots,
                                double radius) {
    std::vector<NextBall> next;
    bool reds = false;
    for (std::size_t i = 0; i < map.balls.size(); ++i) {
        if (int(i) == potted || int(i) == map.cueBall) continue;
        next.push_back({Centre(map.balls[i]), int(i), map.balls[i].kind});
        reds = reds || map.balls[i].kind == BallKind::Red;
    }
    const MappedBall& ball = map.balls[std::size_t(potted)];
    if (rules.game == PickGame::Snooker && IsSnookerColour(ball.kind) && reds) {
        const int k = int(ball.kind);
        const Vec2 spot = spots.known[k] && Clear(spots.at[k], next, 2.0 * radius) ? spots.at[k] : Centre(ball);
        next.push_back({spot, potted, ball.kind});
    }
    return next;
}

// Whether the object ball leaving `object` along `dir` drops into pocket `pocket`, by the table's pot rule.
bool Drops(const TableGeometry& table, Vec2 object, Vec2 dir, int pocket) {
    const PathEvent e = FirstEvent(table, object, dir, {});
    return e.kind == PathEvent::Kind::Pocket && e.index == pocket;
}

// A direct pot of the next table, as far as it is known before the cue ball's place is.
struct Target {
    int ball = -1;  // into the next table
    int pocket = 0;
    Vec2 contact;
    // The object ball's directions that drop lie within this of the pocket's, in radians.
    double window = 0.0;
    int value = 0;
};

// Every pot of a ball on into a pocket whose own way is open: no ball on the object ball's path, the ball
// dropping through the mouth, the contact point on the cloth.
std::vector<Target> Targets(const TableGeometry& table, const std::vector<NextBall>& next,
                            const std::vector<std::vector<Vec2>>& others, const std::vector<bool>& on,
                            PickGame game) {
    std::vector<Target> targets;
    for (std::size_t b = 0; b < next.size(); ++b) {
        if (!on[b]) continue;
        const Vec2 object = next[b].at;
        for (int p = 1; p <= 6; ++p) {
            const Vec2 toPocket = table.pockets[p] - object;
            const double distance = Length(toPocket);
            if (!(distance > 0.0)) continue;
            if (!ClearPath(table, object, table.pockets[p], others[b]) ||
                !Drops(table, object, toPocket * (1.0 / distance), p))
                continue;
            const Vec2 contact = object - toPocket * (2.0 * table.radius / distance);
            if (!OnCloth(table, contact)) continue;
            const double capture = table.CaptureRadius();
            targets.push_back({int(b), p, contact, capture >= distance ? std::numbers::pi / 2.0 : std::asin(capture / distance),
                               BallValue(game, next[b].kind)});
        }
    }
    return targets;
}

// The most the cue ball's direction may stray either way from a cue ball `distance` from the object
// ball, in degrees, for the object ball to stay within `window` of its aim: the object ball's direction
// turns at least sqrt(d² − 4R²) / 2R − 1 times as fast as the cue ball's. No bound (infinity) when the
// balls are too close for that to say anything.
double MarginBound(double distance, double radius, double window) {
    const double rate = std::sqrt(std::max(distance * distance - 4.0 * radius * radius, 0.0)) / (2.0 * radius) - 1.0;
    return rate > 0.0 ? window / rate * kDegrees : HUGE_VAL;
}

// A place along the stun path: where, and on which leg (0 before the bounce, 1 after it).
struct Place {
    Vec2 at;
    int leg = 0;
};

// Every R along the path, from R past its start, leaving out what lies beyond a cushion line (past a
// pocket's mouth) or less than 2R from a ball of the next table.
std::vector<Place> PlacesAlong(const TableGeometry& table, const std::vector<Vec2>& points,
                               const std::vector<NextBall>& next) {
    std::vector<Place> places;
    const double r = table.radius;
    double carried = 0.0;  // the length walked before the current leg
    double s = r;          // the next place's distance from the start
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1], d = points[i] - a;
        const double length = Length(d);
        for (; length > 0.0 && s <= carried + length + 1e-9; s += r) {
            const Vec2 at = a + d * ((s - carried) / length);
            if (OnCloth(table, at) && Clear(at, next, 2.0 * r)) places.push_back({at, int(i) - 1});
        }
        carried += length;
    }
    return places;
}

}  // namespace

MarginSides SidesOf(const PocketShot& shot) { return {shot.marginPlusDegrees, shot.marginMinusDegrees}; }

MarginSides SidesOf(const RouteShot& route) { return {route.marginPlusDegrees, route.marginMinusDegrees}; }

double PotChance(MarginSides m, double sigma) {
    if (!(sigma > 0.0)) return m.plus > 0.0 && m.minus > 0.0 ? 1.0 : 0.0;
    return std::max(Phi(m.plus / sigma) + Phi(m.minus / sigma) - 1.0, 0.0);
}

bool EndsFrame(PickGame game, BallKind kind) {
    return (game == PickGame::EightBall && kind == BallKind::Pool8) ||
           (game == PickGame::NineBall && kind == BallKind::Pool9);
}

int BallValue(PickGame game, BallKind kind) {
    if (game != PickGame::Snooker) return EndsFrame(game, kind) ? 2 : 1;
    if (IsSnookerColour(kind)) return int(kind) - int(BallKind::Yellow) + 2;
    return 1;
}

void LearnSpots(ColourSpots& spots, const BallMap& map) {
    int reds = 0;
    int count[ColourSpots::kKinds] = {};
    for (const MappedBall& b : map.balls) {
        if (b.kind == BallKind::Red) ++reds;
        if (IsSnookerColour(b.kind)) ++count[int(b.kind)];
    }
    if (reds != kFullRackReds) return;
    for (int k = int(BallKind::Yellow); k <= int(BallKind::Black); ++k)
        if (count[k] != 1) return;
    for (const MappedBall& b : map.balls)
        if (IsSnookerColour(b.kind)) {
            spots.known[int(b.kind)] = true;
            spots.at[int(b.kind)] = Centre(b);
        }
}

namespace {

// The candidate's stun path, its places and the best next shot from them.
void LeaveCueBall(PickedShot& shot, const BallMap& map, const TableGeometry& table, const PickRules& rules,
                  const ColourSpots& spots) {
    const ShotAdvice& a = shot.advice;
    const MappedBall& potted = map.balls[std::size_t(shot.ball)];
    const std::vector<NextBall> next = NextTable(map, shot.ball, rules, spots, table.radius);
    if (next.empty() || EndsFrame(rules.game, potted.kind)) return;

    // The table as the rules will see it at rest: the cue ball somewhere along its path, at the contact
    // point as good as anywhere.
    const bool pocketShot = a.chosen != 0;
    const Vec2 contact = pocketShot ? a.pockets[a.chosen].contact : a.route.contact;
    std::vector<MappedBall> after;
    for (const NextBall& b : next) {
        MappedBall m = map.balls[std::size_t(b.index)];
        m.x = b.at.x;
        m.y = b.at.y;
        after.push_back(m);
    }
    MappedBall cue = map.balls[std::size_t(map.cueBall)];
    cue.x = contact.x;
    cue.y = contact.y;
    after.push_back(cue);
    const BallsOn nextOn = rules.next ? rules.next(shot.ball, after) : BallsOn{};
    std::vector<bool> on(next.size());
    bool any = false;
    for (std::size_t b = 0; b < next.size(); ++b) {
        on[b] = nextOn && nextOn(next[b].kind);
        any = any || on[b];
    }
    if (!any) return;
    std::vector<std::vector<Vec2>> others(next.size());  // for each ball of the next table, every other
    for (std::size_t b = 0; b < next.size(); ++b)
        for (std::size_t c = 0; c < next.size(); ++c)
            if (c != b) others[b].push_back(next[c].at);
    const std::vector<Target> targets = Targets(table, next, others, on, rules.game);
    if (targets.empty()) return;

    // The stun path: from the contact point at right angles to the object ball's path, off one cushion,
    // to the next ball or cushion; the object ball has gone.
    std::vector<Vec2> path{contact};
    if (!shot.straight) {
        const Vec2 from = !pocketShot && a.route.CueBounces() ? a.route.bounces[a.route.cushions - 1] : a.cue;
        const Vec2 along = Unit(a.object - contact), travel = Unit(contact - from);
        const Vec2 keep = Unit(travel - along * Dot(travel, along));
        std::vector<Vec2> stay;
        for (std::size_t i = 0; i < map.balls.size(); ++i)
            if (int(i) != shot.ball && int(i) != map.cueBall) stay.push_back(Centre(map.balls[i]));
        if (Length(keep) > 0.0) path = TracePath(table, contact, keep, stay, 1, TableSpan(table)).points;
    }
    std::vector<Place> places;
    if (path.size() < 2) {
        if (OnCloth(table, contact) && Clear(contact, next, 2.0 * table.radius)) places.push_back({contact, 0});
    } else {
        places = PlacesAlong(table, path, next);
    }

    // The best next shot: the largest chance times value; the earliest place along the path of equals. A
    // pot that passes the quick rules is asked of the advice itself, from the place, once per ball.
    double best = 0.0;
    const double r = table.radius;
    BallMap from;
    from.taken = true;
    from.cueBall = 0;
    from.balls.push_back({0.0, 0.0, r, 1.0});
    for (const NextBall& b : next) {
        MappedBall m{b.at.x, b.at.y, r, 0.0};
        m.kind = b.kind;
        from.balls.push_back(m);
    }
    std::vector<int> advised(next.size());  // the place each ball's advice below was asked for, + 1
    std::vector<ShotAdvice> advice(next.size());
    for (std::size_t k = 0; k < places.size(); ++k) {
        const Place& place = places[k];
        from.balls[0].x = place.at.x;
        from.balls[0].y = place.at.y;
        for (const Target& t : targets) {
            const std::size_t b = std::size_t(t.ball);
            const Vec2 object = next[b].at;
            const double distance = Length(object - place.at);
            if (distance <= 2.0 * r) continue;
            const double bound = MarginBound(distance, r, t.window);
            if (PotChance({bound, bound}) * t.value <= best + kSame) continue;
            const Vec2 pocket = table.pockets[t.pocket];
            if (!(AngleBetween(t.contact - place.at, pocket - object) < 90.0)) continue;
            if (!ClearPath(table, place.at, t.contact, others[b])) continue;
            if (advised[b] != int(k) + 1) {
                advice[b] = AdviseShot(from, object, table.pockets, r, table.cushions);
                advised[b] = int(k) + 1;
            }
            const PocketShot& pot = advice[b].pockets[t.pocket];
            if (!pot.open) continue;
            const double chance = PotChance(SidesOf(pot));
            if (chance * t.value <= best + kSame) continue;
            best = chance * t.value;
            shot.placed = true;
            shot.place = place.at;
            shot.stun.assign(path.begin(), path.begin() + place.leg + 1);
            shot.stun.push_back(place.at);
            shot.next = {true, next[b].index, object, t.pocket, t.contact, chance, t.value};
        }
    }
    if (shot.placed && path.size() < 2) shot.stun = {contact};
}

}  // namespace

ShotPick PickShot(const BallMap& map, const TableGeometry& table, const PickRules& rules, const ColourSpots& spots) {
    ShotPick pick;
    if (!map.taken || map.cueBall < 0 || map.cueBall >= int(map.balls.size()) || !(table.radius > 0.0) || !rules.on)
        return pick;
    const Vec2 cue = Centre(map.balls[std::size_t(map.cueBall)]);
    double wayOutWidth = 0.0, wayOutDistance = 0.0;
    for (std::size_t i = 0; i < map.balls.size(); ++i) {
        if (int(i) == map.cueBall || !rules.on(map.balls[i].kind)) continue;
        pick.given = true;
        PickedShot shot;
        shot.ball = int(i);
        shot.advice = AdviseShot(map, Centre(map.balls[i]), table.pockets, table.radius, table.cushions);
        shot.distance = Length(Centre(map.balls[i]) - cue);
        const ShotAdvice& a = shot.advice;
        const RouteKind kind = a.route.kind;
        if (a.chosen >= 1 && a.chosen <= 6) {
            shot.margins = SidesOf(a.pockets[a.chosen]);
            shot.straight = a.pockets[a.chosen].cutDegrees < kStraightCutDegrees;
        } else if (kind == RouteKind::Bank || kind == RouteKind::Kick) {
            shot.margins = SidesOf(a.route);
            shot.straight = a.route.cutDegrees < kStraightCutDegrees;
        } else {
            const double width = a.route.marginDegrees;
            if (kind == RouteKind::WayOut &&
                (pick.wayOutBall < 0 || width > wayOutWidth + kSame ||
                 (width >= wayOutWidth - kSame && shot.distance < wayOutDistance))) {
                pick.wayOutBall = shot.ball;
                pick.wayOut = a;
                wayOutWidth = width;
                wayOutDistance = shot.distance;
            }
            continue;
        }
        shot.chance = PotChance(shot.margins);
        shot.value = BallValue(rules.game, map.balls[i].kind);
        LeaveCueBall(shot, map, table, rules, spots);
        shot.worth = shot.chance * (shot.value + (shot.placed ? shot.next.chance * shot.next.value : 0.0));
        pick.order.push_back(std::move(shot));
    }
    if (!pick.order.empty()) {
        pick.wayOutBall = -1;
        pick.wayOut = {};
    }
    std::stable_sort(pick.order.begin(), pick.order.end(), [](const PickedShot& x, const PickedShot& y) {
        if (std::abs(x.worth - y.worth) > kSame) return x.worth > y.worth;
        if (std::abs(x.chance - y.chance) > kSame) return x.chance > y.chance;
        return x.distance < y.distance;
    });
    return pick;
}

bool StepPick(PickOrder& order, const BallMap& map, const TableGeometry& table, const PickRules& rules,
              const ColourSpots& spots) {
    std::vector<bool> onNow;
    for (const MappedBall& b : map.balls) onNow.push_back(rules.on && rules.on(b.kind));
    if (order.made && onNow == order.onNow && SameBalls(order.map, map)) {
        if (!order.pick.order.empty()) order.shown = (order.shown + 1) % int(order.pick.order.size());
        return false;
    }
    order.made = true;
    order.map = map;
    order.onNow = std::move(onNow);
    order.pick = PickShot(map, table, rules, spots);
    order.shown = 0;
    return true;
}

}  // namespace qjx
