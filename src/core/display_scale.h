#pragma once
// Display scaling. The game is not DPI-aware: on a desktop scaled above 100 % the system draws it at its
// own 800 x 600 or 1024 x 768 and stretches the picture by the scale factor s. This program is DPI-aware
// and sees that window in physical pixels. Every fixed position and size the game draws is a logical
// pixel; these helpers turn them into the physical pixels the screen shows. The scale is kept as a whole
// percentage (Windows offers only whole percentages), so every conversion is exact integer arithmetic.
#include <cstdint>
#include <string>

namespace qjx {

inline constexpr int kUnscaledPercent = 100;
inline constexpr int kMinScalePercent = 100;
inline constexpr int kMaxScalePercent = 400;

// The game's own window sizes, logical pixels.
struct GameWindowSize {
    int width;
    int height;
};
inline constexpr GameWindowSize kGameWindowSizes[] = {{1024, 768}, {800, 600}};

namespace scale_detail {
inline constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
inline constexpr std::int64_t Abs(std::int64_t v) { return v < 0 ? -v : v; }
}  // namespace scale_detail

// The scale of a game window measured at `width` x `height` physical pixels, as a percentage: both sides
// are the same whole percentage (100 to 400) of 800 x 600 or of 1024 x 768, each within a pixel of its
// rounding. 100 when the window is no stretched game window: a size that fits neither, or whose two
// sides disagree, is taken as it is. When a size fits both pictures (1536 x 1152 is 1024 x 768 at 150 %
// and 800 x 600 at 192 %) the smaller stretch wins, since the usual scales are the smaller steps.
inline constexpr int DetectScalePercent(std::int64_t width, std::int64_t height) {
    for (const GameWindowSize& base : kGameWindowSizes) {
        // The percentage nearest to both ratios, then both sides checked against it.
        const std::int64_t sum = base.width + base.height;
        const std::int64_t percent = scale_detail::FloorDiv((width + height) * 200 + sum, 2 * sum);
        if (percent < kMinScalePercent || percent > kMaxScalePercent) continue;
        // |side * 100 - base * percent| <= 100 is "within a pixel" of the exact stretched size.
        if (scale_detail::Abs(width * 100 - base.width * percent) <= 100 &&
            scale_detail::Abs(height * 100 - base.height * percent) <= 100)
            return int(percent);
    }
    return kUnscaledPercent;
}

// A stored scale made safe to compute with: anything outside 100..400 counts as not stretched.
inline constexpr int ValidScalePercent(int percent) {
    return percent >= kMinScalePercent && percent <= kMaxScalePercent ? percent : kUnscaledPercent;
}

// True when the window of that size is a stretched game window (a scale other than 100 %).
inline constexpr bool IsScaledGameWindowSize(std::int64_t width, std::int64_t height) {
    return DetectScalePercent(width, height) != kUnscaledPercent;
}

// The physical pixel that covers the centre of logical pixel `logical`: floor((logical + 0.5) * s).
// Unscaled it is the logical pixel itself.
inline constexpr std::int64_t ToPhysical(std::int64_t logical, int percent) {
    return scale_detail::FloorDiv((2 * logical + 1) * percent, 200);
}

// A logical length (a radius, a distance) stretched by s, in double precision.
inline constexpr double ScaleLength(double logical, int percent) {
    return percent == kUnscaledPercent ? logical : logical * double(percent) / 100.0;
}

// A logical length in whole pixels stretched by s, the fraction cut off: floor(n * s).
inline constexpr int ScaleWhole(int logical, int percent) {
    return int(scale_detail::FloorDiv(std::int64_t(logical) * percent, 100));
}

// What the main page's notice line says while a stretched window's table has no picture yet:
// "提示：游戏窗口缩放 150%，正在学习球桌 45%".
inline std::wstring ScaledTableNotice(int scalePercent, int learnedPercent) {
    if (learnedPercent < 0) learnedPercent = 0;
    if (learnedPercent > 100) learnedPercent = 100;
    return L"提示：游戏窗口缩放 " + std::to_wstring(scalePercent) + L"%，正在学习球桌 " +
           std::to_wstring(learnedPercent) + L"%";
}

}  // namespace qjx
