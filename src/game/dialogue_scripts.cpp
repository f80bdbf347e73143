#include "game/dialogue_scripts.hpp"

#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "campaign/story_scenes.hpp"
#include "dialogue/yarn_dialogue.hpp"
#include "platform/text.hpp"

namespace game {

namespace {

// The node a free level's briefing opens.
constexpr const char* BRIEFING_NODE = "Intro";

// Loads a program; a fault of its script keeps the player's message and gets
// the file and node around it for the log.
template <class Program>
std::shared_ptr<const dialogue::YarnProgram> load(const char* what) {
  std::shared_ptr<const dialogue::YarnProgram> program;
  try {
    program = std::make_shared<const Program>();
  } catch (const dialogue::YarnError& e) {
    std::throw_with_nested(std::runtime_error(std::string("Dialogue script of the ") + what +
                                              " cannot be used: " + e.where()));
  }
  std::cout << "[YARN] Loaded: " << what << " nodes: " << program->nodes.size() << std::endl;
  return program;
}

}  // namespace

DialoguePrograms load_level_dialogues(const levels::LevelWorld& world, const std::string& level_id) {
  DialoguePrograms programs;
  const bool campaign = level_id == campaign::CAMPAIGN_LEVEL_ID;
  // Each node with the objects that ask for it, for the message.
  std::map<std::string, std::vector<std::string>> names;
  for (const auto& object : world.interactive_objects)
    if (!object->dialogue_node.empty()) names[object->dialogue_node].push_back(object->object_id);

  if (campaign) {
    programs.story_program = load<dialogue::FinalYarnProgram>("story program");
    campaign::check_story_program(programs.story_program);
  }
  if (!campaign || !names.empty()) {
    programs.default_program = load<dialogue::YarnProgram>("default program");
    if (!campaign) names[BRIEFING_NODE].push_back("the briefing");
    std::vector<std::string> missing;
    for (const auto& [name, askers] : names)
      if (!programs.default_program->has_node(name))
        missing.push_back(name + " (asked for by " + platform::join(askers, ", ") + ")");
    if (!missing.empty()) throw std::runtime_error("Unknown dialogue node(s): " + platform::join(missing, ", "));
  }
  return programs;
}

std::shared_ptr<const dialogue::YarnProgram> default_program(DialoguePrograms& programs) {
  if (!programs.default_program) programs.default_program = load<dialogue::YarnProgram>("default program");
  return programs.default_program;
}

}  // namespace game
