/*
 * Turns doubles into text by rearranging their shortest round-trip digits, and rounds to two
 * decimals by way of text.
 */
#include "core/numbers.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace numbers {

std::string format_float(double v) {
  // These two have no exponent part, which the parsing below relies on finding.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // Shortest round-trip digits in scientific form, then laid out by exponent.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  // The sign is set aside so that digit positions count from the first digit; negative zero comes
  // out as "-0.0".
  if (!sci.empty() && sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  const auto e_pos = sci.find('e');
  std::string mantissa = sci.substr(0, e_pos);
  const int exponent = std::atoi(sci.c_str() + e_pos + 1);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  if (exponent >= -4 && exponent < 16) {
    std::string out;
    if (exponent < 0) {
      // 0.00012 has digits "12" and exponent -4, so three zeros go in front of them.
      out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
      // 200 has digit "2" and exponent 2: two zeros are added, then ".0" marks it as a float.
      out = digits + std::string(static_cast<std::size_t>(exponent + 1 - static_cast<int>(digits.size())), '0') + ".0";
    } else {
      // 12.5 has digits "125" and exponent 1, so the point goes after the second digit.
      out = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
    }
    return sign + out;
  }
  std::string out = digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char exp_buf[16];
  std::snprintf(exp_buf, sizeof(exp_buf), "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return sign + out + exp_buf;
}

// Rounds the stored binary value: 2.675 is held slightly below that and gives 2.67.
double round2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof(buf), "%.2f", v);
  return std::strtod(buf, nullptr);
}

}  // namespace numbers
