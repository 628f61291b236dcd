#pragma once
// What a pick adds to the drawing of its shot: its place in the order before the label, the stun path up
// to a small cross where the cue ball is best left, the next shot from there in a colour of its own, and a
// small grey "×" over every ball not on.
#include <string>
#include <vector>

#include "aim/shot_pick.h"
#include "platform/ports.h"

namespace qjx {

// The next shot: the dotted line from the cross to its contact point and the ball's path to its pocket.
inline constexpr Colour kPickNextColour = 0xFFA000;  // RGB(0, 160, 255): a sky blue no other mark uses
// The "×" over a ball not on.
inline constexpr Colour kPickNotOnGrey = 0x909090;

// "1/4 ": the shot's place in the order of `count`, before its label.
std::wstring PickPrefix(int place, int count);

// The stun path, the cross and the next shot of `shot`, and the "×" over every ball of `map` not on,
// for balls of `radius`; `pockets` are the pockets' centres [1..6].
std::vector<OverlayShape> PickMarks(const PickedShot& shot, const BallMap& map, const BallsOn& on, const Vec2 pockets[7],
                                    double radius);

// The way out's "×" only: every ball not on.
std::vector<OverlayShape> NotOnMarks(const BallMap& map, const BallsOn& on, double radius);

}  // namespace qjx
