/*
 * Lets a decoded bitmap through only when its dimensions equal those set by the table kind, or by
 * kind and window size together; nothing is resized or cropped to fit.
 */
#include "table/templates.h"

#include "table/bmp.h"

namespace qjx {

bool IsTemplateSize(int kind, const Image& image) {
    const auto size = TemplateSizeOf(kind);
    // A kind without a size stops here, before size is dereferenced; the pixel count is multiplied
    // as size_t, not int.
    return size && image.width == size->width && image.height == size->height &&
           image.pixels.size() == std::size_t(size->width) * std::size_t(size->height);
}

std::optional<Image> DecodeTemplate(int kind, std::span<const std::uint8_t> bytes) {
    // IsTemplateSize would refuse such a kind too; asking first spares the decode.
    if (!TemplateSizeOf(kind)) return std::nullopt;
    auto image = DecodeBmp24(bytes);
    if (!image || !IsTemplateSize(kind, *image)) return std::nullopt;
    return image;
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
