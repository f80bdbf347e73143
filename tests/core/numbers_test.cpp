/*
 * Pins down the number rules the rest of the program relies on: the text of a double, rounding of
 * ties, floor division and conversion to int. The conversions come in two kinds, one that throws
 * std::range_error outside the int range and one that saturates at FAR_PX. A single table runs
 * each value through both kinds, so their limits can be compared row by row.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/numbers.hpp"

// Very small and very large values switch to an exponent of at least two digits: 0.0001 stays
// positional and 1e-06 does not, 123456789012345.0 stays and 1e16 does not. Whole numbers keep
// ".0".
TEST(Numbers, FloatTextIsShortestRoundTripWithPositionalRange) {
  const std::pair<double, const char*> cases[] = {
      {200.0, "200.0"}, {0.35, "0.35"}, {1e-06, "1e-06"}, {1e16, "1e+16"}, {0.0001, "0.0001"},
      {123456789012345.0, "123456789012345.0"}, {-2.5, "-2.5"}, {1.5e-7, "1.5e-07"}, {0.1 + 0.2, "0.30000000000000004"},
      {1e22, "1e+22"}, {0.0, "0.0"}};
  for (auto [v, text] : cases) EXPECT_EQ(numbers::format_float(v), text) << v;
}

TEST(Numbers, RoundingAndFloorDivision) {
  EXPECT_EQ(numbers::round_half_even(2.5), 2.0);
  EXPECT_EQ(numbers::round_half_even(3.5), 4.0);
  // -0.0 == 0.0 in C++, so this checks the value but not the sign of the zero.
  EXPECT_EQ(numbers::round_half_even(-0.5), -0.0);
  // -7 / 2 is -3.5, floored to -4, which leaves -7 - (-4 * 2) = 1. The remainder takes the
  // divisor's sign, so 7 by -2 gives -1.
  EXPECT_EQ(numbers::floor_div(-7, 2), -4);
  EXPECT_EQ(numbers::floor_mod(-7, 2), 1);
  EXPECT_EQ(numbers::floor_mod(7, -2), -1);
  EXPECT_DOUBLE_EQ(numbers::floor_mod_real(-0.25, 1.0), 0.75);
  // 0.125 is exact in binary, a true tie, and goes to the even digit: 0.12, not 0.13.
  EXPECT_EQ(numbers::round2(0.125), 0.12);
}

TEST(Numbers, WholeNumberConversionsCheckBeforeCasting) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr int far = numbers::FAR_PX;
  const struct {
    double v;
    std::optional<int> truncated, rounded;  // checked; nullopt when refused
    int saturated;                          // round_px
  } cases[] = {
      {2.5, 2, 2, 2},
      {3.5, 3, 4, 4},
      {-0.5, 0, 0, 0},
      {-2.5, -2, -2, -2},
      {-1.7, -1, -2, -2},
      {nan, std::nullopt, std::nullopt, -far},
      {inf, std::nullopt, std::nullopt, far},
      {-inf, std::nullopt, std::nullopt, -far},
      {1e10, std::nullopt, std::nullopt, far},
      {-1e10, std::nullopt, std::nullopt, -far},
      {2147483647.0, INT_MAX, INT_MAX, far},
      {2147483647.4, INT_MAX, INT_MAX, far},
      {2147483647.5, INT_MAX, std::nullopt, far},  // rounds to the even 2^31
      {2147483648.0, std::nullopt, std::nullopt, far},
      {-2147483648.0, INT_MIN, INT_MIN, -far},
      {-2147483648.9, INT_MIN, std::nullopt, -far},
      {-2147483649.0, std::nullopt, std::nullopt, -far},
      {268435456.5, 268435456, 268435456, far},
      {-268435455.5, -268435455, -268435456, -far},
  };
  for (const auto& c : cases) {
    const std::string name = numbers::format_float(c.v);
    if (c.truncated) {
      EXPECT_EQ(numbers::checked_int(c.v, "x"), *c.truncated) << name;
    } else {
      EXPECT_THROW(numbers::checked_int(c.v, "x"), std::range_error) << name;
    }
    // Rounding and truncating part at the edge of int: -2147483648.9 truncates to INT_MIN but
    // rounds to -2147483649, which is refused.
    if (c.rounded) {
      EXPECT_EQ(numbers::round_px_checked(c.v, "x"), *c.rounded) << name;
    } else {
      EXPECT_THROW(numbers::round_px_checked(c.v, "x"), std::range_error) << name;
    }
    // round_px never refuses: even NaN has a fixed result, -FAR_PX.
    EXPECT_EQ(numbers::round_px(c.v), c.saturated) << name;
  }
}

TEST(Numbers, RefusedConversionNamesWhatAndValue) {
  try {
    numbers::round_px_checked(1e10, "Ground image width");
    FAIL() << "no refusal";
  } catch (const std::range_error& e) {
    // The whole message is compared, so a change to its wording or to the number format fails
    // here.
    EXPECT_STREQ(e.what(), "Ground image width is out of the integer range: 10000000000.0");
  }
}
