#include "aim/table_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace qjx {
namespace {

// A pixel of the cloth or of a cushion, against the colour sampled for it: the felt's texture and a
// learned picture's noise stay well within this, the step from cloth to cushion does not.
constexpr int kColourTolerance = 16;
// The cloth starts where this many pixels in a row have its colour.
constexpr int kClothRun = 4;

// ---- the bare table's cushions -------------------------------------------------------------------

bool Alike(Colour a, Colour b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > kColourTolerance) return false;
    return true;
}

// The cloth's colour: of a grid of samples over the middle of the table, the one most others are alike
// to (a spot or a line on the cloth is outvoted).
Colour ClothColour(const Image& bare, const Rect& pockets) {
    std::vector<Colour> samples;
    for (int i = 1; i <= 7; ++i)
        for (int j = 1; j <= 7; ++j) {
            const int x = pockets.left + pockets.Width() * (4 + i) / 16;
            const int y = pockets.top + pockets.Height() * (4 + j) / 16;
            if (bare.Contains(x, y)) samples.push_back(bare.At(x, y));
        }
    Colour best = 0;
    int bestVotes = -1;
    for (const Colour c : samples) {
        int votes = 0;
        for (const Colour d : samples) votes += Alike(c, d) ? 1 : 0;
        if (votes > bestVotes) {
            bestVotes = votes;
            best = c;
        }
    }
    return best;
}

// Walks from (x, y), off the cloth, by (dx, dy) for at most `steps` pixels to the first of kClothRun
// cloth pixels in a row; returns how many steps that took, or -1 (also when it starts on cloth: no edge).
int StepsToCloth(const Image& bare, Colour cloth, int x, int y, int dx, int dy, int steps) {
    if (bare.Contains(x, y) && Alike(bare.At(x, y), cloth)) return -1;
    int run = 0;
    for (int i = 0; i <= steps; ++i) {
        const int px = x + dx * i, py = y + dy * i;
        if (bare.Contains(px, py) && Alike(bare.At(px, py), cloth)) {
            if (++run == kClothRun) return i - (kClothRun - 1);
        } else {
            run = 0;
        }
    }
    return -1;
}

// The median of what was measured, or nothing.
bool Median(std::vector<int> values, int& out) {
    if (values.empty()) return false;
    std::sort(values.begin(), values.end());
    out = values[values.size() / 2];
    return true;
}

// From (x, y) along (dx, dy) while the pixels are alike to the one at (x, y): how far it reaches.
int SameColourReach(const Image& bare, int x, int y, int dx, int dy) {
    if (!bare.Contains(x, y)) return -1;
    const Colour c = bare.At(x, y);
    int i = 0;
    while (bare.Contains(x + dx * (i + 1), y + dy * (i + 1)) && Alike(bare.At(x + dx * (i + 1), y + dy * (i + 1)), c))
        ++i;
    return i;
}
// The first cushion line the centre crosses going out of the cloth: its distance, the cushion and the
// coordinate along it; a centre already beyond a line it moves out across crosses it where it stands.
// False when it crosses none (no lines measured, or it runs parallel to them).
bool FirstCrossing(const CushionLines& c, Vec2 from, Vec2 dir, double& distance, int& cushion, double& along) {
    if (!c.measured) return false;
    bool found = false;
    auto take = [&](double t, int k) {
        if (!found || t < distance) {
            found = true;
            distance = std::max(t, 0.0);
            cushion = k;
        }
    };
    if (dir.x < 0.0) take((c.left - from.x) / dir.x, 0);
    if (dir.y < 0.0) take((c.top - from.y) / dir.y, 1);
    if (dir.x > 0.0) take((c.right - from.x) / dir.x, 2);
    if (dir.y > 0.0) take((c.bottom - from.y) / dir.y, 3);
    if (found) {
        const Vec2 at = from + dir * distance;
        along = cushion == 0 || cushion == 2 ? at.y : at.x;
    }
    return found;
}

// Whether the ray passes within the capture radius of pocket `p`'s centre from `notBefore` on, and the
// distance to the point nearest the centre.
bool PassesPocket(const TableGeometry& table, Vec2 from, Vec2 dir, double notBefore, int p, double& distance) {
    const Vec2 rel = table.pockets[p] - from;
    const double nearest = std::max(Dot(rel, dir), notBefore);
    if (nearest < 0.0) return false;
    const Vec2 off = rel - dir * nearest;
    if (Dot(off, off) > table.CaptureRadius() * table.CaptureRadius()) return false;
    distance = nearest;
    return true;
}

// The first ball the mover touches: its distance along `dir` and index, or false.
bool FirstBall(Vec2 from, Vec2 dir, const std::vector<Vec2>& balls, double radius, double& distance, int& index) {
    const double touch = 2.0 * radius;
    bool found = false;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        const Vec2 rel = balls[i] - from;
        const double ahead = Dot(rel, dir);
        if (ahead <= 0.0) continue;  // behind the mover, or beside it at its start
        const double off2 = Dot(rel, rel) - ahead * ahead;
        if (off2 >= touch * touch) continue;
        const double t = std::max(ahead - std::sqrt(touch * touch - off2), 0.0);
        if (!found || t < distance) {
            found = true;
            distance = t;
            index = int(i);
        }
    }
    return found;
}

// The pocket whose centre the ray passes within the capture radius of, nearest along the ray, from
// `notBefore` on: its index and the distance to the point nearest the centre (not before `notBefore`).
bool PocketAlong(const TableGeometry& table, Vec2 from, Vec2 dir, double notBefore, double& distance, int& pocket) {
    bool found = false;
    for (int p = 1; p <= 6; ++p) {
        double nearest = 0.0;
        if (!PassesPocket(table, from, dir, notBefore, p, nearest)) continue;
        if (!found || nearest < distance) {
            found = true;
            distance = nearest;
            pocket = p;
        }
    }
    return found;
}

double LineOf(const CushionLines& c, int cushion) {
    return cushion == 0 ? c.left : cushion == 1 ? c.top : cushion == 2 ? c.right : c.bottom;
}

Vec2 Mirror(const CushionLines& c, int cushion, Vec2 p) {
    const double line = LineOf(c, cushion);
    return cushion == 0 || cushion == 2 ? Vec2{2.0 * line - p.x, p.y} : Vec2{p.x, 2.0 * line - p.y};
}

}  // namespace

CushionLines MeasureCushions(const Image& bare, const Rect& pockets, double radius) {
    CushionLines lines;
    if (bare.width <= 0 || pockets.Width() <= 0 || pockets.Height() <= 0 || !(radius > 0.0)) return lines;
    const Colour cloth = ClothColour(bare, pockets);
    const int outside = int(std::ceil(2.0 * radius));
    const int midX = (pockets.left + pockets.right) / 2, midY = (pockets.top + pockets.bottom) / 2;

    // Each edge at a few places along it, away from the pockets; the median keeps a marking out.
    std::vector<int> left, right, top, bottom;
    for (const int k : {3, 4, 5, 6, 7}) {
        const int y = pockets.top + pockets.Height() * k / 10;
        const int x0 = pockets.left - outside, x1 = pockets.right + outside;
        if (int s = StepsToCloth(bare, cloth, x0, y, 1, 0, midX - x0); s >= 0) left.push_back(x0 + s);
        if (int s = StepsToCloth(bare, cloth, x1, y, -1, 0, x1 - midX); s >= 0) right.push_back(x1 - s);
    }
    for (const int k : {2, 3, 7, 8}) {  // the middle pockets sit at 5
        const int x = pockets.left + pockets.Width() * k / 10;
        const int y0 = pockets.top - outside, y1 = pockets.bottom + outside;
        if (int s = StepsToCloth(bare, cloth, x, y0, 0, 1, midY - y0); s >= 0) top.push_back(y0 + s);
        if (int s = StepsToCloth(bare, cloth, x, y1, 0, -1, y1 - midY); s >= 0) bottom.push_back(y1 - s);
    }
    int l = 0, r = 0, t = 0, b = 0;
    if (!Median(left, l) || !Median(right, r) || !Median(top, t) || !Median(bottom, b)) return lines;
    // A ball of radius R touching the cloth's last pixel column has its centre R inside it.
    lines.left = l + radius;
    lines.right = r - radius;
    lines.top = t + radius;
    lines.bottom = b - radius;
    if (!(lines.left < lines.right && lines.top < lines.bottom)) return lines;
    lines.measured = true;

    // The straight parts: the cushion just outside the cloth keeps its colour until a pocket's rim.
    auto span = [&](int i, int x, int y, bool vertical) {
        const int dx = vertical ? 0 : 1, dy = vertical ? 1 : 0;
        const int back = SameColourReach(bare, x, y, -dx, -dy), on = SameColourReach(bare, x, y, dx, dy);
        if (back < 0 || on < 0) {
            lines.straightFrom[i] = 1.0;
            lines.straightTo[i] = 0.0;
            return;
        }
        lines.straightFrom[i] = vertical ? y - back : x - back;
        lines.straightTo[i] = vertical ? y + on : x + on;
    };
    const int quarter = (r - l) / 4;
    span(0, l - 1, (t + b) / 2, true);
    span(1, l + quarter, t - 1, false);
    span(2, r - quarter, t - 1, false);
    span(3, r + 1, (t + b) / 2, true);
    span(4, l + quarter, b + 1, false);
    span(5, r - quarter, b + 1, false);
    return lines;
}
bool OnStraightPart(const CushionLines& c, int cushion, double along) {
    auto in = [&](int i) { return c.straightFrom[i] <= along && along <= c.straightTo[i]; };
    switch (cushion) {
    case 0: return in(0);
    case 1: return in(1) || in(2);
    case 2: return in(3);
    default: return in(4) || in(5);
    }
}

PathEvent FirstEvent(const TableGeometry& table, Vec2 from, Vec2 dir, const std::vector<Vec2>& balls, double reach) {
    PathEvent event;
    auto set = [&](PathEvent::Kind kind, double distance, int index) {
        event.kind = kind;
        event.distance = distance;
        event.at = from + dir * distance;
        event.index = index;
    };

    double crossing = 0.0, along = 0.0;
    int cushion = -1;
    if (FirstCrossing(table.cushions, from, dir, crossing, cushion, along)) {
        if (OnStraightPart(table.cushions, cushion, along)) {
            set(PathEvent::Kind::Cushion, crossing, cushion);
        } else {
            // Through a mouth: into its own pocket or onto the jaw.
            double nearest = 0.0;
            const int pocket = MouthPocket(table, from + dir * crossing);
            if (PassesPocket(table, from, dir, crossing, pocket, nearest))
                set(PathEvent::Kind::Pocket, nearest, pocket);
            else
                set(PathEvent::Kind::Jaw, crossing, -1);
        }
    } else if (!table.cushions.measured) {
        double nearest = 0.0;
        int pocket = 0;
        if (PocketAlong(table, from, dir, 0.0, nearest, pocket)) set(PathEvent::Kind::Pocket, nearest, pocket);
    }

    // A ball in the way comes first, also one lying in a pocket's jaws beyond the cushion line.
    double touch = 0.0;
    int ball = -1;
    if (FirstBall(from, dir, balls, table.radius, touch, ball) &&
        (event.kind == PathEvent::Kind::None || touch < event.distance))
        set(PathEvent::Kind::Ball, touch, ball);

    if (reach >= 0.0 && (event.kind == PathEvent::Kind::None || event.distance > reach)) {
        set(PathEvent::Kind::None, reach, -1);
    }
    return event;
}

bool ClearPath(const TableGeometry& table, Vec2 from, Vec2 to, const std::vector<Vec2>& balls) {
    const Vec2 d = to - from;
    const double length = Length(d);
    if (length <= 0.0) return true;
    const Vec2 u = d * (1.0 / length);
    const double touch = 2.0 * table.radius;
    for (const Vec2 b : balls) {
        const double ahead = Dot(b - from, u);
        if (ahead <= 0.0) continue;  // behind the mover, or beside it at its start
        const double gap = ahead >= length ? Length(b - to) : std::abs(u.x * (b.y - from.y) - u.y * (b.x - from.x));
        if (gap < touch) return false;
    }
    double crossing = 0.0, along = 0.0;
    int cushion = -1;
    if (!FirstCrossing(table.cushions, from, u, crossing, cushion, along) || crossing >= length) return true;
    if (OnStraightPart(table.cushions, cushion, along)) return false;
    // Through a mouth: only into that mouth's pocket.
    return Length(to - table.pockets[MouthPocket(table, from + u * crossing)]) <= table.CaptureRadius();
}

int MouthPocket(const TableGeometry& table, Vec2 at) {
    int best = 1;
    for (int p = 2; p <= 6; ++p)
        if (Length(table.pockets[p] - at) < Length(table.pockets[best] - at)) best = p;
    return best;
}

bool OnCloth(const TableGeometry& table, Vec2 point) {
    const CushionLines& c = table.cushions;
    if (!c.measured) return true;
    return point.x >= c.left - kOnClothPixels && point.x <= c.right + kOnClothPixels &&
           point.y >= c.top - kOnClothPixels && point.y <= c.bottom + kOnClothPixels;
}

namespace {

// Follows the centre off the cushions, telling `bounced` of each bounce; returns what ended the path and
// leaves `dir` as its last leg's direction.
template <typename Bounced>
PathEvent Walk(const TableGeometry& table, Vec2 from, Vec2& dir, const std::vector<Vec2>& balls, int bounces,
               double reach, Bounced bounced) {
    // Without cushions nothing turns the ball: it ends within the reach.
    const double left = table.cushions.measured ? -1.0 : reach;
    for (int made = 0;; ++made) {
        const PathEvent event = FirstEvent(table, from, dir, balls, left);
        if (event.kind != PathEvent::Kind::Cushion || made >= bounces) return event;
        bounced(event);
        if (event.index == 0 || event.index == 2)
            dir.x = -dir.x;
        else
            dir.y = -dir.y;
        from = event.at;
    }
}

}  // namespace

TracedPath TracePath(const TableGeometry& table, Vec2 from, Vec2 dir, const std::vector<Vec2>& balls, int bounces,
                     double reach) {
    TracedPath path;
    path.points.push_back(from);
    path.heading = dir;
    path.end = Walk(table, from, path.heading, balls, bounces, reach, [&](const PathEvent& e) {
        path.points.push_back(e.at);
        ++path.cushions;
    });
    path.points.push_back(path.end.at);
    return path;
}

FollowedPath FollowPath(const TableGeometry& table, Vec2 from, Vec2 dir, const std::vector<Vec2>& balls, int bounces,
                        double reach) {
    FollowedPath path;
    path.heading = dir;
    const int allowed = std::min(bounces, kMaxFollowedBounces);
    path.end = Walk(table, from, path.heading, balls, allowed, reach, [&](const PathEvent& e) {
        path.cushion[path.cushions] = e.index;
        path.bounces[path.cushions] = e.at;
        ++path.cushions;
    });
    return path;
}

Vec2 Unfolded(const CushionLines& cushions, const CushionSequence& seq, int legs, Vec2 p) {
    for (int i = std::min(legs, seq.count) - 1; i >= 0; --i) p = Mirror(cushions, seq.k[i], p);
    return p;
}

bool EdgeDirections(const TableGeometry& table, Vec2 from, const CushionSequence& seq, const std::vector<Vec2>& balls,
                    int target, double centre, double half, std::vector<double>& out) {
    constexpr double kPi = std::numbers::pi;
    // On the leg after k bounces the path is the straight line of the unfolded table; a point P of the
    // real table lies on it where the first leg, seen from the start mirrored back across those cushions
    // (`start`), runs towards P with its direction mirrored too (`axis`; each mirror turns angles round).
    Vec2 start = from, axis{std::cos(centre), std::sin(centre)};
    double turn = 1.0;
    const bool narrow = half < kPi / 2.0 - 1e-9;
    const double tanHalf = narrow ? std::tan(half) : 0.0, cosHalf = std::cos(half);
    auto add = [&](double rel) {
        if (std::abs(rel) < half) out.push_back(rel);
    };
    auto towards = [&](Vec2 p) {
        const Vec2 d = p - start;
        const double x = Dot(axis, d), y = turn * (axis.x * d.y - axis.y * d.x);
        if (narrow && (x <= 0.0 || std::abs(y) > x * tanHalf)) return;
        if (x != 0.0 || y != 0.0) add(std::atan2(y, x));
    };
    // Tangent to the circle, or, from inside it, at right angles to its centre: where a ball touched at the
    // start stops counting as ahead.
    auto tangents = [&](Vec2 o, double r) {
        const Vec2 d = o - start;
        const double x = Dot(axis, d), y = turn * (axis.x * d.y - axis.y * d.x);
        if (narrow && (x <= -r || (x > 0.0 && std::abs(y) > x * tanHalf + r / cosHalf))) return;
        const double l = Length(d);
        if (!(l > 0.0)) return;
        const double base = std::atan2(y, x), s = l > r ? std::asin(r / l) : kPi / 2.0;
        add(base - s);
        add(base + s);
    };

    const CushionLines& c = table.cushions;
    const double touch = 2.0 * table.radius, capture = table.CaptureRadius();
    // Points of the real table whose images on each leg are edges.
    Vec2 points[256];
    int count = 0;
    bool nearJaws = false;
    auto point = [&](Vec2 p) {
        if (count < 256) points[count++] = p;
    };
    auto crossings = [&](Vec2 o, double r) {
        if (!c.measured) return;
        for (const double x : {c.left, c.right})
            if (const double dx = x - o.x; std::abs(dx) <= r) {
                const double h = std::sqrt(r * r - dx * dx);
                point({x, o.y - h});
                point({x, o.y + h});
            }
        for (const double y : {c.top, c.bottom})
            if (const double dy = y - o.y; std::abs(dy) <= r) {
                const double h = std::sqrt(r * r - dy * dy);
                point({o.x - h, y});
                point({o.x + h, y});
            }
    };
    if (c.measured) {
        for (const double x : {c.left, c.right})
            for (const double y : {c.top, c.bottom}) point({x, y});
        for (int i = 0; i < 6; ++i) {
            if (c.straightFrom[i] > c.straightTo[i]) continue;
            for (const double along : {c.straightFrom[i], c.straightTo[i]}) {
                if (i == 0 || i == 3) point({i == 0 ? c.left : c.right, along});
                else point({along, i <= 2 ? c.top : c.bottom});
            }
        }
        for (const Vec2 b : balls) {
            const int before = count;
            crossings(b, touch);
            for (int i = before; i < count; ++i) {
                const Vec2 q = points[i];
                const int cushion = q.x == c.left ? 0 : q.y == c.top ? 1 : q.x == c.right ? 2 : 3;
                if (!OnStraightPart(c, cushion, cushion == 0 || cushion == 2 ? q.y : q.x)) nearJaws = true;
            }
        }
        for (int p = 1; p <= 6; ++p) crossings(table.pockets[p], capture);
    }
    if (target >= 0 && target < int(balls.size())) {
        const Vec2 t = balls[std::size_t(target)];
        for (std::size_t i = 0; i < balls.size(); ++i) {
            const Vec2 d = balls[i] - t;
            const double l = Length(d);
            if (int(i) == target || !(l > 0.0) || l >= 2.0 * touch) continue;
            const Vec2 mid = t + d * 0.5, across = Vec2{-d.y, d.x} * (std::sqrt(touch * touch - l * l / 4.0) / l);
            point(mid + across);
            point(mid - across);
        }
    }

    const int legs = c.measured ? seq.count : 0;
    for (int k = 0; k <= legs; ++k) {
        if (k > 0) {
            const int cushion = seq.k[k - 1];
            start = Mirror(c, cushion, start);
            (cushion == 0 || cushion == 2 ? axis.x : axis.y) *= -1.0;
            turn = -turn;
        }
        for (const Vec2 b : balls) tangents(b, touch);
        for (int p = 1; p <= 6; ++p) tangents(table.pockets[p], capture);
        for (int i = 0; i < count; ++i) towards(points[i]);
    }
    return nearJaws;
}

}  // namespace qjx
