#include "aim/pick_aim.h"

#include <cmath>

#include "aim/aim_solver.h"
#include "aim/ball_locator.h"
#include "aim/ball_on.h"
#include "aim/live_preview.h"
#include "aim/pick_view.h"
#include "aim/table_aim.h"
#include "core/numeric.h"

namespace qjx {
namespace {

bool OnCueBall(const BallMap& map, double x, double y, double radius) {
    if (map.cueBall < 0 || map.cueBall >= int(map.balls.size())) return false;
    const MappedBall& b = map.balls[std::size_t(map.cueBall)];
    return std::hypot(b.x - x, b.y - y) <= radius;
}

Point Rounded(Vec2 v) { return {std::int32_t(RoundHalfEven(v.x)), std::int32_t(RoundHalfEven(v.y))}; }

}  // namespace

bool IsOn(const BallOn& on, PickGame game, BallKind kind) {
    if (kind == BallKind::Cue) return false;
    if (kind == BallKind::Unknown) return true;  // a ball QJX cannot name counts as any ball
    const int number = PoolNumber(kind);
    switch (on.what) {
        case BallOn::What::Red: return kind == BallKind::Red;
        case BallOn::What::Colour: return IsSnookerColour(kind);
        case BallOn::What::Ball: return kind == on.ball;
        case BallOn::What::Solids: return number >= 1 && number <= 7;
        case BallOn::What::Stripes: return number >= 9;
        case BallOn::What::Eight: return kind == BallKind::Pool8;
        case BallOn::What::Any: return !(game == PickGame::EightBall && kind == BallKind::Pool8);
    }
    return true;
}

PickRules PickRulesFor(const AimState& s, const Platform& p, const BallMap& map) {
    const bool snooker = s.TableKind == SnookerNormal || s.TableKind == SnookerEnlarged;
    // The line's record as it stands; one that has not seen this game's table yet sees this map now.
    BallOnRecord now = p.ballOn ? *p.ballOn : BallOnRecord{};
    if (!now.restSeen || now.snooker != snooker) SeeTableAtRest(now, snooker, map.balls);
    PickRules rules;
    rules.game = snooker                            ? PickGame::Snooker
                 : now.game == PoolGame::NineBall ? PickGame::NineBall
                                                  : PickGame::EightBall;
    const PickGame game = rules.game;
    const BallOn on = CurrentBallOn(now);
    rules.on = [on, game](BallKind k) { return IsOn(on, game, k); };
    // After a pot the rules see the table come to rest without the ball: what they then name is on next.
    rules.next = [now, snooker, game](int, const std::vector<MappedBall>& after) -> BallsOn {
        BallOnRecord then = now;
        SeeTableAtRest(then, snooker, after);
        const BallOn next = CurrentBallOn(then);
        return [next, game](BallKind k) { return IsOn(next, game, k); };
    };
    return rules;
}

PickStart StartPick(AimState& s, Platform& p, Point& ball, const BallMap* known) {
    if (!p.options.BallOnRules() || !p.pick || !p.tableAim) return PickStart::NotPick;
    PickAim& pick = *p.pick;
    TableAim& aim = *p.tableAim;
    const double r = s.BallRadius;
    const bool automatic = p.options.Trigger() == TriggerMode::Automatic;
    if (automatic && pick.onCue && pick.order.made && OnCueBall(pick.order.map, ball.x, ball.y, r))
        return PickStart::Nothing;

    // The table as the live watch saw it at rest, or as the automatic mode's whole-table aim has just
    // mapped it: no copy of its own.
    if (!known) known = WatchedMap(s, p);
    if (!known && aim.mapFresh) known = &aim.map;
    CushionLines cushions;
    BallMap map;
    if (known) {
        const std::shared_ptr<const Image> bare = BareTable(s, p.surfaces);
        if (!bare || bare->width <= 0 || bare->height <= 0) return PickStart::NotPick;
        map = *known;
        cushions = MeasureCushions(*bare, PocketsRect(s), r);
        // A return to the pick after a clear checks the table against the copy this map was made from: the
        // live watch's resting copy, or the one the whole-table aim has just taken; a map whose copy is gone
        // has nothing to be checked against.
        if (p.preview && known == &p.preview->map) {
            aim.copy = p.preview->restCopy;
            aim.copyRect = p.preview->copyRect;
        } else if (known == &aim.map) {
            aim.copyRect = Rect{s.GameLeft, s.GameTop, s.GameLeft + bare->width, s.GameTop + bare->height};
        } else {
            aim.copy = Image{};
        }
    } else {
        if (!MapTable(s, p, aim, cushions)) return PickStart::NotPick;
        map = aim.map;
    }
    if (!OnCueBall(map, ball.x, ball.y, r)) {
        pick.onCue = false;
        return PickStart::NotPick;
    }
    pick.onCue = true;
    aim.mapFresh = false;
    LearnSpots(pick.spots, map);
    TableGeometry table;
    table.radius = r;
    for (int i = 1; i < kTargets; ++i) table.pockets[i] = {double(s.PocketX[i]), double(s.PocketY[i])};
    table.cushions = cushions;
    const PickRules rules = PickRulesFor(s, p, map);
    StepPick(pick.order, map, table, rules, pick.spots);

    ForgetTableAim(p, aim);
    aim.map = map;
    const ShotPick& order = pick.order.pick;
    if (!order.order.empty()) {
        const PickedShot& shot = order.order[std::size_t(pick.order.shown)];
        aim.advice = shot.advice;
        aim.pickPrefix = PickPrefix(pick.order.shown + 1, int(order.order.size()));
        aim.pickPlaced = shot.placed;
        aim.pickMarks = PickMarks(shot, map, rules.on, table.pockets, r);
    } else if (order.wayOutBall >= 0) {
        aim.advice = order.wayOut;
        aim.pickMarks = NotOnMarks(map, rules.on, r);
    } else {
        return PickStart::Nothing;
    }
    aim.picked = true;
    ball = Rounded(aim.advice.object);
    return PickStart::Picked;
}

void PickShown(const AimState& s, Platform& p) {
    if (!p.pick || !p.tableAim) return;
    const Point cursor = p.cursor.Position();
    p.pick->onCue = OnCueBall(p.tableAim->map, double(std::int64_t(cursor.x) - s.GameLeft),
                              double(std::int64_t(cursor.y) - s.GameTop), s.BallRadius);
}

bool PickTick(AimState& s, Platform& p, Point cursor) {
    if (!p.pick) return false;
    PickAim& pick = *p.pick;
    // Every rest the live watch sees may be a full rack, which shows where the colours are spotted.
    if (p.options.BallOnRules())
        if (const BallMap* watched = WatchedMap(s, p)) LearnSpots(pick.spots, *watched);
    TableAim* aim = p.tableAim;
    if (!p.options.BallOnRules() || !aim || !aim->picked || !aim->kept) {
        pick.onCue = false;
        return false;
    }
    const double cx = double(std::int64_t(cursor.x) - s.GameLeft), cy = double(std::int64_t(cursor.y) - s.GameTop);
    if (!OnCueBall(aim->map, cx, cy, s.BallRadius)) {
        pick.onCue = false;
        return false;
    }
    // Coming to the cue ball is the automatic mode's trigger; resting there keeps what is shown.
    if (p.options.Trigger() == TriggerMode::Automatic && !pick.onCue) {
        ComputeAimAt(s, p, cursor);
        return true;
    }
    pick.onCue = true;
    if (s.AimShown != 0) RedrawTableAim(s, p, *aim);
    return true;
}

bool OnShownPickCueBall(const AimState& s, const Platform& p, Point cursor) {
    const TableAim* aim = p.tableAim;
    if (!p.options.BallOnRules() || !aim || !aim->picked || !aim->shown || s.AimShown == 0) return false;
    return OnCueBall(aim->map, double(std::int64_t(cursor.x) - s.GameLeft), double(std::int64_t(cursor.y) - s.GameTop),
                     s.BallRadius);
}

}  // namespace qjx
