#pragma once
// Which pockets the object ball can really be played into from where the cue ball stands: a pocket is
// open when neither ball's path is blocked and the cut is below 90°; its margins are how far the cue
// ball's direction may stray to either side and still pocket the ball, by the exact geometry of two equal
// discs and the table's pot rule, with every ball in its place. When no pocket is open, the best route off
// the cushions.
//
// What a margin counts: the cue ball's first direction turned away from the aimed one, every direction on
// the way still making the shot, followed for real with every other ball where it stands (the cue ball,
// after the hit, standing where it touched the object ball): the cue ball's path meets the object ball first,
// after exactly the route's bounces on straight parts (not another ball, a cushion, a jaw or a pocket),
// and the object ball's path, after exactly its route's bounces, drops into the pocket through that
// pocket's own mouth before it meets anything else. A range broken anywhere ends there: only the unbroken
// run around the aimed direction counts.
//
// The two sides: "plus" is the cue ball's first direction turned clockwise as the window shows it (the
// angle atan2(dy, dx) of window pixels, y down, growing), "minus" anticlockwise. A player's chance of
// making the shot with a spread σ of directions is Φ(plus / σ) + Φ(minus / σ) − 1.
#include "aim/ball_map.h"
#include "aim/table_paths.h"

namespace qjx {

// ObjectPath: a ball, or a cushion's straight part, before the object ball's path drops into the pocket.
// Contact: the contact point lies beyond a cushion line, where the cue ball's centre cannot be.
// CuePath: a ball, or a cushion, between the cue ball and the contact point. Cut: 90° or more.
enum class ShotBlock { None, ObjectPath, Contact, CuePath, Cut };

struct PocketShot {
    bool open = false;
    ShotBlock block = ShotBlock::None;  // the first rule that failed, for a blocked pocket
    Vec2 contact;                       // the cue ball's centre at the hit
    double cutDegrees = 0.0;            // between the cue ball's path and the object ball's
    // An open pocket's margins (0 for a closed one), degrees: the smaller of the two sides, which the label
    // shows and the choice goes by; then how far the cue ball's direction may turn clockwise (plus) and
    // anticlockwise (minus) on the screen and still pot the ball.
    double marginDegrees = 0.0;
    double marginPlusDegrees = 0.0;
    double marginMinusDegrees = 0.0;
};

// What is played off the cushions when no pocket is open straight.
enum class RouteKind {
    None,
    Bank,    // the object ball off the cushions into a pocket, the cue ball straight to the contact point
    Kick,    // the cue ball off the cushions onto a pocket's contact point, the object ball straight in
    WayOut,  // nothing pots: the cue ball's path that touches the object ball before any other ball
};

struct RouteShot {
    RouteKind kind = RouteKind::None;
    int pocket = 0;             // 1..6; 0 for the way out
    int cushions = 0;           // bounces, 1 or 2 (a straight way out: 0)
    int cushion[2] = {-1, -1};  // which, in order: 0 left, 1 top, 2 right, 3 bottom
    // Where the moving centre meets those cushion lines: the object ball's for a bank, the cue ball's for a
    // kick or the way out.
    Vec2 bounces[2];
    Vec2 contact;  // the cue ball's centre at the hit
    double cutDegrees = 0.0;
    // Bank and kick: the smaller of the two sides (the label's, the choice's); then how far the cue ball's
    // first direction may turn clockwise (plus) and anticlockwise (minus) on the screen and still pocket
    // the object ball, as a pocket's margins count. Way out: `marginDegrees` is the whole width of the
    // unbroken range of first directions that touch the object ball before any other, aimed along its
    // middle; plus and minus are each half of it.
    double marginDegrees = 0.0;
    double marginPlusDegrees = 0.0;
    double marginMinusDegrees = 0.0;
    bool Open() const { return kind != RouteKind::None; }
    // The cue ball leaves off a cushion: the shot is aimed at the first bounce, not at the contact point.
    bool CueBounces() const { return (kind == RouteKind::Kick || kind == RouteKind::WayOut) && cushions > 0; }
};

struct ShotAdvice {
    bool given = false;  // false: no cue ball, or the object ball is the cue ball
    int objectBall = -1; // index into the map
    Vec2 object;
    Vec2 cue;
    PocketShot pockets[7];  // 1..6; [0] unused
    int chosen = 0;         // the open pocket with the largest margin (ties: nearer, then lower), 0: none
    RouteShot route;        // only looked for when no pocket is open
    // The cue ball's path after a stun hit on the chosen shot (the pocket's, else the route's bank or
    // kick): from the contact point at right angles to the object ball's path, to the first ball or
    // cushion, or into a pocket. None for a straight shot (cut < kStraightCutDegrees), nor when nothing
    // stops it (no cushion lines measured), nor for the way out.
    bool stunPath = false;
    Vec2 stunEnd;
    int stunPocket = 0;  // the pocket the stun path drops into by the pot rule (1..6); 0: none (a jaw stops it)
};

// The margin of a cut, in degrees: cue at `cue`, object ball at `object`, aimed at `pocket`, balls of
// `radius`. 0 when the cut is 90° or more or the balls touch.
double ShotMargin(Vec2 cue, Vec2 object, Vec2 pocket, double radius);

// The same on `table` with no other ball, by its pot rule: only the object ball's directions that drop
// into pocket `pocket` (1..6) through its own mouth count, so a shot along a cushion keeps only the side
// away from it; the smaller side. 0 when the straight shot at the pocket's centre itself does not drop.
double ShotMargin(Vec2 cue, Vec2 object, int pocket, const TableGeometry& table);

// The advice for the object ball at `object` (the locator's centre), with the pockets' centres
// `pocketCentres`[1..6], on the table `map`.
ShotAdvice AdviseShot(const BallMap& map, Vec2 object, const Vec2 pocketCentres[7], double radius,
                      const CushionLines& cushions);

}  // namespace qjx
