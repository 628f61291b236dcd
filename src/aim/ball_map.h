#pragma once
// Every ball on the table, from one copy of the table and the picture of the bare table: where the copy
// differs from the bare cloth, circles of the ball's radius are fitted, so touching balls, a ball against
// a cushion or half over a pocket's hole, and a ball crossed by the cue line each come out once, at their
// own centres. The cue ball is the one made of near-white pixels; of several such (a pale ball beside
// it), the one whose face is whitest. Every other ball is named by the colour of its face.
#include <vector>

#include "aim/ball_kinds.h"
#include "platform/types.h"

namespace qjx {

struct MappedBall {
    double x = 0.0;  // centre, window-relative pixels
    double y = 0.0;
    double radius = 0.0;
    // The share of the face's pixels (inside the rim's shading: within 0.85 of the radius) that are
    // near-white, 0..1.
    double whiteShare = 0.0;
    Colour face = 0;          // the mean colour of those near-white pixels (0 when there are none)
    // The ball's own colour: its face without the white, the highlight and the rim's shading (0 for a face
    // all white).
    Colour body = 0;
    BallKind kind = BallKind::Unknown;  // told by the colour of its own face
};

struct BallMap {
    bool taken = false;  // false: no map (no copy, no picture of the bare table)
    std::vector<MappedBall> balls;
    int cueBall = -1;  // index into `balls`, or -1 when no white ball lies on the table
};

// All three channels high and close to each other: the cue ball's face, a striped ball's white part.
bool NearWhite(Colour colour);

// `copy` holds the window's pixels from window-relative `copyOrigin`; `bare` is the bare table with its
// top-left pixel at the window's. Balls are looked for in `playArea` (window-relative, right and bottom
// exclusive: the pockets' rectangle grown by a ball radius); `radius` is the ball radius in the window's
// physical pixels. `tableKind` (1..4) names the set the balls' kinds are told from; with any other value
// every ball but the cue ball is Unknown.
//
// A shadow beside a ball (the bare table darkened evenly, its hue kept) is cloth to the map. A ball drawn
// flat is found as the locator finds it; a shaded one (a game's sprite: darker towards the rim, a
// highlight, its edge blended with the cloth) by its outline, to a fraction of a pixel.
BallMap MapBalls(const Image& copy, Point copyOrigin, const Image& bare, const Rect& playArea, double radius,
                 int tableKind);

}  // namespace qjx
