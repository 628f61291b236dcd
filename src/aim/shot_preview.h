#pragma once
// The shot the player is about to play: the cue ball struck from its centre towards the cursor, off up
// to three cushions, onto the first ball it meets; where that ball goes (into a pocket, off a cushion,
// onto a further ball, whose path follows one step more), and where the cue ball runs after a stun hit.
// Directions are exact for equal discs without throw; cushions reflect like a mirror.
#include <optional>
#include <vector>

#include "aim/ball_map.h"
#include "aim/table_paths.h"
#include "platform/ports.h"

namespace qjx {

struct BallPath {
    int ball = -1;  // index into the map; -1: no such ball
    TracedPath path;
    bool drops = false;  // it ends in a pocket (path.end.index)
};

struct ShotPreview {
    bool shown = false;  // false: no cue ball, or the cursor is off the cloth or on the cue ball
    TracedPath cue;      // from the cue ball's centre to where it first meets a ball, a mouth or the last cushion
    bool cueDrops = false;  // the cue path drops into a pocket by the pot rule (a jaw stops it: no drop)
    BallPath object;        // the ball the cue ball meets
    Vec2 contact;           // the cue ball's centre as it touches that ball
    double cutDegrees = 0.0;
    BallPath second;  // the ball the object ball meets
    // After the hit the cue ball keeps only its motion across the object ball's path (none for a cut below
    // kStraightCutDegrees): up to the first cushion, ball, jaw or pocket.
    bool stun = false;
    TracedPath stunPath;
    bool stunDrops = false;  // the stun path drops into a pocket, by the same rule
};

// Cushions the cue ball comes off before its path ends; the object ball (and a ball it sends on) comes off one.
inline constexpr int kPreviewCueCushions = 3;
inline constexpr int kPreviewBallCushions = 1;

// The shot from the map's cue ball towards `aimAt` (window-relative).
ShotPreview PreviewShot(const TableGeometry& table, const BallMap& map, Vec2 aimAt);

// What the overlay draws for it: the cue ball's path in white with a white circle where it touches the
// ball; each ball's path green when it drops (with a green ring round the pocket), orange when not; the
// stun path dotted white; the cut beside the contact circle, unless the aim's own label stands at
// `aimLabelContact` there already; "母球落袋" beside the pocket the cue ball runs into.
std::vector<OverlayShape> PreviewShapes(const ShotPreview& preview, const TableGeometry& table,
                                        std::optional<Vec2> aimLabelContact);

// A dotted line as the overlay draws one: dashes and gaps of three pixels.
void AppendDotted(std::vector<OverlayShape>& shapes, Vec2 a, Vec2 b, Colour colour);

// Where a label beside a contact point of a ball of `radius` starts.
inline Vec2 LabelBeside(Vec2 contact, double radius) { return {contact.x + radius + 3.0, contact.y - 7.0}; }

}  // namespace qjx
