#pragma once
// 24-bit uncompressed Windows bitmaps: the format the table templates are stored in.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/types.h"

namespace qjx {

// Reads a BITMAPFILEHEADER + BITMAPINFOHEADER (or a larger info header) file holding 24 bits per pixel,
// BI_RGB, bottom-up or top-down, rows padded to 4 bytes. Every size the file states is checked against
// the buffer and against the others: a truncated or inconsistent file gives nothing, never a partial
// picture and never a read outside `bytes`.
std::optional<Image> DecodeBmp24(std::span<const std::uint8_t> bytes);

// Writes `image` as a bottom-up 24-bit BI_RGB file with a 40-byte info header and no colour table.
std::vector<std::uint8_t> EncodeBmp24(const Image& image);

}  // namespace qjx
