/*
 * Checks, converts and tests UTF-8 text. find_invalid_utf8 is the strict check; utf8_decode does
 * no validation and expects text that would pass it. trim and is_blank work on decoded code
 * points, so a multi-byte space counts as one character, and trim encodes what is left back into
 * UTF-8.
 */
#include "platform/text.hpp"

namespace platform {

std::optional<std::size_t> find_invalid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    // C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF, so neither
    // is accepted as a lead byte; nor is a stray continuation byte.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return i;
    }
    if (i + len > n) return i;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong and surrogate forms show only in the finished value: E0 80 80 gives 0, below 0x800,
    // and ED A0 80 gives 0xD800. Two-byte forms need no check, since C2 already starts at 0x80.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += len;
  }
  return std::nullopt;
}

std::u32string utf8_decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    // The size test keeps a sequence cut short at the end from reading past the text.
    for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string utf8_encode(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // For example й, U+0439, becomes D0 B9: 0x439 >> 6 is 0x10 and the low six bits are 0x39.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::size_t utf8_length(std::string_view s) {
  std::size_t n = 0;
  // Counts the bytes that are not of the form 10xxxxxx, one for each code point in valid text.
  for (char ch : s)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

bool is_unicode_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool is_name_letter(char32_t c) {
  struct Range {
    char32_t first, last;
  };
  // Both ends are inclusive. The gaps at 0x00D7 and 0x00F7 leave out the multiplication and
  // division signs.
  static constexpr Range LETTERS[] = {
      {U'A', U'Z'},     {U'a', U'z'},     {0x00C0, 0x00D6}, {0x00D8, 0x00F6}, {0x00F8, 0x02AF},
      {0x0300, 0x036F},  // combining accents, as in a decomposed «й»
      {0x0370, 0x0373}, {0x0376, 0x0377}, {0x0386, 0x0386}, {0x0388, 0x03F5}, {0x03F7, 0x0481},
      {0x0483, 0x0487},  // Cyrillic combining marks
      {0x048A, 0x052F}, {0x0531, 0x0556}, {0x0561, 0x0587}, {0x05D0, 0x05EA}, {0x0620, 0x064A},
      {0x10A0, 0x10FF}, {0x1E00, 0x1FBC}, {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x4E00, 0x9FFF},
      {0xAC00, 0xD7A3},
  };
  for (const Range& r : LETTERS)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

bool is_name_char(char32_t c) { return is_name_letter(c) || (c >= U'0' && c <= U'9') || c == U'_'; }

std::string trim(std::string_view text) {
  std::u32string cps = utf8_decode(text);
  std::size_t b = 0, e = cps.size();
  while (b < e && is_unicode_space(cps[b])) ++b;
  while (e > b && is_unicode_space(cps[e - 1])) --e;
  // For all-space text b meets e and the result is empty.
  return utf8_encode(std::u32string_view(cps).substr(b, e - b));
}

bool is_blank(std::string_view text) {
  // Empty text has nothing to reject and counts as blank.
  for (char32_t c : utf8_decode(text))
    if (!is_unicode_space(c)) return false;
  return true;
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace platform
