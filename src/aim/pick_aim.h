#pragma once
// The pick on the screen: with "按规则选球" ticked, a trigger on the cue ball (the cursor coming to rest on
// it in "自动", a right release on it in "右键", F2 on it in "快捷键(F2)") shows the best shot on the whole
// table; each further trigger while the table is unchanged shows the next one in the order, after the last
// the first again. The shot goes into the whole-table aim's record and is shown, kept and cleared as its
// advice is.
#include "aim/ball_map.h"
#include "aim/ball_on.h"
#include "aim/shot_pick.h"
#include "core/aim_state.h"
#include "platform/ports.h"

namespace qjx {

// Owned by the application beside the state record, reached through Platform::pick.
struct PickAim {
    PickOrder order;
    ColourSpots spots;
    // The cursor was on the pick's cue ball when last looked at: in the automatic mode resting there is
    // one trigger, not one a tick.
    bool onCue = false;
};

enum class PickStart {
    NotPick,  // no pick wanted here: the aim goes on as without it
    Nothing,  // the cursor rests on the cue ball, or nothing is on: aim at nothing
    Picked,   // the pick's shot is in the whole-table aim's record, `ball` its object ball: show it
};

// A trigger found the ball at window-relative `ball`: when it is the cue ball of the table as mapped
// (`known`, or a copy taken now), steps the order on or makes it anew.
PickStart StartPick(AimState& state, Platform& platform, Point& ball, const BallMap* known);

// The pick is on the screen: the cursor may have been put on its shot, off the cue ball, from where a
// return to it is a new trigger.
void PickShown(const AimState& state, Platform& platform);

// The tracker's tick over the table, before its own work: true when it has handled the tick (the cursor
// is on the cue ball of the pick shown or kept).
bool PickTick(AimState& state, Platform& platform, Point cursor);

// A pick is shown and the cursor (screen pixels) is on its cue ball: a right release there steps it.
bool OnShownPickCueBall(const AimState& state, const Platform& platform, Point cursor);

// Whether a ball of `kind` is on when the rules name `on`.
bool IsOn(const BallOn& on, PickGame game, BallKind kind);

// The rules as the ball-on line has them (platform.ballOn), for the map `map` of the state's table.
PickRules PickRulesFor(const AimState& state, const Platform& platform, const BallMap& map);

}  // namespace qjx
