#include "campaign/research_journal.hpp"

#include <algorithm>

namespace campaign {

bool ResearchJournal::add(JournalEntry entry) {
  if (contains(entry.object_id)) return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool ResearchJournal::contains(const std::string& object_id) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.object_id == object_id; });
}

std::string ResearchJournal::build_text() const {
  if (entries_.empty())
    return "Пока нет зарегистрированных находок.\n\nИспользуйте геологический сканер и осматривайте найденные объекты.";
  std::vector<std::string> sections{"Материалы текущей вылазки.\nКоординатная привязка в этой версии не выполняется."};
  int number = 1;
  for (const auto& e : entries_) {
    std::string section = std::to_string(number++) + ". " + e.title + "\nРаздел: " + e.category + "\nСтатус: " +
                          e.status + "\n\n" +
                          (e.text.empty() ? "Подробное описание отсутствует. Подойдите к участку и осмотрите его." : e.text);
    sections.push_back(std::move(section));
  }
  std::string out;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (i) out += "\n\n--------------------\n\n";
    out += sections[i];
  }
  return out;
}

}  // namespace campaign
