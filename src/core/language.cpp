/*
 * Converts between languages and their codes: parsing accepts exact codes only, while a locale
 * always yields a language.
 */
#include "core/language.hpp"

namespace text {

std::string_view language_code(Language language) {
  return language == Language::English ? "en" : "ru";
}

std::optional<Language> parse_language(std::string_view code) {
  if (code == "ru") return Language::Russian;
  if (code == "en") return Language::English;
  return std::nullopt;
}

// "ru_RU.UTF-8" gives Russian; "C" and an empty locale give English.
Language language_from_locale(std::string_view locale) {
  return locale.substr(0, 2) == "ru" ? Language::Russian : Language::English;
}

}  // namespace text
