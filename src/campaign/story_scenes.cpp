/*
 * Holds the fixed table of story stretches and proves, before play, that each one can be opened.
 * The check walks the table, builds a short-lived dialogue per row with the row's boundary as a
 * stop node, and turns a refusal into an error that names the scene. Each boundary in the table is
 * the start of the next row, so renaming a node means editing both rows.
 */
#include "campaign/story_scenes.hpp"

#include <exception>
#include <stdexcept>

#include "dialogue/yarn_dialogue.hpp"

namespace campaign {

const std::vector<StoryScene>& story_scenes() {
  // "morning" and "evening" recur from day to day, so a row is identified by pending and day
  // together.
  static const std::vector<StoryScene> scenes = {
      {"morning", 1, "Intro", "Lighthouse_One"},
      {"ice1", 1, "Lighthouse_One", "BackOnBase"},
      {"evening", 1, "BackOnBase", "DayTwo"},
      {"morning", 2, "DayTwo", "ScrapScavangers"},
      {"metal", 2, "ScrapScavangers", "HomeAgain"},
      {"evening", 2, "HomeAgain", "DayThree"},
      {"morning", 3, "DayThree", "TheSecondLightHouse"},
      {"beacon2", 3, "TheSecondLightHouse", "CruelBase"},
      {"record1", 3, "CruelBase", "BaseAgain"},
      {"evening", 3, "BaseAgain", "DayFour"},
      {"morning", 4, "DayFour", "OldPiligrims"},
      {"record2", 4, "OldPiligrims", "TheFinalTalk"},
      {"evening", 4, "TheFinalTalk", std::nullopt},
  };
  return scenes;
}

void check_story_program(const std::shared_ptr<const dialogue::YarnProgram>& program) {
  for (const auto& scene : story_scenes()) {
    std::vector<std::string> stop_before;
    if (scene.boundary) stop_before.push_back(*scene.boundary);
    try {
      // The dialogue is discarded at once; only whether its constructor throws matters here.
      dialogue::YarnDialogue(scene.start, program, stop_before);
    } catch (const dialogue::YarnError&) {
      // The player's message does not name the boundary; the log does.
      std::throw_with_nested(std::runtime_error("Story scene " + scene.pending + " of day " +
                                                std::to_string(scene.day) + " (" + scene.start + " to " +
                                                scene.boundary.value_or("the end") + ") cannot start"));
    }
  }
}

}  // namespace campaign
