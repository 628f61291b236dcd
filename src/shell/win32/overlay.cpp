#include "shell/win32/overlay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/numeric.h"

namespace qjx::win32 {
namespace {

constexpr wchar_t kClassName[] = L"QJX.Overlay";
constexpr std::uint32_t kKeyPixel = kOverlayKeyPixel;  // kOverlayKey as a BGRA pixel in DIB memory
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

bool Meets(const RECT& a, const RECT& b) {
    return !IsEmpty(a) && !IsEmpty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The smallest rectangle holding both; an empty one adds nothing.
RECT Union(const RECT& a, const RECT& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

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

constexpr DWORD kExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE, Windows 10 2004 and later
constexpr DWORD kDisplayAffinityNone = 0x00;
constexpr DWORD kExcludeFromCaptureBuild = 19041;
constexpr UINT kDwmCompositionChanged = 0x031E;  // WM_DWMCOMPOSITIONCHANGED, missing from older SDK headers

// Posted to the overlay by a clear: the frame drawn since has ended by the time it arrives.
constexpr UINT kSettleMessage = WM_APP + 1;
// A frame longer than this is not kept for comparison (rebound lines are added on every tick, never cleared).
constexpr std::size_t kMaxFrameShapes = 4096;

long long NowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Meets(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Between the window's rectangles and the screen record's.
Rect ToRect(const RECT& r) { return Rect{r.left, r.top, r.right, r.bottom}; }
RECT ToRECT(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The system's true build number: GetVersionEx answers what the manifest lets it.
DWORD WindowsBuild() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                     : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!get || get(&info) != 0) return 0;
    if (info.dwMajorVersion != 10) return info.dwMajorVersion > 10 ? 0xFFFFFFFFu : 0;
    return info.dwBuildNumber;
}

// DwmFlush where the desktop is composed (it returns at the next frame the compositor presents); nothing
// elsewhere. Looked up at run time: dwmapi is not everywhere QJX runs.
bool FlushComposition() {
    using IsEnabledFn = HRESULT(WINAPI*)(BOOL*);
    using FlushFn = HRESULT(WINAPI*)();
    static HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    static auto isEnabled =
        dwm ? reinterpret_cast<IsEnabledFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")))
            : nullptr;
    static auto flush =
        dwm ? reinterpret_cast<FlushFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmFlush"))) : nullptr;
    BOOL enabled = FALSE;
    if (!isEnabled || !flush || isEnabled(&enabled) != S_OK || !enabled) return false;
    return flush() == S_OK;
}

// Asked of an overlay by another QJX process (the template capture): what of it is on the screen in the
// rectangle packed into wParam (left, top) and lParam (right, bottom)? Answers a Presence value.
UINT PresenceQueryMessage() {
    static const UINT message = RegisterWindowMessageW(L"QJX.OverlayPresenceIn");
    return message;
}
WPARAM Pack(std::int32_t a, std::int32_t b) {
    return WPARAM((std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b));
}
std::pair<std::int32_t, std::int32_t> Unpack(std::uint64_t v) {
    return {std::int32_t(std::uint32_t(v >> 32)), std::int32_t(std::uint32_t(v))};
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
    Free(textFont_);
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
        case kSettleMessage:
            settlePosted_ = false;
            Settle();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint covers everything from the image; erasing first would only flicker
        case WM_SIZE:
            surfaceKept_ = false;
            SyncImageToWindow();
            return 0;
        case WM_WINDOWPOSCHANGED:
            // A move, resize or show may change what the window system still has to paint: trust nothing.
            invalid_ = RECT{};
            surfaceKept_ = false;
            PositionChanged();
            return DefWindowProcW(window_.get(), message, wParam, lParam);
        case WM_DISPLAYCHANGE:
        case kDwmCompositionChanged:
        case WM_THEMECHANGED:
        case WM_SETTINGCHANGE:
            // A new mode, compositor or theme may have thrown away what the surface showed: the paint the
            // system asks for next must not be skipped as already on the screen.
            surfaceKept_ = false;
            invalid_ = RECT{};
            return DefWindowProcW(window_.get(), message, wParam, lParam);
        case WM_NCHITTEST:
            return HTTRANSPARENT;  // the extended style already passes clicks; this covers our own thread too
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            if (message == PresenceQueryMessage() && message != 0) {
                const auto [left, top] = Unpack(wParam);
                const auto [right, bottom] = Unpack(std::uint64_t(lParam));
                return LRESULT(PresenceIn(Rect{left, top, right, bottom}));
            }
            return DefWindowProcW(window_.get(), message, wParam, lParam);
    }
}

void OverlayWindow::Paint() noexcept {
    Settle();
    PAINTSTRUCT ps;
    HDC target = BeginPaint(window_.get(), &ps);
    invalid_ = RECT{};  // BeginPaint has validated all that was waiting
    pending_ = RECT{};
    // A frame drawn again just as it is shown (an aim re-drawn on every tick) needs no paint: each one
    // makes the window system update the whole layered window's colour-keyed shape.
    const bool unchanged = surfaceKept_ && SurfaceShowsImage(ps.rcPaint);
    surfaceKept_ = true;
    if (target && !unchanged) {
        const RECT& r = ps.rcPaint;
        ++surfacePaints_;
        lastPaint_ = r;
        // The image covers what it can; only what lies beyond it is filled, to stay transparent.
        const RECT inImage = bitmap_ ? Clip(r, imageWidth_, imageHeight_) : RECT{};
        if (!IsEmpty(inImage))
            BitBlt(target, inImage.left, inImage.top, inImage.right - inImage.left, inImage.bottom - inImage.top,
                   dc_.get(), inImage.left, inImage.top, SRCCOPY);
        if (IsEmpty(inImage)) {
            FillRect(target, &r, keyBrush_.get());
        } else {
            const RECT right{inImage.right, r.top, r.right, r.bottom};
            const RECT below{r.left, inImage.bottom, inImage.right, r.bottom};
            const RECT before{r.left, r.top, inImage.left, inImage.bottom};
            const RECT above{inImage.left, r.top, inImage.right, inImage.top};
            for (const RECT& part : {right, below, before, above})
                if (!IsEmpty(part)) FillRect(target, &part, keyBrush_.get());
        }
        Repainted(r);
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
    Settle();
    // What was cut off at the old size is not in the image: the next frame is drawn in full.
    frameKnown_ = false;
    frame_.clear();
    surfaceKept_ = false;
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

    // The surface keeps its top-left part too; what is cut off leaves the screen.
    record_.Resize(bits ? width : 0, bits ? height : 0, Ticks());

    selection_.reset();
    Free(bitmap_);
    bitmap_ = std::move(bitmap);
    bits_ = bits;
    imageWidth_ = bits ? width : 0;
    imageHeight_ = bits ? height : 0;
    if (bitmap_) selection_.emplace(dc_.get(), bitmap_.get());
    drawn_ = bits ? Clip(drawn_, imageWidth_, imageHeight_) : RECT{};
    previewBox_ = bits ? Clip(previewBox_, imageWidth_, imageHeight_) : RECT{};
    previewBuried_ = !preview_.empty();  // a part cut off at a smaller size is drawn again
    Invalidate();
}

void OverlayWindow::Invalidate() noexcept {
    RECT client{};
    if (window_ && GetClientRect(window_.get(), &client)) Invalidate(client);
}

void OverlayWindow::Invalidate(const RECT& r) noexcept {
    if (!window_ || IsEmpty(r)) return;
    pending_ = Union(pending_, r);
    // Still waiting to be painted: adding it again would leave the update region as it is.
    if (Contains(invalid_, r)) return;
    InvalidateRect(window_.get(), &r, FALSE);
    if (Area(r) >= Area(invalid_)) invalid_ = r;
}

Colour OverlayWindow::ImagePixel(int x, int y) {
    Settle();
    if (!bits_ || x < 0 || y < 0 || x >= imageWidth_ || y >= imageHeight_) return kInvalidColour;
    GdiFlush();
    const std::uint32_t bgra = bits_[std::size_t(y) * imageWidth_ + x];
    return ((bgra & 0xFFu) << 16) | (bgra & 0xFF00u) | ((bgra >> 16) & 0xFFu);
}

void OverlayWindow::Clear() {
    Settle();
    if (frameKnown_ && !frame_.empty()) {
        replaying_ = true;
        replayed_ = 0;
        if (!settlePosted_ && window_ && PostMessageW(window_.get(), kSettleMessage, 0, 0)) settlePosted_ = true;
        if (!settlePosted_) Settle();  // no way to learn when the frame ends: erase now
        return;
    }
    frame_.clear();
    frameKnown_ = true;
    EraseImage();
}

void OverlayWindow::EraseImage() noexcept {
    // Beyond what the aim drew since the last clear the image holds the key colour, or the preview.
    const RECT drawn = Clip(drawn_, imageWidth_, imageHeight_);
    if (bitmap_ && !IsEmpty(drawn)) FillRect(dc_.get(), &drawn, keyBrush_.get());
    drawn_ = RECT{};
    if (Meets(drawn, previewBox_)) previewBuried_ = true;  // the part of it erased comes back at the settle
    // Outside what was drawn and what the surface is known to show, surface and image both hold the key
    // colour: repainting there changes nothing, and a repaint of the whole window every tick is not free.
    // A preview stays through the aim's clears: what the surface shows inside its box needs no repaint
    // for the aim's sake.
    if (!record_.Tracked()) {
        Invalidate();
        return;
    }
    const RECT painted = ToRECT(record_.PaintedBounds());
    Invalidate(Contains(previewBox_, painted) ? drawn : Union(painted, drawn));
}

void OverlayWindow::Draw(Shape shape) {
    if (replaying_) {
        if (replayed_ < frame_.size() && frame_[replayed_] == shape) {
            ++replayed_;
            return;
        }
        Diverge();
    }
    Render(shape);
    Record(std::move(shape));
}

void OverlayWindow::Record(Shape&& shape) noexcept {
    if (!frameKnown_) return;
    if (frame_.size() < kMaxFrameShapes) {
        try {
            frame_.push_back(std::move(shape));
            return;
        } catch (...) {
        }
    }
    frameKnown_ = false;  // the next clear erases the image whatever is drawn after it
    frame_.clear();
}

// The frame being drawn differs from the image's: the image is erased and the shapes matched so far are
// drawn again, then the frame goes on as drawn.
void OverlayWindow::Diverge() noexcept {
    replaying_ = false;
    if (replayed_ == frame_.size()) return;  // the image holds exactly the frame so far
    frame_.resize(replayed_);
    EraseImage();
    for (const Shape& shape : frame_) Render(shape);
}

void OverlayWindow::Settle() noexcept {
    if (replaying_) Diverge();
    RaisePreview();
}

void OverlayWindow::RaisePreview() noexcept {
    if (!previewBuried_) return;
    previewBuried_ = false;
    // Where the aim left it alone its pixels are as they were; where the aim drew or erased, that part is
    // already waiting for its paint. So drawing it again over the aim asks for no repaint of its own.
    record_.RestartRuns();  // drawn again as they were
    layer_ = Layer::Preview;
    for (const Shape& shape : preview_) Render(shape);
    layer_ = Layer::Aim;
}

void OverlayWindow::Drew(const RECT& touched) noexcept {
    if (IsEmpty(touched)) return;
    switch (layer_) {
        case Layer::AimAgain:
            return;
        case Layer::Preview:
            previewBox_ = Union(previewBox_, touched);
            return;
        case Layer::Aim:
            drawn_ = Union(drawn_, touched);
            if (Meets(touched, previewBox_)) previewBuried_ = true;
            Invalidate(touched);
            return;
    }
}

namespace {
template <typename Shape>
Shape FromOverlayShape(const OverlayShape& s) {
    using Kind = typename Shape::Kind;
    const Kind kind = s.kind == OverlayShape::Kind::Circle ? Kind::Circle
                      : s.kind == OverlayShape::Kind::Text ? Kind::Text
                                                           : Kind::Line;
    return Shape{kind, s.a, s.b, s.c, s.d, s.colour, s.text};
}
}  // namespace

void OverlayWindow::SetPreview(const std::vector<OverlayShape>& shapes) {
    if (shapes.size() == preview_.size() &&
        std::equal(shapes.begin(), shapes.end(), preview_.begin(),
                   [](const OverlayShape& s, const Shape& shown) { return FromOverlayShape<Shape>(s) == shown; }))
        return;
    std::vector<Shape> next;
    next.reserve(shapes.size());
    for (const OverlayShape& s : shapes) next.push_back(FromOverlayShape<Shape>(s));  // throws before any change

    const RECT old = Clip(previewBox_, imageWidth_, imageHeight_);
    // The old preview's pixels and the new one's are all that can change, when the aim comes back exactly as
    // it was inside the old box and nothing else waits for a paint: only they need looking at.
    const bool spans = frameKnown_ && record_.RunsKnown() && IsEmpty(pending_);
    preview_ = std::move(next);
    previewBox_ = RECT{};
    previewBuried_ = false;
    record_.NextPreview();
    if (!bitmap_) return;
    if (!IsEmpty(old)) {
        FillRect(dc_.get(), &old, keyBrush_.get());
        if (frameKnown_) {
            // The aim's drawings come back inside the box as they were; clipped to it, not a pixel beyond
            // changes, so nothing beyond needs a repaint.
            IntersectClipRect(dc_.get(), old.left, old.top, old.right, old.bottom);
            layer_ = Layer::AimAgain;
            for (const Shape& shape : frame_) Render(shape);
            layer_ = Layer::Aim;
            SelectClipRgn(dc_.get(), nullptr);
        }
        // Otherwise the image holds aim drawings no longer listed (a frame too long to keep, or one cut by a
        // resize): those inside the box are gone until the aim is next drawn, which is then drawn in full.
    }
    layer_ = Layer::Preview;
    for (const Shape& shape : preview_) Render(shape);
    layer_ = Layer::Aim;
    if (PaintNow(Union(old, previewBox_), spans && record_.RunsKnown())) return;
    Invalidate(old);
    Invalidate(previewBox_);
}

bool OverlayWindow::PaintNow(const RECT& area, bool spans) noexcept {
    // Only where the surface is known to hold what was last painted, with no frame of the aim half compared
    // (an aim may yield to the message loop part-way), and shown: otherwise the paint waits for WM_PAINT.
    if (!window_ || !bits_ || !record_.Visible() || record_.Withdrawn() || replaying_ || !surfaceKept_ ||
        !record_.Tracked())
        return false;
    const RECT inImage = Clip(area, imageWidth_, imageHeight_);
    if (IsEmpty(inImage)) return true;
    // A window DC of our own window: under Wine this asks nothing of the server, where an invalidation and
    // its WM_PAINT cost eight requests; on Windows it draws into the layered window's surface as a paint does.
    const WindowDc target(window_.get());
    if (!target) return false;
    RaisePreview();
    RECT changed{};
    if (spans) {
        GdiFlush();
        changed = ToRECT(record_.PaintedRuns(Rows(), ToRect(drawn_), ToRect(previewBox_), Ticks()));
    } else {
        changed = Repainted(inImage);
    }
    if (!IsEmpty(changed)) {
        ++surfacePaints_;
        lastPaint_ = changed;
        BitBlt(target.get(), changed.left, changed.top, changed.right - changed.left, changed.bottom - changed.top,
               dc_.get(), changed.left, changed.top, SRCCOPY);
    }
    return true;
}

void OverlayWindow::Line(float x1, float y1, float x2, float y2, Colour colour) {
    Draw(Shape{Shape::Kind::Line, x1, y1, x2, y2, colour, {}});
}

void OverlayWindow::Circle(float x, float y, float radius, Colour colour) {
    Draw(Shape{Shape::Kind::Circle, x, y, radius, 0.0f, colour, {}});
}

void OverlayWindow::Text(float x, float y, const std::wstring& text, Colour colour) {
    Draw(Shape{Shape::Kind::Text, x, y, 0.0f, 0.0f, colour, text});
}

void OverlayWindow::Render(const Shape& shape) noexcept {
    switch (shape.kind) {
        case Shape::Kind::Line:
            return RenderLine(shape.a, shape.b, shape.c, shape.d, shape.colour);
        case Shape::Kind::Circle:
            return RenderCircle(shape.a, shape.b, shape.c, shape.colour);
        case Shape::Kind::Text:
            return RenderText(shape.a, shape.b, shape.text, shape.colour);
    }
}

void OverlayWindow::RenderLine(float x1, float y1, float x2, float y2, Colour colour) noexcept {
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
    if (layer_ == Layer::Preview) record_.LineRuns(ax, ay, bx, by);
}

void OverlayWindow::RenderCircle(float x, float y, float radius, Colour colour) noexcept {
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
    if (layer_ == Layer::Preview) record_.CircleRuns(left, top, right, bottom);
}

void OverlayWindow::RenderText(float x, float y, const std::wstring& text, Colour colour) noexcept {
    int left, top;
    if (!bitmap_ || text.empty() || !ToPixel(x, left) || !ToPixel(y, top)) return;
    // Smoothed glyphs would blend into the key colour and leave near-key pixels the key does not hide.
    // Made once and kept: realising a font takes Wine tens of milliseconds.
    if (!textFont_) {
        textFont_.reset(CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
        if (!textFont_) return;
        ++tally_.created;
    }
    SIZE extent{0, 0};
    {
        Selection selected(dc_.get(), textFont_.get());
        const int length = static_cast<int>(text.size());
        GetTextExtentPoint32W(dc_.get(), text.c_str(), length, &extent);
        SetBkMode(dc_.get(), TRANSPARENT);
        SetTextColor(dc_.get(), DrawingColour(colour));
        TextOutW(dc_.get(), left, top, text.c_str(), length);
    }
    // A glyph may overhang its cell by a pixel or two on either side.
    const RECT touched = Touched(left - 2, top, left + extent.cx + 2, top + extent.cy, imageWidth_, imageHeight_);
    Drew(touched);
    if (layer_ == Layer::Preview) record_.RectRuns(ToRect(touched));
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
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The tracking tick places it every two seconds, nearly always where it is: moving a window to its own
    // rectangle still sends it the position messages and costs nearly half a millisecond under Wine.
    RECT now{};
    const bool there = GetWindowRect(window_.get(), &now) && now.left == left && now.top == top &&
                       std::int64_t(now.right) - now.left == width && std::int64_t(now.bottom) - now.top == height;
    if (!there)
        SetWindowPos(window_.get(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    SyncImageToWindow();  // a hidden window may not be told its new size before it is first shown
}

// ---- what the screen shows of the overlay --------------------------------------------------------------

// Whether painting `paint` (client coordinates) would leave the surface as it is.
bool OverlayWindow::SurfaceShowsImage(const RECT& paint) const noexcept {
    if (!bits_) return false;
    GdiFlush();  // drawings still queued must be in the image it is compared with
    return record_.Shows(ToRect(paint), Rows());
}

// After a paint of `paint` (client coordinates) the surface holds the image there.
RECT OverlayWindow::Repainted(const RECT& paint) noexcept {
    if (!bits_) return RECT{};
    GdiFlush();
    return ToRECT(record_.Painted(ToRect(paint), Rows(), ToRect(Union(drawn_, previewBox_)), Ticks()));
}

void OverlayWindow::PositionChanged() noexcept {
    if (!window_) return;
    RECT r{};
    GetWindowRect(window_.get(), &r);
    record_.Moved(Point{r.left, r.top}, IsWindowVisible(window_.get()) != FALSE, Ticks());
}

OverlayWindow::Presence OverlayWindow::PresenceIn(const Rect& r) { return record_.PresenceIn(r, Ticks()); }

bool OverlayWindow::DrawnMask(const Rect& r, std::vector<std::uint8_t>& mask) {
    if (!window_) return false;
    // What the image holds that a paint on its way will show is looked at too.
    if (bits_ && record_.Visible()) GdiFlush();
    return record_.Mask(r, Rows(), ToRect(Union(drawn_, previewBox_)), Ticks(), mask);
}

bool OverlayWindow::MayHoldOverlayPixels(const Rect& r, const Image& copy) { return record_.MayHold(r, copy); }

void OverlayWindow::Withdraw() {
    if (!window_ || record_.Withdrawn()) return;
    record_.MarkWithdrawal();
    withdrawnVisible_ = IsWindowVisible(window_.get()) != FALSE;
    // Hiding moves what the surface shows into the lingering pixels (PositionChanged), which the copy is
    // then checked against until the screen shows what lies beneath.
    if (withdrawnVisible_)
        SetWindowPos(window_.get(), nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

void OverlayWindow::Restore() {
    if (!window_ || !record_.Withdrawn()) return;
    if (withdrawnVisible_)
        SetWindowPos(window_.get(), nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    record_.Restored(withdrawnVisible_);
}

bool OverlayWindow::Await(const Rect* beneath, int milliseconds) noexcept {
    // A compositor keeps every window's picture: the next frame it presents is the whole answer.
    if (FlushComposition()) return true;
    // Without one, the windows beneath repaint what the overlay uncovered, each on its own thread. Each
    // top-level window under the rectangle answers a message twice: its thread has then been through its
    // message loop, where it handles the exposure, at least once since the overlay changed.
    if (beneath && beneath->Width() > 0 && beneath->Height() > 0) {
        const POINT samples[] = {{beneath->left, beneath->top},
                                 {beneath->right - 1, beneath->top},
                                 {beneath->left, beneath->bottom - 1},
                                 {beneath->right - 1, beneath->bottom - 1},
                                 {beneath->left + beneath->Width() / 2, beneath->top + beneath->Height() / 2}};
        HWND asked[5] = {};
        int n = 0;
        for (const POINT& p : samples) {
            HWND top = GetAncestor(WindowFromPoint(p), GA_ROOT);

            DWORD pid = 0;
            if (!top || top == window_.get() || !GetWindowThreadProcessId(top, &pid) || pid == GetCurrentProcessId())
                continue;
            if (std::find(asked, asked + n, top) != asked + n) continue;
            asked[n++] = top;
            // Asked to repaint the rectangle, in case the system only marked the uncovered part for a later
            // refresh (Wine does, until the window next redraws on its own).
            RECT part{beneath->left, beneath->top, beneath->right, beneath->bottom};
            MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&part), 2);
            RedrawWindow(top, &part, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            // Not SMTO_BLOCK: while it waits this thread still answers messages sent to it, the system's calls
            // of the mouse hook among them. A window beneath may be waiting for that hook (the pointer's
            // crossing into it is a mouse event) before it gets to its repainting.
            for (int round = 0; round < 2; ++round)
                SendMessageTimeoutW(top, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 50, nullptr);
        }
    }
    // This thread's own windows (a test's stand-in) catch up in a wait that handles only their paint-related
    // events (under Wine, the X exposures) and the messages sent to this thread (the mouse hook's calls,
    // which only note the event); no posted message, timer or hotkey is handled here.
    MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(milliseconds), QS_PAINT | QS_SENDMESSAGE, 0);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    return true;
}

bool OverlayWindow::AwaitScreen(const Rect& screenRect, int attempt) {
    const long long now = NowMilliseconds();
    if (attempt == 0) awaitStart_ = now;
    if (now - awaitStart_ > awaitLimit_) return false;
    return Await(&screenRect, attempt == 0 ? 0 : 1);
}

void OverlayWindow::ConfirmClean(const Rect& r) { record_.ConfirmClean(r); }

bool OverlayWindow::VerifyLeftOutOfCopies(qjx::ScreenCapture& screen, const Rect& where) {
    excluded_ = false;
    if (!window_ || where.Width() <= 0 || where.Height() <= 0) return false;
    if (WindowsBuild() < kExcludeFromCaptureBuild) return false;  // there the flag would black it out
    using SetAffinityFn = BOOL(WINAPI*)(HWND, DWORD);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto setAffinity = user32 ? reinterpret_cast<SetAffinityFn>(
                                    reinterpret_cast<void*>(GetProcAddress(user32, "SetWindowDisplayAffinity")))
                              : nullptr;
    if (!setAffinity) return false;

    Image baseline;
    if (!screen.Capture(where, baseline)) return false;
    // A marker colour that none of the pixels beneath has, so that a copy tells the two apart.
    Colour marker = 0;
    for (Colour candidate : {0x0000FFu, 0xFF00FFu, 0x00FFFFu, 0xFFFF00u, 0x00FF00u, 0xFF0000u}) {
        if (std::find(baseline.pixels.begin(), baseline.pixels.end(), candidate) == baseline.pixels.end()) {
            marker = candidate;
            break;
        }
    }
    if (marker == 0) return false;

    const Point before = record_.Origin();
    RECT client{};
    if (window_) GetClientRect(window_.get(), &client);
    const bool wasVisible = IsWindowVisible(window_.get()) != FALSE;
    Place(where.left, where.top, where.Width(), where.Height());
    for (int y = 0; y < where.Height(); ++y) Line(0.0f, float(y), float(where.Width() - 1), float(y), marker);
    Show();
    UpdateWindow(window_.get());

    auto copiesShow = [&](auto test) {
        const long long start = NowMilliseconds();
        Image copy;
        do {
            if (screen.Capture(where, copy) && test(copy)) return true;
            Await(nullptr, 5);
        } while (NowMilliseconds() - start < 300);
        return false;
    };
    const bool markerSeen = copiesShow([&](const Image& c) {
        return std::all_of(c.pixels.begin(), c.pixels.end(), [&](Colour v) { return v == marker; });
    });
    if (markerSeen && setAffinity(window_.get(), kExcludeFromCapture)) {
        excluded_ = copiesShow([&](const Image& c) { return c.pixels == baseline.pixels; });
        if (!excluded_) setAffinity(window_.get(), kDisplayAffinityNone);
    }

    Clear();
    Settle();
    UpdateWindow(window_.get());
    if (!wasVisible) ShowWindow(window_.get(), SW_HIDE);
    Place(before.x, before.y, client.right, client.bottom);
    return excluded_;
}

// ---- other processes' overlays ------------------------------------------------------------------------

std::vector<HWND> OtherOverlays::Find(const Rect& r) const {
    struct Search {
        Rect r;
        std::vector<HWND> found;
    } search{r, {}};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t name[32] = {};
            DWORD pid = 0;
            RECT wr{};
            if (IsWindowVisible(w) && GetClassNameW(w, name, 32) && lstrcmpW(name, kClassName) == 0 &&
                GetWindowThreadProcessId(w, &pid) && pid != GetCurrentProcessId() && GetWindowRect(w, &wr) &&
                Meets(Rect{wr.left, wr.top, wr.right, wr.bottom}, s->r)) {
                // Its own QJX knows whether anything of it is on the screen there; no answer counts as yes.
                DWORD_PTR presence = DWORD_PTR(OverlayPixels::Presence::Shown);
                const UINT query = PresenceQueryMessage();
                if (query)
                    SendMessageTimeoutW(w, query, Pack(s->r.left, s->r.top), LPARAM(Pack(s->r.right, s->r.bottom)),
                                        SMTO_ABORTIFHUNG, 500, &presence);
                if (presence != DWORD_PTR(OverlayPixels::Presence::None)) {
                    try {
                        s->found.push_back(w);
                    } catch (...) {
                        return FALSE;
                    }
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

OverlayPixels::Presence OtherOverlays::PresenceIn(const Rect& r) {
    meeting_ = Find(r);
    return meeting_.empty() ? Presence::None : Presence::Shown;
}

void OtherOverlays::Withdraw() {
    hidden_.clear();
    for (HWND w : meeting_)
        if (SetWindowPos(w, nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE))
            hidden_.push_back(w);
}

void OtherOverlays::Restore() {
    for (HWND w : hidden_)
        if (IsWindow(w))
            SetWindowPos(w, nullptr, 0, 0, 0, 0,
                         SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    hidden_.clear();
}

bool OtherOverlays::AwaitScreen(const Rect&, int attempt) {
    if (attempt > 0) return false;  // the pixels are not known here: one generous wait instead of checks
    FlushComposition();
    FlushComposition();
    Sleep(300);
    return true;
}

}  // namespace qjx::win32
