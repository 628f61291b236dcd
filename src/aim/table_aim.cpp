#include "aim/table_aim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "aim/aim_colours.h"
#include "aim/ball_locator.h"
#include "aim/live_preview.h"
#include "aim/locator_radius.h"
#include "aim/shot_preview.h"
#include "core/notices.h"
#include "core/numeric.h"

namespace qjx {
namespace {

// After the label, when the stun path runs into a pocket.
constexpr wchar_t kCueBallDrops[] = L"母球落袋";
// The way out's label: nothing pots, the cue ball only reaches the object ball first.
constexpr wchar_t kWayOutLabel[] = L"解球";

float F(double v) { return static_cast<float>(v); }

double Distance(double x1, double y1, double x2, double y2) { return std::hypot(x1 - x2, y1 - y2); }

bool OnBall(const MappedBall& b, Point p, double radius) { return Distance(b.x, b.y, p.x, p.y) <= radius; }

// "28° ±1.4°": the cut to the whole degree, the margin to a tenth; a margin below a tenth to two
// significant figures ("28° ±0.04°", "±0.0061°"), since a tenth would show a thin but real margin as none.
std::wstring ShotLabel(double cutDegrees, double marginDegrees) {
    wchar_t text[48] = {};
    const int cut = static_cast<int>(std::lround(cutDegrees));
    // 0.095 and up shows as 0.1 by tenths.
    if (!(marginDegrees > 0.0) || marginDegrees >= 0.095) {
        std::swprintf(text, 48, L"%d° ±%.1f°", cut, std::max(marginDegrees, 0.0));
        return text;
    }
    const int decimals = std::min(1 - static_cast<int>(std::floor(std::log10(marginDegrees))), 12);
    std::swprintf(text, 48, L"%d° ±%.*f", cut, decimals, marginDegrees);
    std::wstring label = text;
    while (label.back() == L'0') label.pop_back();  // 0.040 reads 0.04
    return label + L"°";
}

void DottedLine(Overlay& overlay, Vec2 a, Vec2 b, Colour colour) {
    std::vector<OverlayShape> dashes;
    AppendDotted(dashes, a, b, colour);
    for (const OverlayShape& d : dashes) overlay.Line(d.a, d.b, d.c, d.d, d.colour);
}

void Polyline(Overlay& overlay, const std::vector<Vec2>& points, Colour colour) {
    for (std::size_t i = 1; i < points.size(); ++i)
        overlay.Line(F(points[i - 1].x), F(points[i - 1].y), F(points[i].x), F(points[i].y), colour);
}

int Bounces(const RouteShot& route) { return std::clamp(route.cushions, 0, 2); }

// The route's cushions before the cut and margin: a kick names them, a two-cushion bank says it is one; a
// one-cushion bank reads as a pocket's shot.
std::wstring RoutePrefix(const RouteShot& route) {
    const bool two = Bounces(route) == 2;
    if (route.kind == RouteKind::Kick) return two ? L"二库 " : L"一库 ";
    if (route.kind == RouteKind::Bank && two) return L"二库翻袋 ";
    return {};
}

// The advice is shown with a route: no pocket chosen, and a route ShowTableAim took.
bool RouteShown(const TableAim& aim) { return !aim.noShot && (aim.advice.chosen < 1 || aim.advice.chosen > 6); }

bool WayOutShown(const TableAim& aim) { return RouteShown(aim) && aim.advice.route.kind == RouteKind::WayOut; }

// The notice follows the advice shown: nothing pots for this ball (with or without a way out).
void TellNoShot(Platform& p, const TableAim& aim) {
    if (!p.notices) return;
    if (aim.noShot)
        p.notices->Set(NoticeReason::NoShot, kNoShotText, kNoShotAdvice);
    else if (WayOutShown(aim))
        p.notices->Set(NoticeReason::NoShot, kNoShotText, kWayOutAdvice);
    else
        p.notices->Clear(NoticeReason::NoShot);
}

// The chosen path: the object ball's (a pocket's cyan line, or the bank's polyline), the cue ball's path
// to the contact point (off the cushions for a kick or the way out), the stun path when it is the advised
// shot, and the label beside the contact point.
void DrawChosen(const AimState& s, Overlay& overlay, const TableAim& aim) {
    if (aim.noShot) return;
    const ShotAdvice& a = aim.advice;
    const double r = s.BallRadius;
    Vec2 contact;
    std::wstring label;
    bool advised = false;
    if (aim.routeChosen) {
        const RouteShot& route = a.route;
        contact = {double(aim.RouteX), double(aim.RouteY)};
        std::vector<Vec2> cuePath{a.cue};
        if (route.kind != RouteKind::Bank)
            for (int i = 0; i < Bounces(route); ++i) cuePath.push_back(route.bounces[i]);
        cuePath.push_back(contact);
        if (route.kind == RouteKind::WayOut) {
            // Nothing pots: where the cue ball touches the object ball, without an object path or a cut.
            Polyline(overlay, cuePath, kAimWhite);
            overlay.Circle(F(contact.x), F(contact.y), F(r), kAimWhite);
            overlay.Text(F(contact.x + r + 3.0), F(contact.y - 7.0), kWayOutLabel, kAimWhite);
            return;
        }
        std::vector<Vec2> objectPath{{double(s.BallX), double(s.BallY)}};
        if (route.kind == RouteKind::Bank)
            for (int i = 0; i < Bounces(route); ++i) objectPath.push_back(route.bounces[i]);
        objectPath.push_back({double(s.PocketX[aim.RoutePocket]), double(s.PocketY[aim.RoutePocket])});
        Polyline(overlay, objectPath, kAimCyan);
        Polyline(overlay, cuePath, kAimWhite);
        label = RoutePrefix(route) + ShotLabel(route.cutDegrees, route.marginDegrees);
        advised = a.chosen == 0;
    } else {
        const int n = s.BestPocket;
        overlay.Line(s.PocketX[n], s.PocketY[n], s.GhostX[n], s.GhostY[n], kAimCyan);
        if (n < 1 || n > 6) return;  // the chained target: no advice for it
        contact = {double(s.GhostX[n]), double(s.GhostY[n])};
        label = ShotLabel(a.pockets[n].cutDegrees, a.pockets[n].marginDegrees);
        advised = n == a.chosen;
        overlay.Line(F(a.cue.x), F(a.cue.y), F(contact.x), F(contact.y), kAimWhite);
    }
    // A pick draws the stun path up to where it leaves the cue ball, with its marks.
    if (advised && a.stunPath && !(aim.picked && aim.pickPlaced)) DottedLine(overlay, contact, a.stunEnd, kAimWhite);
    if (advised && a.stunPath && a.stunPocket != 0) label += std::wstring(L" ") + kCueBallDrops;
    if (aim.picked) label = aim.pickPrefix + label;
    overlay.Text(F(contact.x + r + 3.0), F(contact.y - 7.0), label, kAimWhite);
}

void DrawPickMarks(Overlay& overlay, const TableAim& aim) {
    if (!aim.picked) return;
    for (const OverlayShape& m : aim.pickMarks) overlay.Line(m.a, m.b, m.c, m.d, m.colour);
}

// The whole advised aim: the object ball, the open pockets' contact points (or the route's), the chained
// target and the chosen path. The re-aim also rings the pockets, as the nearest-pocket re-aim does.
void DrawAdvised(const AimState& s, Overlay& overlay, const TableAim& aim, bool ringPockets) {
    const float r = s.BallRadius;
    overlay.Circle(F(s.BallX), F(s.BallY), r, kAimRed);
    if (aim.noShot) return;
    if (ringPockets)
        for (int i = 1; i < kTargets; ++i) overlay.Circle(s.PocketX[i], s.PocketY[i], r, kAimRed);
    for (int i = 1; i < kTargets; ++i)
        if (aim.advice.pockets[i].open) overlay.Circle(s.GhostX[i], s.GhostY[i], r, kAimRed);
    // The way out's point is no pocket's contact point: white, and drawn with its path when that is chosen.
    if (WayOutShown(aim)) {
        if (!aim.routeChosen) overlay.Circle(aim.RouteX, aim.RouteY, r, kAimWhite);
    } else if (RouteShown(aim)) {
        overlay.Circle(aim.RouteX, aim.RouteY, r, kAimRed);
    }
    overlay.Circle(s.GhostX[0], s.GhostY[0], r, kAimYellow);
    DrawChosen(s, overlay, aim);
    DrawPickMarks(overlay, aim);
}

// The mapped ball the cursor is on: of those within two radii of the locator's centre `ball` (the ball
// found and those touching it: the chords can end anywhere over two touching balls), the one nearest the
// cursor. The cursor lies on the ball it points at, so no neighbour is nearer to it.
const MappedBall* BallUnderCursor(const BallMap& map, const AimState& s, Point ball, double radius) {
    const double cx = double(std::int64_t(s.CursorPos.x) - s.GameLeft);
    const double cy = double(std::int64_t(s.CursorPos.y) - s.GameTop);
    const MappedBall* best = nullptr;
    double bestDistance = 0.0;
    for (const MappedBall& b : map.balls) {
        if (Distance(b.x, b.y, ball.x, ball.y) > 2.0 * radius) continue;
        const double d = Distance(b.x, b.y, cx, cy);
        if (!best || d < bestDistance) {
            best = &b;
            bestDistance = d;
        }
    }
    return best;
}

void PlaceOnContact(const AimState& s, Cursor& cursor, Point contact) {
    cursor.MoveTo(Add16(contact.x, s.GameLeft, s.AimPointX), Add16(contact.y, s.GameTop, s.AimPointY));
}

}  // namespace

Rect PocketsRect(const AimState& s) {
    int left = s.PocketX[1], right = s.PocketX[1], top = s.PocketY[1], bottom = s.PocketY[1];
    for (int i = 2; i < kTargets; ++i) {
        left = std::min<int>(left, s.PocketX[i]);
        right = std::max<int>(right, s.PocketX[i]);
        top = std::min<int>(top, s.PocketY[i]);
        bottom = std::max<int>(bottom, s.PocketY[i]);
    }
    return {left, top, right + 1, bottom + 1};
}

Rect PlayArea(const AimState& s, double radius) {
    const Rect pockets = PocketsRect(s);
    const int grow = static_cast<int>(std::ceil(radius));
    return {pockets.left - grow, pockets.top - grow, pockets.right + grow, pockets.bottom + grow};
}

TableAim* TableAimInUse(const Platform& platform) {
    return platform.tableAim && (platform.options.WholeTable() || platform.tableAim->picked) ? platform.tableAim
                                                                                            : nullptr;
}

bool TableAimShown(const AimState& state, const Platform& platform) {
    const TableAim* aim = TableAimInUse(platform);
    return aim && aim->kept && aim->shown && state.AimShown != 0;
}

bool TableAimKept(const Platform& platform) {
    const TableAim* aim = TableAimInUse(platform);
    return aim && aim->kept;
}

namespace {

// A copy of the top of the game window, as large as the bare table, mapped into `aim.map`; the screen
// copies leave the overlay out. False (and no map) when no copy could be taken.
bool CopyAndMap(const AimState& s, Platform& p, TableAim& aim, const Image& bare, double r) {
    const Rect screen{s.GameLeft, s.GameTop, s.GameLeft + bare.width, s.GameTop + bare.height};
    if (!p.screen.Capture(screen, aim.copy) || aim.copy.width != bare.width || aim.copy.height != bare.height) {
        aim.map = BallMap{};
        return false;
    }
    ++aim.tableCopies;
    aim.map = MapBalls(aim.copy, Point{0, 0}, bare, PlayArea(s, r), r, s.TableKind);
    return true;
}

}  // namespace

bool MapTable(AimState& s, Platform& p, TableAim& aim, CushionLines& cushions) {
    const double r = s.BallRadius;
    const std::shared_ptr<const Image> bare = BareTable(s, p.surfaces);
    if (!bare || bare->width <= 0 || bare->height <= 0) return false;
    // The shot preview's map of the resting table is the table as it is: no copy needed.
    aim.copyRect = Rect{s.GameLeft, s.GameTop, s.GameLeft + bare->width, s.GameTop + bare->height};
    if (const BallMap* resting = RestingMap(s, p)) {
        aim.map = *resting;
        aim.copy = p.preview->restCopy;
    } else if (!CopyAndMap(s, p, aim, *bare, r)) {
        return false;
    }
    cushions = MeasureCushions(*bare, PocketsRect(s), r);
    return true;
}

MapLocate LocateOnTableMap(AimState& s, Platform& p, TableAim& aim, Point cursor, Point& ball) {
    aim.mapFresh = false;
    const double r = ScaledBallRadius(s, s.TableKind);
    const double cx = double(std::int64_t(cursor.x) - s.GameLeft), cy = double(std::int64_t(cursor.y) - s.GameTop);
    if (aim.restingOnCue && aim.map.taken && aim.map.cueBall >= 0 &&
        std::hypot(aim.map.balls[std::size_t(aim.map.cueBall)].x - cx, aim.map.balls[std::size_t(aim.map.cueBall)].y - cy) <= r)
        return MapLocate::RestingOnCue;
    aim.restingOnCue = false;
    const std::shared_ptr<const Image> bare = BareTable(s, p.surfaces);
    if (!bare || bare->width <= 0 || bare->height <= 0 || !CopyAndMap(s, p, aim, *bare, r)) return MapLocate::Unavailable;
    aim.mapFresh = true;
    ball = LocateOnMap(s, aim.map, cursor);
    return MapLocate::Located;
}

Point LocateOnMap(AimState& state, const BallMap& map, Point cursor) {
    const double r = ScaledBallRadius(state, state.TableKind);
    const double cx = double(std::int64_t(cursor.x) - state.GameLeft), cy = double(std::int64_t(cursor.y) - state.GameTop);
    const MappedBall* under = nullptr;
    for (const MappedBall& b : map.balls) {
        const double d = std::hypot(b.x - cx, b.y - cy);
        if (d <= r && (!under || d < std::hypot(under->x - cx, under->y - cy))) under = &b;
    }
    if (!under) {
        state.BallFound = kFalse;
        return cursor;
    }
    state.BallRadius = float(r);
    state.BallFound = kTrue;
    return {std::int32_t(std::lround(under->x) + state.GameLeft), std::int32_t(std::lround(under->y) + state.GameTop)};
}

TableAimStart StartTableAim(AimState& s, Platform& p, TableAim& aim, Point& ball) {
    const double r = s.BallRadius;
    const bool automatic = p.options.Trigger() == TriggerMode::Automatic;
    const bool fresh = aim.mapFresh;
    aim.mapFresh = false;
    // Resting on the cue ball: the ball found is still the one the last map called the cue ball.
    if (!fresh && automatic && aim.restingOnCue && aim.map.taken && aim.map.cueBall >= 0 &&
        OnBall(aim.map.balls[std::size_t(aim.map.cueBall)], ball, r))
        return TableAimStart::Nothing;
    aim.restingOnCue = false;

    const std::shared_ptr<const Image> bare = BareTable(s, p.surfaces);
    if (!bare || bare->width <= 0 || bare->height <= 0) return TableAimStart::Nearest;
    // The shot preview's map of the resting table is the table as it is: no copy needed.
    const BallMap* resting = RestingMap(s, p);
    // The copy the map is made from, kept for a later return to the advice.
    aim.copyRect = Rect{s.GameLeft, s.GameTop, s.GameLeft + bare->width, s.GameTop + bare->height};
    if (resting) {
        aim.map = *resting;
        aim.copy = p.preview->restCopy;
    } else if (!fresh && !CopyAndMap(s, p, aim, *bare, r)) {
        return TableAimStart::Nearest;
    }

    Vec2 centres[kTargets];
    for (int i = 1; i < kTargets; ++i) centres[i] = {double(s.PocketX[i]), double(s.PocketY[i])};
    const Rect pockets = PocketsRect(s);
    Vec2 object{double(ball.x), double(ball.y)};
    if (const MappedBall* mapped = BallUnderCursor(aim.map, s, ball, r)) {
        object = {mapped->x, mapped->y};
        ball = {std::int32_t(RoundHalfEven(mapped->x)), std::int32_t(RoundHalfEven(mapped->y))};
    }
    aim.object = object;
    aim.cushions = MeasureCushions(*bare, pockets, r);
    aim.advice = AdviseShot(aim.map, object, centres, r, aim.cushions);
    if (aim.advice.given) return TableAimStart::Advised;
    if (automatic && aim.map.cueBall >= 0 && OnBall(aim.map.balls[std::size_t(aim.map.cueBall)], ball, r)) {
        aim.restingOnCue = true;
        return TableAimStart::Nothing;
    }
    return TableAimStart::Nearest;
}

namespace {

// Takes the advised shot as the aim's: its pocket, or its route's points kept here, or none.
void ChooseAdvised(AimState& s, TableAim& aim) {
    aim.noShot = aim.routeChosen = aim.bounceChosen = false;
    const ShotAdvice& a = aim.advice;
    const RouteShot& route = a.route;
    if (a.chosen >= 1 && a.chosen <= 6) {
        s.BestPocket = std::int16_t(a.chosen);
    } else if (route.Open() && (route.kind == RouteKind::WayOut ? route.pocket == 0
                                                                  : route.pocket >= 1 && route.pocket <= 6)) {
        aim.routeChosen = true;
        aim.RouteX = ToInt16(route.contact.x).value_or(0);
        aim.RouteY = ToInt16(route.contact.y).value_or(0);
        aim.RoutePocket = std::int16_t(route.pocket);
        // The cue ball struck towards the cursor: off a cushion, the first bounce is where it is aimed.
        aim.bounceChosen = route.CueBounces();
        aim.BounceX = aim.bounceChosen ? ToInt16(route.bounces[0].x).value_or(0) : 0;
        aim.BounceY = aim.bounceChosen ? ToInt16(route.bounces[0].y).value_or(0) : 0;
        s.BestPocket = aim.RoutePocket;
    } else {
        aim.noShot = true;
        s.BestPocket = 0;
    }
}

// The pockets have moved since the advice was given (fine-tuned): the shot is advised again from the kept
// map with the moved pockets and the kept cushion lines, and the contact points follow the pockets.
void AdviseMovedPockets(AimState& s, TableAim& aim) {
    bool moved = false;
    for (int i = 1; i < kTargets; ++i)
        moved = moved || aim.advisedPockets[i] != Point{s.PocketX[i], s.PocketY[i]};
    if (!moved || !aim.map.taken) return;
    Vec2 centres[kTargets];
    for (int i = 1; i < kTargets; ++i) {
        centres[i] = {double(s.PocketX[i]), double(s.PocketY[i])};
        aim.advisedPockets[i] = {s.PocketX[i], s.PocketY[i]};
        // As the aim solves them: from the aim's ball (the mapped centre, rounded) towards the pocket.
        const double dx = double(std::int64_t{s.BallX} - s.PocketX[i]), dy = double(std::int64_t{s.BallY} - s.PocketY[i]);
        const double d = std::hypot(dx, dy);
        if (d == 0.0) continue;
        const double twoR = double(s.BallRadius + s.BallRadius);
        if (auto v = ToInt16(twoR * dx / d + s.BallX)) s.GhostX[i] = *v;
        if (auto v = ToInt16(twoR * dy / d + s.BallY)) s.GhostY[i] = *v;
    }
    const ShotAdvice advice = AdviseShot(aim.map, aim.object, centres, s.BallRadius, aim.cushions);
    if (!advice.given) return;
    aim.advice = advice;
    ChooseAdvised(s, aim);
}

}  // namespace

void ShowTableAim(AimState& s, Platform& p, TableAim& aim) {
    aim.kept = true;
    aim.shown = true;
    for (int i = 1; i < kTargets; ++i) aim.advisedPockets[i] = {s.PocketX[i], s.PocketY[i]};
    ChooseAdvised(s, aim);
    TellNoShot(p, aim);
    const bool draw = p.options.DrawGuides();
    if (draw) DrawAdvised(s, p.overlay, aim, false);
    if (const auto point = ChosenContact(s, aim)) {
        if (p.options.PlaceCursor()) {
            const auto x = CheckedAdd16(point->x, s.GameLeft, s.AimPointX);
            const auto y = CheckedAdd16(point->y, s.GameTop, s.AimPointY);
            if (x && y) p.cursor.MoveTo(*x, *y);
        }
    }
    if (const auto contact = ChosenShotContact(s, aim)) {
        s.Pocket0X = std::int16_t(contact->x);
        s.Pocket0Y = std::int16_t(contact->y);
    }
    if (draw) p.overlay.Show();
}

bool KeptAdviceHolds(const AimState& s, Platform& p, TableAim& aim, Point screenCursor) {
    if (MapStillHolds(p, aim.map, aim.copy, aim.copyRect, screenCursor, s.BallRadius, aim.sample, aim.mask,
                      aim.checkCopies))
        return true;
    ForgetTableAim(p, aim);
    return false;
}

void ReAimTable(AimState& s, Platform& p, TableAim& aim, std::int32_t cx, std::int32_t cy) {
    aim.shown = true;  // also the return to a cleared advised aim
    if (aim.picked) {
        // The pick's shot stays chosen: its marks are for it.
        if (!aim.noShot && p.options.PlaceCursor())
            if (const auto point = ChosenContact(s, aim)) PlaceOnContact(s, p.cursor, *point);
        RedrawTableAim(s, p, aim);
        return;
    }
    AdviseMovedPockets(s, aim);
    if (!aim.noShot) {
        // The points drawn: the chained target, the open pockets', the route's contact point and first
        // bounce. Nearest wins; a tie keeps the earlier one.
        double best = Distance(cx, cy, s.GhostX[0], s.GhostY[0]);
        int target = 0;
        for (int i = 1; i < kTargets; ++i) {
            if (!aim.advice.pockets[i].open) continue;
            const double d = Distance(cx, cy, s.GhostX[i], s.GhostY[i]);
            if (d < best) {
                best = d;
                target = i;
            }
        }
        aim.routeChosen = aim.bounceChosen = false;
        if (RouteShown(aim)) {
            const double toContact = Distance(cx, cy, aim.RouteX, aim.RouteY);
            if (toContact < best) {
                best = toContact;
                aim.routeChosen = true;
            }
            if (const auto bounce = RouteBounce(aim); bounce && Distance(cx, cy, bounce->x, bounce->y) < best)
                aim.routeChosen = aim.bounceChosen = true;
        }
        s.BestPocket = aim.routeChosen ? aim.RoutePocket : std::int16_t(target);
        const Point point = *ChosenContact(s, aim);
        if (p.options.PlaceCursor()) PlaceOnContact(s, p.cursor, point);
        const Point contact = *ChosenShotContact(s, aim);
        s.Pocket0X = std::int16_t(contact.x);
        s.Pocket0Y = std::int16_t(contact.y);
    }
    TellNoShot(p, aim);
    if (p.options.DrawGuides()) DrawAdvised(s, p.overlay, aim, true);
    s.AimShown = kTrue;
}

std::optional<Point> ChosenContact(const AimState& s, const TableAim& aim) {
    if (aim.routeChosen && aim.bounceChosen && !aim.noShot) return Point{aim.BounceX, aim.BounceY};
    return ChosenShotContact(s, aim);
}

std::optional<Point> ChosenShotContact(const AimState& s, const TableAim& aim) {
    if (aim.noShot) return std::nullopt;
    if (aim.routeChosen) return Point{aim.RouteX, aim.RouteY};
    const int n = s.BestPocket;
    if (n < 0 || n >= kTargets) return std::nullopt;
    return Point{s.GhostX[n], s.GhostY[n]};
}

std::optional<Point> RouteBounce(const TableAim& aim) {
    if (!aim.kept || !RouteShown(aim) || !aim.advice.route.CueBounces()) return std::nullopt;
    return Point{aim.BounceX, aim.BounceY};
}

void RedrawTableAim(AimState& s, Platform& p, TableAim& aim) {
    aim.shown = true;
    TellNoShot(p, aim);
    if (p.options.DrawGuides()) DrawAdvised(s, p.overlay, aim, true);
    s.AimShown = kTrue;
}

void RedrawTableAimForKey(AimState& s, Platform& p, const TableAim& aim) {
    DrawChosen(s, p.overlay, aim);
    DrawPickMarks(p.overlay, aim);
    if (const auto point = ChosenContact(s, aim)) PlaceOnContact(s, p.cursor, *point);
}

void HideTableAim(Platform& p, TableAim& aim) {
    aim.shown = false;
    if (p.notices) p.notices->Clear(NoticeReason::NoShot);
}

void ForgetTableAim(Platform& p, TableAim& aim) {
    aim.picked = false;
    aim.pickPrefix.clear();
    aim.pickPlaced = false;
    aim.pickMarks.clear();
    aim.kept = false;
    aim.shown = false;
    aim.noShot = false;
    aim.routeChosen = false;
    aim.bounceChosen = false;
    if (p.notices) p.notices->Clear(NoticeReason::NoShot);
}

}  // namespace qjx
