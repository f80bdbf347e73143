/*
 * These tests run a real LevelGame, started without its menu, and follow dialogue from the level's
 * data to the end of a conversation. The first group checks which scripts a level loads and how
 * unknown node names are refused; the second plays conversations with a beacon beside the spawn. A
 * request, or E near a talking object, only makes a node pending; the next update opens it or
 * reports the failure, so an update has to come between asking and checking. Injected keys reach
 * the game through handle_events, and the second fixture replaces the game's clock with a number
 * it advances by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "campaign/story_scenes.hpp"
#include "platform/image.hpp"
#include "game/level_game.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"

using game::LevelGame;
using testing::HasSubstr;

namespace {

class DialogueScriptsTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver the environment has already chosen; otherwise SDL's dummy
  // drivers let the tests run with no screen or sound device. This has to happen before the first
  // game opens its display.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // A fixture level; `campaign` gives it the campaign level's id.
  static levels::Level level(fixtures::Json objects, bool campaign = false) {
    return levels::level_from_dict(campaign ? fixtures::campaign_document(std::move(objects))
                                            : fixtures::level_document(std::move(objects)));
  }
  static fixtures::Json talker(const std::string& type, const std::string& id, double x, const std::string& node) {
    return fixtures::object(type, id, x, 60.0, {{"dialogue_node", node}});
  }
};

}  // namespace

// Zeta is asked for first and twice, yet it must come after Alpha and appear once, naming both
// objects that want it. Intro exists, so object d must not show up in the message.
TEST_F(DialogueScriptsTest, UnknownObjectNodesStopTheStartSortedAndOnce) {
  for (const bool campaign : {false, true}) {
    try {
      // Construction and start both sit inside the try, so the refusal may come from either; the
      // failure below is reached only when neither throws.
      LevelGame game(level(fixtures::Json::array({talker("beacon", "a", 20, "Zeta"), talker("debris", "b", 30, "Alpha"),
                                                  talker("beacon", "c", 40, "Zeta"), talker("beacon", "d", 60, "Intro")}),
                           campaign));
      game.session().start_without_menu(game);
      ADD_FAILURE() << "started, campaign " << campaign;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Unknown dialogue node(s): Alpha (asked for by b), Zeta (asked for by a, c)") << "campaign " << campaign;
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
    game.session().start_without_menu(game);
    // A null pointer in programs means that script was not loaded, which is what the two
    // expectation columns of the table describe.
    const auto& programs = game.play().talk().programs();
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
    game.session().start_without_menu(game);
    game.play().talk().request("Nowhere", std::nullopt);
    // Capturing starts after the level has, so the log holds only what the update prints.
    testing::internal::CaptureStdout();
    // No time needs to pass for a pending node to be handled, so a step of zero is enough.
    game.update(0.0);
    const std::string log = testing::internal::GetCapturedStdout();
    // A refused node is also dropped from pending, so it is not left there for the next update.
    EXPECT_FALSE(game.play().talk().pending_node());
    ASSERT_TRUE(game.view().message_open());
    EXPECT_EQ(game.view().panels.message->title(), "Диалог не открыт");
    EXPECT_EQ(game.view().panels.message->text(), "Yarn: неизвестный узел Nowhere");
    EXPECT_THAT(log, HasSubstr("[DIALOG PENDING] Nowhere\n"));
    EXPECT_THAT(log, HasSubstr("\n[DIALOG] ERROR: Yarn: неизвестный узел Nowhere\n"));
    // The campaign had no use for the default program until now.
    EXPECT_NE(game.play().talk().programs().default_program, nullptr);
  }
}

namespace {

// A level with one talking beacon beside the spawn, driven by hand: its own
// clock, events injected as if from the window.
class ObjectDialogueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Sets the node on its own copy of the options, so each beacon made here speaks the same
  // dialogue whatever the test passes. At x = 52 it stands 2 m from the spawn at (50, 40), within
  // the 2.5 m reach, so E works without walking. Calling it again replaces the previous game.
  void make(fixtures::Json extra) {
    extra["dialogue_node"] = "Polygon_Beacon_Two";
    game = std::make_unique<LevelGame>(
        fixtures::make_level(fixtures::Json::array({fixtures::object("beacon", "b", 52.0, 40.0, extra)})));
    game->session().start_without_menu(*game);
    // The clock reads the fixture's member at each call, so changing now is all a test does to
    // pass time for it.
    game->clock = [this] { return now; };
  }
  void send(platform::Event::Type type, platform::Key k) {
    game->input().inject(fixtures::key_event(type, k));
    game->handle_events();
  }
  // Moves the clock on by a second first, so no two taps share a moment, and leaves E released at
  // the end.
  void tap_e() {
    now += 1.0;
    send(platform::Event::Type::KeyDown, platform::Key::E);
    send(platform::Event::Type::KeyUp, platform::Key::E);
  }
  // Looks the beacon up at each call instead of keeping a reference, because make replaces the
  // whole game.
  levels::RuntimeObject& beacon() { return *game->play().world().objects.find("b"); }

  // Declared before game, so it is destroyed after it and outlives the clock that reads it.
  double now = 10.0;
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(ObjectDialogueTest, EOpensTheDialogueAndItsEndRewardsOnceAndLatchesE) {
  // The beacon starts off so that each later change can be told apart: the dialogue's effect turns
  // it on, and the last tap of E turns it off again.
  make({{"state", "off"},
        {"dialogue_once", true},
        {"dialogue_journal", {{"title", "Маяк"}}},
        {"dialogue_effect", {{"beacon_state", "on"}}}});
  send(platform::Event::Type::KeyDown, platform::Key::E);
  EXPECT_EQ(game->play().talk().pending_node(), "Polygon_Beacon_Two");
  game->update(1.0 / 60);
  ASSERT_TRUE(game->play().talk().shown());
  EXPECT_EQ(game->play().talk().object_id(), "b");
  // The world stands still while the conversation is on.
  const auto before = game->play().player().position;
  // With walking at 3 m/s, these 0.05 s would carry the player 0.15 m east if the world were
  // running.
  send(platform::Event::Type::KeyDown, platform::Key::D);
  game->update(0.05);
  EXPECT_EQ(game->play().player().position.x, before.x);
  send(platform::Event::Type::KeyUp, platform::Key::D);
  // E has been down since it opened the dialogue; letting it go makes the first KeyDown in the
  // loop a new press.
  send(platform::Event::Type::KeyUp, platform::Key::E);

  int presses = 0;
  // The limit of 20 ends the loop if the conversation never closes; the assertion after it then
  // reports that.
  while (game->play().talk().shown() && presses < 20) {
    ++presses;
    now += 1.0;
    send(platform::Event::Type::KeyDown, platform::Key::E);
    // The release is left out after the press that closes the dialogue, so E is still held for the
    // latch check further down.
    if (game->play().talk().shown()) send(platform::Event::Type::KeyUp, platform::Key::E);
  }
  ASSERT_FALSE(game->play().talk().shown());
  EXPECT_EQ(presses, 8) << "four lines, each typed out and then left";
  EXPECT_TRUE(beacon().dialogue_completed);
  EXPECT_EQ(beacon().beacon_state, levels::BeaconState::On);
  EXPECT_EQ(game->play().bundle().research_journal.entries().size(), 1u);
  EXPECT_FALSE(game->play().talk().object_id());

  // E still held from the closing press: nothing happens until it is released.
  game->update(1.0 / 60);
  EXPECT_FALSE(game->play().try_interact());
  send(platform::Event::Type::KeyUp, platform::Key::E);
  game->update(1.0 / 60);
  // A once-only dialogue is over: E now switches the beacon instead.
  tap_e();
  EXPECT_FALSE(game->play().talk().pending_node());
  EXPECT_EQ(beacon().beacon_state, levels::BeaconState::Off);
}

TEST_F(ObjectDialogueTest, OnceOnlyRules) {
  const struct {
    const char* name;
    bool once, auto_start;
    bool offered_after;  // by E, or by coming near for the automatic kind
  } cases[] = {
      {"once by E", true, false, false},
      {"repeatable by E", false, false, true},
      {"once automatic", true, true, false},
      {"repeatable automatic", false, true, true},
  };
  for (const auto& c : cases) {
    make({{"dialogue_once", c.once}, {"dialogue_auto", c.auto_start}});
    // Completes the dialogue without opening it, since only what is offered afterwards matters
    // here.
    game->play().talk().finish_object_dialogue("b");
    // No release of E is sent in this test, so the latch is cleared by hand; if set, it would make
    // try_interact refuse and hide the result.
    game->play().memory().interact_latched = false;
    game->play().player().position = {60.0, 40.0};  // away, then back in range
    // This update lets the game notice that the player has left: x = 60 is 8 m from the beacon, x
    // = 50 only 2 m. An automatic dialogue starts again only after such a departure.
    game->update(0.0);
    game->play().player().position = {50.0, 40.0};
    if (c.auto_start)
      game->update(0.0);
    else
      game->play().try_interact();
    EXPECT_EQ(game->play().talk().pending_node().has_value(), c.offered_after) << c.name;
  }
}

TEST_F(ObjectDialogueTest, ADialogueStartedByNodeNameRunsWithoutAnObject) {
  make({});
  // Intro is not the beacon's own node, so the conversation can only come from this request.
  game->play().talk().request("Intro", std::nullopt);
  testing::internal::CaptureStdout();
  game->update(0.0);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_THAT(log, HasSubstr("[DIALOG PENDING] Intro\n"));
  ASSERT_TRUE(game->play().talk().shown());
  EXPECT_FALSE(game->play().talk().object_id());
  // Esc goes on past the dialogue; the conversation stays.
  send(platform::Event::Type::KeyDown, platform::Key::Escape);
  EXPECT_TRUE(game->play().talk().shown());
}

TEST_F(ObjectDialogueTest, TheOpenDialogueHidesTheMagneticPanel) {
  make({});
  game->play().talk().request("Polygon_Beacon_Two", std::nullopt);
  game->update(0.0);
  ASSERT_TRUE(game->play().talk().shown());
  // Returns the raw pixels of a whole frame, drawn with the magnetic panel switched on or off.
  auto frame_with_panel = [&](bool visible) {
    game->view().panels.magnetic->visible = visible;
    game->draw();
    return platform::Image::from_surface(game->screen()).bytes();
  };
  // C++ leaves the order of the two calls open; it does not matter, because each sets the panel's
  // visibility itself before drawing.
  EXPECT_EQ(frame_with_panel(true), frame_with_panel(false));
  game->play().bundle().dialog_panel->close();
  // Gives the equality above its meaning: a panel that never drew anything would pass that check
  // too.
  EXPECT_NE(frame_with_panel(true), frame_with_panel(false)) << "without the dialogue the panel shows";
}
