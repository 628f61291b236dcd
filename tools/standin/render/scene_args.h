#pragma once
// The stand-in's command language: the same tokens on the command line, in a scene file and in a scene
// line sent to the running window.
//
//   --kind N              table kind 1..4 (window 800x600 for 1 and 3, 1024x768 for 2 and 4)
//   --ball X,Y[,COLOUR]   a ball centred on window-relative pixel (X, Y); COLOUR is 0xBBGGRR hex. The
//                         first ball is the cue ball (white unless COLOUR says otherwise); balls one
//                         diameter apart touch, and a ball may lie against a cushion or over a pocket
//   --stripe X,Y,COLOUR   a striped ball: white, with a band of COLOUR across its middle
//                         (X and Y may carry a fraction, 300.25: the sprite style draws balls there)
//   --sprite              draw the balls as game sprites: shaded, a highlight, edges blended, number circles
//   --shadow DX,DY[,P]    each sprite ball casts a soft shadow offset by (DX, DY), at most 4 pixels, the
//                         cloth beneath darkened to P % (60 to 85, 70 when absent)
//   --cue X,Y             the game's cue line, from the first ball towards window-relative (X, Y)
//   --cloth green|nongreen|unknown|felt   (felt: recognised, but a cloth no built-in picture has)
//   --probe COLOUR        the colour shown at the kind probe (400, 30), overriding the cloth's
//   --at X,Y              the window's top-left corner on the screen
//   --minimized           start minimised                       (command line only)
//   --aux                 also own a hidden auxiliary window      (command line only)
//   --blocker X,Y,W,H     show a plain covering window instead    (command line only)
//   --scale S             show the window stretched by S (1 to 4, e.g. 1.25) with bilinear filtering, as a
//                         desktop scaled to S * 100 % shows a program that is not DPI-aware (command line only)
//   --scene FILE          read more tokens from FILE               (command line only)
//   --play SEED           play a scripted game on the felt cloth   (command line only)
//   --step-ms N           the game's balls move every N ms (3000)  (command line only)
//   --play-log FILE       append each scene the game shows to FILE (command line only)
//   --send ...            pass the remaining tokens to the running stand-in and exit
//   --reload              ask the running stand-in to read its scene files again and exit
//   --close               ask the running stand-in to close and exit
// In a file, '#' starts a comment that runs to the end of the line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "standin/render/table_render.h"

namespace qjx::standin {

struct LaunchOptions {
    Scene scene;
    std::optional<Point> at;  // absent: the program's default place
    bool minimized = false;
    bool aux = false;
    std::optional<Rect> blocker;  // left, top, right, bottom
    int scalePercent = 100;       // the display scale the window is stretched by
    std::vector<std::string> sceneFiles;
    bool send = false;                   // hand `sendTokens` to the running stand-in
    std::vector<std::string> sendTokens;
    bool reload = false;
    bool close = false;
    std::optional<std::uint32_t> playSeed;  // a scripted game instead of a fixed scene
    int playStepMs = 3000;
    std::string playLog;
};

// Splits a line or a file into tokens at white space, dropping comments.
std::vector<std::string> SplitTokens(std::string_view text);

// Applies tokens to `options`. With `runtime` set only the scene tokens and --at are allowed (what a
// running window can change). Returns an error text, or nothing when every token was understood.
std::optional<std::string> ApplyTokens(const std::vector<std::string>& tokens, LaunchOptions& options,
                                       bool runtime = false);

// A scene line for a running window: the scene is replaced by a fresh one of the same kind (unless the
// line names another) with only the line's balls; --at moves the window.
std::optional<std::string> ApplySceneLine(std::string_view line, LaunchOptions& options);

// "1.25" as 125: a scale from 1 to 4 with at most two decimals, as a whole percentage; nothing otherwise.
std::optional<int> ParseScalePercent(std::string_view text);

// Writes `scene` back as tokens that ApplyTokens reads into an equal scene.
std::string FormatScene(const Scene& scene);

}  // namespace qjx::standin
