#pragma once
// Plain value types shared by the core and the Win32 layer.
#include <cstdint>
#include <vector>

namespace qjx {

// A platform colour 0x00BBGGRR: red in the low byte. Compared on all 24 bits, never with a tolerance.
using Colour = std::uint32_t;

// What a screen read answers for a point outside the screen (GetPixel's CLR_INVALID).
inline constexpr Colour kInvalidColour = 0xFFFFFFFFu;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A 24-bit picture held as one 0x00BBGGRR value per pixel, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Image() = default;
    Image(int w, int h, Colour fill = 0) : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill) {}

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Colour& At(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    Colour At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    // The locator's read: the colour as a signed value, or -1 outside the picture.
    std::int32_t Read(int x, int y) const { return Contains(x, y) ? std::int32_t(At(x, y)) : -1; }
};

}  // namespace qjx
