#pragma once
// The languages the game is played in. Russian is the source of every text;
// other languages come from translation catalogues.

#include <optional>
#include <string_view>

namespace text {

enum class Language { Russian, English };

// "ru" or "en", as written in settings.json and on the command line.
std::string_view language_code(Language language);
std::optional<Language> parse_language(std::string_view code);
// The first start follows the system's locale (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG): Russian for ru*, English otherwise.
Language language_from_locale(std::string_view locale);

}  // namespace text
