// The campaign's radio and journal in a running game: talks start by place
// while the player walks on, stay heard after F9, and J lists the walk's finds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "campaign/campaign.hpp"
#include "game/level_game.hpp"
#include "support/campaign_clicks.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"
#include "support/process_runner.hpp"

using campaign::Phase;
using game::LevelGame;
using platform::Event;
using platform::Key;

namespace {

// The fixture campaign (base and spawn at (50, 40), the ice crater at
// (20, 25)) with one radio zone east of the base's circle; saves go to a
// folder of the test's own.
class RadioGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void SetUp() override {
    fixtures::Json document = fixtures::campaign_document();
    document["radio"] = fixtures::Json::array({{{"id", "d1_leave"},
                                                {"position", {58.0, 40.0}},
                                                {"radius", 3.0},
                                                {"node", "Radio_D1_Leave"},
                                                {"days", {1}},
                                                {"leg", "out"}}});
    game = std::make_unique<LevelGame>(levels::level_from_dict(document));
    game->session().start_without_menu(*game);
    game->progress_store = progress::ProgressStore(folder.path());
    game->clock = [this] { return now; };
    // The first morning's talk, then the walk.
    click_action(campaign::PanelActionKind::Talk);
    for (int presses = 0; game->play().talk().shown() && presses < 400; ++presses) {
      press(game->play().bundle().dialog_panel->choices().empty() ? Key::E : Key::Num1);
      game->update(0.05);
    }
    click_action(campaign::PanelActionKind::Start);
    game->update(0.05);
    ASSERT_EQ(game->play().campaign().state().phase, Phase::Active);
  }

  void send(const Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  void press(Key key) {
    now += 1.0;
    send(fixtures::key_event(Event::Type::KeyDown, key));
    send(fixtures::key_event(Event::Type::KeyUp, key));
    game->update(0.0);
  }
  void click_action(campaign::PanelActionKind action) {
    game->draw();
    const auto click = fixtures::campaign_button_click(game->play().campaign(), action);
    ASSERT_TRUE(click) << "no button " << campaign::panel_action_name(action);
    send(*click);
  }
  const ui::RadioStrip& strip() { return *game->view().panels.radio; }

  // Walks east for `seconds`; says at which x the strip first showed a line
  // and whether the player went on walking east after that.
  struct Walk {
    std::optional<double> heard_at;
    bool walked_on = false;
  };
  Walk walk_east(double seconds) {
    Walk out;
    send(fixtures::key_event(Event::Type::KeyDown, Key::D));
    for (int i = 0; i < int(seconds / 0.05 + 0.5); ++i) {
      now += 0.05;
      game->update(0.05);
      game->draw();
      const double x = game->play().player().position.x;
      if (!out.heard_at && strip().current() && game->view().shown_layers(*game).radio) out.heard_at = x;
      if (out.heard_at && x > *out.heard_at + 1.0) out.walked_on = true;
    }
    send(fixtures::key_event(Event::Type::KeyUp, Key::D));
    game->update(0.0);
    return out;
  }

  test_support::TempDir folder;
  double now = 100.0;
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(RadioGameTest, ATalkStartsInItsZoneWhileTheWalkGoesOnAndIsNotReplayedAfterF9) {
  press(Key::F5);
  const Vec2 saved_at = game->play().player().position;
  const Walk first = walk_east(3.0);
  ASSERT_TRUE(first.heard_at) << "walking into the zone starts its talk";
  EXPECT_GT(*first.heard_at, 55.0) << "not before the zone";
  EXPECT_TRUE(first.walked_on) << "the strip takes no movement keys";
  EXPECT_EQ(strip().current()->speaker, "Инженер");

  // A message covers the strip: hidden, and its line waits for the player.
  const std::size_t left = strip().lines_left();
  press(Key::J);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_FALSE(game->view().shown_layers(*game).radio);
  for (int i = 0; i < 400; ++i) game->update(0.05);
  EXPECT_EQ(strip().lines_left(), left);

  press(Key::Escape);
  ASSERT_FALSE(game->view().message_open());
  press(Key::F9);
  ASSERT_EQ(game->play().player().position.x, saved_at.x) << "the load went through";
  EXPECT_FALSE(strip().busy()) << "a load begins the strip afresh";
  const Walk again = walk_east(3.0);
  EXPECT_FALSE(again.heard_at) << "a talk heard before the load is not heard again";
  EXPECT_TRUE(game->play().bundle().radio->heard().count("d1_leave"));
}

TEST_F(RadioGameTest, TheJournalListsTheWalksFinds) {
  press(Key::J);
  const std::string before = game->view().panels.message->text();
  press(Key::Escape);
  // Beside the ice crater, the first story place of the day.
  game->play().player().position = {22.8, 25.0};
  game->update(0.05);
  press(Key::J);
  ASSERT_TRUE(game->view().message_open());
  const std::string after = game->view().panels.message->text();
  EXPECT_NE(after, before);
  EXPECT_EQ(after.find("Пока нет зарегистрированных находок"), std::string::npos) << after;
  EXPECT_NE(after.find("1. "), std::string::npos) << after;
}

TEST_F(RadioGameTest, AFallUndoneByTheDeathScreensLoadIsAnsweredOnTheRadio) {
  press(Key::F5);
  game->play().memory().fall_started = now;
  game->session().show_death(*game, "Падение в разлом");
  send(fixtures::click_at(640, 360));
  ASSERT_FALSE(game->session().death_shown());
  for (int i = 0; i < 4 && !strip().busy(); ++i) {
    now += 0.05;
    game->update(0.05);
  }
  EXPECT_TRUE(strip().busy()) << "the crew speaks after the reload";
  EXPECT_TRUE(game->play().bundle().radio->heard().count("fall_d1"));
}
