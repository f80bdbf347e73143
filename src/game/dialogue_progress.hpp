#pragma once
// The dialogue side of a saved outing: the conversation on screen (down to
// the character being typed and the choice awaited), whether the input hint
// was seen, whose dialogues are finished and whose is open. A conversation
// resumes only in the very script it was saved with: the section carries the
// script's digest, and a changed script refuses the restore.

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "dialogue/yarn_program.hpp"
#include "platform/json.hpp"
#include "ui/dialog_panel.hpp"

namespace game {

inline constexpr int DIALOGUE_SECTION_VERSION = 2;
inline constexpr std::size_t MAX_SAVED_DIALOGUE_CHARS = 1000000;
inline constexpr std::size_t MAX_COMPLETED_DIALOGUES = 10000;

// The scripts' digests, taken from the bytes read when the game loads its
// programs, and what the first default file holds when compiled alone.
struct ScriptDigests {
  std::string story;       // FinalFinal.yarn
  std::string first_file;  // LightHouseV2.yarn alone
  std::string both;        // both default files, each after its length
  // The first file compiled alone; when that fails, every default dialogue
  // is digested over both files.
  bool first_compiles = false;
  std::size_t first_code_size = 0;
  std::set<std::string> first_nodes;
};
ScriptDigests digest_scripts();

// The digest of the script a saved dialogue runs in (its `yarn` state; null
// for none): the story's file, the first default file alone when the
// dialogue lies wholly in it, else both default files with their lengths.
std::string program_hash(const platform::Json& yarn_state, const ScriptDigests& digests);

// The `dialogue` section for the panel, the finished dialogues and the open one.
platform::Json pack_dialogue(const ui::DialogPanel& panel, const std::set<std::string>& completed,
                             const std::optional<std::string>& active_object_id, const ScriptDigests& digests);

struct DialogueRestore {
  bool present = false;  // the document had the section
  platform::Json state;  // the panel's saved form; null: no conversation
  bool hint_seen = false;
  std::set<std::string> completed;
  std::optional<std::string> active_object_id;
};

// Checks a whole progress document's `dialogue` section in order and
// restores it into `panel` (a fresh one); raises progress::ProgressError
// with the player's message. The programs are the ones a saved script
// resumes in.
DialogueRestore restore_dialogue(const platform::Json& document, ui::DialogPanel& panel,
                                 std::shared_ptr<const dialogue::YarnProgram> default_program,
                                 std::shared_ptr<const dialogue::YarnProgram> story_program,
                                 const ScriptDigests& digests);

}  // namespace game
