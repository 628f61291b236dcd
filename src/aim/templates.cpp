/*
 * Guards the stored pictures against a size mismatch: one size table answers for each kind, and a
 * decoded bitmap is returned only when its sides and pixel count match that table.
 */
#include "aim/templates.h"

#include "aim/bmp.h"

namespace qjx {
namespace {

constexpr TemplateSize kSizes[5] = {{0, 0}, {800, 462}, {1024, 587}, {800, 464}, {1024, 588}};

}  // namespace

std::optional<TemplateSize> TemplateSizeOf(int kind) {
    if (kind < 1 || kind > 4) return std::nullopt;
    return kSizes[kind];
}

bool IsTemplateSize(int kind, const Image& image) {
    const auto size = TemplateSizeOf(kind);
    // Matching sides are not enough: kind 1 also needs 800 * 462 = 369600 pixels in the buffer.
    return size && image.width == size->width && image.height == size->height &&
           image.pixels.size() == std::size_t(size->width) * std::size_t(size->height);
}

std::optional<Image> DecodeTemplate(int kind, std::span<const std::uint8_t> bytes) {
    if (!TemplateSizeOf(kind)) return std::nullopt;
    auto image = DecodeBmp24(bytes);
    if (!image || !IsTemplateSize(kind, *image)) return std::nullopt;
    return image;
}

}  // namespace qjx
