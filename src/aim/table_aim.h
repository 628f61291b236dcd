#pragma once
// Choosing the pocket from the whole table: when an aim starts, one copy of the table is mapped, the
// shot is advised from every ball on it, and the aim shows only the open pockets, the cue ball's path,
// the cut and its margin, or the best route off the cushions. The map and the advice stay with the aim, so every redraw
// of it (the tracker's re-aim, a fine-tuning key, the guide lines and back) draws the same advice, and
// across its clears until the next new aim, so a return to the ball shows it again.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "aim/ball_map.h"
#include "aim/shot_advice.h"
#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

// Owned by the application beside the state record, reached through Platform::tableAim.
struct TableAim {
    BallMap map;        // the table as the copy taken by the last aim showed it
    ShotAdvice advice;  // for the shown aim's object ball
    // The advice belongs to the last advised aim until the next new aim, across its clears: a return to the
    // ball, or F4's follow-up, shows it again.
    bool kept = false;
    // The shown aim carries this advice; false: the aim shown (if any) is the nearest-pocket one, or the
    // advised aim was cleared.
    bool shown = false;
    bool noShot = false;       // no pocket is open and no route was found: only the object ball is shown
    bool routeChosen = false;  // the chosen point is the route's, kept here and not in the pocket tables
    // Of the route's two points the first bounce is chosen: the cue ball leaves off a cushion and is struck
    // towards that point.
    bool bounceChosen = false;
    std::int16_t RouteX = 0;   // the route's contact point, window-relative
    std::int16_t RouteY = 0;
    std::int16_t BounceX = 0;  // the cue ball's first bounce of a kick or way out off the cushions, window-relative
    std::int16_t BounceY = 0;
    std::int16_t RoutePocket = 0;  // 0 for the way out
    // The last aim found the cursor on the map's cue ball in the automatic mode: while the cursor rests
    // there, each tick's aim reuses the map instead of copying the table again.
    bool restingOnCue = false;
    // The advice shown or kept is the pick's (aim/pick_aim.h), whichever check boxes are ticked: its label
    // led by its place in the order, its own marks drawn over it, and a re-aim keeps its shot.
    bool picked = false;
    std::wstring pickPrefix;               // "1/4 "
    bool pickPlaced = false;               // the marks draw the stun path, up to where the cue ball is left
    std::vector<OverlayShape> pickMarks;   // window-relative
    // What the advice was given with: the object ball's mapped centre, the pockets (window-relative) and
    // the cushion lines measured then. Pockets fine-tuned since (F5 to F8, "微调方式1") are advised again
    // from the kept map; the cushion lines stay, as the bare table they were measured on does.
    Vec2 object;
    Point advisedPockets[kTargets];
    CushionLines cushions;
    // The copy `map` was made from (the aim's own, or the preview's resting one) and where it was taken
    // (screen pixels): a return to the advice after a clear first checks the table still shows it.
    Image copy;
    Rect copyRect;
    Image sample;  // scratch of that check
    std::vector<std::uint8_t> mask;
    long checkCopies = 0;  // the discs that check has copied
    int tableCopies = 0; // how many copies of the table the aims have taken
    // `map` was taken for the aim now starting (the automatic mode found its ball on it): the aim uses it
    // without copying the table again.
    bool mapFresh = false;
};

// The rectangle of the state's six pockets (window-relative, right and bottom exclusive), and the area balls
// are mapped in: that rectangle grown by `radius` on every side.
Rect PocketsRect(const AimState& state);
Rect PlayArea(const AimState& state, double radius);

// The table mapped as an aim maps it: the shot preview's map of the resting table, else one copy of the
// screen; `cushions` measured on the bare table. False, the map left as it was, when there is no picture
// of the bare table; false with no map when no copy could be had.
bool MapTable(AimState& state, Platform& platform, TableAim& aim, CushionLines& cushions);

// The record when the option is ticked (or a pick is in it) and the application keeps one; null otherwise.
TableAim* TableAimInUse(const Platform& platform);

// True while the shown aim carries whole-table advice that its redraws must draw again.
bool TableAimShown(const AimState& state, const Platform& platform);

// True while the record in use holds the last advised aim's advice, shown or cleared: the tracker's return
// and the keys' follow-up draw it, not the nearest pocket.
bool TableAimKept(const Platform& platform);

enum class TableAimStart {
    Nearest,  // no advice: the nearest-pocket aim, as without the option
    Advised,  // the advice is in the record: show it
    Nothing,  // the cursor rests on the cue ball in the automatic mode: aim at nothing
};

// The ball under the cursor (screen coordinates) on a map of the table: the mapped ball nearest it within a
// ball's radius, returned at its centre rounded to whole screen pixels, with the state's BallFound and
// BallRadius set as a locate sets them. No ball there: BallFound false and the cursor returned.
Point LocateOnMap(AimState& state, const BallMap& map, Point cursor);

// The automatic mode's start of an aim with the option ticked: the ball under the resting cursor is the one
// the map finds there, at the map's centre, so a ball's blended edge never trips the locator's size check.
// Copies and maps the table into `aim.map` (for StartTableAim to use) unless the cursor still rests on the
// last map's cue ball. Nothing when there is no picture of the bare table or no copy: the locator finds
// the ball then, as without the option.
enum class MapLocate {
    Unavailable,  // no map: locate as without the option
    Located,      // the state's BallFound and BallRadius say what the map has under the cursor
    RestingOnCue, // the cursor still rests on the cue ball: aim at nothing
};
MapLocate LocateOnTableMap(AimState& state, Platform& platform, TableAim& aim, Point cursor, Point& ball);

// Maps the table (or reuses the map while the cursor rests on the cue ball) and advises the shot for the
// ball under the cursor. `ball` is the locator's centre (window-relative, with the state's BallRadius); on
// return it is the aim's ball: the mapped ball nearest the cursor, at its mapped centre, when the map has
// one there. (With two balls touching, the locator's chords can end at the point where they touch.)
TableAimStart StartTableAim(AimState& state, Platform& platform, TableAim& aim, Point& ball);

// After the contact points are solved: chooses the advised contact point, draws the aim and places the
// cursor. The state's ball and contact points are those of the new aim.
void ShowTableAim(AimState& state, Platform& platform, TableAim& aim);

// A return to the kept advice after a clear, at `screenCursor`: true while the table still shows the map
// it was advised from (the object ball's and the cue ball's discs, copied beside the overlay); false when
// it has moved since, and the advice is dropped.
bool KeptAdviceHolds(const AimState& state, Platform& platform, TableAim& aim, Point screenCursor);

// The tracker's re-aim of the kept advised aim, shown or returned to after a clear (it is shown again): the
// cursor chooses among the points drawn.
void ReAimTable(AimState& state, Platform& platform, TableAim& aim, std::int32_t cursorX, std::int32_t cursorY);

// The chosen point (window-relative), where the cursor goes: a contact point, or the first bounce of a
// kick or way out off the cushions; nothing when no shot is shown.
std::optional<Point> ChosenContact(const AimState& state, const TableAim& aim);

// The contact point of the chosen shot (window-relative), whichever of its points is chosen: where its
// label stands and what a clear makes the chained target.
std::optional<Point> ChosenShotContact(const AimState& state, const TableAim& aim);

// The cue ball's first bounce of the kick or way out off the cushions that the kept advice shows, if it
// shows one: the cursor near it keeps the aim as near the ball does.
std::optional<Point> RouteBounce(const TableAim& aim);

// The advised aim drawn again as it stands, the cursor left where it is.
void RedrawTableAim(AimState& state, Platform& platform, TableAim& aim);

// A key found the advised aim shown, or F4 has just cleared it: its chosen path drawn again, whatever the
// check boxes say, and the cursor put back on the chosen point plus the offset.
void RedrawTableAimForKey(AimState& state, Platform& platform, const TableAim& aim);

// The aim is cleared: the advice stays with it, no longer shown, for a return to it.
void HideTableAim(Platform& platform, TableAim& aim);

// A new aim starts: the last aim's advice goes (the map stays for the cue-ball rest).
void ForgetTableAim(Platform& platform, TableAim& aim);

}  // namespace qjx
