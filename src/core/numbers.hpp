#pragma once
// Numeric helpers with the rounding rules the game relies on: halves to even,
// division and modulo toward minus infinity.

#include <cmath>
#include <cstdint>
#include <string>

namespace numbers {

// Nearest integer, halves to the even neighbour.
inline double round_half_even(double v) { return std::nearbyint(v); }
// The same, as a whole pixel coordinate or size.
inline int round_px(double v) { return static_cast<int>(std::nearbyint(v)); }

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

// Two-decimal rounding: through the decimal text, like the saved values.
double round2(double v);

}  // namespace numbers
