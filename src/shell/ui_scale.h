#pragma once
// The window's own size on screens of every density. QJX is DPI-aware (it must read the game's pixels one
// for one), so the system no longer enlarges its window: the window does it itself, laying out every
// position, size and font of its 96-DPI design at dpi / 96. At 96 DPI every value is returned unchanged.
#include <cstdint>

namespace qjx {

inline constexpr int kDesignDpi = 96;

// A box of the 96-DPI design: left, top, width, height.
struct UiBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const UiBox&, const UiBox&) = default;
};

class UiScale {
public:
    constexpr UiScale() = default;
    // A DPI the system cannot mean (0 from a failed query, or an absurd value) is taken as the design's.
    constexpr explicit UiScale(int dpi) : dpi_(dpi >= 24 && dpi <= 2400 ? dpi : kDesignDpi) {}

    constexpr int Dpi() const { return dpi_; }
    constexpr bool Unscaled() const { return dpi_ == kDesignDpi; }
    // A whole multiple of the design (192, 288 DPI): pictures double pixel for pixel without smoothing.
    constexpr bool WholeMultiple() const { return dpi_ % kDesignDpi == 0; }

    // A coordinate or length, rounded to the nearest pixel (halves away from zero, so a position left of
    // the window scales like its mirror image on the right).
    constexpr int Px(int v) const {
        const std::int64_t n = std::int64_t(v) * dpi_;
        const std::int64_t half = kDesignDpi / 2;
        return int(n >= 0 ? (n + half) / kDesignDpi : -((-n + half) / kDesignDpi));
    }

    // A box scales by its edges, not by its size: two boxes that touch or line up in the design still
    // touch or line up, whatever the rounding.
    constexpr UiBox Box(const UiBox& b) const {
        const int left = Px(b.x), top = Px(b.y);
        return {left, top, Px(b.x + b.width) - left, Px(b.y + b.height) - top};
    }

private:
    int dpi_ = kDesignDpi;
};

}  // namespace qjx
