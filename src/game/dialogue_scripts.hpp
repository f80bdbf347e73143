#pragma once
// The dialogue scripts a level plays with, loaded and checked once when the
// level game is built: a bad or missing script stops the start with its
// message, never a conversation in the middle of play.

#include <memory>
#include <string>

#include "dialogue/yarn_program.hpp"
#include "levels/level_world.hpp"

namespace game {

struct DialoguePrograms {
  // LightHouseV2.yarn and Day3.yarn; null while nothing on the level needs it.
  std::shared_ptr<const dialogue::YarnProgram> default_program;
  // FinalFinal.yarn, on the campaign level only.
  std::shared_ptr<const dialogue::YarnProgram> story_program;
};

// A free level loads the default program: its objects' dialogue nodes and the
// briefing's "Intro" must be there. The campaign loads the story program,
// whose every scene must be able to start, and the default program only when
// its objects name dialogue nodes. Raises "Unknown dialogue node(s): …" for
// missing object nodes, and the script's own error (with the file and node
// around it in the log) for a fault of a script.
DialoguePrograms load_level_dialogues(const levels::LevelWorld& world, const std::string& level_id);

// The default program, loaded now if the level did not need it at start.
std::shared_ptr<const dialogue::YarnProgram> default_program(DialoguePrograms& programs);

}  // namespace game
