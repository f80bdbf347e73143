#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "campaign/story_scenes.hpp"
#include "game/level_game.hpp"
#include "support/level_fixtures.hpp"

using game::LevelGame;
using testing::HasSubstr;

namespace {

class DialogueScriptsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // A fixture level; `campaign` gives it the campaign level's id.
  static levels::Level level(fixtures::Json objects, bool campaign = false) {
    fixtures::Json document = fixtures::level_document(std::move(objects));
    if (campaign) document["id"] = campaign::CAMPAIGN_LEVEL_ID;
    return levels::level_from_dict(document);
  }
  static fixtures::Json talker(const std::string& type, const std::string& id, double x, const std::string& node) {
    return fixtures::object(type, id, x, 60.0, {{"dialogue_node", node}});
  }
};

}  // namespace

TEST_F(DialogueScriptsTest, UnknownObjectNodesStopTheStartSortedAndOnce) {
  for (const bool campaign : {false, true}) {
    try {
      LevelGame game(level(fixtures::Json::array({talker("beacon", "a", 20, "Zeta"), talker("debris", "b", 30, "Alpha"),
                                                  talker("beacon", "c", 40, "Zeta"), talker("beacon", "d", 60, "Intro")}),
                           campaign));
      ADD_FAILURE() << "started, campaign " << campaign;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Unknown dialogue node(s): Alpha, Zeta") << "campaign " << campaign;
    }
  }
}

TEST_F(DialogueScriptsTest, EachLevelLoadsTheScriptsItUses) {
  const struct {
    const char* name;
    bool campaign;
    fixtures::Json objects;
    bool default_program, story_program;
  } cases[] = {
      {"a free level: the default program", false, fixtures::Json::array(), true, false},
      {"the campaign: the story program", true, fixtures::Json::array(), false, true},
      {"the campaign with a talking object: both", true, fixtures::Json::array({talker("beacon", "a", 20, "Intro")}), true,
       true},
  };
  for (const auto& c : cases) {
    LevelGame game(level(c.objects, c.campaign));
    const auto& programs = game.dialogue_programs();
    EXPECT_EQ(programs.default_program != nullptr, c.default_program) << c.name;
    ASSERT_EQ(programs.story_program != nullptr, c.story_program) << c.name;
    if (programs.story_program) {
      EXPECT_EQ(programs.story_program->id(), "final_v1");
    }
  }
}

TEST_F(DialogueScriptsTest, APendingNodeTheScriptsLackIsRefusedWithTheScriptsWords) {
  for (const bool campaign : {false, true}) {
    LevelGame game(level(fixtures::Json::array(), campaign));
    game.frame().dialog_node_pending = "Nowhere";
    testing::internal::CaptureStdout();
    game.update(0.0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(game.frame().dialog_node_pending);
    ASSERT_TRUE(game.message_shown());
    EXPECT_EQ(game.state().message_panel->title(), "Диалог не открыт");
    EXPECT_EQ(game.state().message_panel->text(), "Yarn: неизвестный узел Nowhere");
    EXPECT_THAT(log, HasSubstr("[DIALOG PENDING] Nowhere\n"));
    EXPECT_THAT(log, HasSubstr("\n[DIALOG] ERROR: Yarn: неизвестный узел Nowhere\n"));
    // The campaign had no use for the default program until now.
    EXPECT_NE(game.dialogue_programs().default_program, nullptr);
  }
}
