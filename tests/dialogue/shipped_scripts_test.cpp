// The scripts shipped in the data root load, and every story scene reaches
// its end on every path of choices.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "campaign/story_scenes.hpp"
#include "core/asset_paths.hpp"
#include "dialogue/yarn_dialogue.hpp"

using dialogue::YarnDialogue;

namespace {

// Walks every path of choices from the dialogue's position; returns the
// number of paths, each ending with the dialogue's end. `on_end` sees each
// finished dialogue.
int walk_every_path(YarnDialogue d, const std::function<void(const YarnDialogue&)>& on_end, int depth = 0) {
  if (depth > 50) {
    ADD_FAILURE() << "more than 50 choices on one path";
    return 0;
  }
  for (int shown = 0; shown < 500; ++shown) {
    const dialogue::Instruction* item = d.next();
    if (item == nullptr) {
      on_end(d);
      return 1;
    }
    if (item->op != dialogue::Op::Choice) continue;
    int paths = 0;
    for (std::size_t i = 0; i < item->options.size(); ++i) {
      YarnDialogue branch = d;
      branch.choose(i);
      paths += walk_every_path(branch, on_end, depth + 1);
    }
    return paths;
  }
  ADD_FAILURE() << "no end after 500 items";
  return 0;
}

}  // namespace

TEST(ShippedScripts, TheDefaultProgramAndItsFirstFileAloneLoad) {
  const auto program = std::make_shared<const dialogue::YarnProgram>();
  EXPECT_TRUE(program->has_node("Intro"));
  // Saved conversations are fingerprinted from the first file alone, so it
  // must not reach into the second.
  const dialogue::YarnProgram first(asset_paths::catalogue().DIALOGS_DIR / "LightHouseV2.yarn");
  EXPECT_TRUE(first.has_node("Intro"));
  EXPECT_GT(walk_every_path(YarnDialogue("Intro", program), [](const YarnDialogue&) {}), 0);
}

TEST(ShippedScripts, EveryStorySceneEndsOnEveryPath) {
  const auto story = std::make_shared<const dialogue::FinalYarnProgram>();
  ASSERT_NO_THROW(campaign::check_story_program(story));
  for (const auto& scene : campaign::story_scenes()) {
    std::vector<std::string> stop_before;
    if (scene.boundary) stop_before.push_back(*scene.boundary);
    const int paths = walk_every_path(YarnDialogue(scene.start, story, stop_before), [&](const YarnDialogue& d) {
      // A scene ends at its own boundary or by its end, never inside another scene.
      for (const auto& other : campaign::story_scenes()) {
        if (other.start == scene.start) continue;
        EXPECT_EQ(std::count(d.visited.begin(), d.visited.end(), other.start), 0) << scene.start << " enters " << other.start;
      }
    });
    EXPECT_GT(paths, 0) << scene.start;
  }
}

TEST(ShippedScripts, TheFinalTalkCanSetEitherEndingOrLeaveTheChoice) {
  const auto story = std::make_shared<const dialogue::FinalYarnProgram>();
  std::set<int> endings;
  walk_every_path(YarnDialogue("TheFinalTalk", story), [&](const YarnDialogue& d) { endings.insert(d.variables.at("Ending")); });
  EXPECT_EQ(endings, (std::set<int>{0, 1, 2}));
}
