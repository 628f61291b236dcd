/*
 * Converts between the bytes of a bitmap file and an Image, in memory only. Decoding reads the
 * header fields at fixed offsets, refuses the file at the first check that fails, and creates the
 * Image only after the last one, so the row loop needs no bounds checks. Encoding appends the same
 * fields in file order, then the rows. Both directions take the row length from Stride, so their
 * padding agrees, and both keep red in a Colour's low byte.
 */
#include "table/bmp.h"

#include <cstddef>

namespace qjx {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
// Larger than any screen a game window could be captured from; keeps a lying header from asking for
// gigabytes even before the buffer check.
constexpr std::int64_t kMaxDimension = 32768;

// Does no bounds check: the caller must have at + 2 bytes, or at + 4 for U32. DecodeBmp24 makes
// sure of 54 bytes first, and its last header read ends before byte 38.
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
// Heights are signed in the file: 0xFFFFFFFF becomes -1, a top-down picture one row high.
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at) { return std::int32_t(U32(b, at)); }

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// Rounds the row's bytes up to a multiple of 4: width 5 gives 15 + 3 = 18, cut to 16.
std::int64_t Stride(std::int64_t width) { return (width * 3 + 3) & ~std::int64_t(3); }

}  // namespace

std::optional<Image> DecodeBmp24(std::span<const std::uint8_t> bytes) {
    const std::int64_t size = std::int64_t(bytes.size());
    if (size < std::int64_t(kFileHeaderSize + kInfoHeaderSize)) return std::nullopt;
    if (bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const std::int64_t fileSize = U32(bytes, 2);
    const std::int64_t offBits = U32(bytes, 10);
    const std::int64_t infoSize = U32(bytes, 14);
    // Smaller headers (OS/2 BITMAPCOREHEADER) lay the fields out differently.
    if (infoSize < kInfoHeaderSize) return std::nullopt;
    if (std::int64_t(kFileHeaderSize) + infoSize > size) return std::nullopt;
    const std::int64_t width = I32(bytes, 18);
    const std::int64_t rawHeight = I32(bytes, 22);
    const std::uint16_t planes = U16(bytes, 26);
    const std::uint16_t bitCount = U16(bytes, 28);
    const std::uint32_t compression = U32(bytes, 30);
    const std::int64_t sizeImage = U32(bytes, 34);
    if (planes != 1 || bitCount != 24 || compression != kBiRgb) return std::nullopt;
    const bool topDown = rawHeight < 0;
    // Negated in 64 bits, so even the lowest 32-bit value has a positive counterpart, which the
    // size limit below then refuses.
    const std::int64_t height = topDown ? -rawHeight : rawHeight;
    if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) return std::nullopt;

    const std::int64_t stride = Stride(width);
    // At the size limit this is 98304 * 32768 = 3221225472, too much for a signed 32-bit integer.
    const std::int64_t dataSize = stride * height;
    // The pixels may not start inside the headers, and every stated size must hold what the picture needs.
    if (offBits < std::int64_t(kFileHeaderSize) + infoSize) return std::nullopt;
    if (offBits + dataSize > size) return std::nullopt;
    // Bytes after the stated file size are tolerated, but the pixels must end within it.
    if (fileSize > size || fileSize < offBits + dataSize) return std::nullopt;
    // Zero is accepted as "not stated".
    if (sizeImage != 0 && sizeImage < dataSize) return std::nullopt;

    Image image(static_cast<int>(width), static_cast<int>(height));
    for (std::int64_t row = 0; row < height; ++row) {
        // With height 3 stored bottom-up, file row 0 goes to y = 2 and file row 2 to y = 0.
        const std::int64_t y = topDown ? row : height - 1 - row;
        const std::uint8_t* src = bytes.data() + offBits + row * stride;
        Colour* dst = &image.At(0, int(y));
        for (std::int64_t x = 0; x < width; ++x, src += 3)
            dst[x] = Colour(src[2]) | (Colour(src[1]) << 8) | (Colour(src[0]) << 16);  // stored B, G, R
    }
    return image;
}

// A 2 x 2 image has a stride of 8 and gives 54 + 16 = 70 bytes. An image without pixels gives the
// headers alone, which DecodeBmp24 refuses.
std::vector<std::uint8_t> EncodeBmp24(const Image& image) {
    const std::int64_t stride = Stride(image.width);
    const std::int64_t dataSize = stride * image.height;
    const std::uint32_t offBits = std::uint32_t(kFileHeaderSize + kInfoHeaderSize);
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(offBits + dataSize));
    out.push_back('B');
    out.push_back('M');
    Put32(out, std::uint32_t(offBits + dataSize));
    Put32(out, 0);  // reserved
    Put32(out, offBits);
    Put32(out, kInfoHeaderSize);
    Put32(out, std::uint32_t(image.width));
    Put32(out, std::uint32_t(image.height));  // positive: bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, kBiRgb);
    Put32(out, std::uint32_t(dataSize));
    Put32(out, 0);  // horizontal resolution: unspecified
    Put32(out, 0);  // vertical resolution
    Put32(out, 0);  // colours used
    Put32(out, 0);  // important colours
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour c = image.At(x, y);
            out.push_back(std::uint8_t(c >> 16));
            out.push_back(std::uint8_t(c >> 8));
            out.push_back(std::uint8_t(c));
        }
        // Width 2 fills 6 of 8 bytes, so two zeros follow.
        for (std::int64_t pad = std::int64_t(image.width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

}  // namespace qjx
