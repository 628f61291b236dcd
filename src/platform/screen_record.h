#pragma once
// What the screen shows of the overlay, kept apart from its window: the picture its surface shows (the
// image as last painted, where on the screen, shown or not), the pixels that have left the surface and may
// still be on the screen for a moment, and the runs of pixels the preview's drawings may touch. The screen
// copies ask it which of their pixels may be the overlay's.
//
// It touches no window and no device context. It is given the overlay's image rows and the time (a
// millisecond tick count, GetTickCount64's on Windows), so what it answers depends on nothing else.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/ports.h"
#include "platform/types.h"

namespace qjx {

// The overlay's transparency key (red 192, green 255, blue 255) as a pixel of its image rows.
inline constexpr std::uint32_t kOverlayKeyPixel = 0x00C0FFFF;

// The overlay's image: top-down rows of 32-bit DIB pixels, 0x00RRGGBB as a value (the top byte is not
// looked at).
struct ImageRows {
    const std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    const std::uint32_t* Row(int y) const { return bits + std::size_t(y) * std::size_t(width); }
};

class ScreenRecord {
public:
    using Presence = OverlayPixels::Presence;

    // Pixels that left the surface longer ago than this are off the screen on any live desktop.
    static constexpr std::uint64_t kLingerMilliseconds = 1000;

    // ---- the surface (client coordinates) ----

    // The image has a new size (0 x 0 when it has none). The surface keeps its top-left part; what is cut
    // off leaves the screen. Without the memory to keep track, the surface is untracked from here on.
    void Resize(int width, int height, std::uint64_t now) noexcept;
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The surface's top-left corner on the screen and whether it is shown, as of now. Moved or hidden, all
    // it showed has left the screen at its old place.
    void Moved(Point origin, bool visible, std::uint64_t now) noexcept;
    Point Origin() const { return origin_; }
    bool Visible() const { return visible_; }
    // Whether the surface's pixels are known (false only when the memory for them could not be had).
    bool Tracked() const noexcept;
    // Holds every pixel the surface shows that is not the key colour.
    const Rect& PaintedBounds() const { return paintedBounds_; }
    // Whether painting `paint` would leave the surface as it is.
    bool Shows(const Rect& paint, const ImageRows& image) const noexcept;
    // The surface now holds the image inside `paint`; outside `drawings` (and what the surface showed) the
    // image holds the key colour. Every pixel that changed from a drawn colour has left the surface, but
    // the screen may show it a moment longer. Answers the box of the pixels that changed.
    Rect Painted(const Rect& paint, const ImageRows& image, const Rect& drawings, std::uint64_t now) noexcept;
    // The same, where only the old and the new preview's runs can have changed: `aim` holds every pixel of
    // the aim's drawings, `preview` every pixel of the preview's.
    Rect PaintedRuns(const ImageRows& image, const Rect& aim, const Rect& preview, std::uint64_t now) noexcept;

    // ---- what the screen copies ask (screen coordinates) ----

    Presence PresenceIn(const Rect& screenRect, std::uint64_t now) noexcept;
    // Marks with 1 each pixel of `screenRect` that the screen may show of the overlay: drawn on the surface,
    // in the image on its way to it (inside `drawings`), or lingering. False (and `mask` untouched) when
    // that cannot be known.
    bool Mask(const Rect& screenRect, const ImageRows& image, const Rect& drawings, std::uint64_t now,
              std::vector<std::uint8_t>& mask);
    // Whether `copy`, just taken of `screenRect`, holds a value at a pixel where it may be the overlay's:
    // a drawn pixel's colour, or, where one has just left, its colour or the key colour (which Wine shows
    // there for a moment, until the window's colour-keyed shape catches up).
    bool MayHold(const Rect& screenRect, const Image& copy) const;
    // A copy of `screenRect` showed none of the overlay's pixels: what had left the screen there is gone.
    void ConfirmClean(const Rect& screenRect) noexcept;
    // The pixels that may still be on the screen though they have left the surface.
    std::size_t LingeringCount() const { return lingering_.size(); }

    // ---- a withdrawal: the overlay taken off the screen for a copy, then put back ----

    // Sets the mark: what leaves from here on (the hiding) is told apart from what had left before. No
    // pixel expires while the overlay is withdrawn.
    void MarkWithdrawal() noexcept;
    bool Withdrawn() const { return withdrawn_; }
    // Ends the withdrawal. Shown again, what left since the mark is the surface's once more.
    void Restored(bool shownAgain) noexcept;

    // ---- the preview's pixel runs (client coordinates) ----

    // A run of pixels [left, right) of row y that a drawing of the preview may have touched.
    struct Run {
        int y, left, right;
    };
    // The runs of one preview drawing: a line's, a circle's outline (its box's inclusive corners), a
    // rectangle's (a text). Each holds a margin of two pixels beyond where GDI puts the drawing.
    void LineRuns(int x1, int y1, int x2, int y2) noexcept;
    void CircleRuns(int left, int top, int right, int bottom) noexcept;
    void RectRuns(const Rect& r) noexcept;
    // The preview is drawn again as it was: its runs are made anew.
    void RestartRuns() noexcept;
    // A new preview replaces the old one: its runs start empty, the old one's are kept for the paint.
    void NextPreview() noexcept;
    // False when a run could not be kept (out of memory): the paint must look at the boxes instead.
    bool RunsKnown() const { return runsKnown_; }
    const std::vector<Run>& Runs() const { return runs_; }

private:
    bool Matches(const ImageRows& image) const noexcept;
    void AddLingering(int x, int y, std::uint32_t pixel, std::uint64_t now) noexcept;
    void Purge(std::uint64_t now) noexcept;
    void Index() noexcept;  // the batches and their box made again from the pixels
    void Bound() noexcept;  // the box of the batches, when there are any
    void PaintedToLingering(std::uint64_t now) noexcept;
    // The bookkeeping of one run of a row; `changed` and `found` grow by the pixels that changed and by
    // those that hold a drawing.
    void PaintRun(int y, int from, int to, const ImageRows& image, std::uint64_t now, Rect& changed,
                  Rect& found) noexcept;
    void AddRun(int y, double left, double right) noexcept;
    // Calls `visit` for each lingering pixel inside r (screen coordinates) until it answers true.
    template <typename Visit>
    bool AnyLingeringIn(const Rect& r, Visit visit) const;

    int width_ = 0;
    int height_ = 0;
    // The surface as last painted, one pixel per image pixel (DIB values, top byte cleared).
    std::vector<std::uint32_t> painted_;
    Rect paintedBounds_{};
    Point origin_{};        // the client's top-left corner on the screen, as last placed
    bool visible_ = false;  // shown, as of the last change of position or visibility

    // Pixels that have left the surface (cleared, moved, hidden) and may still be on the screen until the
    // screen catches up; kept for kLingerMilliseconds after the last one left, or until a copy shows them
    // gone. Screen coordinates; colours as 0x00BBGGRR.
    struct Lingering {
        int x, y;
        Colour colour;
        std::uint32_t left;  // the tick count's low 32 bits when it left the surface; the list is in this order
    };
    // The pixels that left at the same tick (one paint's), in order, and the box that holds them: a preview
    // that follows the cursor leaves thousands a second, and each look through them (or the purge of the
    // oldest) goes by these boxes, not by the pixels.
    struct Batch {
        std::uint32_t left;
        std::size_t count;
        Rect bounds;
    };
    std::deque<Lingering> lingering_;
    std::deque<Batch> batches_;
    Rect lingerBounds_{};
    std::uint64_t lingerSince_ = 0;
    std::size_t mark_ = 0;  // lingering_'s size when the withdrawal began
    bool withdrawn_ = false;

    std::vector<Run> runs_;     // hold every pixel of the preview as drawn, row by row
    std::vector<Run> oldRuns_;  // the same of the preview it replaced
    std::vector<Run> scratch_;
    bool runsKnown_ = true;
};

}  // namespace qjx
