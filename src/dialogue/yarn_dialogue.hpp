#pragma once
// One running Yarn dialogue: where it stands in its program, the nodes it has
// entered, the choice it waits for and its own copy of the story variables.
// It can be saved and restored exactly, the awaited choice included.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogue/story_variables.hpp"
#include "dialogue/yarn_program.hpp"
#include "platform/json.hpp"

namespace dialogue {

class YarnDialogue {
 public:
  // More instructions than this in one call without anything to show is a
  // runaway loop of jumps and gotos.
  static constexpr int MAX_STEPS = 1000;
  // Every program used with saved dialogues has this node: a restore starts
  // there before taking the saved position.
  static constexpr const char* RESTORE_NODE = "Intro";

  // Starts at `node`. A null program means the default program, loaded now.
  // `stop_before` are scene boundaries: a jump to one ends the dialogue
  // instead. Raises YarnError for bad variables, an unknown node or an
  // unknown boundary.
  explicit YarnDialogue(const std::string& node, std::shared_ptr<const YarnProgram> program = nullptr,
                        std::vector<std::string> stop_before = {}, const StoryVariables& variables = {});

  std::shared_ptr<const YarnProgram> program;
  StoryVariables variables;
  std::size_t pc = 0;
  std::vector<std::string> visited;
  std::optional<std::size_t> waiting;
  std::vector<std::string> stop_before;

  // Runs until there is something to show: a "say" or a "choice"
  // instruction, or null once the dialogue has ended. The pointer stays
  // valid while the program lives.
  const Instruction* next();
  // Answers the awaited choice with its option at `index` (from 0).
  void choose(std::size_t index);

  bool is_story() const { return program->id() == FinalYarnProgram::ID; }

  platform::Json to_data() const;
  // A dialogue from its saved form. The programs are the ones to resume in;
  // a null one is loaded from the dialogs folder when the data needs it.
  // Every fault of the data raises progress::SectionError with the player's
  // message; a fault of the script itself stays a YarnError.
  static YarnDialogue restore(const platform::Json& data, std::shared_ptr<const YarnProgram> default_program = nullptr,
                              std::shared_ptr<const YarnProgram> story_program = nullptr);

 private:
  bool is_boundary(const std::string& node) const;
};

}  // namespace dialogue
