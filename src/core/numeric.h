#pragma once
// The program's integer conventions: 16-bit fields, halves rounded to the even neighbour.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace qjx {

// Flags are 16-bit: -1 true, 0 false; any non-zero value tests true.
using Flag = std::int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline constexpr Flag ToFlag(bool b) { return b ? kTrue : kFalse; }

// Nearest integer, an exact half going to the even neighbour (4.5 -> 4, 5.5 -> 6, -4.5 -> -4).
inline double RoundHalfEven(double v) {
    const double lower = std::floor(v);
    const double fraction = v - lower;  // exact for every value an int16 or int32 field can take
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// A real value made a 16-bit integer; nothing when it is not finite or leaves the range.
inline std::optional<std::int16_t> ToInt16(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    double r = RoundHalfEven(v);
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

// An integer result clamped into 16 bits: wrapping would throw a pocket or the cursor to the far side.
inline constexpr std::int16_t Saturate16(std::int64_t v) {
    if (v < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    if (v > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(v);
}

inline constexpr std::int16_t Add16(std::int64_t a, std::int64_t b) { return Saturate16(a + b); }
inline constexpr std::int16_t Add16(std::int64_t a, std::int64_t b, std::int64_t c) { return Saturate16(a + b + c); }

// A 16-bit sum that is made only when it fits; the caller skips its step otherwise.
inline constexpr std::optional<std::int16_t> CheckedAdd16(std::int64_t a, std::int64_t b, std::int64_t c = 0) {
    std::int64_t s = a + b + c;
    if (s < std::numeric_limits<std::int16_t>::min() || s > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(s);
}

}  // namespace qjx
