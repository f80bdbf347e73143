#pragma once
// Numeric helpers with the rounding rules the game relies on: halves to even,
// division and modulo toward minus infinity.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/pixels.hpp"

namespace numbers {

// Nearest integer, halves to the even neighbour.
inline double round_half_even(double v) { return std::nearbyint(v); }
using platform::FAR_PX;
using platform::saturate_px;
// Nearest whole pixel coordinate or size, halves to even, clamped like saturate_px.
// A prepared image whose size saturates is far over any budget.
inline int round_px(double v) { return saturate_px(std::nearbyint(v)); }

inline std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
inline std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - b * floor_div(a, b); }
inline double floor_mod_real(double a, double b) { return a - b * std::floor(a / b); }

// Shortest text that reads back to the same double, in the positional form
// for exponents -4..15 ("200.0", "0.35") and scientific otherwise ("1e-06",
// "1e+16"), as our JSON texts and messages show floats.
std::string format_float(double v);

// Truncates toward zero; NaN, infinities and values outside int are refused
// with a message naming what was being converted.
inline int checked_int(double v, const char* what) {
  // Both bounds are exact doubles; anything strictly between truncates into int.
  if (!(v > -2147483649.0 && v < 2147483648.0))
    throw std::range_error(std::string(what) + " is out of the integer range: " + format_float(v));
  return static_cast<int>(v);
}
// Rounded (halves to even) and checked: for sizes and counts that must be exact.
inline int round_px_checked(double v, const char* what) { return checked_int(std::nearbyint(v), what); }

// Smooth start and stop over 0 … 1: c² (3 − 2c) with c clamped.
inline double ease(double v) {
  const double c = std::clamp(v, 0.0, 1.0);
  return c * c * (3.0 - 2.0 * c);
}

// Two-decimal rounding: through the decimal text, like the saved values.
double round2(double v);

}  // namespace numbers
