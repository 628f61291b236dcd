#pragma once
// The shot preview kept live: a map of the table while it rests, the preview drawn from it for every new
// cursor position, taken off the screen as soon as the balls move and drawn again once they rest.
//
// The table is watched without ever reading the preview's own pixels and without taking the overlay off
// the screen while the table rests: each tick copies the cue ball's disc (it moves first in every shot and
// is the ball placed by hand), every few ticks every ball's disc and now and then the whole table, all
// beside the overlay, leaving out the pixels it may show. A disc that changed over most of its area, or a map that no longer has the same
// balls, means the balls move. Only then, with the preview off the screen, are clean copies taken until
// two in a row show the same balls: the table rests again.
#include <cstdint>
#include <optional>
#include <vector>

#include "aim/ball_map.h"
#include "aim/table_paths.h"
#include "core/aim_state.h"
#include "platform/ports.h"

namespace qjx {

// Owned by the application beside the state record, reached through Platform::preview.
struct LivePreview {
    bool atRest = false;  // `map` shows the table as it rests now
    BallMap map;
    TableGeometry table;
    Image restCopy;  // the copy `map` was made from; its origin is `copyRect`'s top-left corner
    Rect copyRect;   // screen pixels
    std::uint8_t kind = 0;
    // While the balls move: the last map, which the next must equal for the table to rest.
    std::optional<BallMap> candidate;
    std::vector<OverlayShape> shown;  // the overlay's preview layer as last set
    int ticksAtRest = 0;
    // Scratch pictures, kept for their memory.
    Image copy;
    Image sample;
    std::vector<std::uint8_t> mask;
    // What the watching has cost: clean copies of the table (the overlay may be taken away for them),
    // copies beside the overlay, and the times the balls were seen to move.
    long cleanCopies = 0;
    long plainCopies = 0;
    long movements = 0;
};

// Every this many ticks at rest every mapped disc is looked at too (a ball knocked by hand), and every
// kWholeTableCheckTicks the whole table (a ball put where none was). A shot always moves the cue ball first,
// which is looked at every tick.
inline constexpr int kDiscCheckTicks = 4;
inline constexpr int kWholeTableCheckTicks = 20;

// The tracker's half-second tick, after its own work: watches the table (while WatchesTable) and redraws the
// preview, when it is ticked, for the cursor the tick read (state.CursorPos).
void PreviewTick(AimState& state, Platform& platform, LivePreview& preview);

// The tracking tick has run: with no table to aim at (none, covered, minimised, unknown) the preview goes.
void PreviewAfterTracking(AimState& state, Platform& platform, LivePreview& preview, bool trackerRunning);

// The cursor moved to `screenCursor`: the preview is drawn for it from the map at rest, nothing copied.
void PreviewCursorMoved(AimState& state, Platform& platform, LivePreview& preview, Point screenCursor);

// The map of the table at rest when the preview is ticked and has one; null otherwise.
const BallMap* RestingMap(const AimState& state, const Platform& platform);

// The table is watched: for the preview, or for the ball on by the rules ("按规则选球"), which needs the
// same rests and shots without drawing anything.
bool WatchesTable(const Platform& platform);

// The map of the table at rest while it is watched for either, and one is there; null otherwise.
const BallMap* WatchedMap(const AimState& state, const Platform& platform);

// Before an aim at `screenCursor` takes anything from the watched map: whether the object ball's disc there
// and the cue ball's, copied beside the overlay, still show what the map was made from. False when the table
// has moved since: the map is then dropped (the preview with it) and taken anew by the next tick, and the aim
// copies the table itself. True with no map watched.
bool WatchedMapHolds(AimState& state, Platform& platform, Point screenCursor);

// Whether the table still shows `map` where an aim at `screenCursor` needs it: the disc of the mapped ball
// under the cursor (or, with none there, the disc at the cursor) and the cue ball's disc, copied beside the
// overlay, match `rest`, the copy the map was made from, taken at `restRect` (screen pixels). `sample` and
// `mask` are scratch; `copies` counts the copies taken. Only a change seen makes it false: with no map or no
// copy to compare with, or a disc that cannot be copied or is mostly under the overlay, it holds.
bool MapStillHolds(Platform& platform, const BallMap& map, const Image& rest, const Rect& restRect,
                   Point screenCursor, double radius, Image& sample, std::vector<std::uint8_t>& mask, long& copies);

// The two maps show the same balls, each within a pixel and a half of where the other has it.
bool SameBalls(const BallMap& a, const BallMap& b);

// How far the disc of the ball at (x, y) in `now` (taken at `nowOrigin`) differs from `rest` (taken at
// `restOrigin`), leaving out the pixels `mask` marks in `now`: the share of the disc's pixels looked at that
// differ, or nothing when too few could be looked at. Screen coordinates.
std::optional<double> DiscChange(const Image& rest, Point restOrigin, const Image& now, Point nowOrigin,
                                 const std::vector<std::uint8_t>& mask, double x, double y, double radius);

}  // namespace qjx
