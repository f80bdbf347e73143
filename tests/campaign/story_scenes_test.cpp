#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <set>
#include <string>

#include "campaign/story_scenes.hpp"
#include "dialogue/yarn_fixtures.hpp"

using campaign::story_scenes;
using testing::HasSubstr;

namespace {

// A story of one line per node for every scene start and boundary, less the
// nodes named in `without`.
std::string story_text(const std::set<std::string>& without) {
  std::set<std::string> names;
  for (const auto& scene : story_scenes()) {
    names.insert(scene.start);
    if (scene.boundary) names.insert(*scene.boundary);
  }
  std::string text;
  for (const auto& name : names)
    if (!without.count(name)) text += "title: " + name + "\n---\nline of " + name + "\n===\n";
  return text;
}

// The outer message and the player's message nested in it.
std::pair<std::string, std::string> failure_of(const std::set<std::string>& without) {
  try {
    campaign::check_story_program(fixtures::story_program(story_text(without)));
  } catch (const std::exception& outer) {
    try {
      std::rethrow_if_nested(outer);
    } catch (const dialogue::YarnError& inner) {
      return {outer.what(), inner.what()};
    }
    return {outer.what(), ""};
  }
  return {"", ""};
}

}  // namespace

TEST(StoryScenes, TheFourDaysHaveThirteenScenesChainedStartToBoundary) {
  const auto& scenes = story_scenes();
  ASSERT_EQ(scenes.size(), 13u);
  EXPECT_EQ(scenes.front().start, "Intro");
  EXPECT_FALSE(scenes.back().boundary);
  // Each scene ends where the next one starts.
  for (std::size_t i = 0; i + 1 < scenes.size(); ++i) EXPECT_EQ(scenes[i].boundary, scenes[i + 1].start) << i;
}

TEST(StoryScenes, EveryStartAndBoundaryMustBeANodeOfTheStory) {
  EXPECT_EQ(failure_of({}), (std::pair<std::string, std::string>{"", ""}));
  const struct {
    const char* missing;
    std::string scene;
    std::string message;
  } cases[] = {
      // The first scene that needs the node names it.
      {"Intro", "Story scene morning of day 1 (Intro to Lighthouse_One)", "Yarn: неизвестный узел Intro"},
      {"HomeAgain", "Story scene metal of day 2 (ScrapScavangers to HomeAgain)", "Yarn: неизвестная граница сцены"},
      {"TheFinalTalk", "Story scene record2 of day 4 (OldPiligrims to TheFinalTalk)", "Yarn: неизвестная граница сцены"},
  };
  for (const auto& c : cases) {
    const auto [outer, inner] = failure_of({c.missing});
    EXPECT_THAT(outer, HasSubstr(c.scene)) << c.missing;
    EXPECT_EQ(inner, c.message) << c.missing;
  }
}
