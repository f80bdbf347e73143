// Oxygen, the fall into a fissure, the death screen and the way back from it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/asset_paths.hpp"
#include "game/level_game.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"

using game::LevelGame;
using platform::Event;
using platform::Key;

namespace {

class VitalsGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void SetUp() override {
    // A fissure lying east of the spawn, across the player's path.
    auto doc = fixtures::level_document(fixtures::Json::array({fixtures::object(
        "fissure", "f1", 58.0, 40.0, {{"artwork", "fissure"}, {"size", {3.0, 12.0}}, {"rotation_degrees", 90.0}})}));
    doc["fall"] = {{"fade_seconds", 0.35}};
    game = std::make_unique<LevelGame>(levels::level_from_dict(doc));
    game->session().start_without_menu(*game);
    game->clock = [this] { return now; };
  }
  void press(Key k) { game->input().inject(fixtures::key_event(Event::Type::KeyDown, k)); }
  void release(Key k) { game->input().inject(fixtures::key_event(Event::Type::KeyUp, k)); }
  // Frames of 1/60 s, the clock advancing with them.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      now += 1.0 / 60;
      game->update(1.0 / 60);
    }
  }
  // Brightest pixel of the screen, over its colour channels.
  int brightest() {
    const auto& screen = game->screen();
    int best = 0;
    for (int y = 0; y < screen.height(); y += 7)
      for (int x = 0; x < screen.width(); x += 7) {
        const auto c = screen.pixel(x, y);
        best = std::max({best, int(c.r), int(c.g), int(c.b)});
      }
    return best;
  }

  double now = 1000.0;
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(VitalsGameTest, OxygenDrainsOnlyWhilePlayingAndItsEndOpensTheDeathScreen) {
  frames(60 * 90);  // 90 s of free play: a tenth of the supply
  EXPECT_NEAR(game->play().bundle().vitals.oxygen, 90.0, 1e-6);
  game->view().show_message("Title", "Text");
  frames(60);
  EXPECT_NEAR(game->play().bundle().vitals.oxygen, 90.0, 1e-6);
  game->view().panels.message->close();

  frames(60 * 810 + 5);
  EXPECT_EQ(game->play().bundle().vitals.oxygen, 0.0);
  ASSERT_TRUE(game->session().death_shown());
  EXPECT_EQ(game->session().menu.error, "Кислород закончился");
}

TEST_F(VitalsGameTest, AFallFadesToBlackOverTheFadeTimeThenOpensTheDeathScreen) {
  press(Key::D);
  int n = 0;
  while (!game->play().memory().fall_started && n++ < 400) frames(1);
  ASSERT_TRUE(game->play().memory().fall_started) << "never reached the fissure";
  const double x = game->play().player().position.x;
  EXPECT_GT(x, 52.0);
  EXPECT_EQ(*game->play().memory().fall_started, now);

  game->draw();
  EXPECT_GT(brightest(), 60);  // the fall has just begun: the scene still shows
  frames(12);                  // 0.2 s: more than half dark
  game->draw();
  const int mid = brightest();
  EXPECT_LT(mid, 140);
  EXPECT_GT(mid, 0);
  EXPECT_EQ(game->play().player().position.x, x);  // no movement while falling
  EXPECT_FALSE(game->session().death_shown());

  now = *game->play().memory().fall_started + 0.35 - 1e-6;
  game->draw();
  EXPECT_LE(brightest(), 1);  // at the fade time, full black
  game->update(1.0 / 60);
  EXPECT_FALSE(game->session().death_shown());
  now += 2e-6;
  game->update(1.0 / 60);
  ASSERT_TRUE(game->session().death_shown());
  EXPECT_EQ(game->session().menu.error, "Падение в разлом");
}

TEST_F(VitalsGameTest, AClickOnTheDeathScreenRestartsAtTheSpawnWithFreshVitalsAndWaitsForRelease) {
  press(Key::D);
  frames(30);
  game->play().bundle().vitals.oxygen = 0.0;
  frames(1);
  ASSERT_TRUE(game->session().death_shown());
  game->draw();  // the death picture, no crash

  // Keys other than the confirm ones (E, Return, Space) are ignored on the
  // death screen; a click brings play back.
  for (Key key : {Key::Down, Key::Escape, Key::J}) {
    game->input().inject(fixtures::key_event(Event::Type::KeyDown, key));
    game->input().inject(fixtures::key_event(Event::Type::KeyUp, key));
    game->handle_events();
  }
  ASSERT_TRUE(game->session().death_shown());
  game->input().inject(fixtures::click_event());
  game->handle_events();
  ASSERT_FALSE(game->session().death_shown());
  EXPECT_EQ(game->play().player().position, (Vec2{50.0, 40.0}));
  EXPECT_EQ(game->play().bundle().vitals.oxygen, 100.0);
  EXPECT_TRUE(game->play().memory().wait_release);

  // D is still held from before the death: the player stands until it is released.
  frames(30);
  EXPECT_EQ(game->play().player().position, (Vec2{50.0, 40.0}));
  release(Key::D);
  frames(1);
  press(Key::D);
  frames(10);
  EXPECT_GT(game->play().player().position.x, 50.0);
}

TEST_F(VitalsGameTest, AFailedRestartKeepsTheDeathScreenAndSaysWhy) {
  game->play().bundle().vitals.oxygen = 0.0;
  frames(1);
  ASSERT_TRUE(game->session().death_shown());
  const std::filesystem::path root = asset_paths::catalogue().PROJECT_ROOT;
  asset_paths::set_project_root(std::filesystem::temp_directory_path() / "hollowmere-no-such-root");
  game->input().inject(fixtures::click_event());
  testing::internal::CaptureStdout();
  game->handle_events();
  const std::string log = "\n" + testing::internal::GetCapturedStdout();  // every line starts after a newline
  asset_paths::set_project_root(root);
  EXPECT_TRUE(game->session().death_shown());
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->title(), "Уровень не перезапущен");
  // The log names the failure with the same words the player reads.
  const std::string reason = game->view().panels.message->text();
  EXPECT_FALSE(reason.empty());
  EXPECT_NE(log.find("\n[LEVEL RESTART] " + reason + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("restarted from the level start"), std::string::npos) << log;
  EXPECT_EQ(game->play().bundle().vitals.oxygen, 0.0);  // the old game is untouched
  // The message takes events until it is closed; then a click restarts.
  game->input().inject(fixtures::click_event());
  game->handle_events();
  EXPECT_TRUE(game->view().message_open());
  game->input().inject(fixtures::key_event(Event::Type::KeyDown, Key::Escape));
  game->handle_events();
  EXPECT_FALSE(game->view().message_open());
  game->input().inject(fixtures::click_event());
  game->handle_events();
  EXPECT_FALSE(game->session().death_shown());
}

TEST_F(VitalsGameTest, AnF6TapOnTheDeathScreenDoesNotToggleTheOverlayAfterTheRestart) {
  game->play().bundle().vitals.oxygen = 0.0;
  frames(1);
  ASSERT_TRUE(game->session().death_shown());
  // A tap shorter than a frame, while the death screen holds play.
  press(Key::F6);
  release(Key::F6);
  game->handle_events();
  frames(1);
  game->input().inject(fixtures::click_event());
  game->handle_events();
  ASSERT_FALSE(game->session().death_shown());
  frames(2);
  EXPECT_FALSE(game->renderer().show_danger);
  // A tap in play still toggles it.
  press(Key::F6);
  release(Key::F6);
  game->handle_events();
  frames(1);
  EXPECT_TRUE(game->renderer().show_danger);
}
