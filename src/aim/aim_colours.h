#pragma once
// The colours the aim is drawn in on the overlay, as 0x00BBGGRR.
#include "platform/types.h"

namespace qjx {

inline constexpr Colour kAimRed = 0x0000FF;      // the ball, the pockets and their contact points
inline constexpr Colour kAimYellow = 0x00FFFF;   // the chained target; the rebound lines
inline constexpr Colour kAimCyan = 0xFFFF00;     // the object ball's path to the chosen pocket
inline constexpr Colour kAimMagenta = 0xFF00FF;  // the line between the last two balls
inline constexpr Colour kAimWhite = 0xFFFFFF;    // the cue ball's path and the shot's label
inline constexpr Colour kPreviewGreen = 0x00FF00;   // a previewed ball's path that drops, and its pocket's ring
inline constexpr Colour kPreviewOrange = 0x0080FF;  // a previewed ball's path that does not drop

}  // namespace qjx
