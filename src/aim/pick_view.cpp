/*
 * Turns a picked shot into overlay shapes and a short place label, changing no shared state and
 * putting nothing on the screen itself. PickMarks builds on the crosses from NotOnMarks, so balls
 * that are not on look the same with or without a placed shot.
 */
#include "aim/pick_view.h"

#include <cstdio>

#include "aim/aim_colours.h"
#include "aim/shot_preview.h"

namespace qjx {
namespace {

float F(double v) { return static_cast<float>(v); }

void Line(std::vector<OverlayShape>& shapes, Vec2 a, Vec2 b, Colour colour) {
    shapes.push_back({OverlayShape::Kind::Line, F(a.x), F(a.y), F(b.x), F(b.y), colour, {}});
}

// A cross of two diagonals, `half` out from `at` each way.
void Cross(std::vector<OverlayShape>& shapes, Vec2 at, double half, Colour colour) {
    Line(shapes, {at.x - half, at.y - half}, {at.x + half, at.y + half}, colour);
    Line(shapes, {at.x - half, at.y + half}, {at.x + half, at.y - half}, colour);
}

}  // namespace

std::wstring PickPrefix(int place, int count) {
    wchar_t text[24] = {};
    // Place 2 of 5 gives "2/5 " with a closing space; two positive 32-bit numbers need at most 22
    // characters, so the buffer holds them.
    std::swprintf(text, 24, L"%d/%d ", place, count);
    return text;
}

std::vector<OverlayShape> NotOnMarks(const BallMap& map, const BallsOn& on, double radius) {
    std::vector<OverlayShape> shapes;
    for (std::size_t i = 0; i < map.balls.size(); ++i) {
        const MappedBall& b = map.balls[i];
        // `on` is tested before it is called: when empty, every ball but the cue ball is crossed.
        if (int(i) == map.cueBall || (on && on(b.kind))) continue;
        Cross(shapes, {b.x, b.y}, 0.5 * radius, kPickNotOnGrey);
    }
    return shapes;
}

std::vector<OverlayShape> PickMarks(const PickedShot& shot, const BallMap& map, const BallsOn& on, const Vec2 pockets[7],
                                    double radius) {
    std::vector<OverlayShape> shapes = NotOnMarks(map, on, radius);
    if (!shot.placed || shot.stun.empty()) return shapes;
    // The stun path as the advice dots it, leg by leg, up to the place.
    for (std::size_t i = 1; i < shot.stun.size(); ++i) AppendDotted(shapes, shot.stun[i - 1], shot.stun[i], kAimWhite);
    Cross(shapes, shot.place, 0.4 * radius, kAimWhite);
    const NextShot& next = shot.next;
    // Keeps the index within pockets[1] to pockets[6]; otherwise the stun path and place already
    // added are still returned.
    if (!next.found || next.pocket < 1 || next.pocket > 6) return shapes;
    AppendDotted(shapes, shot.place, next.contact, kPickNextColour);
    Line(shapes, next.object, pockets[next.pocket], kPickNextColour);
    return shapes;
}

}  // namespace qjx
