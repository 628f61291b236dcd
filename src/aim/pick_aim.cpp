#include "aim/pick_aim.h"

#include <cmath>

#include "aim/aim_solver.h"
#include "aim/ball_locator.h"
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

PickRules PickRulesFor(const AimState& state, const Platform&, const BallMap&) {
    PickRules rules;
    rules.game = state.TableKind == SnookerNormal || state.TableKind == SnookerEnlarged ? PickGame::Snooker
                                                                                        : PickGame::EightBall;
    rules.on = [](BallKind k) { return k != BallKind::Cue; };
    rules.next = [](int, const std::vector<MappedBall>&) -> BallsOn {
        return [](BallKind k) { return k != BallKind::Cue; };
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

    CushionLines cushions;
    BallMap map;
    if (known) {
        const std::shared_ptr<const Image> bare = BareTable(s, p.surfaces);
        if (!bare || bare->width <= 0 || bare->height <= 0) return PickStart::NotPick;
        map = *known;
        cushions = MeasureCushions(*bare, PocketsRect(s), r);
    } else {
        if (!MapTable(s, p, aim, cushions)) return PickStart::NotPick;
        map = aim.map;
    }
    if (!OnCueBall(map, ball.x, ball.y, r)) {
        pick.onCue = false;
        return PickStart::NotPick;
    }
    pick.onCue = true;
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
