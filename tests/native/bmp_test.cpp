/*
 * Checks 24-bit BMP encoding and decoding against each other and against the byte layout of the
 * file, and checks that damaged files are refused. Pattern supplies pictures, and the
 * little-endian helpers patch or read header fields at fixed offsets in a byte vector. The
 * hand-made file pins down channel and row order without the encoder, which a round trip alone
 * could not do, since two matching mistakes would cancel out. The refusal tests begin with a valid
 * encoded file and then cut it or change a header field before decoding.
 */
#include "table/bmp.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

namespace qjx {
namespace {

// Multiplying by an odd number keeps different sums different even in the low 24 bits, so in these
// small pictures a swapped pixel or row shows up. The mask clears the top byte because the file
// stores three bytes a pixel: anything there would be lost and the comparison after a round trip
// would fail.
Image Pattern(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.At(x, y) = Colour((x * 37 + y * 101) * 2654435761u) & 0xFFFFFF;
    return img;
}

// Overwrites four bytes in place, lowest first. The vector must already reach at + 4, as nothing
// here grows it or checks the range.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // The top byte is widened to unsigned before the shift, because as a promoted int a value of
    // 0x80 or more would be shifted into the sign bit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

TEST(Bmp, RoundTripsEveryRowPadding) {
    // Rows are padded to a multiple of four bytes. Widths 1 to 6 take 3, 6, 9, 12, 15 and 18
    // bytes, so the padding runs through 1, 2, 3, 0, 1, 2 and each possible amount occurs.
    for (int w = 1; w <= 6; ++w) {
        for (int h : {1, 2, 5}) {
            const Image img = Pattern(w, h);
            const auto bytes = EncodeBmp24(img);
            const auto back = DecodeBmp24(bytes);
            ASSERT_TRUE(back) << w << "x" << h;
            EXPECT_EQ(back->width, w);
            EXPECT_EQ(back->height, h);
            EXPECT_EQ(back->pixels, img.pixels) << w << "x" << h;
        }
    }
}

// A 2x2 file written by hand: pixels are stored B, G, R and the first stored row is the bottom one.
TEST(Bmp, ReadsChannelsAndRowOrderOfAHandMadeFile) {
    // The headers take 14 + 40 = 54 bytes, and each row has 6 bytes of pixels and 2 of padding, so
    // the second row starts at 62.
    std::vector<std::uint8_t> f(54 + 2 * 8, 0);
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, std::uint32_t(f.size()));
    Put32(f, 10, 54);
    Put32(f, 14, 40);
    Put32(f, 18, 2);
    Put32(f, 22, 2);
    Put16(f, 26, 1);
    Put16(f, 28, 24);
    const std::uint8_t rows[2][6] = {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16}};
    std::memcpy(&f[54], rows[0], 6);  // bottom row
    std::memcpy(&f[62], rows[1], 6);  // top row
    auto img = DecodeBmp24(f);
    ASSERT_TRUE(img);
    // The first stored row comes out at y = 1, and its first byte, the blue one, lands in bits 16
    // to 23: a Colour holds blue high and red low.
    EXPECT_EQ(img->At(0, 1), 0x010203u);
    EXPECT_EQ(img->At(1, 1), 0x040506u);
    EXPECT_EQ(img->At(0, 0), 0x111213u);
    EXPECT_EQ(img->At(1, 0), 0x141516u);

    // The same file marked top-down: the first stored row is now the top one.
    Put32(f, 22, std::uint32_t(-2));
    img = DecodeBmp24(f);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->At(0, 0), 0x010203u);
    EXPECT_EQ(img->At(1, 1), 0x141516u);
}

TEST(Bmp, WritesABottomUpFileWithExactSizes) {
    const Image img = Pattern(3, 2);  // 9 bytes of pixels + 3 of padding per row
    const auto f = EncodeBmp24(img);
    ASSERT_EQ(f.size(), 54u + 2 * 12);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(Get32(f, 2), f.size());
    EXPECT_EQ(Get32(f, 10), 54u);
    EXPECT_EQ(Get32(f, 14), 40u);
    EXPECT_EQ(Get32(f, 18), 3u);
    EXPECT_EQ(Get32(f, 22), 2u);  // positive height: bottom-up
    // The depth is a 16-bit field; the mask drops the two bytes of the compression field read
    // along with it.
    EXPECT_EQ(Get32(f, 28) & 0xFFFF, 24u);
    EXPECT_EQ(Get32(f, 30), 0u);  // BI_RGB
    EXPECT_EQ(Get32(f, 34), 24u);
    const Colour bottomLeft = img.At(0, 1);
    EXPECT_EQ(f[54], std::uint8_t(bottomLeft >> 16));
    EXPECT_EQ(f[55], std::uint8_t(bottomLeft >> 8));
    EXPECT_EQ(f[56], std::uint8_t(bottomLeft));
    // The first stored row fills bytes 54 to 65: nine of pixels up to 62, then these three.
    EXPECT_EQ(f[63] | f[64] | f[65], 0) << "row padding is zero";
}

TEST(Bmp, AcceptsLargerHeadersAndAColourTable) {
    const Image img = Pattern(5, 3);
    const auto plain = EncodeBmp24(img);
    // A 108-byte (V4) info header followed by a 16-byte colour table before the pixels.
    std::vector<std::uint8_t> f(plain.begin(), plain.begin() + 54);
    // The new header area is 138 bytes, 84 more than before, filled with zeros. The pixels move
    // behind it, so a decoder that assumed they start at byte 54 would read zeros instead of
    // following the offset field.
    f.resize(14 + 108 + 16, 0);
    f.insert(f.end(), plain.begin() + 54, plain.end());
    Put32(f, 2, std::uint32_t(f.size()));
    Put32(f, 10, 14 + 108 + 16);
    Put32(f, 14, 108);
    const auto back = DecodeBmp24(f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, img.pixels);
    // A file longer than it says (trailing bytes) is fine too.
    auto longer = plain;
    longer.resize(longer.size() + 10, 0xEE);
    EXPECT_TRUE(DecodeBmp24(longer));
}

TEST(Bmp, RefusesEveryTruncation) {
    const auto f = EncodeBmp24(Pattern(3, 4));
    for (std::size_t len = 0; len < f.size(); ++len) {
        std::vector<std::uint8_t> cut(f.begin(), f.begin() + std::ptrdiff_t(len));
        EXPECT_FALSE(DecodeBmp24(cut)) << "length " << len;
        // Also when the file size field is made to agree with the cut: the pixel data no longer fits.
        if (len >= 6) {
            // The field occupies bytes 2 to 5, so a cut shorter than six bytes has no room for it
            // and the write would run past the vector's end.
            Put32(cut, 2, std::uint32_t(len));
            EXPECT_FALSE(DecodeBmp24(cut)) << "length " << len << " with a matching size field";
        }
    }
}

TEST(Bmp, RefusesTruncationsOfALargePicture) {
    const auto f = EncodeBmp24(Pattern(801, 7));
    // A row is 801 * 3 = 2403 bytes plus one of padding, so 54 + 2404 ends exactly after the first
    // of seven rows. The last length lacks only the final padding byte and must still be refused.
    for (std::size_t len : {std::size_t(54), std::size_t(55), std::size_t(54 + 2404), f.size() / 2, f.size() - 3,
                            f.size() - 1}) {
        std::vector<std::uint8_t> cut(f.begin(), f.begin() + std::ptrdiff_t(len));
        Put32(cut, 2, std::uint32_t(len));
        EXPECT_FALSE(DecodeBmp24(cut)) << "length " << len;
    }
}

struct Lie {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> edit;
};

class BmpRefuses : public testing::TestWithParam<Lie> {};

TEST_P(BmpRefuses, ABrokenHeader) {
    auto f = EncodeBmp24(Pattern(4, 3));
    // Shows that the file is accepted before the edit, so the refusal below can only come from the
    // edit.
    ASSERT_TRUE(DecodeBmp24(f));
    GetParam().edit(f);
    EXPECT_FALSE(DecodeBmp24(f));
}

// The 4 x 3 picture has rows of 12 bytes without padding, 36 bytes of pixels and 90 bytes in all.
// Width 5 needs rows of 16 bytes, so 48, and height 4 also needs 48; pixels starting at 58 would
// end at 94. The huge sizes would overflow 32-bit arithmetic, and INT_MIN has no positive
// counterpart in an int, so it cannot simply be negated for a top-down file.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpRefuses,
    testing::Values(
        Lie{"NotBM", [](auto& f) { f[1] = 'A'; }},
        Lie{"Depth32", [](auto& f) { Put16(f, 28, 32); }},
        Lie{"Depth8", [](auto& f) { Put16(f, 28, 8); }},
        Lie{"Depth16", [](auto& f) { Put16(f, 28, 16); }},
        Lie{"Rle8", [](auto& f) { Put32(f, 30, 1); }},
        Lie{"Bitfields", [](auto& f) { Put32(f, 30, 3); }},
        Lie{"Jpeg", [](auto& f) { Put32(f, 30, 4); }},
        Lie{"NoPlanes", [](auto& f) { Put16(f, 26, 0); }},
        Lie{"ZeroWidth", [](auto& f) { Put32(f, 18, 0); }},
        Lie{"NegativeWidth", [](auto& f) { Put32(f, 18, std::uint32_t(-4)); }},
        Lie{"ZeroHeight", [](auto& f) { Put32(f, 22, 0); }},
        Lie{"MostNegativeHeight", [](auto& f) { Put32(f, 22, std::uint32_t(INT_MIN)); }},
        Lie{"HugeWidth", [](auto& f) { Put32(f, 18, 0x7FFFFFFF); }},
        Lie{"HugeHeight", [](auto& f) { Put32(f, 22, 0x7FFFFFFF); }},
        Lie{"HugeTopDown", [](auto& f) { Put32(f, 22, std::uint32_t(-0x7FFFFFFF)); }},
        Lie{"WidthBeyondData", [](auto& f) { Put32(f, 18, 5); }},
        Lie{"HeightBeyondData", [](auto& f) { Put32(f, 22, 4); }},
        Lie{"CoreHeader", [](auto& f) { Put32(f, 14, 12); }},
        Lie{"InfoHeaderBeyondFile", [](auto& f) { Put32(f, 14, 0x10000); }},
        Lie{"InfoHeaderHuge", [](auto& f) { Put32(f, 14, 0xFFFFFFF0u); }},
        Lie{"PixelsInsideHeader", [](auto& f) { Put32(f, 10, 40); }},
        Lie{"PixelsPastEnd", [](auto& f) { Put32(f, 10, 58); }},
        Lie{"PixelsFarPastEnd", [](auto& f) { Put32(f, 10, 0xFFFFFFFFu); }},
        Lie{"FileSizeTooLarge", [](auto& f) { Put32(f, 2, std::uint32_t(f.size() + 1)); }},
        Lie{"FileSizeTooSmall", [](auto& f) { Put32(f, 2, std::uint32_t(f.size() - 1)); }},
        Lie{"ImageSizeTooSmall", [](auto& f) { Put32(f, 34, 12); }}),
    [](const testing::TestParamInfo<Lie>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qjx
