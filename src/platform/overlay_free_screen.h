#pragma once
// Screen reads that never see QJX's own overlay. Every copy QJX reads (the locator's, the tracking
// probes', the template capture's, any later one) goes through here:
//   - where the system leaves the overlay out of copies (checked at start), a copy is a plain copy;
//   - where no pixel of the overlay is, or may still be, on the screen in the rectangle, likewise: this
//     costs one look at the overlay's own picture;
//   - where some that were shown may not yet have left the screen, the copy is checked at those pixels
//     and taken again after a moment while any still shows the overlay's colour;
//   - where the overlay shows drawn pixels in the rectangle, it is taken off the screen for the copy (and
//     the copy checked as above), then put back.
#include <cstdint>

#include "platform/ports.h"

namespace qjx {

class OverlayFreeScreen final : public ScreenCapture {
public:
    // `overlay` may be null: nothing of ours to leave out.
    OverlayFreeScreen(ScreenCapture& screen, Desktop& pixels, OverlayPixels* overlay)
        : screen_(screen), pixels_(pixels), overlay_(overlay) {}

    bool Capture(const Rect& screenRect, Image& into) override;
    // One screen pixel, as Desktop::ScreenPixel, without the overlay.
    Colour ScreenPixel(int x, int y);

    struct Counts {
        long plain = 0;      // copies taken without looking further
        long checked = 0;    // copies checked for pixels that had just left the overlay
        long withdrawn = 0;  // copies with the overlay taken off the screen
        long retaken = 0;    // copies taken again because the screen had not caught up yet
        long gaveUp = 0;     // checks that ended with the waiting, not with a clean copy
    };
    const Counts& counts() const { return counts_; }

private:
    template <typename Read>
    bool Shielded(const Rect& r, Image& into, Read read);

    ScreenCapture& screen_;
    Desktop& pixels_;
    OverlayPixels* overlay_;
    Counts counts_;
};

// A Desktop whose ScreenPixel goes through an OverlayFreeScreen; everything else is passed on.
class OverlayFreeDesktop final : public Desktop {
public:
    OverlayFreeDesktop(Desktop& desktop, OverlayFreeScreen& screen) : desktop_(desktop), screen_(screen) {}
    WindowHandle FindTopLevelWindow(std::wstring_view title) override { return desktop_.FindTopLevelWindow(title); }
    std::uint32_t WindowProcessId(WindowHandle w) override { return desktop_.WindowProcessId(w); }
    void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) override {
        desktop_.EnumTopLevelWindows(visit);
    }
    bool WindowRect(WindowHandle w, Rect& rect) override { return desktop_.WindowRect(w, rect); }
    Colour ScreenPixel(int x, int y) override { return screen_.ScreenPixel(x, y); }
    bool WindowMinimised(WindowHandle w) override { return desktop_.WindowMinimised(w); }
    ProcessReach ReachOfProcess(std::uint32_t pid) override { return desktop_.ReachOfProcess(pid); }
    std::optional<std::uint32_t> OwnIntegrity() override { return desktop_.OwnIntegrity(); }

private:
    Desktop& desktop_;
    OverlayFreeScreen& screen_;
};

}  // namespace qjx
