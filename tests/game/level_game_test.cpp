/*
 * Checks the basic rules of play in a LevelGame: walking and running, collision, the danger
 * overlay, waiting for key release, replacing the components and refusing a bad level. Most tests
 * inject a key and call update() with a chosen time step, so positions follow from speed times
 * time. Routed actions need handle_events() as well, which the key mashing test calls itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/level_game.hpp"
#include "support/playing_game.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"

using game::LevelGame;
using platform::Event;
using platform::Key;

namespace {

// The spawn is (50, 40), with a beacon 6 m to the east and a small rock 5 m to the west.
class LevelGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void press(Key k) { game->input().inject(fixtures::key_event(Event::Type::KeyDown, k)); }
  void release(Key k) { game->input().inject(fixtures::key_event(Event::Type::KeyUp, k)); }

  std::unique_ptr<LevelGame> game = test_support::playing(std::make_unique<LevelGame>(fixtures::make_level(
      fixtures::Json::array({fixtures::object("beacon", "b1", 56.0, 40.0), fixtures::object("rock_small", "r1", 45.0, 40.0)}))));
};

TEST_F(LevelGameTest, HeldKeysWalkThePlayerAndShiftRuns) {
  press(Key::D);
  game->update(0.5);
  // Walking speed is 3 m/s, so half a second adds 1.5 m.
  EXPECT_NEAR(game->play().player().position.x, 51.5, 1e-9);
  press(Key::LeftShift);
  game->update(0.5);
  // Running doubles the speed: 6 m/s for half a second adds 3 m to 51.5.
  EXPECT_NEAR(game->play().player().position.x, 54.5, 1e-9);
  release(Key::D);
  release(Key::LeftShift);
  press(Key::W);
  press(Key::Left);
  game->update(1.0);
  // Diagonal input is not faster.
  EXPECT_NEAR(distance(game->play().player().position, {54.5, 40.0}), 3.0, 1e-9);
  EXPECT_LT(game->play().player().position.y, 40.0);
}

TEST_F(LevelGameTest, BeaconBlocksThePlayersDisk) {
  press(Key::D);
  // Three seconds of walking would cover 9 m, well past the beacon, so the player ends up resting
  // against it.
  for (int i = 0; i < 60; ++i) game->update(0.05);
  // Beacon collision radius 0.5 plus the player's 0.45.
  EXPECT_NEAR(game->play().player().position.x, 56.0 - 0.95, 1e-5);
}

TEST_F(LevelGameTest, DangerOverlayTogglesOncePerPress) {
  EXPECT_FALSE(game->renderer().show_danger);
  press(Key::F6);
  for (int i = 0; i < 5; ++i) game->update(0.016);
  EXPECT_TRUE(game->renderer().show_danger);
  release(Key::F6);
  game->update(0.016);
  press(Key::F6);
  game->update(0.016);
  EXPECT_FALSE(game->renderer().show_danger);
}

TEST_F(LevelGameTest, ReleaseWaitHoldsMovementUntilEveryKeyIsUp) {
  game->play().memory().wait_release = true;
  press(Key::S);
  game->update(0.5);
  EXPECT_EQ(game->play().player().position, (Vec2{50.0, 40.0}));
  release(Key::S);
  // This update sees no key held and clears the flag. The next press of S can then move the
  // player.
  game->update(0.5);
  EXPECT_FALSE(game->play().memory().wait_release);
  press(Key::S);
  game->update(0.5);
  EXPECT_NEAR(game->play().player().position.y, 41.5, 1e-9);
}

TEST_F(LevelGameTest, ReplacingComponentsStartsAFreshWorldAndPlayer) {
  press(Key::D);
  game->update(0.5);
  {
    // The new components are moved into the game, and the inner block ends the life of the emptied
    // locals before the checks.
    auto [bundle, renderer] = game->build_bundle();
    game->install(std::move(bundle), std::move(renderer), false);
  }
  EXPECT_EQ(game->play().player().position, (Vec2{50.0, 40.0}));
  EXPECT_EQ(game->play().world().objects.size(), 2u);
}

TEST_F(LevelGameTest, DrawAndKeyMashingNeverThrow) {
  // Every key goes down and up through the game's own event handling. J and
  // R open messages, which only the routed key presses can do; E and Escape
  // close them again.
  int frames_with_message = 0;
  // Each of the 79 codes gets two frames, one with the key down and one after its release.
  for (int k = 4; k <= 82; ++k) {
    press(static_cast<Key>(k));
    game->handle_events();
    game->update(0.05);
    game->draw();
    if (game->view().message_open()) ++frames_with_message;
    release(static_cast<Key>(k));
    game->handle_events();
    game->update(0.05);
    game->draw();
  }
  EXPECT_TRUE(game->running);
  EXPECT_GT(frames_with_message, 0);
}

// Uses no fixture because the constructor itself must throw. The beacon is 0.3 m from the spawn,
// while their radii need 0.95 m.
TEST(LevelGameStart, UnsafeReferencePointRefusesToStart) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  auto level = fixtures::make_level(fixtures::Json::array({fixtures::object("beacon", "b1", 50.3, 40.0)}));
  try {
    LevelGame game(level);
    // FAIL() records the failure and returns; it does not throw, so the handler below never sees
    // it.
    FAIL() << "expected a refusal";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "spawn: overlaps obstacle b1");
  }
}

}  // namespace
