#pragma once
// A screen copy taken in horizontal bands of a bounded size and put together. Under Wine a block of more
// than about 640 KiB of the screen is copied some twenty times slower per pixel than a smaller one
// (1024 x 588 pixels: 16 ms at once, 1 ms in four bands); on Windows the bands only add a few calls.
#include <cstdint>

#include "platform/ports.h"

namespace qjx {

// Bands of at most this many pixels (512 KiB of 32-bit pixels), a margin below where Wine slows down.
inline constexpr std::int64_t kMaxBandPixels = 128 * 1024;

class BandedCapture final : public ScreenCapture {
public:
    explicit BandedCapture(ScreenCapture& screen, std::int64_t maxBandPixels = kMaxBandPixels)
        : screen_(screen), maxBandPixels_(maxBandPixels) {}

    // The whole rectangle, copied band by band from the top; false when any band could not be copied.
    bool Capture(const Rect& screenRect, Image& into) override;

private:
    ScreenCapture& screen_;
    std::int64_t maxBandPixels_;
    Image band_;
};

}  // namespace qjx
