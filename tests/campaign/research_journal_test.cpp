/*
 * Checks the list of finds from adding entries to showing and saving them. Entries go in through
 * add, which refuses repeated ids and anything beyond the size limits, and come out as numbered
 * text from build_text or as JSON from to_data. The from_data tests hold saved data to the same
 * limits and use a callback to decide which object ids the level knows. The limits on both sides
 * have to agree, or a journal that was filled in play could be refused on loading.
 */
#include <gtest/gtest.h>
#include <string>

#include "platform/json.hpp"

#include "campaign/research_journal.hpp"

TEST(ResearchJournal, EmptyJournalShowsTheNotice) {
  EXPECT_EQ(campaign::ResearchJournal().build_text(),
            "Пока нет зарегистрированных находок.\n\nИспользуйте геологический сканер и осматривайте найденные объекты.");
}

TEST(ResearchJournal, EntriesAreNumberedInOrderAndAddedOnce) {
  campaign::ResearchJournal journal;
  EXPECT_TRUE(journal.add({"dialogue:a", "Диалог", "Первый", "Завершён", ""}));
  EXPECT_TRUE(journal.add({"dialogue:b", "Геология", "Второй", "Открыт", "Текст."}));
  // The id alone decides what counts as a repeat. The other fields differ here, and the text below
  // shows that the first entry stays as it was.
  EXPECT_FALSE(journal.add({"dialogue:a", "x", "x", "x", "x"}));
  EXPECT_EQ(journal.build_text(),
            "Материалы текущей вылазки.\nКоординатная привязка в этой версии не выполняется."
            "\n\n--------------------\n\n"
            "1. Первый\nРаздел: Диалог\nСтатус: Завершён\n\n"
            "Подробное описание отсутствует. Подойдите к участку и осмотрите его."
            "\n\n--------------------\n\n"
            "2. Второй\nРаздел: Геология\nСтатус: Открыт\n\nТекст.");
}

namespace {

// Two-byte letters tell a limit in characters from one in bytes: 20000 of them take 40000 bytes
// and must still fit.
std::string letters(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "ё";  // two bytes, one character
  return out;
}

// Plays the part of the level when a journal is loaded: "wreck" is the one object it knows.
bool level_object(const std::string& id) { return id == "wreck"; }

}  // namespace

TEST(ResearchJournal, RefusesEntriesASavedGameCouldNotHold) {
  campaign::ResearchJournal journal;
  EXPECT_TRUE(journal.add({"dialogue:a", "Диалог", letters(20000), "Завершён", letters(20000)}));
  // Each entry is one character over the limit of 20000 in a different field. For the id, the 9
  // characters of "dialogue:" plus 19992 letters make 20001.
  const campaign::JournalEntry too_long[] = {
      {"dialogue:" + letters(19992), "c", "t", "s", ""}, {"dialogue:b", letters(20001), "t", "s", ""},
      {"dialogue:c", "c", letters(20001), "s", ""},      {"dialogue:d", "c", "t", letters(20001), ""},
      {"dialogue:e", "c", "t", "s", letters(20001)},
  };
  for (const auto& entry : too_long) EXPECT_FALSE(journal.add(entry)) << entry.object_id.size();
  EXPECT_EQ(journal.entries().size(), 1u);

  campaign::ResearchJournal full;
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(full.add({"dialogue:" + std::to_string(i), "c", "t", "s", ""}));
  // The id is new and the fields are short, so the refusal comes from the cap of 10000 entries.
  EXPECT_FALSE(full.add({"dialogue:one more", "c", "t", "s", ""}));
  EXPECT_EQ(full.entries().size(), 10000u);
}

TEST(ResearchJournal, SavedEntriesComeBackInTheirOrder) {
  campaign::ResearchJournal journal;
  // Added as z, wreck, a, which is not sorted order, so a container that sorts by id would fail
  // the checks below.
  journal.add({"dialogue:z", "Диалог", "Последний по алфавиту", "Завершён", ""});
  journal.add({"wreck", "Геология", "Обломок", "Открыт", "Текст."});
  journal.add({"dialogue:a", "Диалог", "Первый по алфавиту", "Завершён", "x"});
  const platform::Json data = journal.to_data();
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(data[1].dump(),
            R"({"object_id":"wreck","category":"Геология","title":"Обломок","status":"Открыт","text":"Текст."})");
  // The callback says no to the "dialogue:" ids, yet they load: ids with that prefix do not depend
  // on the level's objects.
  const auto back = campaign::ResearchJournal::from_data(data, level_object);
  EXPECT_EQ(back.build_text(), journal.build_text());
  EXPECT_EQ(back.to_data(), data);
}

TEST(ResearchJournal, SavedJournalIsCheckedBeforeItIsTaken) {
  using platform::Json;
  // A valid entry as the starting point; each case below spoils one thing, so its message can be
  // tied to that fault. The empty text is allowed.
  const auto entry = [](const std::string& id) {
    return Json{{"object_id", id}, {"category", "c"}, {"title", "t"}, {"status", "s"}, {"text", ""}};
  };
  Json long_text = entry("dialogue:a");
  long_text["text"] = letters(20001);
  Json extra_key = entry("dialogue:a");
  extra_key["note"] = "x";
  Json number = entry("dialogue:a");
  number["status"] = 3;
  Json too_many = Json::array();
  // The ids all differ, so the count of 10001 is the one thing wrong with this list.
  for (int i = 0; i < 10001; ++i) too_many.push_back(entry("dialogue:" + std::to_string(i)));
  const struct {
    const char* what;
    Json journal;
    const char* message;
  } cases[] = {
      {"not a list", Json::object(), "Некорректный журнал"},
      {"too many entries", too_many, "Некорректный журнал"},
      {"an extra key", Json::array({extra_key}), "Некорректная запись журнала"},
      {"a number", Json::array({number}), "Некорректный текст журнала"},
      {"a text over the limit", Json::array({long_text}), "Некорректный текст журнала"},
      {"an unknown object", Json::array({entry("rock")}), "Неизвестный или повторный объект журнала"},
      {"an id twice", Json::array({entry("wreck"), entry("wreck")}), "Неизвестный или повторный объект журнала"},
  };
  for (const auto& c : cases) {
    try {
      campaign::ResearchJournal::from_data(c.journal, level_object);
      ADD_FAILURE() << c.what << ": taken";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
}
