/*
 * Checks sets of story variables against the limits table and evaluates the script's conditions.
 * Both validators start from a full set of zeros and overwrite it, so what they return has an
 * entry for every name in the table. A condition is decoded to code points, cut at each "&&", and
 * every piece is parsed into a Comparison and tested against the values passed in. No state is
 * kept between calls.
 */
#include "dialogue/story_variables.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/text.hpp"

namespace dialogue {

namespace {

StoryVariables zeros() {
  StoryVariables out;
  for (const auto& [name, limit] : VARIABLE_LIMITS) out[name] = 0;
  return out;
}

// An unknown name fails just like a value out of range, so callers need no separate lookup. With a
// limit of 2, the values 0, 1 and 2 pass.
bool in_range(const std::string& name, long long value) {
  const auto it = VARIABLE_LIMITS.find(name);
  return it != VARIABLE_LIMITS.end() && value >= 0 && value <= it->second;
}

// A comparison of one variable with one number, read from code points.
struct Comparison {
  std::string name;
  std::string op;
  long long number = 0;  // saturated: far above every limit is all that matters
};

// Names are written in any alphabet: a Russian author may call a node Маяк_Запад.

bool read_comparison(std::u32string_view part, Comparison& out) {
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < part.size() && platform::is_unicode_space(part[i])) ++i;
  };
  skip_blanks();
  if (i >= part.size() || part[i] != U'$') return false;
  ++i;
  const std::size_t name_start = i;
  while (i < part.size() && platform::is_name_char(part[i])) ++i;
  if (i == name_start) return false;
  out.name = platform::utf8_encode(part.substr(name_start, i - name_start));
  skip_blanks();
  // Two-letter operators first, so "<=" is not read as "<" followed by "=".
  static constexpr std::u32string_view OPERATORS[] = {U"==", U"!=", U"<=", U">=", U"<", U">"};
  out.op.clear();
  for (const auto op : OPERATORS) {
    if (part.substr(i, op.size()) == op) {
      out.op = platform::utf8_encode(op);
      i += op.size();
      break;
    }
  }
  if (out.op.empty()) return false;
  skip_blanks();
  const std::size_t digits_start = i;
  constexpr long long SATURATED = std::numeric_limits<int>::max();
  out.number = 0;
  while (i < part.size() && part[i] >= U'0' && part[i] <= U'9') {
    // The cap is applied after each digit, so the product is at most ten times the int maximum
    // plus 9 and cannot overflow a long long.
    out.number = std::min(SATURATED, out.number * 10 + static_cast<long long>(part[i] - U'0'));
    ++i;
  }
  if (i == digits_start) return false;
  skip_blanks();
  // Leftover text refuses the piece: "$Ending == 1.5" stops at the dot.
  return i == part.size();
}

bool holds(const Comparison& c, long long value) {
  if (c.op == "==") return value == c.number;
  if (c.op == "!=") return value != c.number;
  if (c.op == "<=") return value <= c.number;
  if (c.op == ">=") return value >= c.number;
  if (c.op == "<") return value < c.number;
  // Only ">" is left, since read_comparison accepts no operator outside its table.
  return value > c.number;
}

}  // namespace

StoryVariables validate_variables(const StoryVariables& values) {
  StoryVariables out = zeros();
  for (const auto& [name, value] : values) {
    if (!in_range(name, value)) throw YarnError(VARIABLES_MESSAGE);
    out[name] = value;
  }
  return out;
}

StoryVariables validate_variables(const platform::Json& values) {
  if (!values.is_object()) throw YarnError(VARIABLES_MESSAGE);
  StoryVariables out = zeros();
  for (const auto& [name, value] : values.items()) {
    // Integers only: the library keeps booleans and floats apart from them.
    if (!value.is_number_integer()) throw YarnError(VARIABLES_MESSAGE);
    long long number = -1;
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      // An unsigned value above the int maximum becomes -1, which in_range refuses; converting it
      // directly could wrap into a valid number.
      number = u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<long long>(u);
    } else {
      number = value.get<std::int64_t>();
    }
    if (!in_range(name, number)) throw YarnError(VARIABLES_MESSAGE);
    out[name] = static_cast<int>(number);
  }
  return out;
}

platform::Json variables_to_json(const StoryVariables& values) {
  platform::Json out = platform::Json::object();
  for (const auto& [name, value] : values) out[name] = value;
  return out;
}

bool condition(std::string_view expression, const StoryVariables& values) {
  const std::u32string text = platform::utf8_decode(expression);
  const std::u32string_view all(text);
  bool result = true;
  std::size_t start = 0;
  for (;;) {
    // For "$Ending == 2 && $Plaque == 1" the first cut is at 13 and the next piece starts at 15. A
    // trailing "&&" or an empty expression leaves an empty piece, which is refused.
    const std::size_t cut = all.find(U"&&", start);
    const std::u32string_view part = all.substr(start, cut == std::u32string_view::npos ? all.npos : cut - start);
    Comparison comparison;
    // Every part is read even after a false one, so a malformed tail is
    // refused whatever the values are.
    if (!read_comparison(part, comparison) || !VARIABLE_LIMITS.count(comparison.name))
      throw YarnError("Yarn: неподдерживаемое условие " + std::string(expression));
    const auto it = values.find(comparison.name);
    // Reading an absent variable as 0 also lets the script compiler check a condition's syntax
    // with an empty set.
    if (!holds(comparison, it == values.end() ? 0 : it->second)) result = false;
    if (cut == std::u32string_view::npos) break;
    start = cut + 2;
  }
  return result;
}

}  // namespace dialogue
