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

}  // namespace qjx
