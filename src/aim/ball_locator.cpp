#include "aim/ball_locator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "aim/locator_capture.h"
#include "aim/locator_radius.h"
#include "core/numeric.h"

namespace qjx {
namespace {

std::int32_t ReadAt(const Image& image, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
    return std::int32_t(image.At(int(x), int(y)));
}

// n / 2 to the nearest integer, an exact half going to the even neighbour.
std::int64_t Half(std::int64_t n) { return std::int64_t(RoundHalfEven(double(n) / 2.0)); }

enum class Direction { Left, Right, Up, Down };

// One locate: the pixel test against the live state and the copy it took.
class Locator {
public:
    Locator(AimState& state, Platform& platform) : state_(state), platform_(platform) {}

    void Capture(LocateCapture mode, Point cursor) {
        Surfaces& s = platform_.surfaces;
        shotLeft_ = state_.GameLeft;
        shotTop_ = state_.GameTop;
        Rect want{0, 0, s.captureWidth, s.captureHeight};
        if (mode == LocateCapture::Neighbourhood) {
            const Rect reach = LocateReach(std::int64_t(cursor.x) - shotLeft_, std::int64_t(cursor.y) - shotTop_,
                                           MaxScanDistance(state_.GameScalePercent));
            want.left = std::max(reach.left, 0);
            want.top = std::max(reach.top, 0);
            want.right = std::min(reach.right, s.captureWidth);
            want.bottom = std::min(reach.bottom, s.captureHeight);
        }
        if (want.right <= want.left || want.bottom <= want.top) {
            // Nothing of the window lies within reach: every read is off the capture surface.
            s.capture = Image();
            s.captureOrigin = {want.left, want.top};
            return;
        }
        Shoot(want);
    }

    // The bare table the capture is compared with: the built-in template of the kind, or on a stretched
    // window the picture of that kind and physical size. Looked up again whenever the kind, the scale or
    // the window's size has changed, as a tracking tick in a yield may do; null when there is none.
    const Image* Bare() {
        const std::uint8_t kind = state_.TableKind;
        if (!AimableKind(kind)) return nullptr;
        const int percent = ValidScalePercent(state_.GameScalePercent);
        if (percent == kUnscaledPercent) return &platform_.surfaces.templates[kind];
        const ScaledKey key{kind, state_.GameWidth, state_.GameHeight};
        if (!scaledLooked_ || !(key == scaledKey_)) {
            scaled_ = BareTable(state_, platform_.surfaces);
            scaledKey_ = key;
            scaledLooked_ = true;
        }
        return scaled_.get();
    }

    bool IsBackground(std::int64_t x, std::int64_t y) {
        const Image* bare = Bare();
        return CaptureRead(x, y) == (bare ? ReadAt(*bare, x, y) : -1);
    }

    // Screen position -> window-relative, with the window position as it is now.
    bool IsBackgroundScreen(std::int64_t sx, std::int64_t sy) {
        return IsBackground(sx - state_.GameLeft, sy - state_.GameTop);
    }

    // Distance to the first background pixel beyond the object's edge, or nothing when the scan fails.
    std::optional<std::int16_t> ScanToBackground(Point origin, Direction dir, int start, int maxScan) {
        auto probe = [&](int d) {
            std::int64_t x = origin.x, y = origin.y;
            switch (dir) {
                case Direction::Left: x -= d; break;
                case Direction::Right: x += d; break;
                case Direction::Up: y -= d; break;
                case Direction::Down: y += d; break;
            }
            return IsBackgroundScreen(x, y);
        };
        int d = start;
        if (!probe(d)) {
            for (d = start + 1;; ) {
                if (probe(d)) return std::int16_t(d);
                ++d;
                if (d > maxScan) return std::nullopt;
                platform_.pump.Yield();
            }
        }
        d = start - 1;
        if (d <= 0) return std::nullopt;  // the origin itself is never read
        for (;;) {
            if (!probe(d)) return std::int16_t(d + 1);
            --d;
            if (d <= 0) return std::nullopt;
            platform_.pump.Yield();
        }
    }

    // The probe column cx + r - GameLeft is formed in single precision and rounded to the nearest column.
    bool RadiusProbe(std::int32_t cx, std::int32_t cy) {
        float column = float(cx) + state_.BallRadius;
        column = column - float(state_.GameLeft);
        return IsBackground(std::int64_t(RoundHalfEven(double(column))), std::int64_t(cy) - state_.GameTop);
    }

    void StepRadius(double by) { state_.BallRadius = qjx::StepRadius(state_.BallRadius, by); }

private:
    void Shoot(const Rect& part) {
        Surfaces& s = platform_.surfaces;
        Image shot;
        const Rect screen{shotLeft_ + part.left, shotTop_ + part.top, shotLeft_ + part.right, shotTop_ + part.bottom};
        // A failed copy leaves the previous capture in place: the locate goes on with what it held.
        if (!platform_.screen.Capture(screen, shot) || shot.width != part.Width() || shot.height != part.Height())
            return;
        s.capture = std::move(shot);
        s.captureOrigin = {part.left, part.top};
    }

    bool InCopiedPart(std::int64_t x, std::int64_t y) const {
        const Surfaces& s = platform_.surfaces;
        const std::int64_t ix = x - s.captureOrigin.x, iy = y - s.captureOrigin.y;
        return ix >= 0 && iy >= 0 && ix < s.capture.width && iy < s.capture.height;
    }

    std::int32_t CaptureRead(std::int64_t x, std::int64_t y) {
        Surfaces& s = platform_.surfaces;
        if (x < 0 || y < 0 || x >= s.captureWidth || y >= s.captureHeight) return -1;
        if (InCopiedPart(x, y)) return ReadAt(s.capture, x - s.captureOrigin.x, y - s.captureOrigin.y);
        // Only when the window moved or the surface grew during a yield does a read leave the copied part.
        // Copy the rest of the window once, keeping the pixels already copied, as one full copy would.
        if (!toppedUp_) {
            toppedUp_ = true;
            Image previous = std::move(s.capture);
            const Point previousOrigin = s.captureOrigin;
            s.capture = Image();
            Shoot(Rect{0, 0, s.captureWidth, s.captureHeight});
            if (s.capture.width == s.captureWidth && s.capture.height == s.captureHeight && s.capture.width > 0) {
                for (int py = 0; py < previous.height; ++py)
                    for (int px = 0; px < previous.width; ++px)
                        if (s.capture.Contains(previousOrigin.x + px, previousOrigin.y + py))
                            s.capture.At(previousOrigin.x + px, previousOrigin.y + py) = previous.At(px, py);
            } else {
                s.capture = std::move(previous);
                s.captureOrigin = previousOrigin;
            }
            if (InCopiedPart(x, y)) return ReadAt(s.capture, x - s.captureOrigin.x, y - s.captureOrigin.y);
        }
        return 0;  // never copied: what a blank surface holds
    }

    struct ScaledKey {
        int kind = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
    };

    AimState& state_;
    Platform& platform_;
    ScaledKey scaledKey_;
    bool scaledLooked_ = false;
    std::shared_ptr<const Image> scaled_;  // held for the whole locate: a reload cannot pull it away
    std::int32_t shotLeft_ = 0;
    std::int32_t shotTop_ = 0;
    bool toppedUp_ = false;
};

}  // namespace

std::shared_ptr<const Image> BareTable(const AimState& state, Surfaces& surfaces) {
    const std::uint8_t kind = state.TableKind;
    if (!AimableKind(kind)) return nullptr;
    if (ValidScalePercent(state.GameScalePercent) == kUnscaledPercent)
        return std::shared_ptr<const Image>(std::shared_ptr<const Image>(), &surfaces.templates[kind]);
    ScaledTables* tables = surfaces.scaledTables;
    return tables ? tables->Find(kind, state.GameWidth, state.GameHeight) : nullptr;
}

Point LocateBallWith(AimState& state, Platform& platform, Point cursor, LocateCapture mode) {
    if (!AimableKind(state.TableKind)) {
        state.BallFound = kFalse;
        return cursor;
    }
    Locator loc(state, platform);
    // A stretched window whose table has no picture yet has nothing to compare with.
    if (!loc.Bare()) {
        state.BallFound = kFalse;
        return cursor;
    }

    // 1. Capture.
    loc.Capture(mode, cursor);
    state.BallFound = kTrue;

    // 2. Cursor on bare table.
    if (loc.IsBackgroundScreen(cursor.x, cursor.y)) {
        state.BallFound = kFalse;
        return cursor;
    }

    // The start distance, the scan limit and the bands follow the kind and the scale as they are when each
    // step begins; a kind that stops being a table during a yield ends the locate, since there is no ball
    // size to measure against. On a stretched window all of them are stretched: the locate works in
    // physical pixels throughout.
    auto startDistance = [&]() -> std::optional<int> {
        if (!AimableKind(state.TableKind)) return std::nullopt;
        return int(std::floor(ScaledBallRadius(state, state.TableKind)));
    };
    auto maxScan = [&]() { return MaxScanDistance(state.GameScalePercent); };
    Point result{0, 0};
    auto fail = [&]() {
        state.BallFound = kFalse;
        return result;
    };

    // 3. Horizontal chord.
    auto s = startDistance();
    if (!s) return fail();
    const auto left = loc.ScanToBackground(cursor, Direction::Left, *s, maxScan());
    if (!left) return fail();
    if (!(s = startDistance())) return fail();
    const auto right = loc.ScanToBackground(cursor, Direction::Right, *s, maxScan());
    if (!right) return fail();

    // 4. Vertical chord, on the cursor's row through the chord's middle column.
    const std::int32_t cx = std::int32_t(std::int64_t(cursor.x) - Half(std::int64_t(*left) - *right));
    const Point column{cx, cursor.y};
    if (!(s = startDistance())) return fail();
    const auto up = loc.ScanToBackground(column, Direction::Up, *s, maxScan());
    if (!up) return fail();
    if (!(s = startDistance())) return fail();
    const auto down = loc.ScanToBackground(column, Direction::Down, *s, maxScan());
    if (!down) return fail();

    // 5. Centre.
    const std::int32_t cy = std::int32_t(std::int64_t(cursor.y) - Half(std::int64_t(*up) - *down));
    result = {cx, cy};

    // 6. Radius along the centre row, to the right.
    if (!(s = startDistance())) return fail();
    state.BallRadius = float(*s);
    if (!loc.RadiusProbe(cx, cy)) {
        loc.StepRadius(kRadiusStep);
        for (;;) {
            if (loc.RadiusProbe(cx, cy)) break;
            loc.StepRadius(kRadiusStep);
            if (state.BallRadius > float(maxScan())) return fail();
            platform.pump.Yield();
        }
    } else {
        for (;;) {
            if (!loc.RadiusProbe(cx, cy)) {
                loc.StepRadius(kRadiusStep);
                break;
            }
            loc.StepRadius(-kRadiusStep);
            if (state.BallRadius <= 0.0f) return fail();
            platform.pump.Yield();
        }
    }

    // 7. Size check, automatic mode only.
    if (!AimableKind(state.TableKind)) return fail();
    if (platform.options.Trigger() == TriggerMode::Automatic &&
        !InSizeBand(state.TableKind, state.BallRadius, state.GameScalePercent))
        return fail();

    // 8. The measured value only decided whether this is a ball; the aim uses the nominal radius (s * R on
    // a stretched window).
    state.BallRadius = ScaledBallRadius(state, state.TableKind);
    state.BallFound = kTrue;
    return result;
}

Point LocateBall(AimState& state, Platform& platform, Point cursor) {
    return LocateBallWith(state, platform, cursor, LocateCapture::Neighbourhood);
}

}  // namespace qjx
