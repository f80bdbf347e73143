#include <gtest/gtest.h>

#include <cstdlib>

#include "game/level_game.hpp"
#include "support/level_fixtures.hpp"
#include "support/playing_game.hpp"

namespace level_game_gamepad_test {

using game::LevelGame;
using platform::PadAxis;
using platform::PadButton;
using platform::PadEvent;

class GamepadPlay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void button(PadButton b, bool down = true) {
    PadEvent e;
    e.kind = down ? PadEvent::Kind::ButtonDown : PadEvent::Kind::ButtonUp;
    e.button = b;
    game->input().controller_event(e);
    game->handle_events();
  }
  void tap(PadButton b) {
    button(b, true);
    game->update(0.016);
    button(b, false);
    game->update(0.016);
  }
  void axis(PadAxis a, double value) {
    PadEvent e;
    e.kind = PadEvent::Kind::Axis;
    e.axis = a;
    e.value = value;
    game->input().controller_event(e);
    game->handle_events();
  }

  // The player starts at (50, 40); the beacon stands 6 m east.
  std::unique_ptr<LevelGame> game = test_support::playing(
      std::make_unique<LevelGame>(fixtures::make_level(fixtures::Json::array({fixtures::object("beacon", "b1", 56.0, 40.0)}))));
};

TEST_F(GamepadPlay, StickTiltScalesTheWalkAndATriggerRuns) {
  // Walking speed 3 m/s: half tilt covers half of it.
  axis(PadAxis::LeftX, 0.6);
  game->update(0.5);
  EXPECT_NEAR(game->play().player().position.x, 50.75, 1e-9);
  axis(PadAxis::LeftX, 1.0);
  game->update(0.5);
  EXPECT_NEAR(game->play().player().position.x, 52.25, 1e-9);
  axis(PadAxis::RightTrigger, 1.0);
  axis(PadAxis::LeftX, -1.0);
  game->update(0.5);
  EXPECT_NEAR(game->play().player().position.x, 49.25, 1e-9);
  axis(PadAxis::RightTrigger, 0.0);
  axis(PadAxis::LeftX, 0.0);
  // The d-pad walks at full speed, like the keys.
  button(PadButton::DpadDown);
  game->update(0.5);
  EXPECT_NEAR(game->play().player().position.y, 41.5, 1e-9);
  button(PadButton::DpadDown, false);
  game->update(0.5);
  EXPECT_NEAR(game->play().player().position.y, 41.5, 1e-9);

  // After a fall, a tilted stick holds the walk back like a held key.
  game->play().memory().wait_release = true;
  axis(PadAxis::LeftY, 1.0);
  game->update(0.5);
  EXPECT_NEAR(game->play().player().position.y, 41.5, 1e-9);
  axis(PadAxis::LeftY, 0.0);
  game->update(0.5);
  EXPECT_FALSE(game->play().memory().wait_release);
}

TEST_F(GamepadPlay, FaceButtonsActOpenAndCloseAndTheShoulderReachesTheInstruments) {
  game->play().player().position = {54.0, 40.0};
  game->update(0.016);
  const levels::BeaconState before = game->play().world().interactive_objects.front()->beacon_state;
  tap(PadButton::A);  // E: the beacon switches
  EXPECT_NE(game->play().world().interactive_objects.front()->beacon_state, before);

  tap(PadButton::Y);  // J: the journal
  EXPECT_TRUE(game->view().message_open());
  tap(PadButton::B);  // closes it
  EXPECT_FALSE(game->view().message_open());

  tap(PadButton::X);  // Tab: the tablet
  EXPECT_TRUE(game->view().tablet_open());
  tap(PadButton::B);
  EXPECT_FALSE(game->view().tablet_open());

  // Shoulder held: Y shows or hides the magnetic panel, d-pad left the
  // danger overlay; neither walks.
  button(PadButton::LeftShoulder);
  const bool panel = game->view().panels.magnetic->visible;
  tap(PadButton::Y);
  EXPECT_NE(game->view().panels.magnetic->visible, panel);
  EXPECT_FALSE(game->renderer().show_danger);
  const auto at = game->play().player().position;
  tap(PadButton::DpadLeft);
  EXPECT_TRUE(game->renderer().show_danger);
  EXPECT_EQ(game->play().player().position, at);
  button(PadButton::LeftShoulder, false);
}

}  // namespace level_game_gamepad_test
