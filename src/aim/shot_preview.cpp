#include "aim/shot_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "aim/aim_colours.h"

namespace qjx {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;
// The dotted line's dashes and gaps, in pixels.
constexpr double kDash = 3.0;

float F(double v) { return static_cast<float>(v); }

Vec2 Centre(const MappedBall& b) { return {b.x, b.y}; }

// The rectangle of the pockets' centres.
struct Bounds {
    double left, top, right, bottom;
};
Bounds PocketBounds(const TableGeometry& table) {
    Bounds b{table.pockets[1].x, table.pockets[1].y, table.pockets[1].x, table.pockets[1].y};
    for (int p = 2; p <= 6; ++p) {
        b.left = std::min(b.left, table.pockets[p].x);
        b.right = std::max(b.right, table.pockets[p].x);
        b.top = std::min(b.top, table.pockets[p].y);
        b.bottom = std::max(b.bottom, table.pockets[p].y);
    }
    return b;
}

// Over the cloth: within a ball's radius of the pockets' rectangle. The cushion lines (where a ball's centre
// touches a cushion) lie about a radius inside the cloth's edge; a cursor between the two still points the
// cue ball somewhere, off the cushion it lies beyond.
bool OverCloth(const TableGeometry& table, Vec2 at) {
    const Bounds b = PocketBounds(table);
    const double r = table.radius;
    return at.x >= b.left - r && at.x <= b.right + r && at.y >= b.top - r && at.y <= b.bottom + r;
}

// A ball drops by the pot rule only: a path that meets a jaw stops there.
bool Drops(const PathEvent& e) { return e.kind == PathEvent::Kind::Pocket; }

// The balls of the map a moving ball can meet, as centres, with the map index of each.
struct Obstacles {
    // Both vectors grow together through Add, so a position TracePath returns for `centres` finds
    // the same ball in `index`.
    std::vector<Vec2> centres;
    std::vector<int> index;  // map index; -1 for a ball standing where the map has none (the cue ball at the hit)
    void Add(Vec2 c, int i) {
        centres.push_back(c);
        index.push_back(i);
    }
};

// The ball at map index `mover` sent along `dir` from its centre; the cue ball stands at `cueAt`.
BallPath Send(const TableGeometry& table, const BallMap& map, int mover, Vec2 dir, Vec2 cueAt, int alsoGone,
              Vec2 alsoAt, double span) {
    Obstacles others;
    for (std::size_t i = 0; i < map.balls.size(); ++i) {
        const int n = int(i);
        if (n == mover || n == map.cueBall || n == alsoGone) continue;
        others.Add(Centre(map.balls[i]), n);
    }
    others.Add(cueAt, map.cueBall);
    if (alsoGone >= 0) others.Add(alsoAt, alsoGone);
    BallPath result;
    result.path = TracePath(table, Centre(map.balls[std::size_t(mover)]), dir, others.centres, kPreviewBallCushions, span);
    result.drops = Drops(result.path.end);
    if (result.path.end.kind == PathEvent::Kind::Ball)
        result.path.end.index = others.index[std::size_t(result.path.end.index)];
    result.ball = mover;
    return result;
}

void AppendPath(std::vector<OverlayShape>& shapes, const TracedPath& path, Colour colour) {
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        const Vec2 a = path.points[i - 1], b = path.points[i];
        shapes.push_back({OverlayShape::Kind::Line, F(a.x), F(a.y), F(b.x), F(b.y), colour, {}});
    }
}

void AppendCircle(std::vector<OverlayShape>& shapes, Vec2 c, double r, Colour colour) {
    shapes.push_back({OverlayShape::Kind::Circle, F(c.x), F(c.y), F(r), 0.0f, colour, {}});
}

void AppendText(std::vector<OverlayShape>& shapes, Vec2 at, const std::wstring& text, Colour colour) {
    shapes.push_back({OverlayShape::Kind::Text, F(at.x), F(at.y), 0.0f, 0.0f, colour, text});
}

// A ball's path and, when it drops, a ring round its pocket.
void AppendBallPath(std::vector<OverlayShape>& shapes, const BallPath& b, const TableGeometry& table) {
    if (b.ball < 0) return;
    const Colour colour = b.drops ? kPreviewGreen : kPreviewOrange;
    AppendPath(shapes, b.path, colour);
    if (b.drops) AppendCircle(shapes, table.pockets[b.path.end.index], table.radius + 2.0, kPreviewGreen);
}

// "母球落袋" beside the pocket a path dropped into, on the cloth's side of it.
void AppendScratch(std::vector<OverlayShape>& shapes, const TableGeometry& table, const PathEvent& end) {
    const int p = end.index;
    const Vec2 c = table.pockets[p];
    const double r = table.radius;
    // About four glyphs of 12 pixels.
    const double x = p == 1 || p == 4 ? c.x + r : p == 3 || p == 6 ? c.x - r - 50.0 : c.x - 24.0;
    const double y = p <= 3 ? c.y + r + 2.0 : c.y - r - 14.0;
    AppendText(shapes, {x, y}, L"母球落袋", kAimWhite);
}

}  // namespace

void AppendDotted(std::vector<OverlayShape>& shapes, Vec2 a, Vec2 b, Colour colour) {
    const double length = Length(b - a);
    if (length < 1.0) return;
    const Vec2 u = (b - a) * (1.0 / length);
    // Dashes start every 6 pixels with endpoints 2 apart, and the last is cut at the line's end:
    // length 7 gives 0 to 2 and 6 to 7.
    for (double t = 0.0; t < length; t += 2.0 * kDash) {
        const double end = std::min(t + kDash - 1.0, length);
        const Vec2 p = a + u * t, q = a + u * end;
        shapes.push_back({OverlayShape::Kind::Line, F(p.x), F(p.y), F(q.x), F(q.y), colour, {}});
    }
}

ShotPreview PreviewShot(const TableGeometry& table, const BallMap& map, Vec2 aimAt) {
    ShotPreview preview;
    if (!map.taken || map.cueBall < 0 || map.cueBall >= int(map.balls.size()) || !(table.radius > 0.0)) return preview;
    const Vec2 cue = Centre(map.balls[std::size_t(map.cueBall)]);
    if (!OverCloth(table, aimAt) || Length(aimAt - cue) <= table.radius) return preview;
    preview.shown = true;
    const double span = TableSpan(table);

    Obstacles others;
    for (std::size_t i = 0; i < map.balls.size(); ++i)
        if (int(i) != map.cueBall) others.Add(Centre(map.balls[i]), int(i));
    preview.cue = TracePath(table, cue, Unit(aimAt - cue), others.centres, kPreviewCueCushions, span);
    const PathEvent& end = preview.cue.end;
    if (Drops(end)) {
        preview.cueDrops = true;
        return preview;
    }
    if (end.kind != PathEvent::Kind::Ball) return preview;

    const int hit = others.index[std::size_t(end.index)];
    preview.cue.end.index = hit;
    preview.contact = end.at;
    const Vec2 along = Unit(Centre(map.balls[std::size_t(hit)]) - end.at);  // the line of centres
    // The direction it travels, also when it touches the ball already and its last leg has no length.
    const Vec2 travel = preview.cue.heading;
    preview.cutDegrees = std::acos(std::clamp(Dot(travel, along), -1.0, 1.0)) * kDegrees;

    preview.object = Send(table, map, hit, along, end.at, -1, {}, span);
    if (preview.object.path.end.kind == PathEvent::Kind::Ball && preview.object.path.end.index >= 0 &&
        preview.object.path.end.index != map.cueBall) {
        const int next = preview.object.path.end.index;
        const Vec2 touch = preview.object.path.end.at;
        preview.second = Send(table, map, next, Unit(Centre(map.balls[std::size_t(next)]) - touch), end.at, hit, touch, span);
    }

    if (preview.cutDegrees >= kStraightCutDegrees && preview.cutDegrees < 90.0) {
        const Vec2 keep = Unit(travel - along * Dot(travel, along));
        Obstacles stay;  // the object ball has left along its path, across the stun path's way
        for (std::size_t i = 0; i < map.balls.size(); ++i)
            if (int(i) != map.cueBall && int(i) != hit) stay.Add(Centre(map.balls[i]), int(i));
        preview.stun = true;
        preview.stunPath = TracePath(table, end.at, keep, stay.centres, 0, span);
        preview.stunDrops = Drops(preview.stunPath.end);
        if (preview.stunPath.end.kind == PathEvent::Kind::Ball)
            preview.stunPath.end.index = stay.index[std::size_t(preview.stunPath.end.index)];
    }
    return preview;
}

std::vector<OverlayShape> PreviewShapes(const ShotPreview& p, const TableGeometry& table,
                                        std::optional<Vec2> aimLabelContact) {
    std::vector<OverlayShape> shapes;
    if (!p.shown) return shapes;
    AppendPath(shapes, p.cue, kAimWhite);
    if (p.cueDrops) AppendScratch(shapes, table, p.cue.end);
    // No ball was met, so contact and cut still hold their defaults and must not be drawn.
    if (p.object.ball < 0) return shapes;
    AppendCircle(shapes, p.contact, table.radius, kAimWhite);
    AppendBallPath(shapes, p.object, table);
    AppendBallPath(shapes, p.second, table);
    if (p.stun) {
        // First to last point is enough because the stun path is traced with no cushion rebounds.
        AppendDotted(shapes, p.stunPath.points.front(), p.stunPath.points.back(), kAimWhite);
        if (p.stunDrops) AppendScratch(shapes, table, p.stunPath.end);
    }
    const bool aimLabelThere = aimLabelContact && Length(*aimLabelContact - p.contact) < 1.5;
    if (!aimLabelThere) {
        wchar_t text[16] = {};
        // Rounded to whole degrees, halves upwards: 29.5 shows as 30°. The cut is at most 180, so
        // the text fits the buffer easily.
        std::swprintf(text, 16, L"%d°", static_cast<int>(std::lround(p.cutDegrees)));
        AppendText(shapes, LabelBeside(p.contact, table.radius), text, kAimWhite);
    }
    return shapes;
}

}  // namespace qjx
