#include "shell/win32/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/numeric.h"

namespace qjx::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QJX.Overlay";
constexpr std::uint32_t kKeyPixel = 0x00C0FFFF;  // kOverlayKey as a BGRA pixel in DIB memory
constexpr DWORD kExStyle = WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
// GDI coordinates are limited to 27 bits; anything beyond is off the image anyway.
constexpr double kCoordinateLimit = 1 << 26;

// A window-relative real coordinate made a pixel, rounded half to even like every conversion here.
bool ToPixel(double v, int& out) {
    if (!std::isfinite(v)) return false;
    out = int(std::clamp(RoundHalfEven(v), -kCoordinateLimit, kCoordinateLimit));
    return true;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Contains(const RECT& outer, const RECT& inner) {
    return !IsEmpty(outer) && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

long long Area(const RECT& r) { return IsEmpty(r) ? 0 : (long long)(r.right - r.left) * (r.bottom - r.top); }

RECT Clip(const RECT& r, int width, int height) {
    return RECT{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, width),
                std::min<LONG>(r.bottom, height)};
}

// The pixels a drawing between these inclusive corners may touch, a pixel's margin around, on the image.
RECT Touched(int x1, int y1, int x2, int y2, int width, int height) {
    return Clip(RECT{std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 2, std::max(y1, y2) + 2}, width,
                height);
}

// The key colour drawn would be a hole, not a drawing: it is moved to its neighbour one step less blue.
COLORREF DrawingColour(Colour c) {
    const COLORREF rgb = c & 0x00FFFFFFu;
    return rgb == kOverlayKey ? 0x00FEFFC0 : rgb;
}

}  // namespace

OverlayWindow::~OverlayWindow() {
    if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);  // no message reaches a dying object
    window_.reset();
    selection_.reset();
    Free(bitmap_);
    Free(dc_);
    Free(keyBrush_);
}

bool OverlayWindow::Create(HINSTANCE instance) {
    if (window_) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

    if (!keyBrush_) {
        keyBrush_.reset(CreateSolidBrush(kOverlayKey));
        if (keyBrush_) ++tally_.created;
    }
    if (!dc_) {
        dc_.reset(CreateCompatibleDC(nullptr));
        if (dc_) ++tally_.created;
    }
    if (!keyBrush_ || !dc_) return false;

    // Layered + transparent: the key colour is a hole and the mouse never stops here. No-activate and
    // tool window: it never takes the focus from the game and stays out of the task bar.
    HWND window = CreateWindowExW(kExStyle, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, this);
    if (!window) return false;
    window_.reset(window);
    SetLayeredWindowAttributes(window, kOverlayKey, 0, LWA_COLORKEY);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}

LRESULT CALLBACK OverlayWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<OverlayWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->window_.get() == window) return self->OnMessage(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT OverlayWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything from the image; erasing first would only flicker
        case WM_SIZE:
            SyncImageToWindow();
            return 0;
        case WM_WINDOWPOSCHANGED:
            // A move, resize or show may change what the window system still has to paint: trust nothing.
            invalid_ = RECT{};
            return DefWindowProcW(window_.get(), message, wParam, lParam);
        case WM_NCHITTEST:
            return HTTRANSPARENT;  // the extended style already passes clicks; this covers our own thread too
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProcW(window_.get(), message, wParam, lParam);
    }
}

void OverlayWindow::Paint() noexcept {
    PAINTSTRUCT ps;
    HDC target = BeginPaint(window_.get(), &ps);
    invalid_ = RECT{};  // BeginPaint has validated all that was waiting
    if (target) {
        const RECT& r = ps.rcPaint;
        FillRect(target, &r, keyBrush_.get());  // anything beyond the image stays transparent
        if (bitmap_) {
            const int right = std::min<int>(r.right, imageWidth_), bottom = std::min<int>(r.bottom, imageHeight_);
            if (right > r.left && bottom > r.top)
                BitBlt(target, r.left, r.top, right - r.left, bottom - r.top, dc_.get(), r.left, r.top, SRCCOPY);
        }
    }
    EndPaint(window_.get(), &ps);
}

void OverlayWindow::SyncImageToWindow() noexcept {
    RECT client{};
    if (window_ && GetClientRect(window_.get(), &client)) ResizeImage(client.right, client.bottom);
}

void OverlayWindow::ResizeImage(int width, int height) noexcept {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == imageWidth_ && height == imageHeight_) return;
    if (!dc_) return;
    GdiFlush();  // drawings still queued must land in the old image before it is copied

    UniqueBitmap bitmap;
    std::uint32_t* bits = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* memory = nullptr;
        bitmap.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &memory, nullptr, 0));
        if (!bitmap || !memory) return;  // keep the old image; the next resize tries again
        ++tally_.created;
        bits = static_cast<std::uint32_t*>(memory);
        std::fill(bits, bits + std::size_t(width) * height, kKeyPixel);
        // What was drawn stays where it was: the overlapping top-left part is carried over.
        const int keepW = std::min(width, imageWidth_), keepH = std::min(height, imageHeight_);
        for (int y = 0; y < keepH && bits_; ++y)
            std::memcpy(bits + std::size_t(y) * width, bits_ + std::size_t(y) * imageWidth_, std::size_t(keepW) * 4);
    }

    selection_.reset();
    Free(bitmap_);
    bitmap_ = std::move(bitmap);
    bits_ = bits;
    imageWidth_ = bits ? width : 0;
    imageHeight_ = bits ? height : 0;
    if (bitmap_) selection_.emplace(dc_.get(), bitmap_.get());
    drawn_ = bits ? Clip(drawn_, imageWidth_, imageHeight_) : RECT{};
    Invalidate();
}

void OverlayWindow::Invalidate() noexcept {
    RECT client{};
    if (window_ && GetClientRect(window_.get(), &client)) Invalidate(client);
}

void OverlayWindow::Invalidate(const RECT& r) noexcept {
    if (!window_ || IsEmpty(r)) return;
    // Still waiting to be painted: adding it again would leave the update region as it is.
    if (Contains(invalid_, r)) return;
    InvalidateRect(window_.get(), &r, FALSE);
    if (Area(r) >= Area(invalid_)) invalid_ = r;
}

Colour OverlayWindow::ImagePixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= imageWidth_ || y >= imageHeight_) return kInvalidColour;
    GdiFlush();
    const std::uint32_t bgra = bits_[std::size_t(y) * imageWidth_ + x];
    return ((bgra & 0xFFu) << 16) | (bgra & 0xFF00u) | ((bgra >> 16) & 0xFFu);
}

void OverlayWindow::Clear() {
    // Beyond what was drawn since the last clear the image already holds the key colour.
    const RECT drawn = Clip(drawn_, imageWidth_, imageHeight_);
    if (bitmap_ && !IsEmpty(drawn)) FillRect(dc_.get(), &drawn, keyBrush_.get());
    drawn_ = RECT{};
    Invalidate();
}

void OverlayWindow::Drew(const RECT& touched) noexcept {
    if (IsEmpty(touched)) return;
    drawn_ = IsEmpty(drawn_) ? touched
                             : RECT{std::min(drawn_.left, touched.left), std::min(drawn_.top, touched.top),
                                    std::max(drawn_.right, touched.right), std::max(drawn_.bottom, touched.bottom)};
    Invalidate(touched);
}

void OverlayWindow::Line(float x1, float y1, float x2, float y2, Colour colour) {
    int ax, ay, bx, by;
    if (!bitmap_ || !ToPixel(x1, ax) || !ToPixel(y1, ay) || !ToPixel(x2, bx) || !ToPixel(y2, by)) return;
    const COLORREF c = DrawingColour(colour);
    UniquePen pen(CreatePen(PS_SOLID, 1, c));
    if (!pen) return;
    ++tally_.created;
    {
        Selection selected(dc_.get(), pen.get());
        MoveToEx(dc_.get(), ax, ay, nullptr);
        LineTo(dc_.get(), bx, by);
        SetPixelV(dc_.get(), bx, by, c);  // LineTo stops one pixel short of its end point
    }
    Free(pen);
    Drew(Touched(ax, ay, bx, by, imageWidth_, imageHeight_));
}

void OverlayWindow::Circle(float x, float y, float radius, Colour colour) {
    // The box is taken from the real edges, so the outline passes through (x + r, y) even when neither
    // the centre nor the radius is whole: r = 10.2 at x = 400 touches pixel 410.
    int left, top, right, bottom;
    if (!bitmap_ || !(radius >= 0.0f)) return;
    if (!ToPixel(double(x) - radius, left) || !ToPixel(double(y) - radius, top) || !ToPixel(double(x) + radius, right) ||
        !ToPixel(double(y) + radius, bottom))
        return;
    UniquePen pen(CreatePen(PS_SOLID, 1, DrawingColour(colour)));
    if (!pen) return;
    ++tally_.created;
    {
        Selection selected(dc_.get(), pen.get());
        Selection hollow(dc_.get(), GetStockObject(NULL_BRUSH));  // an outline, not a disc
        if (right - left < 1 && bottom - top < 1)
            SetPixelV(dc_.get(), left, top, DrawingColour(colour));  // a box of one pixel draws no ellipse
        else
            Ellipse(dc_.get(), left, top, right + 1, bottom + 1);  // the box's right and bottom edges are exclusive
    }
    Free(pen);
    Drew(Touched(left, top, right, bottom, imageWidth_, imageHeight_));
}

void OverlayWindow::Show() {
    if (!window_) return;
    HWND h = window_.get();
    // Already shown as it is, topmost and first of all windows: showing and raising it would change nothing.
    if (IsWindowVisible(h) && !IsIconic(h) && !IsZoomed(h) && (GetWindowLongPtrW(h, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
        GetWindow(h, GW_HWNDPREV) == nullptr)
        return;
    ShowWindow(window_.get(), SW_SHOWNOACTIVATE);
    SetWindowPos(window_.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void OverlayWindow::Place(int left, int top, int width, int height) {
    if (!window_) return;
    SetWindowPos(window_.get(), nullptr, left, top, std::max(width, 0), std::max(height, 0),
                 SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    SyncImageToWindow();  // a hidden window may not be told its new size before it is first shown
}

}  // namespace qjx::win32
