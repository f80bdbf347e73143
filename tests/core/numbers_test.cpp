#include <gtest/gtest.h>

#include "core/numbers.hpp"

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
  EXPECT_EQ(numbers::round_half_even(-0.5), -0.0);
  EXPECT_EQ(numbers::floor_div(-7, 2), -4);
  EXPECT_EQ(numbers::floor_mod(-7, 2), 1);
  EXPECT_EQ(numbers::floor_mod(7, -2), -1);
  EXPECT_DOUBLE_EQ(numbers::floor_mod_real(-0.25, 1.0), 0.75);
  EXPECT_EQ(numbers::round2(0.125), 0.12);
}
