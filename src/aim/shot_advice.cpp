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

// ---- routes off the cushions --------------------------------------------------------------------

// The cushions a route bounces off, in order.
struct Cushions {
    int count = 0;
    int k[2] = {};
};

// Every way of bouncing off `count` cushions, one after the other (never the same one twice running).
std::vector<Cushions> Sequences(int count) {
    std::vector<Cushions> all;
    for (int a = 0; a < 4; ++a) {
        if (count == 1) all.push_back({1, {a, 0}});
        for (int b = 0; b < 4 && count == 2; ++b)
            if (b != a) all.push_back({2, {a, b}});
    }
    return all;
}

bool Vertical(int cushion) { return cushion == 0 || cushion == 2; }

double LineOf(const CushionLines& c, int cushion) {
    return cushion == 0 ? c.left : cushion == 1 ? c.top : cushion == 2 ? c.right : c.bottom;
}

Vec2 Mirror(const CushionLines& c, int cushion, Vec2 p) {
    const double line = LineOf(c, cushion);
    return Vertical(cushion) ? Vec2{2.0 * line - p.x, p.y} : Vec2{p.x, 2.0 * line - p.y};
}

// Where to aim from the start so that the path off `seq` runs through `target`: the target mirrored across
// the last cushion's line first, the first cushion's last.
Vec2 AimImage(const CushionLines& c, const Cushions& seq, Vec2 target) {
    for (int i = seq.count - 1; i >= 0; --i) target = Mirror(c, seq.k[i], target);
    return target;
}

// The start as the end of the route sees it once the table is unfolded across the route's cushions: the
// route becomes the straight line from here.
Vec2 StartImage(const CushionLines& c, const Cushions& seq, Vec2 start) {
    for (int i = 0; i < seq.count; ++i) start = Mirror(c, seq.k[i], start);
    return start;
}

// A direction in the unfolded table as the real path's first leg has it: each mirror turns one component.
Vec2 FirstLeg(const Cushions& seq, Vec2 unfolded) {
    for (int i = 0; i < seq.count; ++i) (Vertical(seq.k[i]) ? unfolded.x : unfolded.y) *= -1.0;
    return unfolded;
}

// The path bounced off exactly the cushions of `seq`, in order.
bool Bounced(const FollowedPath& path, const Cushions& seq) {
    if (path.cushions != seq.count) return false;
    for (int i = 0; i < seq.count; ++i)
        if (path.cushion[i] != seq.k[i]) return false;
    return true;
}

// Off the cushions: whether the object ball leaving along `dir` bounces off those of `seq` and then drops
// into pocket `pocket`, as the table sends it.
bool DropsOffCushions(const TableGeometry& table, Vec2 object, Vec2 dir, const Cushions& seq, int pocket) {
    const FollowedPath path = FollowPath(table, object, dir, {}, seq.count);
    return Bounced(path, seq) && path.end.kind == PathEvent::Kind::Pocket && path.end.index == pocket;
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

namespace {

// A kick's path meets the object ball this close to the contact point it was aimed at, or it met the ball
// elsewhere (a cut of 90° or more comes in on the far side).
constexpr double kArrives = 1e-3;
// The way out: first directions tried across the object ball's width, then each edge of the widest run of
// good ones found by halving.
constexpr int kWayOutSamples = 16;
constexpr int kEdgeSteps = 14;

// What the routes off the cushions are looked for among: the balls as the aim's map has them.
struct RouteSearch {
    const TableGeometry& table;
    Vec2 cue, object;
    const std::vector<Vec2>& others;  // every ball but the object ball and the cue ball
    std::vector<Vec2> withObject;     // the same and the object ball, last: what the cue ball can meet
    std::vector<Vec2> withContact;    // the same as others and the cue ball standing at a contact point, last
    int ObjectIndex() const { return int(withObject.size()) - 1; }
};

// Of two routes off as many cushions, whether `candidate` beats `best`: the larger margin; equal margins, the
// nearer pocket; then the lower one (found first).
bool Beats(const RouteShot& candidate, const RouteShot& best, const RouteSearch& r) {
    if (!best.Open()) return true;
    if (candidate.marginDegrees > best.marginDegrees + kSameMargin) return true;
    if (candidate.marginDegrees < best.marginDegrees - kSameMargin) return false;
    const double near = Length(r.table.pockets[candidate.pocket] - r.object);
    const double far = Length(r.table.pockets[best.pocket] - r.object);
    return near < far || (near == far && candidate.pocket < best.pocket);
}

RouteShot Route(RouteKind kind, int pocket, const Cushions& seq, const FollowedPath& path, Vec2 contact, double cut) {
    RouteShot route;
    route.kind = kind;
    route.pocket = pocket;
    route.cushions = seq.count;
    for (int i = 0; i < seq.count; ++i) {
        route.cushion[i] = seq.k[i];
        route.bounces[i] = path.bounces[i];
    }
    route.contact = contact;
    route.cutDegrees = cut;
    return route;
}

// The object ball off the cushions of `seq` into pocket `p`, the cue ball straight to the contact point.
bool Bank(RouteSearch& r, const Cushions& seq, int p, RouteShot& out) {
    const TableGeometry& t = r.table;
    const Vec2 aim = AimImage(t.cushions, seq, t.pockets[p]);
    const Vec2 dir = Unit(aim - r.object);
    if (Length(dir) == 0.0) return false;
    // After the hit the cue ball stands at the contact point, in the way of every leg.
    r.withContact.back() = ContactFor(r.object, aim, t.radius);
    const FollowedPath path = FollowPath(t, r.object, dir, r.withContact, seq.count);
    if (!Bounced(path, seq) || path.end.kind != PathEvent::Kind::Pocket || path.end.index != p) return false;
    const Judged j = Judge(t, r.cue, r.object, aim, true, r.others);
    if (!j.open) return false;
    out = Route(RouteKind::Bank, p, seq, path, j.contact, j.cut);
    out.marginDegrees = Margin(r.cue, r.object, aim, t.radius, t.CaptureRadius(), [&](double angle) {
        return DropsOffCushions(t, r.object, Direction(angle), seq, p);
    });
    return true;
}

// The cue ball off the cushions of `seq` onto the contact point `contact` of pocket `p`, whose object path
// is clear: each leg clear of balls, the object ball too until the last, each bounce on a straight part,
// arriving with a cut below 90°. Its margin is the straight shot's from the cue ball mirrored across the
// route's cushions, where the kick is a straight line; strayed paths are not checked again for balls.
bool Kick(const RouteSearch& r, const Cushions& seq, int p, Vec2 contact, RouteShot& out) {
    const TableGeometry& t = r.table;
    const Vec2 dir = Unit(AimImage(t.cushions, seq, contact) - r.cue);
    if (Length(dir) == 0.0) return false;
    const FollowedPath path = FollowPath(t, r.cue, dir, r.withObject, seq.count);
    if (!Bounced(path, seq) || path.end.kind != PathEvent::Kind::Ball || path.end.index != r.ObjectIndex() ||
        Length(path.end.at - contact) > kArrives)
        return false;
    const double cut = AngleBetween(contact - path.bounces[seq.count - 1], t.pockets[p] - r.object);
    if (!(cut < 90.0)) return false;
    out = Route(RouteKind::Kick, p, seq, path, contact, cut);
    out.marginDegrees = ShotMargin(StartImage(t.cushions, seq, r.cue), r.object, p, t);
    return true;
}

// The best bank or kick off `count` cushions, or none.
RouteShot BestRoute(RouteSearch& r, const ShotAdvice& advice, int count) {
    RouteShot best;
    const std::vector<Cushions> sequences = Sequences(count);
    for (int p = 1; p <= 6; ++p) {
        const PocketShot& direct = advice.pockets[p];
        // The object ball's own way to the pocket is clear and the contact point on the cloth: only the cue
        // ball's way fails. And no other ball stands where the cue ball would have to be.
        bool kick = direct.block == ShotBlock::CuePath || direct.block == ShotBlock::Cut;
        for (const Vec2 b : r.others)
            if (Length(b - direct.contact) < 2.0 * r.table.radius) kick = false;
        for (const Cushions& seq : sequences) {
            RouteShot route;
            if (Bank(r, seq, p, route) && Beats(route, best, r)) best = route;
            if (kick && Kick(r, seq, p, direct.contact, route) && Beats(route, best, r)) best = route;
        }
    }
    return best;
}

// Nothing pots: of the straight path and those off one or two cushions, the one whose range of first
// directions that touch the object ball before any other ball is widest, aimed along its middle. Equal
// ranges: fewer cushions.
RouteShot WayOut(const RouteSearch& r) {
    const TableGeometry& t = r.table;
    struct Candidate {
        Cushions seq;
        Vec2 from;     // the cue ball in the table unfolded across the route's cushions
        double half;   // the object ball's half-width seen from there
    };
    std::vector<Candidate> candidates;
    std::vector<Cushions> all{Cushions{}};
    for (int count = 1; count <= 2; ++count)
        for (const Cushions& seq : Sequences(count)) all.push_back(seq);
    for (const Cushions& seq : all) {
        const Vec2 from = StartImage(t.cushions, seq, r.cue);
        const double distance = Length(r.object - from);
        if (distance > 0.0) candidates.push_back({seq, from, std::asin(std::min(1.0, 2.0 * t.radius / distance))});
    }
    // No range is wider than the ball it aims at: the widest balls first, and once one cannot beat the best
    // range found, none after it can.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.half > b.half; });

    RouteShot best;
    double bestWidth = 0.0;
    for (const Candidate& c : candidates) {
        if (2.0 * c.half < bestWidth - kSameMargin) break;
        auto follow = [&](double angle) { return FollowPath(t, r.cue, FirstLeg(c.seq, Direction(angle)), r.withObject, c.seq.count); };
        // The cue ball meets the object ball after exactly the route's bounces, before any other ball.
        auto touches = [&](const FollowedPath& path) {
            return Bounced(path, c.seq) && path.end.kind == PathEvent::Kind::Ball && path.end.index == r.ObjectIndex();
        };
        auto good = [&](double angle) { return touches(follow(angle)); };
        const double centre = std::atan2(r.object.y - c.from.y, r.object.x - c.from.x);
        const double step = 2.0 * c.half / kWayOutSamples;
        auto sample = [&](int i) { return centre - c.half + (i + 0.5) * step; };
        int runFrom = -1, runTo = -1;  // the longest run of good samples
        for (int i = 0, start = -1; i < kWayOutSamples; ++i) {
            if (!good(sample(i))) {
                start = -1;
                continue;
            }
            if (start < 0) start = i;
            if (runFrom < 0 || i - start > runTo - runFrom) runFrom = start, runTo = i;
        }
        if (runFrom < 0) continue;
        auto edge = [&](double in, double out) {
            for (int i = 0; i < kEdgeSteps; ++i) {
                const double m = 0.5 * (in + out);
                (good(m) ? in : out) = m;
            }
            return in;
        };
        const double lo = edge(sample(runFrom), runFrom == 0 ? centre - c.half : sample(runFrom - 1));
        const double hi = edge(sample(runTo), runTo == kWayOutSamples - 1 ? centre + c.half : sample(runTo + 1));
        const double width = hi - lo;
        if (!(width > bestWidth + kSameMargin ||
              (width >= bestWidth - kSameMargin && best.Open() && c.seq.count < best.cushions)))
            continue;
        const double middle = 0.5 * (lo + hi);
        const FollowedPath path = follow(middle);
        if (!touches(path)) continue;  // the edges met but the middle did not: a sliver
        const Vec2 last = c.seq.count > 0 ? path.bounces[c.seq.count - 1] : r.cue;
        best = Route(RouteKind::WayOut, 0, c.seq, path, path.end.at, AngleBetween(path.end.at - last, r.object - path.end.at));
        best.marginDegrees = width * kDegrees;
        bestWidth = width;
    }
    return best;
}

}  // namespace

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
        RouteSearch search{table, advice.cue, object, others, others, others};
        search.withObject.push_back(object);
        search.withContact.push_back({});
        // Off one cushion before off two: the best bank or kick by margin.
        for (int count = 1; count <= 2 && !advice.route.Open(); ++count) advice.route = BestRoute(search, advice, count);
        if (!advice.route.Open()) advice.route = WayOut(search);
    }

    // The stun path of the chosen shot: the cue ball keeps only its motion across the object ball's path.
    const bool pocketShot = advice.chosen != 0;
    const RouteShot& route = advice.route;
    if (pocketShot || route.kind == RouteKind::Bank || route.kind == RouteKind::Kick) {
        const Vec2 contact = pocketShot ? advice.pockets[advice.chosen].contact : route.contact;
        const double cut = pocketShot ? advice.pockets[advice.chosen].cutDegrees : route.cutDegrees;
        const Vec2 along = object - contact;  // the object ball's path, 2R long
        // A kick comes in from its last cushion.
        const Vec2 from = !pocketShot && route.CueBounces() ? route.bounces[route.cushions - 1] : advice.cue;
        const Vec2 travel = contact - from;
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
