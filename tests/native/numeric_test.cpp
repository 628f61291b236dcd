/*
 * Pins the rounding of halves and the edges of the 16-bit range, where the conversion and the
 * checked sum give no value and the plain sum stops at the limit.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/numeric.h"

namespace qjx {
namespace {

TEST(Numeric, RoundsHalvesToTheEvenNeighbour) {
    struct Case { double in, out; } cases[] = {
        {4.5, 4}, {5.5, 6}, {-4.5, -4}, {-5.5, -6}, {12.5, 12}, {13.5, 14},
        {0.5, 0}, {-0.5, -0}, {2.4999999, 2}, {2.5000001, 3}, {-2.6, -3}, {329.066, 329},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(Numeric, ToInt16RefusesWhatDoesNotFit) {
    EXPECT_EQ(ToInt16(32767.4), std::int16_t(32767));
    EXPECT_EQ(ToInt16(-32768.5), std::int16_t(-32768));  // half to even stays in range
    EXPECT_FALSE(ToInt16(32767.5));                     // rounds to 32768
    EXPECT_FALSE(ToInt16(-32769.0));
    EXPECT_FALSE(ToInt16(std::numeric_limits<double>::infinity()));
    // NaN compares false with both limits, so a test for being outside the range would let it
    // through.
    EXPECT_FALSE(ToInt16(std::numeric_limits<double>::quiet_NaN()));
}

TEST(Numeric, SixteenBitSumsSaturateInsteadOfWrapping) {
    EXPECT_EQ(Add16(32765, 5), 32767);
    EXPECT_EQ(Add16(-32766, -5), -32768);
    EXPECT_EQ(Add16(100, -5), 95);
    EXPECT_EQ(Add16(30000, 2000, 1000), 32767);
    // 32000 + 700 + 100 is 32800, 33 above the limit.
    EXPECT_FALSE(CheckedAdd16(32000, 700, 100));
    EXPECT_EQ(CheckedAdd16(329, 160, 2), std::int16_t(491));
}

}  // namespace
}  // namespace qjx
