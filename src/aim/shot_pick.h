#pragma once
// The pick: of every ball on, the shot the advice chooses for it from where the cue ball stands (an open
// pocket, a bank or a kick), ranked by what it is worth: the chance that it pots, its value, and the best
// next shot the cue ball can be left for along its stun path. The player sets where the cue ball stops by
// the strength of a stun hit; spin and speed are his. When no ball on has a route, the way out to one.
//
// Which balls are on is the rules' business, not this module's: the caller says it, now and after a pot.
#include <cstdint>
#include <functional>
#include <vector>

#include "aim/ball_kinds.h"
#include "aim/ball_map.h"
#include "aim/shot_advice.h"
#include "aim/table_paths.h"

namespace qjx {

// The player's error in the cue ball's first direction: a normal error of this many degrees.
inline constexpr double kPickAimErrorDegrees = 0.5;

// How far the cue ball's first direction may stray to either side and still pot, in degrees.
struct MarginSides {
    double plus = 0.0;
    double minus = 0.0;
};
MarginSides SidesOf(const PocketShot& shot);
MarginSides SidesOf(const RouteShot& route);

// The chance that the shot pots when its first direction errs by a normal error of `sigma` degrees:
// Φ(m₊/σ) + Φ(m₋/σ) − 1.
double PotChance(MarginSides margins, double sigma = kPickAimErrorDegrees);

enum class PickGame : std::uint8_t { Snooker, EightBall, NineBall };

// Snooker: red 1, yellow 2 … black 7. Pool: 1, and 2 for the ball that ends the frame (the 8 in 8-ball,
// the 9 in 9-ball). An unknown ball: 1.
int BallValue(PickGame game, BallKind kind);

// The ball that ends the frame when it drops: after it there is no next shot.
bool EndsFrame(PickGame game, BallKind kind);

// Which balls of a kind are on.
using BallsOn = std::function<bool(BallKind)>;

// What the rules say, as the caller's rules keep them.
struct PickRules {
    PickGame game = PickGame::Snooker;
    BallsOn on;  // the balls on now
    // The balls on for the next shot once the map's ball `potted` has dropped and the table rests as
    // `after` shows it: the other object balls, a colour re-spotted, and the cue ball (last) at the contact
    // point. In snooker a colour after a red, a red after a colour while reds remain.
    std::function<BallsOn(int potted, const std::vector<MappedBall>& after)> next;
};

// Where each snooker colour goes back on while reds remain: learned from where it stood on the last full
// rack seen (fifteen reds and each colour once). Indexed by BallKind.
struct ColourSpots {
    static constexpr int kKinds = int(BallKind::Black) + 1;
    bool known[kKinds] = {};
    Vec2 at[kKinds];
};

// A map of a full rack teaches every colour's spot; any other map teaches nothing.
void LearnSpots(ColourSpots& spots, const BallMap& map);

// The next shot from where the cue ball is left: a direct pot only.
struct NextShot {
    bool found = false;
    int ball = -1;    // index into the map
    Vec2 object;      // its centre on the next table (a re-spotted ball's spot)
    int pocket = 0;   // 1..6
    Vec2 contact;     // the cue ball's centre at the hit
    double chance = 0.0;
    int value = 0;
};

struct PickedShot {
    int ball = -1;        // index into the map
    ShotAdvice advice;    // for that ball: its chosen pocket, or its bank or kick
    MarginSides margins;  // of the chosen shot
    double chance = 0.0;
    int value = 0;
    double worth = 0.0;
    double distance = 0.0;  // from the cue ball to the object ball
    bool straight = false;  // a cut below the stun's threshold: the cue ball stops at the contact point
    // The stun path from the contact point to the chosen place, through its bounce if the place lies
    // beyond it; just the contact point for a straight shot. Empty when no place is worth anything (the
    // last ball, or no next shot from anywhere along the path).
    std::vector<Vec2> stun;
    bool placed = false;
    Vec2 place;
    NextShot next;
};

struct ShotPick {
    bool given = false;  // a cue ball, and a ball on
    std::vector<PickedShot> order;  // by worth, then chance, then the nearer ball
    // No ball on has a route: the way out to the ball on with the widest range of first directions that
    // touch it before any other ball. -1: none either.
    int wayOutBall = -1;
    ShotAdvice wayOut;
};

// The pick on the table `table` (radius, pockets, cushion lines) as `map` shows it.
ShotPick PickShot(const BallMap& map, const TableGeometry& table, const PickRules& rules, const ColourSpots& spots);

// The order stepped through by triggers on the cue ball: while the table and the balls on stay the same,
// each trigger shows the next shot, after the last the first again; anything else makes the order anew.
struct PickOrder {
    bool made = false;
    BallMap map;             // the table the order was made for
    std::vector<bool> onNow; // which of its balls were on
    ShotPick pick;
    int shown = 0;           // index into pick.order
};

// A trigger on the cue ball: steps `order` on, or makes it anew for `map`. Returns true when it was made
// anew.
bool StepPick(PickOrder& order, const BallMap& map, const TableGeometry& table, const PickRules& rules,
              const ColourSpots& spots);

}  // namespace qjx
