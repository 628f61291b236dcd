#pragma once
// How much of the game window a table kind's bare table takes: from the window's top edge down to the
// table's bottom rail, at the game's own size or stretched with a scaled window. The bare-table pictures
// have exactly this size, and the overlay reaches down to it.
#include <optional>

namespace qjx {

struct TemplateSize {
    int width = 0;
    int height = 0;
};

// The size of the template of table kind 1..4. Nothing for any other kind.
std::optional<TemplateSize> TemplateSizeOf(int kind);

// The picture of a stretched game window's bare table, for a window of `windowWidth` x `windowHeight`
// physical pixels: the window's whole width and the rows that cover the template's height stretched by
// the window's scale, ceil(height * s), never more than the window has. Nothing when the window is not a
// stretched game window or the kind is not 1..4.
std::optional<TemplateSize> ScaledTemplateSize(int kind, int windowWidth, int windowHeight);

}  // namespace qjx
