#pragma once
// The overlay: a hidden-until-shown, topmost, click-through layered window over the game. Its
// background colour is the transparency key, so only what is drawn on it can be seen. Everything is
// drawn into a persistent image from which the window repaints itself.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "platform/screen_record.h"
#include "platform/win32/handles.h"

namespace qjx::win32 {

// The background and colour key 0xFFFFC0 (red 192, green 255, blue 255).
inline constexpr COLORREF kOverlayKey = 0x00FFFFC0;

// It is also the OverlayPixels of the screen copies (platform/overlay_free_screen.h): its ScreenRecord
// keeps what its surface shows (the picture as last painted) and, for a short while, the pixels that have
// left the surface but may not yet have left the screen.
class OverlayWindow : public qjx::Overlay, public qjx::OverlayPixels {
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
    void Text(float x, float y, const std::wstring& text, Colour colour) override;
    void Show() override;
    void Place(int left, int top, int width, int height) override;
    // The preview layer: drawn over the aim's shapes, kept through the aim's clears and redraws. A new list
    // erases only the old one's box and puts at once on the surface what changed within the old and the new
    // one's boxes (through WM_PAINT where the surface may not hold what was last painted).
    void SetPreview(const std::vector<OverlayShape>& shapes) override;
    bool DrawnMask(const Rect& screenRect, std::vector<std::uint8_t>& mask) override;

    // GDI objects (DCs, bitmaps, pens, brushes) this overlay has made and freed so far.
    struct GdiTally {
        long created = 0;
        long freed = 0;
        long Live() const { return created - freed; }
    };
    GdiTally GdiObjects() const { return tally_; }
    // Paints that put the image on the surface; a paint asked for where the surface already shows the
    // image leaves it alone and is not counted.
    long SurfacePaints() const { return surfacePaints_; }
    // The client rectangle the last of those paints put on the surface.
    RECT LastPaint() const { return lastPaint_; }

    // OverlayPixels
    bool LeftOutOfCopies() const override { return excluded_; }
    Presence PresenceIn(const Rect& screenRect) override;
    bool MayHoldOverlayPixels(const Rect& screenRect, const Image& copy) override;
    void Withdraw() override;
    void Restore() override;
    bool AwaitScreen(const Rect& screenRect, int attempt) override;
    void ConfirmClean(const Rect& screenRect) override;
    // How long a copy waits for the screen to catch up before it takes what it sees (150 ms: a copy may be
    // taken inside the mouse hook). The Win32 tests wait longer: on a loaded machine the X server they
    // draw on can lag more than that, and they test the waiting, not the machine's speed.
    void SetAwaitLimit(long long milliseconds) { awaitLimit_ = milliseconds; }
    // The clock the screen record dates what leaves the surface by, in milliseconds: GetTickCount64 unless
    // a test sets its own, to say how long ago the pixels left.
    void SetClock(std::uint64_t (*clock)()) { clock_ = clock; }

    // Checks once, at start, whether the system can leave this window out of screen copies: on Windows 10
    // 2004 (build 19041) and later it asks for WDA_EXCLUDEFROMCAPTURE, then draws a marker over `where`
    // (a small rectangle of the screen that is in view), copies it with `screen` and looks. The marker
    // must show in a copy before the exclusion is asked for, and must be gone from copies after it; else
    // the exclusion is taken back and every copy goes the other way. Older systems are never asked (the
    // same flag blacks the window out there). True when copies leave the overlay out.
    bool VerifyLeftOutOfCopies(qjx::ScreenCapture& screen, const Rect& where);

    // The persistent image's size (follows the window's client size).
    int ImageWidth() const { return imageWidth_; }
    int ImageHeight() const { return imageHeight_; }
    // One pixel of the persistent image as 0x00BBGGRR, or kInvalidColour outside it.
    Colour ImagePixel(int x, int y);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    void Paint() noexcept;
    void ResizeImage(int width, int height) noexcept;
    void SyncImageToWindow() noexcept;
    // One drawing call as it was made. A resting aim draws the same frame on every tick: the shapes of a
    // frame are compared with those already in the image as they come, and the image is only erased and
    // drawn again from the first one that differs (or when the frame ends short).
    struct Shape {
        enum class Kind { Line, Circle, Text } kind;
        float a, b, c, d;  // a line's two ends; a circle's centre and radius; a text's position
        Colour colour;
        std::wstring text;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    void Draw(Shape shape);
    // What a drawing made now is: a new one of the aim's, one of the aim's drawn again over pixels it
    // already had (nothing to record or repaint), or one of the preview's (kept apart from the aim's).
    enum class Layer { Aim, AimAgain, Preview };
    void Render(const Shape& shape) noexcept;
    void RenderLine(float x1, float y1, float x2, float y2, Colour colour) noexcept;
    void RenderCircle(float x, float y, float radius, Colour colour) noexcept;
    void RenderText(float x, float y, const std::wstring& text, Colour colour) noexcept;
    void Record(Shape&& shape) noexcept;
    void EraseImage() noexcept;
    void Diverge() noexcept;
    void Settle() noexcept;  // ends a frame being compared: the image then holds exactly its shapes
    void RaisePreview() noexcept;  // draws the preview again where the aim's drawings may lie over it
    // Puts the image inside `area` on the surface at once, only its pixels that changed; false when this must
    // wait for a paint the system asks for (the caller then invalidates).
    // With `spans`, only the pixels the old and the new preview may have touched are looked at: the caller
    // knows that everywhere else the image holds what the surface shows.
    bool PaintNow(const RECT& area, bool spans) noexcept;
    void Invalidate() noexcept;               // the whole client area
    void Invalidate(const RECT& r) noexcept;  // one rectangle of it
    void Drew(const RECT& touched) noexcept;
    // The screen record's view of the image, and what it is told of the window and the paints.
    ImageRows Rows() const noexcept { return ImageRows{bits_, imageWidth_, imageHeight_}; }
    std::uint64_t Ticks() const noexcept { return clock_ ? clock_() : GetTickCount64(); }
    RECT Repainted(const RECT& paint) noexcept;  // the box of the pixels that changed on the surface
    bool SurfaceShowsImage(const RECT& paint) const noexcept;
    void PositionChanged() noexcept;
    bool Await(const Rect* beneath, int milliseconds) noexcept;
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
    UniqueFont textFont_;  // the texts' font, made at the first text
    UniqueMemoryDc dc_;
    UniqueBitmap bitmap_;
    std::optional<Selection> selection_;
    std::uint32_t* bits_ = nullptr;  // the image's top-down BGRA rows
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    RECT drawn_{};    // holds every pixel of the aim drawn since the last clear
    std::vector<Shape> preview_;  // the preview's shapes, drawn over the aim's
    RECT previewBox_{};           // holds every pixel of the preview; beyond it and drawn_ the image is the key colour
    RECT pending_{};  // holds every part of the window invalidated here since the last paint
    bool previewBuried_ = false;  // the aim drew or erased inside previewBox_ since the preview was last drawn
    Layer layer_ = Layer::Aim;    // what the drawing being made is
    std::vector<Shape> frame_;  // the shapes in the image, in the order drawn, since it was last erased
    bool frameKnown_ = true;    // false when frame_ no longer tells all the image holds
    bool replaying_ = false;    // a clear was asked for and the shapes drawn since match frame_ so far
    std::size_t replayed_ = 0;  // how many of frame_ they have matched
    bool settlePosted_ = false;
    RECT invalid_{};  // a part of the window known to be waiting for its paint
    GdiTally tally_;
    long surfacePaints_ = 0;
    RECT lastPaint_{};
    // No move, resize or show since the last paint: the surface holds exactly what was painted.
    bool surfaceKept_ = false;

    // What the screen shows of the overlay, what has just left it, and the preview's pixel runs.
    ScreenRecord record_;
    bool withdrawnVisible_ = false;  // shown when the screen copies withdrew it
    bool excluded_ = false;
    long long awaitStart_ = 0;
    long long awaitLimit_ = 150;
    std::uint64_t (*clock_)() = nullptr;
};

// The overlays of other QJX processes, as the screen copies of a process without one of its own (the
// template capture) see them: where one is shown over the copied rectangle it is hidden for the copy and
// shown again, after a wait long enough for any screen to have caught up.
class OtherOverlays final : public qjx::OverlayPixels {
public:
    bool LeftOutOfCopies() const override { return false; }
    Presence PresenceIn(const Rect& screenRect) override;
    bool MayHoldOverlayPixels(const Rect&, const Image&) override { return false; }
    void Withdraw() override;
    void Restore() override;
    bool AwaitScreen(const Rect& screenRect, int attempt) override;
    void ConfirmClean(const Rect&) override {}

private:
    std::vector<HWND> Find(const Rect& screenRect) const;
    std::vector<HWND> meeting_;
    std::vector<HWND> hidden_;
};

}  // namespace qjx::win32
