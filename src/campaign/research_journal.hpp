#pragma once
// The research journal: numbered findings of the current game, shown with J
// and saved with the game's progress.

#include <functional>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace campaign {

struct JournalEntry {
  std::string object_id;  // a level object's id, or "dialogue:…" for a dialogue reward
  std::string category;
  std::string title;
  std::string status;
  std::string text;  // empty: the view says there is no description yet
};

class ResearchJournal {
 public:
  // Adds an entry unless its id is already there or the entry would not fit
  // a saved game (too many entries, a text over the limit): a journal that
  // could not be saved would make every later save fail. True when added.
  bool add(JournalEntry entry);
  bool contains(const std::string& object_id) const;
  const std::vector<JournalEntry>& entries() const { return entries_; }
  // The text the J view shows under "Журнал исследований".
  std::string build_text() const;

  // The saved form: the entries in order, each with exactly its five texts.
  platform::Json to_data() const;
  // The journal of a saved `journal` section, its entries in the saved
  // order; every limit of the saved form is checked first and the first
  // fault raises progress::ProgressError with the player's message.
  static ResearchJournal from_data(const platform::Json& journal,
                                   const std::function<bool(const std::string&)>& is_level_object);

 private:
  std::vector<JournalEntry> entries_;  // in the order they were added
};

}  // namespace campaign
