#pragma once
// The overlay: a hidden-until-shown, topmost, click-through layered window over the game. Its
// background colour is the transparency key, so only what is drawn on it can be seen. Everything is
// drawn into a persistent image from which the window repaints itself.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <cstdint>
#include <optional>

#include "platform/ports.h"
#include "platform/win32/handles.h"

namespace qjx::win32 {

// The background and colour key 0xFFFFC0 (red 192, green 255, blue 255).
inline constexpr COLORREF kOverlayKey = 0x00FFFFC0;

class OverlayWindow : public qjx::Overlay {
public:
    OverlayWindow() = default;
    ~OverlayWindow() override;
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;

    // Creates the window hidden, with an empty image. False when the window cannot be made.
    bool Create(HINSTANCE instance);
    HWND Handle() const { return window_.get(); }

    void Clear() override;
    void Line(float x1, float y1, float x2, float y2, Colour colour) override;
    void Circle(float x, float y, float radius, Colour colour) override;
    void Show() override;
    void Place(int left, int top, int width, int height) override;

    // GDI objects (DCs, bitmaps, pens, brushes) this overlay has made and freed so far.
    struct GdiTally {
        long created = 0;
        long freed = 0;
        long Live() const { return created - freed; }
    };
    GdiTally GdiObjects() const { return tally_; }

    // The persistent image's size (follows the window's client size).
    int ImageWidth() const { return imageWidth_; }
    int ImageHeight() const { return imageHeight_; }
    // One pixel of the persistent image as 0x00BBGGRR, or kInvalidColour outside it.
    Colour ImagePixel(int x, int y) const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    void Paint() noexcept;
    void ResizeImage(int width, int height) noexcept;
    void SyncImageToWindow() noexcept;
    void Invalidate() noexcept;               // the whole client area
    void Invalidate(const RECT& r) noexcept;  // one rectangle of it
    void Drew(const RECT& touched) noexcept;
    template <typename Unique>
    void Free(Unique& object) noexcept {
        if (object) {
            object.reset();
            ++tally_.freed;
        }
    }

    // Freed in reverse order: selection undone, then the bitmap, the DC and the brush.
    UniqueWindow window_;
    UniqueBrush keyBrush_;
    UniqueMemoryDc dc_;
    UniqueBitmap bitmap_;
    std::optional<Selection> selection_;
    std::uint32_t* bits_ = nullptr;  // the image's top-down BGRA rows
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    RECT drawn_{};    // holds every pixel drawn since the last clear; the rest of the image is the key colour
    RECT invalid_{};  // a part of the window known to be waiting for its paint
    GdiTally tally_;
};

}  // namespace qjx::win32
