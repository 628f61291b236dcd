/*
 * Checks that a table picture is accepted only at the exact size of its kind, 1 to 4, and that the
 * four stored BMP files equal what the renderer draws. The size tests cover the lookup and the
 * comparison built on the same numbers. The decoding test makes plain pictures in memory, encodes
 * them and offers the bytes under right and wrong kinds. The last test reads the stored files and
 * compares them with the renderer's output twice, as pixels and as bytes.
 */
#include "table/templates.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "table/bmp.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

TEST(Templates, SizeOfEachKind) {
    struct Case {
        int kind;
        bool known;
        int width, height;
    };
    const Case cases[] = {{-1, false, 0, 0}, {0, false, 0, 0},     {1, true, 800, 462}, {2, true, 1024, 587},
                          {3, true, 800, 464}, {4, true, 1024, 588}, {5, false, 0, 0}};
    for (const Case& c : cases) {
        const auto size = TemplateSizeOf(c.kind);
        ASSERT_EQ(size.has_value(), c.known) << c.kind;
        // An unknown kind has no size to compare, and reading through the empty optional would be
        // undefined.
        if (!size) continue;
        EXPECT_EQ(size->width, c.width) << c.kind;
        EXPECT_EQ(size->height, c.height) << c.kind;
    }
}

// Kinds 1 and 3 share the width 800 and differ by only two rows, 462 against 464, so any tolerance
// in height could confuse them.
TEST(Templates, IsTemplateSizeWantsTheExactSizeOfThatKind) {
    struct Case {
        int kind, width, height;
        bool expected;
    };
    const Case cases[] = {
        {1, 800, 462, true},   {1, 800, 461, false}, {1, 800, 463, false}, {1, 799, 462, false},
        {1, 800, 464, false},  {3, 800, 464, true},  {3, 800, 462, false}, {2, 1024, 587, true},
        {2, 1024, 588, false}, {4, 1024, 588, true}, {4, 1024, 768, false}, {0, 0, 0, false},
        {5, 800, 462, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTemplateSize(c.kind, Image(c.width, c.height)), c.expected)
            << c.kind << " " << c.width << "x" << c.height;
}

TEST(Templates, DecodeTemplateRefusesWhatIsNotThatKindsPicture) {
    const auto kind1 = EncodeBmp24(Image(800, 462, 0x123456));
    const auto kind3 = EncodeBmp24(Image(800, 464, 0x123456));
    EXPECT_TRUE(DecodeTemplate(1, kind1));
    EXPECT_TRUE(DecodeTemplate(3, kind3));
    EXPECT_FALSE(DecodeTemplate(3, kind1)) << "two rows short";
    EXPECT_FALSE(DecodeTemplate(1, kind3)) << "two rows too many";
    EXPECT_FALSE(DecodeTemplate(0, kind1));
    EXPECT_FALSE(DecodeTemplate(5, kind1));
    // One byte less leaves the last row incomplete, which must be refused even though the header
    // still states the right size.
    std::vector<std::uint8_t> cut(kind1.begin(), kind1.end() - 1);
    EXPECT_FALSE(DecodeTemplate(1, cut));
    EXPECT_FALSE(DecodeTemplate(1, {}));
}

// A file that cannot be opened gives an empty vector, which DecodeTemplate refuses, so a missing
// picture fails at the assertion that prints its path.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The committed pictures must be exactly what the stand-in shows; regenerate them with
// `standin_render --write-templates resources/templates` after changing the renderer.
TEST(Templates, CommittedFilesEqualTheStandInsBareTable) {
    for (int kind = 1; kind <= 4; ++kind) {
        const std::string path = std::string(QJX_SOURCE_DIR) + "/resources/templates/table" + std::to_string(kind) + ".bmp";
        const auto bytes = ReadFile(path);
        const auto decoded = DecodeTemplate(kind, bytes);
        ASSERT_TRUE(decoded) << path;
        const Image expected = standin::RenderTemplate(kind);
        // Equal lengths are required first, because the loop below indexes both pictures by the
        // same i.
        ASSERT_EQ(decoded->pixels.size(), expected.pixels.size());
        // Counting gives one failure with a total instead of one message for each differing pixel.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < expected.pixels.size(); ++i) differing += decoded->pixels[i] != expected.pixels[i];
        EXPECT_EQ(differing, 0u) << path;
        EXPECT_EQ(bytes, EncodeBmp24(expected)) << path << " is not byte-for-byte what the tool writes";
    }
}

}  // namespace
}  // namespace qjx
