#pragma once
// The table templates built into QJX.exe, read from the repository (QJX_SOURCE_DIR) by the tests that
// need the pictures the program really compares with. Each is read once per test program.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "table/templates.h"
#include "platform/types.h"

namespace qjx {

inline const Image& LoadTemplate(int kind) {
    static Image cache[5];
    if (kind < 1 || kind > 4) return cache[0];
    if (cache[kind].width) return cache[kind];
    const std::string path = std::string(QJX_SOURCE_DIR) + "/resources/templates/table" + std::to_string(kind) + ".bmp";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto image = DecodeTemplate(kind, bytes);
    if (!image) ADD_FAILURE() << "cannot read " << path;
    if (image) cache[kind] = std::move(*image);
    return cache[kind];
}

}  // namespace qjx
