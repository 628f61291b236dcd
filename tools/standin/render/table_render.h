#pragma once
// The stand-in game's picture: the whole game window drawn pixel for pixel from a scene, identically on
// every platform, so tests and the table templates agree with what the stand-in window shows.
#include <optional>
#include <vector>

#include "platform/types.h"

namespace qjx::standin {

// Window-relative points the tracker reads, and the colours the game shows there.
inline constexpr Point kFrameProbe{10, 15};
inline constexpr Point kKindProbe{400, 30};
inline constexpr Point kPoolProbe{36, 150};
inline constexpr Colour kFrameColour = 0x7C5B0F;
inline constexpr Colour kPoolConfirmColour = 0x265A9A;
inline constexpr Colour kKindColours[5] = {0, 0x1A394E, 0x4F598D, 0x415C94, 0x161310};

enum class Cloth {
    Green,     // the table as recognised
    NonGreen,  // another cloth colour: the kind probe shows one of the game's non-green colours
    Unknown,   // the kind probe shows a colour of no table (one bit off the kind's own)
    Felt,      // recognised like green, but a shade and fine texture no built-in table picture has
};

struct Ball {
    int x = 0;  // centre, window-relative whole pixels
    int y = 0;
    std::optional<Colour> colour;  // 0x00BBGGRR; a colour of the default set when absent
    // A striped ball of the 8/9-ball set: white, with a band of `colour` across its middle half.
    bool striped = false;
    // The sprite style's centre lies this far right of and below (x, y), 0 up to below 1; flat balls
    // always sit on whole pixels.
    double fx = 0.0;
    double fy = 0.0;
    friend bool operator==(const Ball&, const Ball&) = default;
};

// How the balls are drawn.
enum class BallStyle {
    Flat,    // a disc of one colour with a lighter spot, hard-edged, on whole pixels
    // As game sprites usually are: shaded darker towards the rim, a highlight up-left, the edge blended
    // with what lies beneath by its coverage, at fractional centres; on the pool tables every ball but
    // the white one carries a white number circle. Optionally each ball casts a soft shadow.
    Sprite,
};

// A ball's shadow on the cloth: a disc of the ball's size offset by (dx, dy), the cloth beneath darkened
// to `percent` of itself (its hue kept), soft-edged over about 2.5 pixels. Balls are drawn over shadows.
struct Shadow {
    double dx = 0.0;
    double dy = 0.0;
    int percent = 70;
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct Scene {
    int kind = 1;  // 1..4: geometry, window size and colours
    Cloth cloth = Cloth::Green;
    std::optional<Colour> probe;  // overrides the colour shown at the kind probe
    std::vector<Ball> balls;
    // Where the game's own cue line points: from the first ball (the cue ball) towards this
    // window-relative point, as the game draws it towards the cursor. No line when absent.
    std::optional<Point> cueTarget = std::nullopt;
    BallStyle style = BallStyle::Flat;
    std::optional<Shadow> shadow = std::nullopt;  // sprite style only
    friend bool operator==(const Scene&, const Scene&) = default;
};

struct TableLayout {
    int windowWidth;
    int windowHeight;
    int pocketX[3];        // pockets 1, 2, 3 (and 4, 5, 6)
    int pocketTopY[3];     // pockets 1, 2, 3
    int pocketBottomY[3];  // pockets 4, 5, 6
    double ballRadius;     // nominal
    Rect rail;             // the wooden frame's outer edge; its bottom is the template's height
};

// The layout of kind 1..4; kinds outside that range are treated as 1.
const TableLayout& LayoutOf(int kind);

// The colour the scene shows at the kind probe.
Colour KindProbeColour(const Scene& scene);

// The white of the cue ball and of a striped ball's ends.
inline constexpr Colour kWhiteBallColour = 0xF0F0F0;
// The sprite style's white: the cue ball, a stripe's caps and the number circles.
inline constexpr Colour kSpriteWhite = 0xF0F5F5;

// A ball's exact centre, window-relative.
inline double CentreX(const Ball& b) { return b.x + b.fx; }
inline double CentreY(const Ball& b) { return b.y + b.fy; }

// The colour of the game's cue line.
inline constexpr Colour kCueLineColour = 0xD8D8D8;
// How far the cue line reaches from the cue ball's edge, at most.
inline constexpr int kCueLineLength = 240;

// The whole game window, windowWidth x windowHeight.
Image RenderTable(const Scene& scene);

// The bare table of `kind` (green cloth, no balls) cut to the template size: the window from its top edge
// down to the bottom rail.
Image RenderTemplate(int kind);

// Display scaling, as Windows does it for a program that is not DPI-aware: the window is drawn at its own
// size and the picture stretched by s = scalePercent / 100 with bilinear filtering, so edges blend.

// A side of `side` pixels stretched by s, rounded to the nearest pixel.
int StretchedSide(int side, int scalePercent);

// `source` stretched to `width` x `height` with bilinear filtering: each target pixel's centre is mapped
// back onto the source, and the four source pixels around it are mixed by their distances (weights in
// 1/256 steps, each channel rounded). An area of one colour stays exactly that colour.
Image StretchBilinear(const Image& source, int width, int height);

// The whole game window as a display stretched by `scalePercent` shows it. The game keeps a few pixels of
// one colour around each probe point, so the stretched probe pixels and their neighbours keep the exact
// colour; before the stretch the stand-in widens each probe point to a 5 x 5 patch of its colour (two
// logical pixels either way reach every source pixel a physical neighbour of the probe blends, at any
// scale from 1 up). At 100 % this is RenderTable.
Image RenderStretched(const Scene& scene, int scalePercent);

// A well-mixed 32-bit hash: the fine texture of the felt and the play script's choices come from it, so
// both are the same on every run and every machine.
std::uint32_t Mix(std::uint32_t v);

}  // namespace qjx::standin
