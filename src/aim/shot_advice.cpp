#include "aim/shot_advice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

namespace qjx {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;
// Below this cut the cue ball follows the object ball straight on: no stun path is drawn.
constexpr double kStraightCutDegrees = 0.5;
// Two margins this close are equal: the nearer pocket wins.
constexpr double kSameMargin = 1e-9;

// ---- paths ---------------------------------------------------------------------------------------

double AngleBetween(Vec2 a, Vec2 b) {
    const double la = Length(a), lb = Length(b);
    if (la <= 0.0 || lb <= 0.0) return 0.0;
    return std::acos(std::clamp(Dot(a, b) / (la * lb), -1.0, 1.0)) * kDegrees;
}

// The contact point for sending the ball at `object` towards `target`.
Vec2 ContactFor(Vec2 object, Vec2 target, double radius) {
    const Vec2 d = target - object;
    const double length = Length(d);
    return length > 0.0 ? object - d * (2.0 * radius / length) : object;
}

Vec2 Direction(double angle) { return {std::cos(angle), std::sin(angle)}; }

struct Judged {
    bool open = false;
    ShotBlock block = ShotBlock::None;
    Vec2 contact;
    double cut = 0.0;
};

// The rules for sending the object ball towards `aim` (a pocket, or one mirrored across a cushion), in
// order; `objectClear` is the verdict on the object ball's own path.
Judged Judge(const TableGeometry& table, Vec2 cue, Vec2 object, Vec2 aim, bool objectClear,
             const std::vector<Vec2>& inTheWay) {
    Judged j;
    j.contact = ContactFor(object, aim, table.radius);
    j.cut = AngleBetween(j.contact - cue, aim - object);
    if (!objectClear) {
        j.block = ShotBlock::ObjectPath;
        return j;
    }
    if (!OnCloth(table, j.contact)) {
        j.block = ShotBlock::Contact;
        return j;
    }
    if (!ClearPath(table, cue, j.contact, inTheWay)) {
        j.block = ShotBlock::CuePath;
        return j;
    }
    if (!(j.cut < 90.0) || Length(aim - object) <= 0.0) {
        j.block = ShotBlock::Cut;
        return j;
    }
    j.open = true;
    return j;
}

// Whether the object ball leaving `object` along `dir` drops into pocket `pocket`, by the table's pot
// rule. A ball already past the cushion lines (in a pocket's jaws) has no mouth left to pass: only the
// capture radius counts for it.
bool Drops(const TableGeometry& table, Vec2 object, Vec2 dir, int pocket) {
    if (!OnCloth(table, object)) {
        const Vec2 rel = table.pockets[pocket] - object;
        const double ahead = Dot(rel, dir);
        const double off2 = Dot(rel, rel) - ahead * ahead;
        return ahead >= 0.0 && off2 <= table.CaptureRadius() * table.CaptureRadius();
    }
    const PathEvent e = FirstEvent(table, object, dir, {});
    return e.kind == PathEvent::Kind::Pocket && e.index == pocket;
}

// Off one cushion: whether the object ball leaving along `dir` bounces off cushion `cushion` once and
// then drops into pocket `pocket`, as the table sends it.
bool DropsOffCushion(const TableGeometry& table, Vec2 object, Vec2 dir, int cushion, int pocket) {
    const TracedPath path = TracePath(table, object, dir, {}, 1, -1.0);
    if (path.cushions != 1 || path.end.kind != PathEvent::Kind::Pocket || path.end.index != pocket) return false;
    // The bounce was off that cushion: its point lies on that cushion's line.
    const CushionLines& c = table.cushions;
    const double line = cushion == 0 ? c.left : cushion == 1 ? c.top : cushion == 2 ? c.right : c.bottom;
    const Vec2 bounce = path.points[1];
    return std::abs((cushion == 0 || cushion == 2 ? bounce.x : bounce.y) - line) < 1e-6;
}

// The margin of the cut, in degrees, counting only the object ball's directions (relative to the one
// towards `aim`) for which `drops` says it drops.
template <typename Drop>
double Margin(Vec2 cue, Vec2 object, Vec2 aim, double radius, double capture, Drop drops) {
    const double toPocket = Length(aim - object), toObject = Length(object - cue);
    const double touch = 2.0 * radius;
    if (!(radius > 0.0) || toPocket <= 0.0 || toObject <= touch) return 0.0;
    const Vec2 contact = ContactFor(object, aim, radius);
    if (!(AngleBetween(contact - cue, aim - object) < 90.0)) return 0.0;

    // Cue direction a (radians, from the line cue -> object): the cue ball's centre passes the object's
    // at the offset toObject * sin a, the discs touch with their centres' line at asin(offset / 2R) from
    // the cue ball's travel, and the object ball leaves along that line. Relative to the pocket's
    // direction its direction is f(a), which falls steadily from one grazing hit (a = -graze) to the
    // other (a = graze).
    const double base = std::atan2(object.y - cue.y, object.x - cue.x);
    const double pocketAngle = std::atan2(aim.y - object.y, aim.x - object.x);
    const double aimed = std::atan2(contact.y - cue.y, contact.x - cue.x);
    auto wrap = [](double v) { return std::remainder(v, 2.0 * kPi); };
    const double a0 = wrap(aimed - base);
    const double g = wrap(base - pocketAngle);
    const double graze = std::asin(touch / toObject);
    auto leaves = [&](double a) { return g + a - std::asin(std::clamp(toObject * std::sin(a) / touch, -1.0, 1.0)); };
    const double turn = 2.0 * kPi * std::round(leaves(a0) / (2.0 * kPi));  // f(a0) is the pocket's direction
    auto f = [&](double a) { return leaves(a) - turn; };

    // The ball drops while its path passes within the capture radius of the pocket's centre, and where
    // the table says so: a cushion beside the path takes away the directions that meet it first.
    const double window = capture >= toPocket ? kPi / 2.0 : std::asin(capture / toPocket);
    if (!drops(pocketAngle)) return 0.0;
    auto edge = [&](double end) {
        if (drops(pocketAngle + end)) return end;
        double in = 0.0, out = end;
        for (int i = 0; i < 60; ++i) {
            const double m = 0.5 * (in + out);
            (drops(pocketAngle + m) ? in : out) = m;
        }
        return in;
    };
    const double below = edge(-window), above = edge(window);

    // Where f reaches `target` between a0 and `end` (f falls with a); the grazing hit when it never does.
    auto solve = [&](double end, double target) {
        const bool rising = end > a0;
        if (rising ? f(end) >= target : f(end) <= target) return end;
        double lo = a0, hi = end;
        for (int i = 0; i < 200 && lo != hi; ++i) {
            const double m = 0.5 * (lo + hi);
            if (m == lo || m == hi) break;
            if (rising ? f(m) > target : f(m) < target) lo = m;
            else hi = m;
        }
        return 0.5 * (lo + hi);
    };
    const double up = solve(graze, below) - a0;
    const double down = a0 - solve(-graze, above);
    return std::max(std::min(up, down), 0.0) * kDegrees;
}

}  // namespace

double ShotMargin(Vec2 cue, Vec2 object, Vec2 pocket, double radius) {
    return Margin(cue, object, pocket, radius, kPocketCaptureRadii * radius, [](double) { return true; });
}

double ShotMargin(Vec2 cue, Vec2 object, int pocket, const TableGeometry& table) {
    if (pocket < 1 || pocket > 6) return 0.0;
    return Margin(cue, object, table.pockets[pocket], table.radius, table.CaptureRadius(),
                  [&](double angle) { return Drops(table, object, Direction(angle), pocket); });
}

ShotAdvice AdviseShot(const BallMap& map, Vec2 object, const Vec2 pocketCentres[7], double radius,
                      const CushionLines& cushions) {
    ShotAdvice advice;
    advice.object = object;
    if (map.cueBall < 0 || map.cueBall >= int(map.balls.size()) || !(radius > 0.0)) return advice;
    // The map's ball at the locator's centre is the object ball.
    double nearest = radius * radius;
    for (std::size_t i = 0; i < map.balls.size(); ++i) {
        const double dx = map.balls[i].x - object.x, dy = map.balls[i].y - object.y;
        if (dx * dx + dy * dy <= nearest) {
            nearest = dx * dx + dy * dy;
            advice.objectBall = int(i);
        }
    }
    if (advice.objectBall == map.cueBall) return advice;
    const MappedBall& cueBall = map.balls[std::size_t(map.cueBall)];
    advice.cue = {cueBall.x, cueBall.y};
    advice.given = true;

    std::vector<Vec2> others;  // every ball but the object ball and the cue ball
    for (std::size_t i = 0; i < map.balls.size(); ++i)
        if (int(i) != advice.objectBall && int(i) != map.cueBall) others.push_back({map.balls[i].x, map.balls[i].y});
    TableGeometry table;
    table.radius = radius;
    for (int p = 1; p <= 6; ++p) table.pockets[p] = pocketCentres[p];
    table.cushions = cushions;

    double bestDistance = 0.0;
    for (int p = 1; p <= 6; ++p) {
        const Vec2 pocket = pocketCentres[p];
        // The object ball's way: no ball on it, and it drops into this pocket through the mouth rather
        // than meeting a cushion first (a shallow shot along a cushion, a ball frozen on one).
        const Vec2 toPocket = pocket - object;
        const bool clear = ClearPath(table, object, pocket, others) && Length(toPocket) > 0.0 &&
                           Drops(table, object, toPocket * (1.0 / Length(toPocket)), p);
        const Judged j = Judge(table, advice.cue, object, pocket, clear, others);
        PocketShot& shot = advice.pockets[p];
        shot.open = j.open;
        shot.block = j.block;
        shot.contact = j.contact;
        shot.cutDegrees = j.cut;
        shot.marginDegrees = ShotMargin(advice.cue, object, p, table);
        if (!shot.open) continue;
        const double distance = Length(pocket - object);
        const PocketShot* best = advice.chosen ? &advice.pockets[advice.chosen] : nullptr;
        if (!best || shot.marginDegrees > best->marginDegrees + kSameMargin ||
            (std::abs(shot.marginDegrees - best->marginDegrees) <= kSameMargin && distance < bestDistance)) {
            advice.chosen = p;
            bestDistance = distance;
        }
    }

    if (!advice.chosen && cushions.measured) {
        // Off one cushion: aimed at the pocket mirrored across the line the ball's centre meets the
        // cushion on. After the hit the cue ball stands at the contact point, in the way of both legs.
        double bestLength = 0.0;
        for (int p = 1; p <= 6; ++p) {
            const Vec2 pocket = pocketCentres[p];
            for (int k = 0; k < 4; ++k) {
                const bool vertical = k == 0 || k == 2;  // the line is x = const
                const double line = k == 0 ? cushions.left : k == 1 ? cushions.top : k == 2 ? cushions.right
                                                                                            : cushions.bottom;
                const double inward = k < 2 ? 1.0 : -1.0;
                const double objectSide = (vertical ? object.x : object.y) - line;
                const double pocketSide = (vertical ? pocket.x : pocket.y) - line;
                if (objectSide * inward <= 0.0 || pocketSide * inward <= 0.0) continue;
                const Vec2 mirrored = vertical ? Vec2{2.0 * line - pocket.x, pocket.y}
                                               : Vec2{pocket.x, 2.0 * line - pocket.y};
                const double s = objectSide / (objectSide + pocketSide);  // of the way to the mirror
                const Vec2 bounce = object + (mirrored - object) * s;
                if (!OnStraightPart(cushions, k, vertical ? bounce.y : bounce.x)) continue;
                std::vector<Vec2> legBalls = others;
                legBalls.push_back(ContactFor(object, mirrored, radius));
                const Vec2 dir = (mirrored - object) * (1.0 / Length(mirrored - object));
                const TracedPath path = TracePath(table, object, dir, legBalls, 1, -1.0);
                const bool clear = path.cushions == 1 && path.end.kind == PathEvent::Kind::Pocket &&
                                   path.end.index == p;
                const Judged j = Judge(table, advice.cue, object, mirrored, clear, others);
                if (!j.open) continue;
                const double margin =
                    Margin(advice.cue, object, mirrored, radius, table.CaptureRadius(),
                           [&](double angle) { return DropsOffCushion(table, object, Direction(angle), k, p); });
                const double length = Length(mirrored - object);
                RouteShot& best = advice.route;
                if (!best.Open() || margin > best.marginDegrees + kSameMargin ||
                    (std::abs(margin - best.marginDegrees) <= kSameMargin && length < bestLength)) {
                    best = RouteShot{};
                    best.kind = RouteKind::Bank;
                    best.pocket = p;
                    best.cushions = 1;
                    best.cushion[0] = k;
                    best.bounces[0] = bounce;
                    best.contact = j.contact;
                    best.cutDegrees = j.cut;
                    best.marginDegrees = margin;
                    bestLength = length;
                }
            }
        }
    }

    // The stun path of the chosen shot: the cue ball keeps only its motion across the object ball's path.
    const bool pocketShot = advice.chosen != 0;
    if (pocketShot || advice.route.Open()) {
        const Vec2 contact = pocketShot ? advice.pockets[advice.chosen].contact : advice.route.contact;
        const double cut = pocketShot ? advice.pockets[advice.chosen].cutDegrees : advice.route.cutDegrees;
        const Vec2 along = object - contact;  // the object ball's path, 2R long
        const Vec2 travel = contact - advice.cue;
        const double travelLength = Length(travel);
        if (cut >= kStraightCutDegrees && travelLength > 0.0) {
            const Vec2 u = along * (1.0 / Length(along));
            const Vec2 t = travel * (1.0 / travelLength);
            Vec2 keep = t - u * Dot(t, u);
            keep = keep * (1.0 / Length(keep));
            // It ends at the first ball or cushion, or drops into a pocket whose mouth it runs into.
            const PathEvent end = FirstEvent(table, contact, keep, others);
            if (end.kind != PathEvent::Kind::None) {
                advice.stunPath = true;
                advice.stunEnd = end.at;
                if (end.kind == PathEvent::Kind::Pocket) advice.stunPocket = end.index;
            }
        }
    }
    return advice;
}

}  // namespace qjx
