/*
 * Feeds the resting table's map into the record, then draws the line from that record alone, so
 * ticks and clicks reach the screen by one path.
 */
#include "aim/ball_on_line.h"

#include "aim/live_preview.h"

namespace qjx {
namespace {

bool Snooker(std::uint8_t kind) { return kind == SnookerNormal || kind == SnookerEnlarged; }

bool Wanted(const AimState& s, const Platform& p) {
    // Callers dereference ballOn only once this has returned true, so the null test must stay.
    return p.ballOn && p.options.BallOnRules() && AimableKind(s.TableKind);
}

void Show(const AimState& s, Platform& p) {
    const BallOnRecord* r = p.ballOn;
    if (!Wanted(s, p) || !r->restSeen || r->snooker != Snooker(s.TableKind)) {
        p.shell.SetBallOn(L"", L"");
        return;
    }
    p.shell.SetBallOn(BallOnText(CurrentBallOn(*r)), LastShotText(r->last));
}

}  // namespace

void BallOnTick(const AimState& s, Platform& p) {
    // Unticked, what was seen goes: ticked again later, the table then is a fresh start, not a shot.
    if (p.ballOn && !p.options.BallOnRules()) *p.ballOn = BallOnRecord{};
    // While balls move there is no map, so the record and the line keep the last rest.
    if (Wanted(s, p))
        if (const BallMap* map = WatchedMap(s, p)) SeeTableAtRest(*p.ballOn, Snooker(s.TableKind), map->balls);
    Show(s, p);
}

void BallOnAfterTracking(const AimState& s, Platform& p, bool trackerRunning) {
    // Only the text goes; the record survives a briefly covered table.
    if (!trackerRunning || !Wanted(s, p)) p.shell.SetBallOn(L"", L"");
}

void BallOnClicked(const AimState& s, Platform& p) {
    // The same conditions as in Show, so a hidden line cannot be mended.
    if (!Wanted(s, p) || !p.ballOn->restSeen || p.ballOn->snooker != Snooker(s.TableKind)) return;
    MendBallOn(*p.ballOn);
    Show(s, p);
}

}  // namespace qjx
