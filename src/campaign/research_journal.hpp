#pragma once
// The research journal: numbered findings of the current game, shown with J.

#include <string>
#include <vector>

namespace campaign {

struct JournalEntry {
  std::string object_id;
  std::string category;
  std::string title;
  std::string status;
  std::string text;
};

class ResearchJournal {
 public:
  // Adds an entry unless its id is already there; true when added.
  bool add(JournalEntry entry);
  bool contains(const std::string& object_id) const;
  const std::vector<JournalEntry>& entries() const { return entries_; }
  std::string build_text() const;

 private:
  std::vector<JournalEntry> entries_;  // in the order they were added
};

}  // namespace campaign
