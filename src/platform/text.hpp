#pragma once
// UTF-8 text helpers. Lengths, blankness and trimming count Unicode code
// points, as players see letters, not bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Offset of the first byte that breaks UTF-8 (overlong forms, surrogates and
// values past U+10FFFF included), or nothing for valid text.
std::optional<std::size_t> find_invalid_utf8(std::string_view text);

// Decodes valid UTF-8 into code points.
std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view text);
std::size_t utf8_length(std::string_view text);

bool is_unicode_space(char32_t c);
// A letter of the alphabets names are written in (Latin, Greek, Cyrillic,
// Armenian, Georgian, Hebrew, Arabic, kana, Hangul, CJK ideographs), or a
// combining accent that belongs to the letter before it.
bool is_name_letter(char32_t c);
// A letter as above, a digit or an underscore: the rest of a name.
bool is_name_char(char32_t c);
std::string trim(std::string_view text);
bool is_blank(std::string_view text);

// Joins with a separator.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

}  // namespace platform
