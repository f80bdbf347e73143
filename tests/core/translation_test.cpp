/*
 * Follows a text from catalogue to screen: filling placeholders, choosing a language, parsing
 * catalogue entries and looking texts up. The first tests pass plain strings, while the last uses
 * the shipped catalogue and the language shared by the whole process. Wherever no translation
 * fits, the text comes back as it was given.
 */
#include <gtest/gtest.h>

#include "core/language.hpp"
#include "core/translation.hpp"

TEST(TextFill, NamedPlaceholdersInAnyOrder) {
  EXPECT_EQ(text::fill("{key} — запись", {{"key", "N"}}), "N — запись");
  EXPECT_EQ(text::fill("{b} then {a}", {{"a", "1"}, {"b", "2"}}), "2 then 1");
  // A name without a value stays in the text with its braces, and the fill goes on after it.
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
  // Locales that name no language, "C" and the empty one, fall to English.
  EXPECT_EQ(text::language_from_locale("C"), text::Language::English);
  EXPECT_EQ(text::language_from_locale(""), text::Language::English);
}

#include "support/language_guard.hpp"

// The raw string hands \n and \" to the reader as two characters each, so the unescaping is its
// own work. The header, with its empty msgid, is not returned, which leaves three entries. The
// fuzzy one is returned with its flag set.
TEST(Catalogue, ReadsContextsContinuationsEscapesAndFuzzyEntries) {
  const auto entries = text::read_catalogue(R"(# header
msgid ""
msgstr ""
"Language: en\n"

#. Капитан
msgctxt "line:a_01"
msgid "Слышим "
"хорошо."
msgstr "Loud and "
"clear."

#, fuzzy
#| msgid "Старое"
msgid "Назад"
msgstr "Back"

msgid "Две\nстроки «в» \"кавычках\""
msgstr ""
)");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (text::CatalogueEntry{"line:a_01", "Слышим хорошо.", "Loud and clear.", false}));
  EXPECT_EQ(entries[1], (text::CatalogueEntry{"", "Назад", "Back", true}));
  EXPECT_EQ(entries[2].source, "Две\nстроки «в» \"кавычках\"");
  EXPECT_EQ(entries[2].translation, "");

  // In turn: a msgid without msgstr, a msgstr without msgid, a quote left open, and a line that is
  // no catalogue syntax.
  for (const char* broken : {"msgid \"a\"\n", "msgstr \"b\"\n", "msgid \"a\nmsgstr \"\"\n", "hello\n"})
    EXPECT_THROW(text::read_catalogue(broken), text::CatalogueError) << broken;
}

// The shipped English catalogue from the data root, switched to and back.
TEST(Translation, SwitchesAtOnceAndLeavesTextsWithoutAnEntryAsWritten) {
  ASSERT_EQ(text::language(), text::Language::Russian) << "the suite plays in Russian";
  EXPECT_EQ(text::tr("Новая игра"), "Новая игра");
  const unsigned before = text::language_serial();
  {
    // English lasts to the end of this block, after which the guard puts Russian back.
    fixtures::LanguageGuard english(text::Language::English);
    EXPECT_NE(text::language_serial(), before);
    EXPECT_EQ(text::tr("Новая игра"), "New game");
    EXPECT_EQ(text::tr("Мой собственный уровень"), "Мой собственный уровень") << "an author's own text";
    // The inner call has no context and returns "x"; the outer one then finds no entry for "x" and
    // returns it too.
    EXPECT_EQ(text::tr_line("line:story_intro_12", text::tr_line("", "x")), "x");
    EXPECT_EQ(text::tr_line("line:story_lighthouse_one_12", "Земля."), "Earth.");
    // The context alone is not enough: the entry's source must equal the given text, or the text
    // is shown untranslated.
    EXPECT_EQ(text::tr_line("line:story_lighthouse_one_12", "Луна."), "Луна.") << "a changed line is not shown stale";
    EXPECT_EQ(text::tr_text("Капитан\nЗемля."), "Captain\nEarth.") << "paragraphs alone, script lines too";
  }
  EXPECT_EQ(text::tr("Новая игра"), "Новая игра");
}
