#include <gtest/gtest.h>

#include "campaign/research_journal.hpp"

TEST(ResearchJournal, EmptyJournalShowsTheNotice) {
  EXPECT_EQ(campaign::ResearchJournal().build_text(),
            "Пока нет зарегистрированных находок.\n\nИспользуйте геологический сканер и осматривайте найденные объекты.");
}

TEST(ResearchJournal, EntriesAreNumberedInOrderAndAddedOnce) {
  campaign::ResearchJournal journal;
  EXPECT_TRUE(journal.add({"dialogue:a", "Диалог", "Первый", "Завершён", ""}));
  EXPECT_TRUE(journal.add({"dialogue:b", "Геология", "Второй", "Открыт", "Текст."}));
  EXPECT_FALSE(journal.add({"dialogue:a", "x", "x", "x", "x"}));
  EXPECT_EQ(journal.build_text(),
            "Материалы текущей вылазки.\nКоординатная привязка в этой версии не выполняется."
            "\n\n--------------------\n\n"
            "1. Первый\nРаздел: Диалог\nСтатус: Завершён\n\n"
            "Подробное описание отсутствует. Подойдите к участку и осмотрите его."
            "\n\n--------------------\n\n"
            "2. Второй\nРаздел: Геология\nСтатус: Открыт\n\nТекст.");
}
