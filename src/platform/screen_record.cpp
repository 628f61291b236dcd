#include "platform/screen_record.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qjx {
namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

// A DIB pixel (0x00RRGGBB as a value) as a platform colour 0x00BBGGRR.
Colour ToColour(std::uint32_t pixel) { return ((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) | ((pixel >> 16) & 0xFFu); }

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool Meets(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The smallest rectangle holding both; an empty one adds nothing.
Rect Union(const Rect& a, const Rect& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// What both hold; nothing (all zero) when they do not meet.
Rect Intersection(const Rect& a, const Rect& b) {
    const Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? Rect{} : r;
}

bool Contains(const Rect& outer, const Rect& inner) {
    return !IsEmpty(outer) && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

Rect Clip(const Rect& r, int width, int height) {
    return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

// The part of `bounds` (client coordinates) inside the screen rectangle r, in client coordinates, of a
// client whose top-left corner is at `origin`; empty where they do not meet. Wide enough for any r.
struct ClientPart {
    long long left, top, right, bottom;
};
ClientPart Within(const Rect& bounds, const Rect& r, Point origin) {
    return ClientPart{std::max<long long>(bounds.left, (long long)r.left - origin.x),
                      std::max<long long>(bounds.top, (long long)r.top - origin.y),
                      std::min<long long>(bounds.right, (long long)r.right - origin.x),
                      std::min<long long>(bounds.bottom, (long long)r.bottom - origin.y)};
}

}  // namespace

// ---- the surface ------------------------------------------------------------------------------------------

bool ScreenRecord::Tracked() const noexcept {
    return !painted_.empty() && painted_.size() == std::size_t(width_) * std::size_t(height_);
}

bool ScreenRecord::Matches(const ImageRows& image) const noexcept {
    return image.bits && Tracked() && image.width == width_ && image.height == height_;
}

void ScreenRecord::Resize(int width, int height, std::uint64_t now) noexcept {
    width = std::max(width, 0);
    height = std::max(height, 0);
    std::vector<std::uint32_t> painted;
    try {
        painted.assign(std::size_t(width) * std::size_t(height), kOverlayKeyPixel);
    } catch (...) {
        painted.clear();
    }
    const bool kept = Tracked();
    for (int y = 0; kept && y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t old = painted_[std::size_t(y) * width_ + x];
            if (x < width && y < height && !painted.empty())
                painted[std::size_t(y) * width + x] = old;
            else if (old != kOverlayKeyPixel && visible_)
                AddLingering(origin_.x + x, origin_.y + y, old, now);
        }
    painted_ = std::move(painted);
    paintedBounds_ = painted_.empty() ? Rect{} : Clip(paintedBounds_, width, height);
    width_ = width;
    height_ = height;
}

void ScreenRecord::PaintedToLingering(std::uint64_t now) noexcept {
    if (IsEmpty(paintedBounds_) || !Tracked()) return;
    for (int y = paintedBounds_.top; y < paintedBounds_.bottom; ++y)
        for (int x = paintedBounds_.left; x < paintedBounds_.right; ++x) {
            const std::uint32_t p = painted_[std::size_t(y) * width_ + x];
            if (p != kOverlayKeyPixel) AddLingering(origin_.x + x, origin_.y + y, p, now);
        }
}

void ScreenRecord::Moved(Point origin, bool visible, std::uint64_t now) noexcept {
    if (visible_ && (!visible || origin != origin_)) PaintedToLingering(now);
    origin_ = origin;
    visible_ = visible;
}

bool ScreenRecord::Shows(const Rect& paint, const ImageRows& image) const noexcept {
    if (!Matches(image) || paint.left < 0 || paint.top < 0 || paint.right > width_ || paint.bottom > height_)
        return false;
    // Asked for a resting aim's whole reach on every tick: each row is compared without an early exit, a
    // loop the compiler turns into vector instructions.
    for (int y = paint.top; y < paint.bottom; ++y) {
        const std::uint32_t* surface = painted_.data() + std::size_t(y) * width_;
        const std::uint32_t* row = image.Row(y);
        std::uint32_t differ = 0;
        for (int x = paint.left; x < paint.right; ++x) differ |= surface[x] ^ (row[x] & kRgbMask);
        if (differ) return false;
    }
    return true;
}

Rect ScreenRecord::Painted(const Rect& paint, const ImageRows& image, const Rect& drawings,
                           std::uint64_t now) noexcept {
    if (!Matches(image)) return Rect{};
    Purge(now);
    const Rect area = Intersection(Union(paintedBounds_, drawings), Clip(paint, width_, height_));
    if (IsEmpty(area)) return Rect{};
    const bool coversAll = Contains(area, paintedBounds_) || IsEmpty(paintedBounds_);
    // A preview that follows the cursor is painted many times a second over most of the table, while only a
    // few pixels of each row (a line crossing it) are drawn or changed: each row, then each run of 16
    // pixels in it, is first looked at in one loop without an early exit (vector instructions), and only a
    // run with something in it is walked pixel by pixel.
    constexpr int kRun = 16;
    Rect changed{}, found{};
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* surface = painted_.data() + std::size_t(y) * width_;
        const std::uint32_t* row = image.Row(y);
        std::uint32_t something = 0;
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t p = row[x] & kRgbMask;
            something |= (surface[x] ^ p) | (p ^ kOverlayKeyPixel);
        }
        if (something == 0) continue;
        for (int from = area.left; from < area.right; from += kRun) {
            const int to = std::min<int>(from + kRun, area.right);
            if (to - from == kRun) {
                std::uint32_t inRun = 0;
                for (int x = from; x < from + kRun; ++x) {
                    const std::uint32_t p = row[x] & kRgbMask;
                    inRun |= (surface[x] ^ p) | (p ^ kOverlayKeyPixel);
                }
                if (inRun == 0) continue;
            }
            PaintRun(y, from, to, image, now, changed, found);
        }
    }
    paintedBounds_ = coversAll ? found : Union(paintedBounds_, found);
    return changed;
}

void ScreenRecord::PaintRun(int y, int from, int to, const ImageRows& image, std::uint64_t now, Rect& changed,
                            Rect& found) noexcept {
    std::uint32_t* surface = painted_.data() + std::size_t(y) * width_;
    const std::uint32_t* row = image.Row(y);
    int changedFrom = to, changedTo = from, foundFrom = to, foundTo = from;
    for (int x = from; x < to; ++x) {
        const std::uint32_t p = row[x] & kRgbMask;
        if (surface[x] != p) {
            if (surface[x] != kOverlayKeyPixel && visible_) AddLingering(origin_.x + x, origin_.y + y, surface[x], now);
            surface[x] = p;
            changedFrom = std::min(changedFrom, x);
            changedTo = x + 1;
        }
        if (p != kOverlayKeyPixel) {
            foundFrom = std::min(foundFrom, x);
            foundTo = x + 1;
        }
    }
    if (changedFrom < changedTo) changed = Union(changed, Rect{changedFrom, y, changedTo, y + 1});
    if (foundFrom < foundTo) found = Union(found, Rect{foundFrom, y, foundTo, y + 1});
}

Rect ScreenRecord::PaintedRuns(const ImageRows& image, const Rect& aim, const Rect& preview,
                               std::uint64_t now) noexcept {
    if (!Matches(image)) return Rect{};
    Purge(now);
    try {
        scratch_.assign(oldRuns_.begin(), oldRuns_.end());
        scratch_.insert(scratch_.end(), runs_.begin(), runs_.end());
    } catch (...) {
        const Rect drawings = Union(aim, preview);
        return Painted(Union(paintedBounds_, drawings), image, drawings, now);
    }
    std::sort(scratch_.begin(), scratch_.end(),
              [](const Run& a, const Run& b) { return a.y != b.y ? a.y < b.y : a.left < b.left; });
    Rect changed{}, found{};
    for (std::size_t i = 0; i < scratch_.size();) {
        // The runs of one row that overlap or touch are looked at once.
        const int y = scratch_[i].y;
        int from = scratch_[i].left, to = scratch_[i].right;
        for (++i; i < scratch_.size() && scratch_[i].y == y && scratch_[i].left <= to; ++i)
            to = std::max(to, scratch_[i].right);
        if (y >= 0 && y < height_) PaintRun(y, std::max(from, 0), std::min(to, width_), image, now, changed, found);
    }
    // Beyond the runs the surface holds what the image does (nothing waits for a paint), which there is the
    // aim's drawings (inside `aim`) or the key colour: the box of what the surface shows is found again
    // without looking at the rest. Left growing, it would make every clear of the aim repaint all the
    // places the preview has been.
    paintedBounds_ = Union(found, Intersection(paintedBounds_, aim));
    return changed;
}

// ---- what the screen copies ask ---------------------------------------------------------------------------

ScreenRecord::Presence ScreenRecord::PresenceIn(const Rect& r, std::uint64_t now) noexcept {
    Purge(now);
    if (visible_ && !IsEmpty(paintedBounds_)) {
        // The surface's drawn pixels inside r, looked at one by one: an aim whose reach only meets the
        // bounding box of the drawings costs no more than one that meets nothing.
        const ClientPart part = Within(paintedBounds_, r, origin_);
        for (long long y = part.top; y < part.bottom; ++y) {
            const std::uint32_t* row = painted_.data() + std::size_t(y) * width_;
            for (long long x = part.left; x < part.right; ++x)
                if (row[x] != kOverlayKeyPixel) return Presence::Shown;
        }
    }
    if (AnyLingeringIn(r, [](const Lingering&) { return true; })) return Presence::Lingering;
    return Presence::None;
}

bool ScreenRecord::Mask(const Rect& r, const ImageRows& image, const Rect& drawings, std::uint64_t now,
                        std::vector<std::uint8_t>& mask) {
    if (r.Width() < 0 || r.Height() < 0 || (image.bits && !Matches(image))) return false;
    const std::size_t width = std::size_t(r.Width());
    std::vector<std::uint8_t> out;
    try {
        out.assign(width * std::size_t(r.Height()), 0);
    } catch (...) {
        return false;
    }
    Purge(now);
    if (visible_ && image.bits) {
        // What the surface shows, and what the image holds that a paint on its way will show: outside
        // these boxes both are the key colour.
        const ClientPart part = Within(Clip(Union(paintedBounds_, drawings), width_, height_), r, origin_);
        for (long long y = part.top; y < part.bottom; ++y) {
            const std::uint32_t* surface = painted_.data() + std::size_t(y) * width_;
            const std::uint32_t* row = image.Row(int(y));
            std::uint8_t* marks = out.data() + std::size_t(origin_.y + y - r.top) * width;
            for (long long x = part.left; x < part.right; ++x)
                if (surface[x] != kOverlayKeyPixel || (row[x] & kRgbMask) != kOverlayKeyPixel)
                    marks[origin_.x + x - r.left] = 1;
        }
    }
    AnyLingeringIn(r, [&](const Lingering& p) {
        out[std::size_t(p.y - r.top) * width + std::size_t(p.x - r.left)] = 1;
        return false;
    });
    mask.swap(out);
    return true;
}

bool ScreenRecord::MayHold(const Rect& r, const Image& copy) const {
    if (copy.width != r.Width() || copy.height != r.Height()) return false;
    if (visible_ && !IsEmpty(paintedBounds_) && Tracked()) {
        const ClientPart part = Within(paintedBounds_, r, origin_);
        for (long long y = part.top; y < part.bottom; ++y)
            for (long long x = part.left; x < part.right; ++x) {
                const std::uint32_t p = painted_[std::size_t(y) * width_ + x];
                if (p != kOverlayKeyPixel &&
                    copy.At(int(origin_.x + x - r.left), int(origin_.y + y - r.top)) == ToColour(p))
                    return true;
            }
    }
    // Where a drawn pixel has just left, Wine may show the key colour for a moment, until the window's
    // colour-keyed shape catches up: that is the overlay's too.
    const Colour key = ToColour(kOverlayKeyPixel);
    return AnyLingeringIn(r, [&](const Lingering& p) {
        const Colour c = copy.At(p.x - r.left, p.y - r.top);
        return c == p.colour || c == key;
    });
}

void ScreenRecord::ConfirmClean(const Rect& r) noexcept {
    if (lingering_.empty() || !Meets(lingerBounds_, r)) return;
    lingering_.erase(std::remove_if(lingering_.begin(), lingering_.end(),
                                    [&](const Lingering& p) { return Inside(r, p.x, p.y); }),
                     lingering_.end());
    Index();
}

// ---- a withdrawal -----------------------------------------------------------------------------------------

void ScreenRecord::MarkWithdrawal() noexcept {
    withdrawn_ = true;
    mark_ = lingering_.size();
}

void ScreenRecord::Restored(bool shownAgain) noexcept {
    withdrawn_ = false;
    // What the hiding made lingering is shown again: those pixels are the surface's once more.
    if (shownAgain && lingering_.size() >= mark_) {
        lingering_.resize(mark_);
        Index();
    }
}

// ---- the lingering pixels ---------------------------------------------------------------------------------

void ScreenRecord::AddLingering(int x, int y, std::uint32_t pixel, std::uint64_t now) noexcept {
    const Rect one{x, y, x + 1, y + 1};
    const std::uint32_t tick = std::uint32_t(now);
    try {
        if (batches_.empty() || batches_.back().left != tick) batches_.push_back({tick, 0, one});
    } catch (...) {
        return;  // out of memory: the pixel is forgotten; the copies wait no longer for it
    }
    try {
        lingering_.push_back({x, y, ToColour(pixel & kRgbMask), tick});
    } catch (...) {
        if (batches_.back().count == 0) batches_.pop_back();
        return;
    }
    Batch& batch = batches_.back();
    ++batch.count;
    batch.bounds = Union(batch.bounds, one);
    lingerBounds_ = lingering_.size() == 1 ? one : Union(lingerBounds_, one);
    lingerSince_ = now;
}

void ScreenRecord::Index() noexcept {
    batches_.clear();
    try {
        for (const Lingering& p : lingering_) {
            const Rect one{p.x, p.y, p.x + 1, p.y + 1};
            if (batches_.empty() || batches_.back().left != p.left) batches_.push_back({p.left, 0, one});
            ++batches_.back().count;
            batches_.back().bounds = Union(batches_.back().bounds, one);
        }
    } catch (...) {
        lingering_.clear();  // out of memory: the copies wait no longer for these pixels
        batches_.clear();
    }
    Bound();
}

void ScreenRecord::Bound() noexcept {
    if (batches_.empty()) return;
    lingerBounds_ = batches_.front().bounds;
    for (const Batch& b : batches_) lingerBounds_ = Union(lingerBounds_, b.bounds);
}

template <typename Visit>
bool ScreenRecord::AnyLingeringIn(const Rect& r, Visit visit) const {
    if (lingering_.empty() || !Meets(lingerBounds_, r)) return false;
    auto first = lingering_.begin();
    for (const Batch& b : batches_) {
        const auto end = first + std::ptrdiff_t(b.count);
        if (Meets(b.bounds, r))
            for (auto p = first; p != end; ++p)
                if (Inside(r, p->x, p->y) && visit(*p)) return true;
        first = end;
    }
    return false;
}

void ScreenRecord::Purge(std::uint64_t now) noexcept {
    if (lingering_.empty() || withdrawn_) return;
    if (now - lingerSince_ > kLingerMilliseconds) {
        lingering_.clear();
        batches_.clear();
        return;
    }
    // A preview that follows the cursor leaves pixels all the time: each goes once it is old enough, or the
    // list (and every look through it) would grow for as long as the cursor moves. The ages are taken on
    // the tick count's low 32 bits, which wrap every 49.7 days.
    const std::uint32_t tick = std::uint32_t(now);
    std::size_t old = 0, batches = 0;
    while (batches < batches_.size() && std::uint32_t(tick - batches_[batches].left) > kLingerMilliseconds)
        old += batches_[batches++].count;
    if (batches == 0) return;
    lingering_.erase(lingering_.begin(), lingering_.begin() + std::ptrdiff_t(old));
    batches_.erase(batches_.begin(), batches_.begin() + std::ptrdiff_t(batches));
    Bound();
}

// ---- the preview's pixel runs -----------------------------------------------------------------------------

void ScreenRecord::RestartRuns() noexcept {
    runs_.clear();
    runsKnown_ = true;
}

void ScreenRecord::NextPreview() noexcept {
    std::swap(oldRuns_, runs_);
    runs_.clear();
    runsKnown_ = true;
}

void ScreenRecord::AddRun(int y, double left, double right) noexcept {
    constexpr double kMargin = 2.0;
    if (y < 0 || y >= height_ || !runsKnown_) return;
    const int from = int(std::clamp(std::floor(left - kMargin), 0.0, double(width_)));
    const int to = int(std::clamp(std::ceil(right + kMargin) + 1.0, 0.0, double(width_)));
    if (from >= to) return;
    try {
        runs_.push_back({y, from, to});
    } catch (...) {
        runsKnown_ = false;  // the paint looks at the boxes instead
    }
}

void ScreenRecord::LineRuns(int x1, int y1, int x2, int y2) noexcept {
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Each pixel of a one-pixel line lies within a pixel of the ideal segment: a row holds those of the
    // segment's part within a row and a half above and below it.
    const int first = std::max(y1 - 2, 0), last = std::min(y2 + 2, height_ - 1);
    for (int y = first; y <= last; ++y) {
        const double from = std::clamp(y - 1.5, double(y1), double(y2)), to = std::clamp(y + 1.5, double(y1), double(y2));
        double a = x1, b = x2;
        if (y2 != y1) {
            const double slope = double(x2 - x1) / double(y2 - y1);
            a = x1 + slope * (from - y1);
            b = x1 + slope * (to - y1);
        }
        AddRun(y, std::min(a, b), std::max(a, b));
    }
}

void ScreenRecord::CircleRuns(int left, int top, int right, int bottom) noexcept {
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    if (rx < 3.0 || ry < 3.0) return RectRuns(Rect{left, top, right + 1, bottom + 1});
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    // The outline's half width at a height dy from the centre; none beyond the box.
    auto half = [&](double dy) { return dy >= ry ? 0.0 : rx * std::sqrt(1.0 - (dy / ry) * (dy / ry)); };
    const int first = std::max(top - 2, 0), last = std::min(bottom + 2, height_ - 1);
    for (int y = first; y <= last; ++y) {
        const double dy = std::abs(y - cy);
        const double outer = half(std::max(dy - 1.5, 0.0)) + 1.0, inner = half(dy + 1.5) - 1.0;
        if (inner <= 2.0) {
            AddRun(y, cx - outer, cx + outer);
        } else {
            AddRun(y, cx - outer, cx - inner);
            AddRun(y, cx + inner, cx + outer);
        }
    }
}

void ScreenRecord::RectRuns(const Rect& r) noexcept {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height_); ++y) AddRun(y, double(r.left), double(r.right - 1));
}

}  // namespace qjx
