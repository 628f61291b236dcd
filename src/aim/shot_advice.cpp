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
// rule (a ball already in the pocket's jaws is followed from where it stands).
bool Drops(const TableGeometry& table, Vec2 object, Vec2 dir, int pocket) {
    const PathEvent e = FirstEvent(table, object, dir, {});
    return e.kind == PathEvent::Kind::Pocket && e.index == pocket;
}

// ---- routes off the cushions --------------------------------------------------------------------

using Cushions = CushionSequence;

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

// Where to aim from the start so that the path off `seq` runs through `target`: the target in the table
// unfolded across the route's cushions.
Vec2 AimImage(const CushionLines& c, const Cushions& seq, Vec2 target) { return Unfolded(c, seq, seq.count, target); }

// A direction of the unfolded table as the real path has it after the route's bounces, and back: each
// mirror turns one component.
Vec2 Refolded(const Cushions& seq, Vec2 unfolded) {
    for (int i = 0; i < seq.count; ++i) (seq.k[i] == 0 || seq.k[i] == 2 ? unfolded.x : unfolded.y) *= -1.0;
    return unfolded;
}

// The path bounced off exactly the cushions of `seq`, in order.
bool Bounced(const FollowedPath& path, const Cushions& seq) {
    if (path.cushions != seq.count) return false;
    for (int i = 0; i < seq.count; ++i)
        if (path.cushion[i] != seq.k[i]) return false;
    return true;
}

// The signed angle from `from` to `to`, radians (growing from +x towards +y).
double Turn(Vec2 from, Vec2 to) { return std::atan2(from.x * to.y - from.y * to.x, Dot(from, to)); }

// Just off an edge: far below any range that matters, far above the rounding of the angles.
constexpr double kOffEdge = 1e-10;

// Where between `in` (good) and `out` (not) the directions stop being good, by halving.
template <typename Good>
double Halved(double in, double out, Good good) {
    for (int i = 0; i < 60; ++i) {
        const double m = 0.5 * (in + out);
        (good(m) ? in : out) = m;
    }
    return in;
}

// The end of a good range whose last edge `edge` lies between the good direction `in` and the failed
// one `out`: the edge itself when the directions change there; else (something changed between two of
// the edges, as where a ball in a pocket's jaws comes to be met before the pocket) where they change.
template <typename Good>
double RangeEnd(double in, double edge, double out, Good good) {
    const double way = out > in ? 1.0 : -1.0;
    if ((edge == in || good(edge - way * kOffEdge)) && !good(edge + way * kOffEdge)) return edge;
    return Halved(in, out, good);
}

// The unbroken run of good directions around the one aimed at (0), as angles from it, when what is met
// changes only at `edges` (within `half` of it): one direction tried between each two neighbouring edges,
// outwards from the aimed one, until one fails; `careful` (see EdgeDirections): each range's ends too.
// False when the aimed direction itself is not good.
template <typename Good>
bool RunAround(std::vector<double>& edges, double half, bool careful, Good good, double& lo, double& hi) {
    if (!good(0.0)) return false;
    std::sort(edges.begin(), edges.end());
    auto walk = [&](double way) {
        double prev = 0.0, tried = 0.0;  // the last edge passed, the last direction found good
        auto step = [&](double e) {
            if (careful && !good(prev + way * kOffEdge)) {
                prev = RangeEnd(tried, prev, prev + way * kOffEdge, good);
                return false;
            }
            const double m = 0.5 * (prev + e);
            if (!good(m)) {
                prev = RangeEnd(tried, prev, m, good);
                return false;
            }
            if (careful && !good(e - way * kOffEdge)) {
                prev = Halved(m, e - way * kOffEdge, good);
                return false;
            }
            prev = e;
            tried = m;
            return true;
        };
        if (way > 0) {
            for (const double e : edges)
                if (e > prev && !step(e)) return prev;
        } else {
            for (auto it = edges.rbegin(); it != edges.rend(); ++it)
                if (*it < prev && !step(*it)) return prev;
        }
        const double end = way * half;
        if (prev != end && !step(end)) return prev;
        return RangeEnd(tried, end, end + way * kOffEdge, good);
    };
    hi = walk(1.0);
    lo = walk(-1.0);
    return true;
}

// A shot followed for real: the cue ball from `cue` off the cushions of `cueSeq` onto the object ball at
// `object`, which leaves along the line of centres at the touch, off the cushions of `objectSeq` into
// `pocket`.
struct Shot {
    Vec2 cue, object;
    Cushions cueSeq, objectSeq;
    int pocket = 0;
};

struct Sides {
    double plus = 0.0, minus = 0.0;  // degrees
    double Smaller() const { return std::min(plus, minus); }
};

// How far the cue ball's first direction may turn each way from the aimed one, every direction between
// still potting the object ball with every other ball in its place and the cue ball standing where it
// touched the object ball: the cue ball's path, off exactly its cushions, meets the object ball before any other
// ball, cushion or pocket, and the object ball's path, off exactly its cushions, drops into the pocket
// before it meets anything else. Each path's own run of good directions ends where what it meets changes
// (EdgeDirections), one tried between each two such edges; the object ball's direction, exact for two
// equal discs, falls steadily as the cue ball's turns, so the object ball's run is mapped back by halving.
Sides Margins(const TableGeometry& t, const Shot& s, const std::vector<Vec2>& others) {
    const CushionLines& c = t.cushions;
    const double touch = 2.0 * t.radius;
    const Vec2 aim = AimImage(c, s.objectSeq, t.pockets[s.pocket]);
    const Vec2 objectImage = AimImage(c, s.cueSeq, s.object);
    const double toPocket = Length(aim - s.object), toObject = Length(objectImage - s.cue);
    if (!(t.radius > 0.0) || toPocket <= 0.0 || toObject <= touch) return {};
    const Vec2 contact = ContactFor(s.object, aim, t.radius);
    const Vec2 contactImage = AimImage(c, s.cueSeq, contact);
    const Vec2 leaving = Unit(aim - s.object);  // the object ball's first leg
    if (!(AngleBetween(contactImage - s.cue, Refolded(s.cueSeq, leaving)) < 90.0)) return {};

    // The object ball's run, in its own directions from the aimed one, among the other balls (the cue ball,
    // standing where it touched, lies behind it; only off the cushions can it come back to it: below).
    const std::vector<Vec2>& objectBalls = others;
    const double objectAngle = std::atan2(leaving.y, leaving.x);
    const double capture = t.CaptureRadius();
    const double objectHalf = toPocket > capture ? std::asin(capture / toPocket) : kPi / 2.0;
    std::vector<double> edges;
    bool careful = EdgeDirections(t, s.object, s.objectSeq, objectBalls, -1, objectAngle, objectHalf, edges);
    auto pots = [&](double rel) {
        const FollowedPath path = FollowPath(t, s.object, Direction(objectAngle + rel), objectBalls, s.objectSeq.count);
        return Bounced(path, s.objectSeq) && path.end.kind == PathEvent::Kind::Pocket && path.end.index == s.pocket;
    };
    double objectLo = 0.0, objectHi = 0.0;
    if (!RunAround(edges, objectHalf, careful, pots, objectLo, objectHi)) return {};

    // The cue ball's run, in its first directions from the aimed one.
    std::vector<Vec2> cueBalls = others;
    cueBalls.push_back(s.object);
    const int target = int(cueBalls.size()) - 1;
    const double aimed = std::atan2(contactImage.y - s.cue.y, contactImage.x - s.cue.x);
    const double towards = std::atan2(objectImage.y - s.cue.y, objectImage.x - s.cue.x);
    const double graze = std::asin(touch / toObject);
    const double cueHalf = std::min(graze + std::abs(std::remainder(towards - aimed, 2.0 * kPi)), kPi / 2.0);
    edges.clear();
    careful = EdgeDirections(t, s.cue, s.cueSeq, cueBalls, target, aimed, cueHalf, edges);
    auto arrives = [&](double rel) {
        const FollowedPath path = FollowPath(t, s.cue, Direction(aimed + rel), cueBalls, s.cueSeq.count);
        return Bounced(path, s.cueSeq) && path.end.kind == PathEvent::Kind::Ball && path.end.index == target;
    };
    double cueLo = 0.0, cueHi = 0.0;
    if (!RunAround(edges, cueHalf, careful, arrives, cueLo, cueHi)) return {};

    // The object ball's direction, from its aimed one, for the cue ball's first direction `rel`: along the
    // line of centres where the discs touch in the unfolded table, turned back as its cushions turn it.
    const Vec2 rel0 = objectImage - s.cue;
    auto touchAt = [&](double rel) {
        const Vec2 u = Direction(aimed + rel);
        const double along = Dot(rel0, u), off2 = Dot(rel0, rel0) - along * along;
        return s.cue + u * (along - std::sqrt(std::max(touch * touch - off2, 0.0)));
    };
    auto leaves = [&](double rel) { return Turn(leaving, Refolded(s.cueSeq, Unit(objectImage - touchAt(rel)))); };
    auto inside = [&](double rel) {
        const double a = leaves(rel);
        return objectLo <= a && a <= objectHi;
    };
    // Off the cushions the object ball may come back to where the cue ball stands after the hit, which
    // moves with the cue ball's direction: tried at 48 steps across each side, the first that meets it
    // halved.
    auto missesCue = [&](double rel) {
        const Vec2 at = touchAt(rel);
        const std::vector<Vec2> cueBall{at};
        const FollowedPath path = FollowPath(t, s.object, Unit(s.object - at), cueBall, s.objectSeq.count);
        return path.end.kind != PathEvent::Kind::Ball;
    };
    auto side = [&](double end) {
        if (!inside(end)) end = Halved(0.0, end, inside);
        if (s.objectSeq.count == 0 || s.cueSeq.count != 0) return end;
        constexpr int kSteps = 48;
        for (int i = 1; i <= kSteps; ++i)
            if (!missesCue(end * i / kSteps)) return Halved(end * (i - 1) / kSteps, end * i / kSteps, missesCue);
        return end;
    };
    if (s.objectSeq.count > 0 && s.cueSeq.count == 0 && !missesCue(0.0)) return {};
    return {std::max(side(cueHi), 0.0) * kDegrees, std::max(-side(cueLo), 0.0) * kDegrees};
}

// The margins of the straight shot at `pocket` on `table` with no other ball.
Sides Straight(Vec2 cue, Vec2 object, int pocket, const TableGeometry& table) {
    return Margins(table, Shot{cue, object, {}, {}, pocket}, {});
}

}  // namespace

double ShotMargin(Vec2 cue, Vec2 object, Vec2 pocket, double radius) {
    TableGeometry open;  // no cushions, the one pocket everywhere
    open.radius = radius;
    for (int p = 1; p <= 6; ++p) open.pockets[p] = pocket;
    return Straight(cue, object, 1, open).Smaller();
}

double ShotMargin(Vec2 cue, Vec2 object, int pocket, const TableGeometry& table) {
    if (pocket < 1 || pocket > 6) return 0.0;
    return Straight(cue, object, pocket, table).Smaller();
}

namespace {

// A kick's path meets the object ball this close to the contact point it was aimed at, or it met the ball
// elsewhere (a cut of 90° or more comes in on the far side).
constexpr double kArrives = 1e-3;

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

void SetMargins(RouteShot& route, const Sides& m) {
    route.marginPlusDegrees = m.plus;
    route.marginMinusDegrees = m.minus;
    route.marginDegrees = m.Smaller();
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
    SetMargins(out, Margins(t, Shot{r.cue, r.object, {}, seq, p}, r.others));
    return true;
}

// The cue ball off the cushions of `seq` onto the contact point `contact` of pocket `p`, whose object path
// is clear: each leg clear of balls, the object ball too until the last, each bounce on a straight part,
// arriving with a cut below 90°. Its margin counts the first directions whose legs still bounce off the
// same straight parts and meet the object ball first, and that still pot it.
bool Kick(const RouteSearch& r, const Cushions& seq, int p, Vec2 contact, RouteShot& out) {
    const TableGeometry& t = r.table;
    const Vec2 dir = Unit(AimImage(t.cushions, seq, contact) - r.cue);
    if (Length(dir) == 0.0) return false;
    const FollowedPath path = FollowPath(t, r.cue, dir, r.withObject, seq.count);
    if (!Bounced(path, seq) || path.end.kind != PathEvent::Kind::Ball || path.end.index != r.ObjectIndex() ||
        Length(path.end.at - contact) > kArrives)
        return false;
    const double cut = AngleBetween(path.heading, t.pockets[p] - r.object);
    if (!(cut < 90.0)) return false;
    out = Route(RouteKind::Kick, p, seq, path, contact, cut);
    SetMargins(out, Margins(t, Shot{r.cue, r.object, seq, {}, p}, r.others));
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

// Nothing pots: of the straight path and those off one or two cushions, the one whose unbroken range of
// first directions that touch the object ball before any other ball is widest, aimed along its middle.
// Equal ranges: fewer cushions. Each range's edges are exact: what the path meets changes only at the
// directions EdgeDirections gives, and one direction is tried between each two of them.
RouteShot WayOut(const RouteSearch& r) {
    const TableGeometry& t = r.table;
    struct Candidate {
        Cushions seq;
        double centre;  // towards the object ball in the table unfolded across the route's cushions
        double half;    // the object ball's half-width seen from the cue ball there
    };
    std::vector<Candidate> candidates;
    std::vector<Cushions> all{Cushions{}};
    for (int count = 1; count <= 2; ++count)
        for (const Cushions& seq : Sequences(count)) all.push_back(seq);
    for (const Cushions& seq : all) {
        const Vec2 image = AimImage(t.cushions, seq, r.object) - r.cue;
        const double distance = Length(image);
        if (distance > 0.0) {
            const double half = std::asin(std::min(1.0, 2.0 * t.radius / distance));
            candidates.push_back({seq, std::atan2(image.y, image.x), half});
        }
    }
    // No range is wider than the ball it aims at: the widest balls first, and once one cannot beat the best
    // range found, none after it can.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.half > b.half; });

    RouteShot best;
    double bestWidth = 0.0;
    std::vector<double> edges;
    std::vector<unsigned char> good;  // per range: 1 good in the middle, 2 just inside its start, 4 its end
    for (const Candidate& c : candidates) {
        if (2.0 * c.half < bestWidth - kSameMargin) break;
        auto follow = [&](double rel) {
            return FollowPath(t, r.cue, Direction(c.centre + rel), r.withObject, c.seq.count);
        };
        // The cue ball meets the object ball after exactly the route's bounces, before any other ball.
        auto touches = [&](const FollowedPath& path) {
            return Bounced(path, c.seq) && path.end.kind == PathEvent::Kind::Ball && path.end.index == r.ObjectIndex();
        };
        edges.clear();
        const bool careful = EdgeDirections(t, r.cue, c.seq, r.withObject, r.ObjectIndex(), c.centre, c.half, edges);
        edges.push_back(-c.half);
        edges.push_back(c.half);
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        auto ok = [&](double rel) { return touches(follow(rel)); };
        // The ranges between neighbouring edges, each good or not by its middle (with `careful`, and just
        // inside each of its ends); the widest unbroken run of good ones, its ends then made exact.
        const std::size_t n = edges.size() - 1;
        good.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const double m = 0.5 * (edges[i] + edges[i + 1]);
            if (!ok(m)) continue;
            good[i] = 1;
            if (careful) good[i] |= (ok(edges[i] + kOffEdge) ? 2 : 0) | (ok(edges[i + 1] - kOffEdge) ? 4 : 0);
            else good[i] |= 6;
        }
        std::size_t from = 0, to = 0;  // the run: ranges [from, to)
        for (std::size_t i = 0, start = 0; i < n; ++i) {
            if (!good[i]) {
                start = i + 1;
                continue;
            }
            if (i > start && !((good[i - 1] & 4) && (good[i] & 2))) start = i;
            if (edges[i + 1] - edges[start] > edges[to] - edges[from]) from = start, to = i + 1;
        }
        if (to == from) continue;
        auto middle = [&](std::size_t i) { return 0.5 * (edges[i] + edges[i + 1]); };
        const double below = from > 0 && !good[from - 1] ? middle(from - 1) : edges[from] - kOffEdge;
        const double above = to < n && !good[to] ? middle(to) : edges[to] + kOffEdge;
        const double lo = !(good[from] & 2) ? Halved(middle(from), edges[from] + kOffEdge, ok)
                                             : RangeEnd(middle(from), edges[from], below, ok);
        const double hi = !(good[to - 1] & 4) ? Halved(middle(to - 1), edges[to] - kOffEdge, ok)
                                               : RangeEnd(middle(to - 1), edges[to], above, ok);
        const double width = hi - lo;
        if (!(width > 0.0)) continue;
        if (!(width > bestWidth + kSameMargin ||
              (width >= bestWidth - kSameMargin && best.Open() && c.seq.count < best.cushions)))
            continue;
        const FollowedPath path = follow(0.5 * (lo + hi));
        if (!touches(path)) continue;  // the middle of two good ranges that only touch
        const double cut = AngleBetween(path.heading, r.object - path.end.at);
        best = Route(RouteKind::WayOut, 0, c.seq, path, path.end.at, cut);
        best.marginDegrees = width * kDegrees;
        best.marginPlusDegrees = best.marginMinusDegrees = 0.5 * width * kDegrees;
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
        if (!shot.open) continue;
        const Sides m = Margins(table, Shot{advice.cue, object, {}, {}, p}, others);
        shot.marginPlusDegrees = m.plus;
        shot.marginMinusDegrees = m.minus;
        shot.marginDegrees = m.Smaller();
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
