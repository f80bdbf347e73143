/*
 * Runs a complete LevelGame on SDL's dummy drivers and checks how the navigation tablet and the
 * scanner switch fit into play. Input goes in at the bottom: send() queues an event and lets
 * handle_events() route it, so a test sees who takes a key: the tablet, play or the session.
 * Calling inject() alone leaves a key held without routing it. Results are read back from the
 * game's state, or from screen pixels after draw().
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
namespace colors = ui::tablet_colors;

namespace {

// googletest builds a new fixture object for each test, so the game starts fresh every time.
// SetUpTestSuite runs before the first of these objects, so the drivers are chosen before a
// LevelGame is constructed.
class TabletGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The final 0 keeps a value already present in the environment, so a real driver can be chosen
    // from outside.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Events go through the game's own routing, as from the window.
  void send(const Event& e) {
    game->input().inject(e);
    game->handle_events();
  }
  void press(Key k) { send(fixtures::key_event(Event::Type::KeyDown, k)); }
  void release(Key k) { send(fixtures::key_event(Event::Type::KeyUp, k)); }
  ui::NavigationTablet& tablet() { return *game->view().panels.tablet; }
  // Counts exact RGB matches and ignores alpha. A pixel blended with its background does not
  // count, so expected totals are lower bounds.
  int count_color(platform::Color c) {
    int n = 0;
    auto& screen = game->screen();
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) {
        const platform::Color p = screen.pixel(x, y);
        n += p.r == c.r && p.g == c.g && p.b == c.b;
      }
    return n;
  }

  // Spawn and base at (50, 40); a beacon within reach of E.
  std::unique_ptr<LevelGame> game = test_support::playing(std::make_unique<LevelGame>(
      fixtures::make_level(fixtures::Json::array({fixtures::object("beacon", "b", 52.0, 40.0, {{"state", "off"}})}))));
};

TEST_F(TabletGameTest, TabOpensItTabOrEscClosesIt) {
  EXPECT_FALSE(tablet().is_open());
  EXPECT_EQ(tablet().map_center, (Vec2{50.0, 40.0}));  // the spawn
  // The second round opens the tablet again, which also shows that closing it with Tab leaves it
  // usable.
  for (Key closing : {Key::Tab, Key::Escape}) {
    press(Key::Tab);
    release(Key::Tab);
    EXPECT_TRUE(tablet().is_open());
    press(closing);
    EXPECT_FALSE(tablet().is_open()) << int(closing);
    EXPECT_FALSE(game->view().message_open());
    EXPECT_TRUE(game->running);
  }
}

TEST_F(TabletGameTest, OpenTabletTakesEveryKeyAndMouseEventButTheCloseRequest) {
  press(Key::Tab);
  // Play keys do nothing behind it: no interaction, no fix, no journal.
  for (Key k : {Key::E, Key::R, Key::J}) press(k);
  // The beacon is 2 m from the player, so Off here means the tablet kept E away from play.
  EXPECT_EQ(game->play().world().objects.find("b")->beacon_state, levels::BeaconState::Off);
  EXPECT_FALSE(game->view().message_open());
  send(fixtures::click_event());
  Event wheel;
  wheel.type = Event::Type::MouseWheel;
  wheel.wheel_y = 1;
  send(wheel);
  EXPECT_DOUBLE_EQ(tablet().view_width_m(), 80.0);
  press(Key::Minus);
  // Minus widens the view from 80 m to 100 m, a factor of 1.25, so zoom keys still reach the open
  // tablet.
  EXPECT_DOUBLE_EQ(tablet().view_width_m(), 100.0);
  EXPECT_TRUE(tablet().is_open());

  // Closed, the same keys reach play again.
  press(Key::Escape);
  press(Key::E);
  // The player has not moved since the first E. That the beacon lights now proves it was in reach
  // all along.
  EXPECT_EQ(game->play().world().objects.find("b")->beacon_state, levels::BeaconState::On);

  // Closing the window goes past the open tablet to the pause menu.
  press(Key::Tab);
  Event close_request;
  close_request.type = Event::Type::Quit;
  send(close_request);
  EXPECT_TRUE(game->running);
  EXPECT_TRUE(game->session().in_mode(ui::MenuMode::Pause));
}

TEST_F(TabletGameTest, NothingMovesOrIsMeasuredWhileItIsOpen) {
  press(Key::Tab);
  // Without handle_events() the event stays queued while S already counts as held. The key is
  // never released, so it still moves the player once Tab closes the tablet below.
  game->input().inject(fixtures::key_event(Event::Type::KeyDown, Key::S));  // held, not routed
  const double phase = game->play().bundle().sensor.distance_travelled();
  // A quarter of a second in all, in which a walk at 3 m/s would cover 0.75 m.
  for (int i = 0; i < 5; ++i) game->update(0.05);
  EXPECT_EQ(game->play().player().position, (Vec2{50.0, 40.0}));
  EXPECT_EQ(game->play().bundle().sensor.distance_travelled(), phase);
  EXPECT_EQ(game->play().bundle().navigation.estimated_position(), (Vec2{50.0, 40.0}));
  EXPECT_EQ(game->play().bundle().vitals.oxygen, 100.0);

  press(Key::Tab);
  game->update(0.05);
  EXPECT_GT(game->play().player().position.y, 40.0);
  EXPECT_LT(game->play().bundle().vitals.oxygen, 100.0);
}

TEST_F(TabletGameTest, DrawnOverPlayWithTheRouteAndUnderAMessage) {
  game->input().inject(fixtures::key_event(Event::Type::KeyDown, Key::S));
  for (int i = 0; i < 4; ++i) game->update(0.25);  // 3 m south: a route of a few samples
  release(Key::S);
  press(Key::Tab);
  game->draw();
  // The line is about 36 px long, so about 72 pixels in all. The bound of 40 leaves room for those
  // the marker covers.
  EXPECT_GT(count_color(colors::CURRENT_ROUTE), 40);  // 3 m at 11.92 px per metre, 2 px thick
  EXPECT_EQ(count_color(colors::EARLIER_ROUTE), 0);
  EXPECT_GT(count_color(colors::ESTIMATE_MARKER), 0);
  const platform::Rect panel = ui::NavigationTablet::panel_rect(1280, 720);
  // This point must stay free of text and map. If the panel's layout changes, choose another spot
  // of plain fill.
  const platform::Color inside = game->screen().pixel(panel.x + 10, panel.y + 40);
  EXPECT_TRUE(inside.r == colors::PANEL.r && inside.g == colors::PANEL.g && inside.b == colors::PANEL.b);

  // A message lies over the tablet.
  game->view().show_message("Журнал", "");
  game->draw();
  const platform::Rect message = ui::MessagePanel::panel_rect(1280, 720);
  const platform::Color centre = game->screen().pixel(message.x + message.w / 2, message.y + message.h / 2);
  EXPECT_TRUE(centre.r == 23 && centre.g == 30 && centre.b == 38);  // the message's own fill
}

TEST_F(TabletGameTest, DeathScreenClosesIt) {
  press(Key::Tab);
  game->session().show_death(*game, "Падение в разлом");
  EXPECT_FALSE(tablet().is_open());
}

}  // namespace

namespace {

TEST_F(TabletGameTest, GSwitchesTheScannerWhoseRangeTheViewDraws) {
  auto& screen = game->screen();
  // Open ground 3 m east of the player, inside the 8 m range.
  const auto spot = game->renderer().camera().screen_point(game->play().player().position + Vec2{3.0, 0.0});
  // screen_point() may return no point, so the test stops here before dereferencing it.
  ASSERT_TRUE(spot);
  const int x = static_cast<int>(spot->x), y = static_cast<int>(spot->y);
  game->draw();
  const platform::Color before = screen.pixel(x, y);
  EXPECT_FALSE(game->play().bundle().scanner.is_enabled());
  press(Key::G);
  release(Key::G);
  EXPECT_TRUE(game->play().bundle().scanner.is_enabled());
  game->update(0.016);
  game->draw();
  const platform::Color scanned = screen.pixel(x, y);
  // The player stands still between the two frames, so the same pixel shows the same ground and a
  // different blue comes from the scanner.
  EXPECT_NE(scanned.b, before.b);  // the range is tinted blue-green around the player
  press(Key::G);
  release(Key::G);
  EXPECT_FALSE(game->play().bundle().scanner.is_enabled());
}

}  // namespace
