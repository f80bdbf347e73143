// The campaign played in English from the title to the pause menu: every
// text drawn on the way is read as the font renders it, and none is Russian.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/asset_paths.hpp"
#include "game/level_game.hpp"
#include "levels/level_format.hpp"
#include "platform/font.hpp"
#include "support/campaign_clicks.hpp"
#include "support/game_events.hpp"
#include "support/language_guard.hpp"

using game::LevelGame;
using platform::Event;
using platform::Key;

namespace {

class EnglishWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void SetUp() override {
    platform::watch_drawn_text([this](std::string_view text) { drawn.emplace_back(text); });
  }
  void TearDown() override { platform::watch_drawn_text(nullptr); }

  void send(const Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  void press(Key key) {
    now += 1.0;
    send(fixtures::key_event(Event::Type::KeyDown, key));
    send(fixtures::key_event(Event::Type::KeyUp, key));
    game->update(0.05);
  }
  void click_action(campaign::PanelActionKind action) {
    game->draw();
    const auto click = fixtures::campaign_button_click(game->play().campaign(), action);
    ASSERT_TRUE(click) << "no button " << campaign::panel_action_name(action);
    send(*click);
    game->update(0.05);
  }
  bool saw(std::string_view text) const { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); }
  std::vector<std::string> russian() const {
    std::vector<std::string> out;
    for (const auto& text : drawn)
      if (fixtures::has_cyrillic(text) && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
    return out;
  }

  std::vector<std::string> drawn;
  double now = 100.0;
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(EnglishWalk, TitleMorningPanelTalkPlayAndPauseShowNoRussian) {
  fixtures::LanguageGuard english(text::Language::English);
  game = std::make_unique<LevelGame>(levels::load_level(asset_paths::catalogue().MAPS_DIR / "campaign.level.json"));
  game->clock = [this] { return now; };
  game->save_outing = [] { return std::optional<std::string>(); };
  game->draw();  // the title menu
  EXPECT_TRUE(saw("New game"));

  game->session().start_without_menu(*game);
  game->draw();  // the first morning's panel
  EXPECT_TRUE(saw("Day 1: morning at the base"));

  click_action(campaign::PanelActionKind::Talk);
  // The morning talk, drawn at every line and answer.
  for (int presses = 0; game->play().talk().shown() && presses < 200; ++presses) {
    game->draw();
    press(game->play().bundle().dialog_panel->choices().empty() ? Key::E : Key::Num1);
  }
  ASSERT_FALSE(game->play().talk().shown());
  EXPECT_TRUE(saw("Centre"));

  click_action(campaign::PanelActionKind::Start);
  for (int i = 0; i < 10; ++i) {
    now += 0.05;
    game->update(0.05);
  }
  game->draw();  // play: the scene, the bars, the magnetic panel, the prompt
  press(Key::J);
  game->draw();  // the journal
  press(Key::Escape);
  press(Key::Tab);
  game->draw();  // the tablet
  press(Key::Tab);
  press(Key::Escape);
  game->draw();  // the pause menu
  EXPECT_TRUE(saw("Resume"));

  const auto left = russian();
  EXPECT_TRUE(left.empty()) << left.size() << " Russian texts drawn, the first: «" << left.front() << "»";
}
