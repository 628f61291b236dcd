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

// A ball's centre closer than two radii to the segment from `from` to `to`, lying ahead of `from`.
bool Blocked(Vec2 from, Vec2 to, const std::vector<Vec2>& balls, double radius) {
    const Vec2 d = to - from;
    const double length = Length(d);
    if (length <= 0.0) return false;
    const Vec2 u = d * (1.0 / length);
    const double reach = 2.0 * radius;
    for (const Vec2 b : balls) {
        const double along = Dot(b - from, u);
        if (along <= 0.0) continue;  // behind the moving ball, or beside it at its start
        const double gap = along >= length ? Length(b - to) : std::abs(u.x * (b.y - from.y) - u.y * (b.x - from.x));
        if (gap < reach) return true;
    }
    return false;
}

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

struct Judged {
    bool open = false;
    ShotBlock block = ShotBlock::None;
    Vec2 contact;
    double cut = 0.0;
};

// The rules for one shot of the object ball along `first` (its first leg towards `aim`); `legs` are the
// object ball's legs, each checked against `inTheWay`.
Judged Judge(Vec2 cue, Vec2 object, Vec2 aim, const std::vector<std::pair<Vec2, Vec2>>& legs,
             const std::vector<Vec2>& inTheWay, const std::vector<Vec2>& legBalls, double radius) {
    Judged j;
    j.contact = ContactFor(object, aim, radius);
    j.cut = AngleBetween(j.contact - cue, aim - object);
    for (const auto& [from, to] : legs)
        if (Blocked(from, to, legBalls, radius)) {
            j.block = ShotBlock::ObjectPath;
            return j;
        }
    if (Blocked(cue, j.contact, inTheWay, radius)) {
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

// How far the cue ball's centre travels from `from` along unit `dir` before it meets a cushion line or
// another ball; negative when nothing stops it.
double StunReach(Vec2 from, Vec2 dir, const std::vector<Vec2>& balls, double radius, const CushionLines& cushions) {
    double reach = -1.0;
    auto take = [&](double t) {
        if (t >= 0.0 && (reach < 0.0 || t < reach)) reach = t;
    };
    if (cushions.measured) {
        if (dir.x < 0.0) take(std::max((cushions.left - from.x) / dir.x, 0.0));
        if (dir.x > 0.0) take(std::max((cushions.right - from.x) / dir.x, 0.0));
        if (dir.y < 0.0) take(std::max((cushions.top - from.y) / dir.y, 0.0));
        if (dir.y > 0.0) take(std::max((cushions.bottom - from.y) / dir.y, 0.0));
    }
    const double touch = 2.0 * radius;
    for (const Vec2 b : balls) {
        const Vec2 rel = b - from;
        const double along = Dot(rel, dir);
        if (along <= 0.0) continue;
        const double off2 = Dot(rel, rel) - along * along;
        if (off2 >= touch * touch) continue;
        take(std::max(along - std::sqrt(touch * touch - off2), 0.0));
    }
    return reach;
}

}  // namespace

double ShotMargin(Vec2 cue, Vec2 object, Vec2 pocket, double radius) {
    const double toPocket = Length(pocket - object), toObject = Length(object - cue);
    const double touch = 2.0 * radius;
    if (!(radius > 0.0) || toPocket <= 0.0 || toObject <= touch) return 0.0;
    const Vec2 contact = ContactFor(object, pocket, radius);
    if (!(AngleBetween(contact - cue, pocket - object) < 90.0)) return 0.0;

    // Cue direction a (radians, from the line cue -> object): the cue ball's centre passes the object's
    // at the offset toObject * sin a, the discs touch with their centres' line at asin(offset / 2R) from
    // the cue ball's travel, and the object ball leaves along that line. Relative to the pocket's
    // direction its direction is f(a), which falls steadily from one grazing hit (a = -graze) to the
    // other (a = graze).
    const double base = std::atan2(object.y - cue.y, object.x - cue.x);
    const double pocketAngle = std::atan2(pocket.y - object.y, pocket.x - object.x);
    const double aimed = std::atan2(contact.y - cue.y, contact.x - cue.x);
    auto wrap = [](double v) { return std::remainder(v, 2.0 * kPi); };
    const double a0 = wrap(aimed - base);
    const double g = wrap(base - pocketAngle);
    const double graze = std::asin(touch / toObject);
    auto leaves = [&](double a) { return g + a - std::asin(std::clamp(toObject * std::sin(a) / touch, -1.0, 1.0)); };
    const double turn = 2.0 * kPi * std::round(leaves(a0) / (2.0 * kPi));  // f(a0) is the pocket's direction
    auto f = [&](double a) { return leaves(a) - turn; };

    // The ball drops while its path passes within the capture radius of the pocket's centre.
    const double capture = kPocketCaptureRadii * radius;
    const double window = capture >= toPocket ? kPi / 2.0 : std::asin(capture / toPocket);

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
    const double up = solve(graze, -window) - a0;
    const double down = a0 - solve(-graze, window);
    return std::max(std::min(up, down), 0.0) * kDegrees;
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

    double bestDistance = 0.0;
    for (int p = 1; p <= 6; ++p) {
        const Vec2 pocket = pocketCentres[p];
        const Judged j = Judge(advice.cue, object, pocket, {{object, pocket}}, others, others, radius);
        PocketShot& shot = advice.pockets[p];
        shot.open = j.open;
        shot.block = j.block;
        shot.contact = j.contact;
        shot.cutDegrees = j.cut;
        shot.marginDegrees = ShotMargin(advice.cue, object, pocket, radius);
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
                const Judged j = Judge(advice.cue, object, mirrored, {{object, bounce}, {bounce, pocket}}, others,
                                       legBalls, radius);
                if (!j.open) continue;
                const double margin = ShotMargin(advice.cue, object, mirrored, radius);
                const double length = Length(mirrored - object);
                BankShot& best = advice.bank;
                if (!best.open || margin > best.marginDegrees + kSameMargin ||
                    (std::abs(margin - best.marginDegrees) <= kSameMargin && length < bestLength)) {
                    best = BankShot{true, p, k, bounce, j.contact, j.cut, margin};
                    bestLength = length;
                }
            }
        }
    }

    // The stun path of the chosen shot: the cue ball keeps only its motion across the object ball's path.
    const bool pocketShot = advice.chosen != 0;
    if (pocketShot || advice.bank.open) {
        const Vec2 contact = pocketShot ? advice.pockets[advice.chosen].contact : advice.bank.contact;
        const double cut = pocketShot ? advice.pockets[advice.chosen].cutDegrees : advice.bank.cutDegrees;
        const Vec2 along = object - contact;  // the object ball's path, 2R long
        const Vec2 travel = contact - advice.cue;
        const double travelLength = Length(travel);
        if (cut >= kStraightCutDegrees && travelLength > 0.0) {
            const Vec2 u = along * (1.0 / Length(along));
            const Vec2 t = travel * (1.0 / travelLength);
            Vec2 keep = t - u * Dot(t, u);
            keep = keep * (1.0 / Length(keep));
            const double reach = StunReach(contact, keep, others, radius, cushions);
            if (reach >= 0.0) {
                advice.stunPath = true;
                advice.stunEnd = contact + keep * reach;
            }
        }
    }
    return advice;
}

}  // namespace qjx
