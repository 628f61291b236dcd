#include "aim/live_preview.h"

#include <algorithm>
#include <cmath>

#include "aim/ball_locator.h"
#include "aim/locator_radius.h"
#include "aim/shot_preview.h"
#include "aim/table_aim.h"

namespace qjx {
namespace {

// A disc whose pixels differ over more than this share has moved (or another ball stands there). The
// game's cue line crosses a disc in a thin band and its cue stick covers less than half of one.
constexpr double kMovedShare = 0.5;
// Less than this share of a disc left to look at beside the overlay tells nothing.
constexpr double kLookableShare = 0.3;
// Two maps of a resting table give each ball within this of itself (the cue line over a ball shifts its
// fitted centre a little).
constexpr double kSameBallDistance = 1.5;

bool PreviewWanted(const AimState& s, const Platform& p) {
    return p.options.ShotPreview() && AimableKind(s.TableKind) && !(p.options.DrawGuides() && s.GuideActive != 0);
}

void SetShapes(Platform& p, LivePreview& lp, std::vector<OverlayShape> shapes) {
    if (shapes == lp.shown) return;
    const bool appears = lp.shown.empty();
    lp.shown = std::move(shapes);
    p.overlay.SetPreview(lp.shown);
    if (appears && !lp.shown.empty()) p.overlay.Show();
}

void Hide(Platform& p, LivePreview& lp) { SetShapes(p, lp, {}); }

void Forget(LivePreview& lp) {
    lp.atRest = false;
    lp.candidate.reset();
    lp.map = BallMap{};
    lp.ticksAtRest = 0;
}

// The ball radius of the table in view (the state's BallRadius is the last aim's).
double Radius(const AimState& s) { return ScaledBallRadius(s, s.TableKind); }

// The same table, window and pocket positions as when the map was taken.
bool SameTable(const AimState& s, const LivePreview& lp, const Image& bare) {
    return lp.kind == s.TableKind && lp.copyRect == Rect{s.GameLeft, s.GameTop, s.GameLeft + bare.width, s.GameTop + bare.height} &&
           lp.table.radius == Radius(s) && lp.table.pockets[1].x == s.PocketX[1] &&
           lp.table.pockets[6].y == s.PocketY[6];
}

// A clean copy of the table (the preview is off the screen; an aim shown is left out by the screen copy)
// and its map. False when no copy could be taken.
bool TakeCleanMap(const AimState& s, Platform& p, LivePreview& lp, const Image& bare, BallMap& out) {
    const Rect rect{s.GameLeft, s.GameTop, s.GameLeft + bare.width, s.GameTop + bare.height};
    if (!p.screen.Capture(rect, lp.copy) || lp.copy.width != bare.width || lp.copy.height != bare.height) return false;
    ++lp.cleanCopies;
    out = MapBalls(lp.copy, Point{0, 0}, bare, PlayArea(s, Radius(s)), Radius(s), s.TableKind);
    return true;
}

void Settle(const AimState& s, LivePreview& lp, const Image& bare, BallMap map) {
    lp.atRest = true;
    lp.candidate.reset();
    lp.map = std::move(map);
    std::swap(lp.restCopy, lp.copy);
    lp.copyRect = Rect{s.GameLeft, s.GameTop, s.GameLeft + bare.width, s.GameTop + bare.height};
    lp.kind = s.TableKind;
    lp.ticksAtRest = 0;
    TableGeometry& t = lp.table;
    t.radius = Radius(s);
    for (int i = 1; i < kTargets; ++i) t.pockets[i] = {double(s.PocketX[i]), double(s.PocketY[i])};
    t.cushions = MeasureCushions(bare, PocketsRect(s), t.radius);
}

ScreenCapture& PlainScreen(Platform& p) { return p.plainScreen ? *p.plainScreen : p.screen; }

// The overlay's pixels in `rect`, or none marked when it cannot tell.
void MaskOf(Platform& p, const Rect& rect, std::vector<std::uint8_t>& mask) {
    if (!p.overlay.DrawnMask(rect, mask)) mask.assign(std::size_t(rect.Width()) * std::size_t(rect.Height()), 0);
}

// The disc of radius r round window-relative (x, y), copied beside the overlay, differs over most of it from
// `rest` (taken at `restRect`). False when nothing could be copied or too little of it looked at.
bool DiscMovedAt(Platform& p, const Image& rest, const Rect& restRect, double x, double y, double r, Image& sample,
                 std::vector<std::uint8_t>& mask) {
    const int left = static_cast<int>(std::floor(x - r - 1.0)) + restRect.left;
    const int top = static_cast<int>(std::floor(y - r - 1.0)) + restRect.top;
    const int size = static_cast<int>(std::ceil(2.0 * r + 3.0));
    const Rect rect{left, top, left + size, top + size};
    if (!PlainScreen(p).Capture(rect, sample)) return false;
    MaskOf(p, rect, mask);
    const auto change = DiscChange(rest, Point{restRect.left, restRect.top}, sample, Point{rect.left, rect.top}, mask,
                                   x + restRect.left, y + restRect.top, r);
    return change && *change > kMovedShare;
}

// The disc of a mapped ball, copied beside the overlay, has changed.
bool DiscMoved(Platform& p, LivePreview& lp, const MappedBall& ball) {
    ++lp.plainCopies;
    return DiscMovedAt(p, lp.restCopy, lp.copyRect, ball.x, ball.y, lp.table.radius, lp.sample, lp.mask);
}

// The cue ball's disc (every tick), or every ball's (`all`), has changed.
bool BallsMoved(Platform& p, LivePreview& lp, bool all) {
    for (std::size_t i = 0; i < lp.map.balls.size(); ++i)
        if ((all || int(i) == lp.map.cueBall) && DiscMoved(p, lp, lp.map.balls[i])) return true;
    return false;
}

// The whole table, copied beside the overlay with the overlay's pixels taken from the resting copy, no
// longer shows the same balls.
bool TableChanged(const AimState& s, Platform& p, LivePreview& lp, const Image& bare) {
    if (!PlainScreen(p).Capture(lp.copyRect, lp.sample) || lp.sample.width != lp.restCopy.width ||
        lp.sample.height != lp.restCopy.height)
        return false;
    ++lp.plainCopies;
    MaskOf(p, lp.copyRect, lp.mask);
    for (std::size_t i = 0; i < lp.sample.pixels.size() && i < lp.mask.size(); ++i)
        if (lp.mask[i]) lp.sample.pixels[i] = lp.restCopy.pixels[i];
    const BallMap now = MapBalls(lp.sample, Point{0, 0}, bare, PlayArea(s, Radius(s)), Radius(s), s.TableKind);
    return !SameBalls(now, lp.map);
}

void Redraw(const AimState& s, Platform& p, LivePreview& lp, Point screenCursor) {
    if (!lp.atRest || !PreviewWanted(s, p)) {
        Hide(p, lp);
        return;
    }
    const Vec2 aimAt{double(std::int64_t(screenCursor.x) - s.GameLeft - s.AimPointX),
                     double(std::int64_t(screenCursor.y) - s.GameTop - s.AimPointY)};
    std::optional<Vec2> aimLabel;
    if (TableAimShown(s, p))
        if (const auto contact = ChosenShotContact(s, *p.tableAim)) aimLabel = Vec2{double(contact->x), double(contact->y)};
    SetShapes(p, lp, PreviewShapes(PreviewShot(lp.table, lp.map, aimAt), lp.table, aimLabel));
}

}  // namespace

bool SameBalls(const BallMap& a, const BallMap& b) {
    if (a.taken != b.taken || a.balls.size() != b.balls.size() || (a.cueBall < 0) != (b.cueBall < 0)) return false;
    for (const MappedBall& x : a.balls) {
        const bool matched = std::any_of(b.balls.begin(), b.balls.end(), [&](const MappedBall& y) {
            return std::hypot(x.x - y.x, x.y - y.y) <= kSameBallDistance;
        });
        if (!matched) return false;
    }
    return true;
}

std::optional<double> DiscChange(const Image& rest, Point restOrigin, const Image& now, Point nowOrigin,
                                 const std::vector<std::uint8_t>& mask, double x, double y, double radius) {
    // The disc without its rim, which a fitted centre may put a pixel off.
    const double inner = std::max(radius - 1.0, 1.0);
    int disc = 0, looked = 0, differ = 0;
    const int x0 = static_cast<int>(std::floor(x - inner)), x1 = static_cast<int>(std::ceil(x + inner));
    const int y0 = static_cast<int>(std::floor(y - inner)), y1 = static_cast<int>(std::ceil(y + inner));
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            if ((px - x) * (px - x) + (py - y) * (py - y) > inner * inner) continue;
            ++disc;
            const int nx = px - nowOrigin.x, ny = py - nowOrigin.y, rx = px - restOrigin.x, ry = py - restOrigin.y;
            if (!now.Contains(nx, ny) || !rest.Contains(rx, ry)) continue;
            const std::size_t at = std::size_t(ny) * std::size_t(now.width) + std::size_t(nx);
            if (at < mask.size() && mask[at]) continue;
            ++looked;
            if (now.At(nx, ny) != rest.At(rx, ry)) ++differ;
        }
    if (disc == 0 || looked < kLookableShare * disc) return std::nullopt;
    return double(differ) / double(looked);
}

void PreviewTick(AimState& s, Platform& p, LivePreview& lp) {
    if (!WatchesTable(p) || !AimableKind(s.TableKind)) {
        Hide(p, lp);
        Forget(lp);
        return;
    }
    const std::shared_ptr<const Image> bare = BareTable(s, p.surfaces);
    if (!bare || bare->width <= 0 || bare->height <= 0) {
        Hide(p, lp);
        Forget(lp);
        return;
    }
    if (lp.atRest && !SameTable(s, lp, *bare)) {
        Hide(p, lp);
        Forget(lp);
    }

    if (lp.atRest) {
        // Without a cue ball the next one placed must show at once: look at the whole table each tick.
        ++lp.ticksAtRest;
        const bool whole = lp.map.cueBall < 0 || lp.ticksAtRest % kWholeTableCheckTicks == 0;
        const bool discs = lp.ticksAtRest % kDiscCheckTicks == 0;
        if (BallsMoved(p, lp, discs) || (whole && TableChanged(s, p, lp, *bare))) {
            Hide(p, lp);
            Forget(lp);
            ++lp.movements;
            return;  // a clean copy now would only show the balls on their way
        }
    } else {
        Hide(p, lp);  // the clean copies must not wait on the preview's own pixels
        BallMap now;
        if (TakeCleanMap(s, p, lp, *bare, now)) {
            if (lp.candidate && SameBalls(*lp.candidate, now))
                Settle(s, lp, *bare, std::move(now));
            else
                lp.candidate = std::move(now);
        }
    }
    Redraw(s, p, lp, s.CursorPos);
}

void PreviewAfterTracking(AimState& s, Platform& p, LivePreview& lp, bool trackerRunning) {
    if (trackerRunning && AimableKind(s.TableKind) && WatchesTable(p)) return;
    Hide(p, lp);
    Forget(lp);
}

void PreviewCursorMoved(AimState& s, Platform& p, LivePreview& lp, Point screenCursor) {
    Redraw(s, p, lp, screenCursor);
}

bool MapStillHolds(Platform& p, const BallMap& map, const Image& rest, const Rect& restRect, Point screenCursor,
                   double radius, Image& sample, std::vector<std::uint8_t>& mask, long& copies) {
    // Only a change seen drops a map: with nothing to compare with, or no copy to be had, it holds.
    if (!map.taken || rest.width != restRect.Width() || rest.height != restRect.Height()) return true;
    const double cx = double(std::int64_t(screenCursor.x) - restRect.left);
    const double cy = double(std::int64_t(screenCursor.y) - restRect.top);
    // The object ball: the mapped ball under the cursor, or, with none there, the disc at the cursor (a
    // ball put there since would be missed).
    Vec2 object{cx, cy};
    double nearest = radius;
    for (const MappedBall& b : map.balls)
        if (const double d = std::hypot(b.x - cx, b.y - cy); d <= nearest) {
            nearest = d;
            object = {b.x, b.y};
        }
    ++copies;
    if (DiscMovedAt(p, rest, restRect, object.x, object.y, radius, sample, mask)) return false;
    if (map.cueBall < 0 || map.cueBall >= int(map.balls.size())) return true;
    const MappedBall& cue = map.balls[std::size_t(map.cueBall)];
    ++copies;
    return !DiscMovedAt(p, rest, restRect, cue.x, cue.y, radius, sample, mask);
}

bool WatchedMapHolds(AimState& s, Platform& p, Point screenCursor) {
    LivePreview* lp = p.preview;
    if (!WatchedMap(s, p)) return true;
    if (MapStillHolds(p, lp->map, lp->restCopy, lp->copyRect, screenCursor, lp->table.radius, lp->sample, lp->mask,
                      lp->plainCopies))
        return true;
    // The table has moved since it rested: the map goes (the preview with it), and is taken anew.
    Hide(p, *lp);
    Forget(*lp);
    ++lp->movements;
    return false;
}

bool WatchesTable(const Platform& p) { return p.options.ShotPreview() || p.options.BallOnRules(); }

const BallMap* WatchedMap(const AimState& s, const Platform& p) {
    const LivePreview* lp = p.preview;
    if (!lp || !lp->atRest || !WatchesTable(p) || lp->kind != s.TableKind) return nullptr;
    if (lp->copyRect.left != s.GameLeft || lp->copyRect.top != s.GameTop) return nullptr;
    return &lp->map;
}

const BallMap* RestingMap(const AimState& s, const Platform& p) {
    return p.options.ShotPreview() ? WatchedMap(s, p) : nullptr;
}

}  // namespace qjx
