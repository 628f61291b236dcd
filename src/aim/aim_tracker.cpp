#include "aim/aim_tracker.h"

#include <cmath>
#include <cstdint>

#include "aim/aim_colours.h"
#include "aim/aim_solver.h"
#include "aim/pick_aim.h"
#include "aim/table_aim.h"
#include "core/numeric.h"

namespace qjx {
namespace {

float F(std::int64_t v) { return static_cast<float>(v); }

double Distance(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    const double dx = static_cast<double>(x1 - x2);
    const double dy = static_cast<double>(y1 - y2);
    return std::sqrt(dx * dx + dy * dy);
}

// One-cushion rebound lines between the last two balls: each ball to the mirror image of the other in
// each cushion line. Mirrors are integer sums wider than the 16-bit pocket fields, so they cannot wrap.
void DrawReboundLines(const AimState& s, Overlay& overlay) {
    const std::int64_t bx = s.BallX, by = s.BallY, px = s.PrevBallX, py = s.PrevBallY;
    const std::int64_t top = s.PocketY[1], bottom = s.PocketY[4], left = s.PocketX[1], right = s.PocketX[3];
    overlay.Line(F(bx), F(by), F(px), F(2 * top - py), kAimYellow);
    overlay.Line(F(bx), F(by), F(px), F(2 * bottom - py), kAimYellow);
    overlay.Line(F(bx), F(by), F(2 * left - px), F(py), kAimYellow);
    overlay.Line(F(bx), F(by), F(2 * right - px), F(py), kAimYellow);
    overlay.Line(F(px), F(py), F(bx), F(2 * top - by), kAimYellow);
    overlay.Line(F(px), F(py), F(bx), F(2 * bottom - by), kAimYellow);
    overlay.Line(F(px), F(py), F(2 * left - bx), F(by), kAimYellow);
    overlay.Line(F(px), F(py), F(2 * right - bx), F(by), kAimYellow);
    overlay.Line(F(px), F(py), F(bx), F(by), kAimMagenta);
}

// Puts the cursor at (x, y) unless the tick found it resting there already: moving the real cursor costs
// a round trip to the window system on every tick of a resting aim.
void PlaceCursor(const AimState& s, Cursor& cursor, int x, int y) {
    if (s.CursorPos.x == x && s.CursorPos.y == y) return;
    cursor.MoveTo(x, y);
}

void PlaceCursorOnContact(const AimState& s, Cursor& cursor, int n) {
    PlaceCursor(s, cursor, Add16(s.GhostX[n], s.GameLeft, s.AimPointX), Add16(s.GhostY[n], s.GameTop, s.AimPointY));
}

void ReAim(AimState& s, Platform& p, float r, std::int32_t cx, std::int32_t cy) {
    const int b = s.BestPocket;
    const bool draw = p.options.DrawGuides();

    // The contact point of the target chosen so far, recomputed from the ball. A ball lying on the target
    // gives no direction, and a point beyond the 16-bit fields has nowhere to go: both keep the old value.
    const double d = Distance(s.BallX, s.BallY, s.PocketX[b], s.PocketY[b]);
    if (d != 0.0) {
        const double twoR = static_cast<double>(r + r);
        const double gx = twoR * static_cast<double>(std::int64_t{s.BallX} - s.PocketX[b]) / d + s.BallX;
        const double gy = twoR * static_cast<double>(std::int64_t{s.BallY} - s.PocketY[b]) / d + s.BallY;
        if (auto v = ToInt16(gx)) s.GhostX[b] = *v;
        if (auto v = ToInt16(gy)) s.GhostY[b] = *v;
    }

    // The best distance is kept as a rounded integer, so a later point a fraction farther than an earlier
    // one can still win; the chained target takes part.
    std::int16_t best = 1000;
    int found = 0;
    for (s.PocketIndex = 0; s.PocketIndex < kTargets; ++s.PocketIndex) {
        const int i = s.PocketIndex;
        const double dist = Distance(cx, cy, s.GhostX[i], s.GhostY[i]);
        if (dist < best) {
            best = static_cast<std::int16_t>(RoundHalfEven(dist));
            found = i;
        }
    }

    if (draw) p.overlay.Line(s.PocketX[b], s.PocketY[b], s.GhostX[b], s.GhostY[b], kAimRed);
    s.BestPocket = static_cast<std::int16_t>(found);
    const int n = found;
    if (draw) p.overlay.Line(s.PocketX[n], s.PocketY[n], s.GhostX[n], s.GhostY[n], kAimCyan);
    if (n == 0 && draw) p.overlay.Circle(s.PocketX[0], s.PocketY[0], r, kAimYellow);
    if (p.options.PlaceCursor()) PlaceCursorOnContact(s, p.cursor, n);
    s.Pocket0X = s.GhostX[n];
    s.Pocket0Y = s.GhostY[n];
    if (draw) {
        for (int i = 1; i < kTargets; ++i) {
            p.overlay.Circle(s.PocketX[i], s.PocketY[i], r, kAimRed);
            p.overlay.Circle(s.GhostX[i], s.GhostY[i], r, kAimRed);
        }
        p.overlay.Circle(s.GhostX[0], s.GhostY[0], r, kAimYellow);
    }
    s.AimShown = kTrue;
}

void LeaveAim(AimState& s, Platform& p) {
    ClearAim(s, p);
    s.AimPointX = 0;
    s.AimPointY = 0;
    s.TableLeft = 0;
    s.TableTop = 0;
}

}  // namespace

void TrackerTick(AimState& s, Platform& p) {
    if (p.options.DrawGuides() && s.GuideActive != 0) {
        DrawReboundLines(s, p.overlay);
        return;
    }

    p.overlay.Clear();
    s.CursorPos = p.cursor.Position();
    const Point cursor = s.CursorPos;
    const std::int32_t cx = cursor.x - s.GameLeft;
    const std::int32_t cy = cursor.y - s.GameTop;

    const float r = s.BallRadius;
    const float left = static_cast<float>(s.PocketX[1]) - r;
    const float right = static_cast<float>(s.PocketX[3]) + r;
    const float top = static_cast<float>(s.PocketY[2]) - r;
    const float bottom = static_cast<float>(s.PocketY[5]) + r;
    const float fx = static_cast<float>(cx), fy = static_cast<float>(cy);
    if (!(fx > left && fx < right && fy > top && fy < bottom)) return;

    // The cursor on the cue ball of a pick: a new trigger, or the pick kept as it is.
    if (PickTick(s, p, cursor)) return;

    if (p.options.Trigger() == TriggerMode::Automatic && s.AimShown == 0) {
        ComputeAimAt(s, p, cursor);
        return;
    }

    // The advice kept with the aim, shown or cleared, is what a re-aim or a return to the ball shows.
    const bool advised = TableAimKept(p);
    bool inReach = static_cast<float>(Distance(cx, cy, s.BallX, s.BallY)) < 3.0f * r;
    // A kick or way out is aimed at its first bounce, on a cushion: the cursor there keeps the aim too.
    if (const auto bounce = advised ? RouteBounce(*p.tableAim) : std::nullopt)
        inReach = inReach || static_cast<float>(Distance(cx, cy, bounce->x, bounce->y)) < 3.0f * r;
    if (inReach) {
        // A return after a clear to a table that has moved since (a shot played) aims anew, from a new map.
        if (advised && !p.tableAim->shown && !KeptAdviceHolds(s, p, *p.tableAim, cursor)) {
            ComputeAimAt(s, p, cursor);
            return;
        }
        if (advised)
            ReAimTable(s, p, *p.tableAim, cx, cy);
        else
            ReAim(s, p, r, cx, cy);
    } else {
        LeaveAim(s, p);
    }

    // An advised aim's chosen point may be the route's, which the pocket tables do not hold.
    if (advised) {
        const auto point = s.AimShown != 0 ? ChosenContact(s, *p.tableAim) : std::nullopt;
        if (point && Distance(cursor.x, cursor.y, std::int64_t{point->x} + s.GameLeft,
                              std::int64_t{point->y} + s.GameTop) < r) {
            if (p.options.PlaceCursor())
                PlaceCursor(s, p.cursor, Add16(point->x, s.GameLeft, s.AimPointX), Add16(point->y, s.GameTop, s.AimPointY));
            const Point contact = *ChosenShotContact(s, *p.tableAim);
            s.Pocket0X = std::int16_t(contact.x);
            s.Pocket0Y = std::int16_t(contact.y);
        }
        return;
    }

    // A cursor close to the chosen contact point is put exactly on it. The position is the one read above:
    // the re-aim may have moved the real cursor since.
    const int n = s.BestPocket;
    const float snapDistance = static_cast<float>(
        Distance(cursor.x, cursor.y, std::int64_t{s.GhostX[n]} + s.GameLeft, std::int64_t{s.GhostY[n]} + s.GameTop));
    if (snapDistance < r) {
        if (p.options.PlaceCursor()) PlaceCursorOnContact(s, p.cursor, n);
        s.Pocket0X = s.GhostX[n];
        s.Pocket0Y = s.GhostY[n];
    }
}

}  // namespace qjx
