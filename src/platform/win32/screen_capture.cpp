#include "platform/win32/screen_capture.h"

#include <algorithm>
#include <cstring>

#include "platform/win32/desktop.h"

namespace qjx::win32 {
namespace {

// Larger than any desktop; a request beyond it is a measuring error, not something to allocate.
constexpr int kMaxSide = 16384;

}  // namespace

bool Win32ScreenCapture::Reserve(int width, int height) {
    if (width <= width_ && height <= height_) return true;
    const int w = std::max(width, width_), h = std::max(height, height_);
    if (!dc_) dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_) return false;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // negative: rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return false;

    selection_.reset();
    bitmap_ = std::move(bitmap);
    selection_.emplace(dc_.get(), bitmap_.get());
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = w;
    height_ = h;
    return true;
}

Rect Win32ScreenCapture::ScreenBounds() {
    if (!bounds_) bounds_ = VirtualScreen();
    return *bounds_;
}

bool Win32ScreenCapture::Capture(const Rect& r, Image& into) {
    const std::int64_t w64 = std::int64_t(r.right) - r.left, h64 = std::int64_t(r.bottom) - r.top;
    if (w64 <= 0 || h64 <= 0 || w64 > kMaxSide || h64 > kMaxSide) return false;
    const int w = int(w64), h = int(h64);
    if (!Reserve(w, h)) return false;
    if (!CopyOnce(r, w, h)) {
        // The displays may have changed since their bounds were read: once more with fresh ones.
        ForgetScreenBounds();
        if (!CopyOnce(r, w, h)) return false;
    }

    if (into.width != w || into.height != h || into.pixels.size() != std::size_t(w) * h) into = Image(w, h);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* row = bits_ + std::size_t(y) * width_;
        Colour* out = into.pixels.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t bgra = row[x];  // bytes B, G, R, A in memory: 0xAARRGGBB as a value
            out[x] = ((bgra & 0xFFu) << 16) | (bgra & 0xFF00u) | ((bgra >> 16) & 0xFFu);
        }
    }
    return true;
}

bool Win32ScreenCapture::CopyOnce(const Rect& r, int w, int h) {
    // The blit leaves what lies off the screen untouched; cleared first, those pixels read black.
    GdiFlush();
    for (int y = 0; y < h; ++y) std::memset(bits_ + std::size_t(y) * width_, 0, std::size_t(w) * 4);
    // Only the part on the screen is blitted: a source rectangle reaching past the screen's edge is
    // not clipped alike by every system (some copy nothing at all).
    const Rect screen = ScreenBounds();
    const std::int64_t left = std::max<std::int64_t>(r.left, screen.left), top = std::max<std::int64_t>(r.top, screen.top);
    const std::int64_t right = std::min<std::int64_t>(r.right, screen.right);
    const std::int64_t bottom = std::min<std::int64_t>(r.bottom, screen.bottom);
    if (right > left && bottom > top) {
        WindowDc screenDc(nullptr);
        if (!screenDc) return false;
        // No CAPTUREBLT: layered windows (our own overlay) stay out of the copy, and the cursor never flickers.
        if (!BitBlt(dc_.get(), int(left - r.left), int(top - r.top), int(right - left), int(bottom - top),
                    screenDc.get(), int(left), int(top), SRCCOPY))
            return false;
    }
    GdiFlush();  // GDI may batch the blit: the memory is read only after it has landed
    return true;
}

}  // namespace qjx::win32
