#pragma once
// The colours the balls of each table are told by, and the naming of a ball from the colour of its face.
// A game's exact shades are unknown: a face within a generous distance of its set's colour (in CIELAB,
// where equal distances look about equally different) is that ball; a face far from every colour of the
// set is Unknown, and counts as any ball.
#include <cstdint>

#include "aim/ball_kinds.h"
#include "platform/types.h"

namespace qjx {

// The colour a ball of `kind` is drawn in (0x00BBGGRR); the cue ball's white for Cue, a stripe's band
// colour for Pool9..Pool15, 0 for Unknown.
Colour ReferenceColour(BallKind kind);

// True for the snooker tables (kinds 1 and 2), false for the pool tables (3 and 4).
constexpr bool SnookerTable(int tableKind) { return tableKind == 1 || tableKind == 2; }
constexpr bool PoolTable(int tableKind) { return tableKind == 3 || tableKind == 4; }

struct Lab {
    double L = 0.0, a = 0.0, b = 0.0;
};
Lab ToLab(Colour colour);
Colour FromLab(const Lab& lab);  // clipped to the displayable range
double DeltaE(const Lab& x, const Lab& y);  // CIE76: the straight distance in CIELAB

// A face at most this far from its colour is that ball: a shade up to 10 off, plus what the shading left
// in the measured face. A face farther from every colour of its set than this is Unknown (a colour 25
// away from all of them is always Unknown).
inline constexpr double kKnownWithin = 17.5;

// A ball whose disc is white over at least this share (the caps of a stripe) is a stripe, or the cue ball.
inline constexpr double kStripeWhiteShare = 0.3;

// The ball of `tableKind`'s set (never Cue) whose colour is nearest `face`, when it is near enough; a pool
// ball is a stripe when `striped`. Unknown for tables outside 1..4.
BallKind ClassifyFace(Colour face, bool striped, int tableKind);

}  // namespace qjx
