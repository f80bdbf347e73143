#pragma once
// The campaign's story scenes: stretches of the story script, each opened at
// its start node and ended by a jump to its boundary node. The story program
// is checked against this table when the campaign level starts, so a missing
// node stops the start instead of a scene in the middle of play.

#include <optional>
#include <string>
#include <vector>

#include "dialogue/yarn_program.hpp"

namespace campaign {

// The campaign runs only on the level of this id.
inline constexpr const char* CAMPAIGN_LEVEL_ID = "tessaril_campaign";

struct StoryScene {
  std::string pending;  // the campaign's name of the open scene
  int day;
  std::string start;
  std::optional<std::string> boundary;  // none: the scene ends by <<stop>> or its last node
};

// Every scene of the four days, in the order the story runs.
const std::vector<StoryScene>& story_scenes();

// Starts every scene as the campaign would, so a missing start node or
// boundary raises the same error it would raise in play, with the scene named
// around it.
void check_story_program(const std::shared_ptr<const dialogue::YarnProgram>& program);

}  // namespace campaign
