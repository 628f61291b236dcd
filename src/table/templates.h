#pragma once
// The four bare-table pictures the ball locator compares the screen with, one per table kind (their sizes
// are the table kinds' own: tracking/table_size.h).
#include <cstdint>
#include <optional>
#include <span>

#include "platform/types.h"
#include "tracking/table_size.h"

namespace qjx {

// True when `image` has exactly the template size of `kind`.
bool IsTemplateSize(int kind, const Image& image);

// A stored template: a 24-bit bitmap of exactly the kind's size. Anything else is refused, so the caller
// keeps the picture built into the program.
std::optional<Image> DecodeTemplate(int kind, std::span<const std::uint8_t> bytes);

// A stored picture for a stretched window: a 24-bit bitmap of exactly ScaledTemplateSize.
std::optional<Image> DecodeScaledTemplate(int kind, int windowWidth, int windowHeight,
                                          std::span<const std::uint8_t> bytes);

}  // namespace qjx
