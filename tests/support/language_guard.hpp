#pragma once
// The suite plays in Russian; a test that switches the language puts it back
// when it ends, passed or not.

#include "core/translation.hpp"

namespace fixtures {

class LanguageGuard {
 public:
  explicit LanguageGuard(text::Language language) { text::set_language(language); }
  ~LanguageGuard() { text::set_language(text::Language::Russian); }
  LanguageGuard(const LanguageGuard&) = delete;
  LanguageGuard& operator=(const LanguageGuard&) = delete;
};

// True when the UTF-8 text holds a Cyrillic letter (U+0400 to U+04FF).
inline bool has_cyrillic(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0xD0 || c == 0xD1) return true;
  }
  return false;
}

}  // namespace fixtures
