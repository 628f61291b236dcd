/*
 * Ties each table kind to the one picture size it accepts and decodes bitmaps against that size.
 * The checks rest on TemplateSizeOf, which refuses a kind out of range, so the decoders return a
 * picture of exactly the expected size or nothing. A stretched window's size is worked out from
 * its own dimensions and the kind's height.
 */
#include "table/templates.h"

#include <algorithm>

#include "table/bmp.h"
#include "core/display_scale.h"

namespace qjx {
namespace {

// Indexed by kind; entry 0 only fills the gap, since TemplateSizeOf refuses kinds below 1.
constexpr TemplateSize kSizes[5] = {{0, 0}, {800, 462}, {1024, 587}, {800, 464}, {1024, 588}};

}  // namespace

std::optional<TemplateSize> TemplateSizeOf(int kind) {
    if (kind < 1 || kind > 4) return std::nullopt;
    return kSizes[kind];
}

bool IsTemplateSize(int kind, const Image& image) {
    const auto size = TemplateSizeOf(kind);
    return size && image.width == size->width && image.height == size->height &&
           image.pixels.size() == std::size_t(size->width) * std::size_t(size->height);
}

std::optional<Image> DecodeTemplate(int kind, std::span<const std::uint8_t> bytes) {
    if (!TemplateSizeOf(kind)) return std::nullopt;
    auto image = DecodeBmp24(bytes);
    if (!image || !IsTemplateSize(kind, *image)) return std::nullopt;
    return image;
}

std::optional<TemplateSize> ScaledTemplateSize(int kind, int windowWidth, int windowHeight) {
    const auto size = TemplateSizeOf(kind);
    const int percent = DetectScalePercent(windowWidth, windowHeight);
    if (!size || percent == kUnscaledPercent) return std::nullopt;
    // Adding 99 before dividing rounds up: height 462 at 125 percent gives 57849 / 100 = 578,
    // where plain division gives 577.
    const int height = int((std::int64_t(size->height) * percent + 99) / 100);
    return TemplateSize{windowWidth, std::min(height, windowHeight)};
}

std::optional<Image> DecodeScaledTemplate(int kind, int windowWidth, int windowHeight,
                                          std::span<const std::uint8_t> bytes) {
    const auto size = ScaledTemplateSize(kind, windowWidth, windowHeight);
    if (!size) return std::nullopt;
    auto image = DecodeBmp24(bytes);
    if (!image || image->width != size->width || image->height != size->height) return std::nullopt;
    return image;
}

}  // namespace qjx
