#pragma once
// The colours that tell the table kind and the fixed pocket geometry of each kind.
#include <cstdint>

#include "platform/types.h"
#include "core/aim_state.h"

namespace qjx {

// Probe points, window-relative pixels.
inline constexpr Point kKindProbe{400, 30};
inline constexpr Point kPoolProbe{36, 150};   // confirms the enlarged 8/9-ball table
inline constexpr Point kFrameProbe{10, 15};   // the game's own frame: the window is not covered

inline constexpr Colour kSnookerNormalColour = 0x1A394E;
inline constexpr Colour kSnookerEnlargedColour = 0x4F598D;
inline constexpr Colour kPoolNormalColour = 0x415C94;
inline constexpr Colour kPoolEnlargedColour = 0x161310;  // also a non-green cloth without the confirmation
inline constexpr Colour kPoolEnlargedConfirmColour = 0x265A9A;
inline constexpr Colour kNonGreenClothColours[] = {0x415D92, 0x425C94, 0x1F1716};
inline constexpr Colour kFrameColour = 0x7C5B0F;

// What the kind probe's colour says on its own.
enum class KindProbeVerdict {
    Recognised,      // `kind` holds 1..3
    NeedsPoolProbe,  // kind 4 if the pool probe confirms, else a non-green cloth
    NonGreenCloth,
    Unrecognised,
};
struct KindProbeResult {
    KindProbeVerdict verdict;
    std::uint8_t kind;
};
KindProbeResult MatchKindProbe(Colour kindProbe);

// Pocket geometry of a kind: X of the left, middle and right pockets (top and bottom rows alike) and Y
// of the top and bottom rows, window-relative pixels before the calibration offsets.
struct PocketGeometry {
    std::int16_t x[3];
    std::int16_t top[3];
    std::int16_t bottom[3];
};
// Kinds 1..4; index 0 is unused.
extern const PocketGeometry kPocketGeometry[5];

// Writes PocketX/PocketY 1..6 for `kind` (1..4) plus TableLeft/TableTop, 16-bit sums clamped; on a
// stretched window each calibrated point is mapped to the physical pixel covering it.
void FillPockets(AimState& state, std::uint8_t kind);

// The overlay's height: down to the bottom of the bare table's picture of TableKind (462, 587, 464 or 588
// pixels, stretched with the window), or PocketY(5) + BallRadius + 2 (2 * s on a stretched window, in single
// precision, rounded half to even) where that reaches further or there is no kind.
int OverlayHeight(const AimState& state);

// The status text for a recognised kind 1..4.
const wchar_t* KindStatus(std::uint8_t kind);

}  // namespace qjx
