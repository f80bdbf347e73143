/*
 * Converts the set of completed dialogue ids to a JSON object and back. `auto_last_id` is in
 * neither direction, so a record read from a save starts without it.
 */
#include "dialogue/object_dialogues.hpp"

#include "progress/section_fields.hpp"

namespace dialogue {

platform::Json ObjectDialogues::to_data() const {
  // Made as an array from the start, so an empty set is saved as [] and not as null.
  platform::Json ids = platform::Json::array();
  for (const auto& id : completed) ids.push_back(id);
  platform::Json out = platform::Json::object();
  out["completed"] = std::move(ids);
  return out;
}

ObjectDialogues ObjectDialogues::from_data(const platform::Json* data) {
  ObjectDialogues out;
  if (!data || data->is_null()) return out;
  static const std::string message = "Некорректный список завершённых диалогов.";
  if (!data->is_object()) throw progress::SectionError(message);
  for (auto& id : progress::read_string_list(*data, "completed", MAX_COMPLETED, MAX_ID_LENGTH, message))
    out.completed.insert(std::move(id));
  return out;
}

}  // namespace dialogue
