#pragma once
// The ball on, by the game's rules, from what QJX can see: the balls on the table each time it rests, and
// the shots between (the table going from rest to moving and back to rest). It cannot see which ball the
// cue ball hit first, nor whose turn it is; a player mends what it cannot know with a click on the line.
#include <string>
#include <vector>

#include "aim/ball_kinds.h"
#include "aim/ball_map.h"

namespace qjx {

// What the line on the main page names.
struct BallOn {
    enum class What : std::uint8_t {
        Red,      // snooker: any red
        Colour,   // snooker: any of the six colours
        Ball,     // one ball: a snooker colour in order, or the lowest-numbered ball of 9-ball
        Solids,   // 8-ball: the solids 1..7
        Stripes,  // 8-ball: the stripes 9..15
        Eight,    // 8-ball: the 8, its group cleared
        Any,      // any ball (8-ball before the group is said; nothing QJX can name)
    };
    What what = What::Any;
    BallKind ball = BallKind::Unknown;  // with Ball only
    friend bool operator==(const BallOn&, const BallOn&) = default;
};

// What the last shot seen potted, for the line's tooltip.
enum class LastShot : std::uint8_t {
    NotSeen,       // no shot seen since QJX started watching this table
    NothingPotted,
    Reds,          // snooker: reds only
    Colours,       // snooker: a colour (with or without reds); pool: an object ball
    CueBall,       // the cue ball went down, whatever else did
};

enum class PoolGame : std::uint8_t { Unknown, EightBall, NineBall };
enum class PoolGroup : std::uint8_t { None, Solids, Stripes };

// Owned by the application beside the state record, reached through Platform::ballOn.
struct BallOnRecord {
    bool restSeen = false;  // `table` holds the balls of a resting table
    bool snooker = false;
    std::vector<MappedBall> table;  // as the table last rested
    // Snooker: a colour is on (a red went down alone while a red was on, or a click said so).
    bool colourOn = false;
    // Pool: the game, told by the rack or a click and kept until the next rack; the group the player said.
    PoolGame game = PoolGame::Unknown;
    PoolGroup group = PoolGroup::None;
    LastShot last = LastShot::NotSeen;
};

// The table rests with `balls` on it. The first rest (or one on a table of the other game) starts afresh;
// after that a rest in which a ball of the last one is gone or has moved is a shot, and the balls gone were
// potted; a rest that only adds balls (a colour re-spotted, the cue ball placed by hand) is no shot.
void SeeTableAtRest(BallOnRecord& record, bool snooker, const std::vector<MappedBall>& balls);

// The ball on now; only meaningful once a rest has been seen.
BallOn CurrentBallOn(const BallOnRecord& record);

// The player's click on the line: snooker switches between a red (or, with none left, the lowest colour)
// and any colour until the next shot; pool steps through any ball, the solids, the stripes (8-ball, the
// group held until the next rack) and the lowest ball (9-ball), and back.
void MendBallOn(BallOnRecord& record);

// The line's text, "目标：红球", and its tooltip, "上一杆：进红球" or "尚未看到击球".
std::wstring BallOnText(const BallOn& on);
std::wstring LastShotText(LastShot last);

}  // namespace qjx
