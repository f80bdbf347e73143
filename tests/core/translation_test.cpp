#include <gtest/gtest.h>

#include "core/language.hpp"
#include "core/translation.hpp"

TEST(TextFill, NamedPlaceholdersInAnyOrder) {
  EXPECT_EQ(text::fill("{key} — запись", {{"key", "N"}}), "N — запись");
  EXPECT_EQ(text::fill("{b} then {a}", {{"a", "1"}, {"b", "2"}}), "2 then 1");
  EXPECT_EQ(text::fill("{unknown} {a}", {{"a", "1"}}), "{unknown} 1");
  EXPECT_EQ(text::fill("open { only", {}), "open { only");
  EXPECT_EQ(text::fill("", {{"a", "1"}}), "");
}

TEST(Language, CodesAndTheSystemLocale) {
  EXPECT_EQ(text::parse_language("en"), text::Language::English);
  EXPECT_EQ(text::parse_language("ru"), text::Language::Russian);
  EXPECT_EQ(text::parse_language("de"), std::nullopt);
  EXPECT_EQ(text::language_code(text::Language::English), "en");
  EXPECT_EQ(text::language_from_locale("ru_RU.UTF-8"), text::Language::Russian);
  EXPECT_EQ(text::language_from_locale("en_GB.UTF-8"), text::Language::English);
  EXPECT_EQ(text::language_from_locale("C"), text::Language::English);
  EXPECT_EQ(text::language_from_locale(""), text::Language::English);
}
