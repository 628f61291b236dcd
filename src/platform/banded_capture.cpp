/*
 * Splits a large screen copy into full-width strips, reads each through the wrapped capture into
 * one reused buffer and joins them in the caller's image; small or empty rectangles go straight
 * through.
 */
#include "platform/banded_capture.h"

#include <algorithm>
#include <cstring>

namespace qjx {

bool BandedCapture::Capture(const Rect& r, Image& into) {
    const std::int64_t width = std::int64_t(r.right) - r.left, height = std::int64_t(r.bottom) - r.top;
    if (width <= 0 || height <= 0 || width * height <= maxBandPixels_) return screen_.Capture(r, into);
    // With the default limit, 1024 x 300 pixels gives 128 rows, so bands of 128, 128 and 44. The
    // minimum of one keeps the loop advancing when a single row exceeds the limit.
    const std::int64_t rows = std::max<std::int64_t>(1, maxBandPixels_ / width);
    if (rows >= height) return screen_.Capture(r, into);
    if (into.width != width || into.height != height || into.pixels.size() != std::size_t(width * height))
        into = Image(int(width), int(height));
    for (std::int64_t top = 0; top < height; top += rows) {
        const std::int64_t bottom = std::min(height, top + rows);
        const Rect part{r.left, int(r.top + top), r.right, int(r.top + bottom)};
        if (!screen_.Capture(part, band_) || band_.width != width || band_.height != bottom - top) return false;
        std::memcpy(into.pixels.data() + std::size_t(top) * std::size_t(width), band_.pixels.data(),
                    band_.pixels.size() * sizeof(Colour));
    }
    return true;
}

}  // namespace qjx
