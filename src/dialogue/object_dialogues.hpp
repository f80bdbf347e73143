#pragma once
// What play remembers about the dialogues of level objects: which have been
// completed (saved with the outing) and which object's automatic dialogue
// started last (so it does not start again while the player stays in range).

#include <optional>
#include <set>
#include <string>

#include "platform/json.hpp"

namespace dialogue {

struct ObjectDialogues {
  // At most this many completed dialogues are read back from a save.
  static constexpr std::size_t MAX_COMPLETED = 10000;
  static constexpr std::size_t MAX_ID_LENGTH = 200;

  std::set<std::string> completed;
  std::optional<std::string> auto_last_id;

  bool is_completed(const std::string& object_id) const { return completed.count(object_id) != 0; }

  // The saved form: {"completed": [ids in sorted order]}.
  platform::Json to_data() const;
  // Absent (or null) data gives a fresh record; anything malformed is refused
  // with progress::SectionError.
  static ObjectDialogues from_data(const platform::Json* data);
};

}  // namespace dialogue
