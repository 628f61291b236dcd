#pragma once
// The four bare-table pictures the ball locator compares the screen with, one per table kind.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/types.h"

namespace qjx {

struct TemplateSize {
    int width = 0;
    int height = 0;
};

// The size of the template of table kind 1..4: the game window from its top edge down to the table's
// bottom rail. Nothing for any other kind.
std::optional<TemplateSize> TemplateSizeOf(int kind);

// True when `image` has exactly the template size of `kind`.
bool IsTemplateSize(int kind, const Image& image);

// A stored template: a 24-bit bitmap of exactly the kind's size. Anything else is refused, so the caller
// keeps the picture built into the program.
std::optional<Image> DecodeTemplate(int kind, std::span<const std::uint8_t> bytes);

// The picture of a stretched game window's bare table, for a window of `windowWidth` x `windowHeight`
// physical pixels: the window's whole width and the rows that cover the template's height stretched by
// the window's scale, ceil(height * s), never more than the window has. Nothing when the window is not a
// stretched game window or the kind is not 1..4.
std::optional<TemplateSize> ScaledTemplateSize(int kind, int windowWidth, int windowHeight);

// A stored picture for a stretched window: a 24-bit bitmap of exactly ScaledTemplateSize.
std::optional<Image> DecodeScaledTemplate(int kind, int windowWidth, int windowHeight,
                                          std::span<const std::uint8_t> bytes);

}  // namespace qjx
