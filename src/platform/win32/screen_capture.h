#pragma once
// Copies screen pixels through a 32-bit DIB section kept between calls.
#include <cstdint>
#include <optional>

#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "platform/ports.h"
#include "platform/win32/handles.h"

namespace qjx::win32 {

class Win32ScreenCapture : public qjx::ScreenCapture {
public:
    Win32ScreenCapture() = default;
    Win32ScreenCapture(const Win32ScreenCapture&) = delete;
    Win32ScreenCapture& operator=(const Win32ScreenCapture&) = delete;

    bool Capture(const Rect& screenRect, Image& into) override;

    // The virtual screen's bounds, read once and kept: every copy clips to them, and under Wine each of the
    // four metrics behind them is a round trip to the wineserver. Forget them when the displays change
    // (WM_DISPLAYCHANGE); a copy that fails also reads them again.
    Rect ScreenBounds();
    void ForgetScreenBounds() { bounds_.reset(); }

    // The DIB section's current size; it only grows.
    int CapacityWidth() const { return width_; }
    int CapacityHeight() const { return height_; }

private:
    bool Reserve(int width, int height);
    bool CopyOnce(const Rect& r, int w, int h);

    // Declared in the order they must go: the selection is undone before the bitmap and the DC are freed.
    UniqueMemoryDc dc_;
    UniqueBitmap bitmap_;
    std::optional<Selection> selection_;
    std::uint32_t* bits_ = nullptr;  // top-down rows of width_ BGRA pixels
    int width_ = 0;
    int height_ = 0;
    std::optional<Rect> bounds_;
};

}  // namespace qjx::win32
