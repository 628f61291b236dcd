#include "aim/aim_solver.h"

#include <cmath>
#include <cstdint>

#include "aim/aim_colours.h"
#include "aim/ball_locator.h"
#include "aim/live_preview.h"
#include "aim/locator_radius.h"
#include "aim/pick_aim.h"
#include "aim/solver_contact.h"
#include "aim/table_aim.h"
#include "core/numeric.h"

namespace qjx {
namespace {

// Holds AimRunning for the whole of one ComputeAim, whichever way it returns.
class AimRunningGuard {
public:
    explicit AimRunningGuard(AimState& state) : state_(state) { state_.AimRunning = true; }
    ~AimRunningGuard() { state_.AimRunning = false; }
    AimRunningGuard(const AimRunningGuard&) = delete;
    AimRunningGuard& operator=(const AimRunningGuard&) = delete;

private:
    AimState& state_;
};

// Distance from the ball to target i and its contact point; a coordinate that cannot be formed (zero
// distance, or outside 16 bits) keeps its previous value.
double SolveTarget(AimState& state, int i, Point ballScreen) {
    const std::int64_t dx = std::int64_t(state.BallX) - state.PocketX[i];
    const std::int64_t dy = std::int64_t(state.BallY) - state.PocketY[i];
    const double d = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    if (auto x = ContactCoordinate(state.BallRadius, dx, d, ballScreen.x, state.GameLeft)) state.GhostX[i] = *x;
    if (auto y = ContactCoordinate(state.BallRadius, dy, d, ballScreen.y, state.GameTop)) state.GhostY[i] = *y;
    return d;
}

// The ball found becomes the aim's ball, the one before it the previous ball (the rebound lines use both).
void TakeBall(AimState& state, Point windowBall) {
    state.PrevBallX = state.BallX;
    state.PrevBallY = state.BallY;
    state.BallX = windowBall.x;
    state.BallY = windowBall.y;
    state.AimShown = kTrue;
}

// The advice (or the pick) the whole-table record holds, shown as the aim of the ball at `windowBall`: every
// contact point solved for it, the chained target's too.
void ShowWholeTableAim(AimState& state, Platform& platform, TableAim& table, Point windowBall) {
    const Point ball{std::int32_t(std::int64_t(windowBall.x) + state.GameLeft),
                     std::int32_t(std::int64_t(windowBall.y) + state.GameTop)};
    platform.overlay.Clear();
    TakeBall(state, windowBall);
    for (int i = 0; i < kTargets; ++i) SolveTarget(state, i, ball);
    state.PocketIndex = kTargets;
    ShowTableAim(state, platform, table);
}

// With only the ball on by the rules ticked, the pointed ball is the map's: the table the live watch saw at
// rest; while it waits for the balls to rest, its last copy's map; else one copy mapped now. Either way no
// chord is measured, so no size check refuses a ball whose edge blends into the cloth. Null when no map can
// be had: the chords then find the ball.
const BallMap* RulesMap(AimState& state, Platform& platform, BallMap& fresh) {
    if (!platform.options.BallOnRules() || platform.options.WholeTable()) return nullptr;
    if (const BallMap* watched = WatchedMap(state, platform)) return watched;
    if (const LivePreview* lp = platform.preview; lp && lp->candidate && lp->kind == state.TableKind)
        return &*lp->candidate;
    const std::shared_ptr<const Image> bare = BareTable(state, platform.surfaces);
    if (!bare || bare->width <= 0 || bare->height <= 0) return nullptr;
    const Rect rect{state.GameLeft, state.GameTop, state.GameLeft + bare->width, state.GameTop + bare->height};
    Image copy;
    if (!platform.screen.Capture(rect, copy) || copy.width != bare->width || copy.height != bare->height)
        return nullptr;
    const double r = ScaledBallRadius(state, state.TableKind);
    fresh = MapBalls(copy, Point{0, 0}, *bare, PlayArea(state, r), r, state.TableKind);
    return &fresh;
}

}  // namespace

void ComputeAim(AimState& state, Platform& platform) {
    if (state.AimRunning || !AimableKind(state.TableKind)) return;
    ComputeAimAt(state, platform, platform.cursor.Position());
}

void ComputeAimAt(AimState& state, Platform& platform, Point cursor) {
    // A trigger handled in one of the locate's yields would start a locate inside the running one.
    if (state.AimRunning) return;
    AimRunningGuard running(state);

    if (!AimableKind(state.TableKind)) return;
    state.CursorPos = cursor;
    // A map of a table that has moved since it was taken is dropped first, so none below is used.
    WatchedMapHolds(state, platform, state.CursorPos);
    BallMap fresh;
    const BallMap* resting = RestingMap(state, platform);
    // With only the rules box the pointed ball is the map's too (the rules' map is none with the whole-table
    // choice, which finds its ball its own way).
    if (!resting) resting = RulesMap(state, platform, fresh);
    Point ball{};
    // In the automatic mode with the whole-table choice the resting cursor's ball is the map's.
    MapLocate onMap = MapLocate::Unavailable;
    if (!resting && platform.options.Trigger() == TriggerMode::Automatic)
        if (TableAim* table = TableAimInUse(platform)) onMap = LocateOnTableMap(state, platform, *table, state.CursorPos, ball);
    if (onMap == MapLocate::RestingOnCue) return;
    if (onMap == MapLocate::Unavailable)
        ball = resting ? LocateOnMap(state, *resting, state.CursorPos) : LocateBall(state, platform, state.CursorPos);
    if (!state.BallFound) {
        if (platform.tableAim) {
            platform.tableAim->restingOnCue = false;
            platform.tableAim->mapFresh = false;
        }
        return;
    }

    Point windowBall{std::int32_t(std::int64_t(ball.x) - state.GameLeft),
                     std::int32_t(std::int64_t(ball.y) - state.GameTop)};

    // On the cue ball with the rules' box ticked: the pick, whose shot the whole-table aim's record holds.
    switch (StartPick(state, platform, windowBall, resting)) {
        case PickStart::NotPick: break;
        case PickStart::Nothing: return;
        case PickStart::Picked:
            ShowWholeTableAim(state, platform, *platform.tableAim, windowBall);
            PickShown(state, platform);
            return;
    }

    // Each new aim starts without the last one's advice; with the whole-table choice it takes a new map,
    // whose centre of the ball under the cursor becomes the aim's.
    if (platform.tableAim) ForgetTableAim(platform, *platform.tableAim);
    if (TableAim* table = TableAimInUse(platform)) {
        const TableAimStart start = StartTableAim(state, platform, *table, windowBall);
        ball = {std::int32_t(std::int64_t(windowBall.x) + state.GameLeft),
                std::int32_t(std::int64_t(windowBall.y) + state.GameTop)};
        switch (start) {
            case TableAimStart::Nothing: return;
            case TableAimStart::Nearest: break;
            case TableAimStart::Advised:
                ShowWholeTableAim(state, platform, *table, windowBall);
                return;
        }
    }

    Overlay& overlay = platform.overlay;
    overlay.Clear();
    if (platform.options.DrawGuides())
        overlay.Circle(float(std::int64_t(ball.x) - state.GameLeft), float(std::int64_t(ball.y) - state.GameTop),
                       state.BallRadius, kAimRed);
    TakeBall(state, windowBall);

    double bestDistance = 10000.0;
    std::int16_t best = 0;
    for (state.PocketIndex = 1; state.PocketIndex <= 6; ++state.PocketIndex) {
        const int i = state.PocketIndex;
        const double d = SolveTarget(state, i, ball);
        if (platform.options.DrawGuides()) overlay.Circle(state.GhostX[i], state.GhostY[i], state.BallRadius, kAimRed);
        if (d < bestDistance) {  // equal distances keep the lower pocket
            bestDistance = d;
            best = std::int16_t(i);
        }
    }

    // The chained target is drawn but never chosen.
    SolveTarget(state, 0, ball);
    if (platform.options.DrawGuides()) overlay.Circle(state.GhostX[0], state.GhostY[0], state.BallRadius, kAimYellow);

    state.BestPocket = best;
    if (platform.options.DrawGuides())
        overlay.Line(state.PocketX[best], state.PocketY[best], state.GhostX[best], state.GhostY[best], kAimCyan);

    if (platform.options.PlaceCursor()) {
        const auto x = CheckedAdd16(state.GhostX[best], state.GameLeft, state.AimPointX);
        const auto y = CheckedAdd16(state.GhostY[best], state.GameTop, state.AimPointY);
        if (x && y) platform.cursor.MoveTo(*x, *y);
    }

    state.Pocket0X = state.GhostX[best];
    state.Pocket0Y = state.GhostY[best];

    if (platform.options.DrawGuides()) overlay.Show();
}

void ClearAim(AimState& state, Platform& platform) {
    state.GuideActive = kFalse;
    state.PocketX[0] = state.Pocket0X;
    state.PocketY[0] = state.Pocket0Y;
    platform.overlay.Clear();
    state.AimShown = kFalse;
    // The advice stays for a return to the ball; only the next new aim drops it.
    if (platform.tableAim) HideTableAim(platform, *platform.tableAim);
}

}  // namespace qjx
