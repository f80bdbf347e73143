/*
 * Holds findings in the order they came, with at most one per object id when they arrive through
 * add(), and turns them into display text or a saved array. The limits that add() applies come
 * from the progress code, which also checks a journal being loaded. Entries are stored
 * untranslated, and build_text() translates them each time it is called.
 */
#include "campaign/research_journal.hpp"

#include <algorithm>

#include "core/translation.hpp"
#include "progress/level_progress.hpp"
#include "platform/text.hpp"

namespace campaign {

namespace {

constexpr const char* EMPTY_NOTICE =
    "Пока нет зарегистрированных находок.\n\nИспользуйте геологический сканер и осматривайте найденные объекты.";
constexpr const char* HEADER = "Материалы текущей вылазки.\nКоординатная привязка в этой версии не выполняется.";
constexpr const char* NO_DESCRIPTION = "Подробное описание отсутствует. Подойдите к участку и осмотрите его.";
constexpr const char* SEPARATOR = "\n\n--------------------\n\n";

// Length is measured with utf8_length because size() would count a Cyrillic letter as two bytes. A
// text exactly at the limit still fits.
bool fits_saved_form(const JournalEntry& e) {
  for (const std::string* text : {&e.object_id, &e.category, &e.title, &e.status, &e.text})
    if (platform::utf8_length(*text) > progress::MAX_JOURNAL_TEXT) return false;
  return true;
}

}  // namespace

bool ResearchJournal::add(JournalEntry entry) {
  // A refusal leaves the journal as it was: an entry with a known id does not update the stored
  // one, and a full journal drops the newcomer, not the oldest.
  if (contains(entry.object_id) || entries_.size() >= progress::MAX_JOURNAL_ENTRIES || !fits_saved_form(entry))
    return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool ResearchJournal::contains(const std::string& object_id) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.object_id == object_id; });
}

std::string ResearchJournal::build_text() const {
  using text::tr;
  if (entries_.empty()) return tr(EMPTY_NOTICE);
  std::string out = tr(HEADER);
  int number = 1;
  // Entries keep the Russian source (saves hold it); they are shown in the
  // language of the moment.
  for (const auto& e : entries_) {
    out += SEPARATOR;
    // Numbers follow position, starting at 1, and are not stored in the entry.
    out += text::fill(tr("{number}. {title}\nРаздел: {category}\nСтатус: {status}\n\n{text}"),
                      {{"number", std::to_string(number++)},
                       {"title", tr(e.title)},
                       {"category", tr(e.category)},
                       {"status", tr(e.status)},
                       {"text", e.text.empty() ? tr(NO_DESCRIPTION) : text::tr_text(e.text)}});
  }
  return out;
}

platform::Json ResearchJournal::to_data() const {
  platform::Json out = platform::Json::array();
  for (const auto& e : entries_) {
    platform::Json item = platform::Json::object();
    item["object_id"] = e.object_id;
    item["category"] = e.category;
    item["title"] = e.title;
    item["status"] = e.status;
    item["text"] = e.text;
    out.push_back(std::move(item));
  }
  return out;
}

ResearchJournal ResearchJournal::from_data(const platform::Json& journal,
                                           const std::function<bool(const std::string&)>& is_level_object) {
  // This has to come first: the loop below reads fields with at() and get() and fills entries_
  // directly, without the tests in add().
  progress::check_journal(journal, is_level_object);
  ResearchJournal out;
  for (const auto& item : journal)
    out.entries_.push_back({item.at("object_id").get<std::string>(), item.at("category").get<std::string>(),
                            item.at("title").get<std::string>(), item.at("status").get<std::string>(),
                            item.at("text").get<std::string>()});
  return out;
}

}  // namespace campaign
