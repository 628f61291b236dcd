/*
 * Looks up a table kind's fixed template size and stretches its height by the scale detected from
 * the window's size.
 */
#include "tracking/table_size.h"

#include <algorithm>
#include <cstdint>

#include "core/display_scale.h"

namespace qjx {
namespace {

// Indexed directly by kind; entry 0 is a filler that is never returned.
constexpr TemplateSize kSizes[5] = {{0, 0}, {800, 462}, {1024, 587}, {800, 464}, {1024, 588}};

}  // namespace

std::optional<TemplateSize> TemplateSizeOf(int kind) {
    if (kind < 1 || kind > 4) return std::nullopt;
    return kSizes[kind];
}

std::optional<TemplateSize> ScaledTemplateSize(int kind, int windowWidth, int windowHeight) {
    const auto size = TemplateSizeOf(kind);
    const int percent = DetectScalePercent(windowWidth, windowHeight);
    if (!size || percent == kUnscaledPercent) return std::nullopt;
    // Adding 99 rounds up, so a partly covered row counts: 587 at 125 % gives 73474 / 100 = 734.
    const int height = int((std::int64_t(size->height) * percent + 99) / 100);
    return TemplateSize{windowWidth, std::min(height, windowHeight)};
}

}  // namespace qjx
