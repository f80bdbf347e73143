#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "campaign/story_scenes.hpp"
#include "game/level_game.hpp"
#include "ui/briefing_panel.hpp"
#include "support/game_events.hpp"
#include "support/image_files.hpp"
#include "support/level_fixtures.hpp"

using game::LevelGame;
using platform::Key;

namespace {

// Where the briefing's buttons are on the 1280 x 720 screen: the first
// centred at (640, 277), one every 64 px below.
int button_y(int index) { return 277 + 64 * index; }

class BriefingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Spawn (50, 40); a beacon within reach, so a stray E would switch it.
  void make(fixtures::Json more = fixtures::Json::array(), bool campaign = false) {
    fixtures::Json objects = fixtures::Json::array({fixtures::object("beacon", "near", 52.0, 40.0, {{"state", "off"}}),
                                                    fixtures::object("debris", "wreck", 20.0, 20.0)});
    for (auto& o : more) objects.push_back(o);
    fixtures::Json document =
        campaign ? fixtures::campaign_document(std::move(objects)) : fixtures::level_document(std::move(objects));
    game = std::make_unique<LevelGame>(levels::level_from_dict(document));
    game->session().start_without_menu(*game);
    game->save_outing = [this] {
      ++saves;
      if (!briefing().is_open()) closed_when_saved = true;
      return save_error;
    };
    game->load_outing = [this](bool) {
      ++loads;
      return std::optional<std::string>("Для этого уровня ещё нет сохранения. Используйте F5.");
    };
  }
  game::LevelBriefing& briefing() { return *game->view().panels.briefing; }
  void send(const platform::Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  void click(int index) { send(fixtures::click_at(640, button_y(index))); }
  // A controller press: the d-pad arrives as the arrows, A as E.
  void pad(Key key) {
    platform::Event down = fixtures::key_down(key), up = fixtures::key_event(platform::Event::Type::KeyUp, key);
    down.from_pad = up.from_pad = true;
    send(down);
    send(up);
  }
  // The talk opens the crew's conversation at the next update; it is then
  // closed as the player would when it ends.
  void hear_the_crew() {
    click(0);
    game->update(0.0);
    ASSERT_TRUE(game->play().talk().shown());
    game->play().bundle().dialog_panel->close();
    game->play().talk().closed();
  }

  std::unique_ptr<LevelGame> game;
  int saves = 0, loads = 0;
  bool closed_when_saved = false;
  std::optional<std::string> save_error;
};

}  // namespace

TEST_F(BriefingTest, TalkMissionsAndStart) {
  make();
  EXPECT_FALSE(briefing().is_open()) << "a game is built with the briefing closed";
  briefing().open_new();
  EXPECT_EQ(briefing().missions().size(), 1u);

  // Start is disabled at first: the click does nothing.
  click(2);
  EXPECT_TRUE(briefing().is_open());
  EXPECT_EQ(saves, 0);

  // The talk opens "Intro" tied to no object and counts as heard at once.
  click(0);
  EXPECT_TRUE(briefing().state().intro_done);
  game->update(0.0);
  ASSERT_TRUE(game->play().talk().shown());
  EXPECT_FALSE(game->play().talk().object_id());
  EXPECT_EQ(game->play().bundle().dialog_panel->turns().front().speaker, "Инженер");
  game->play().bundle().dialog_panel->close();
  game->play().talk().closed();

  // Heard but no mission yet: start still does nothing.
  click(2);
  EXPECT_EQ(saves, 0);

  // The mission list, and back without choosing.
  click(1);
  EXPECT_EQ(briefing().state().tab, campaign::BriefingTab::Missions);
  click(1);  // "Назад" follows the one mission
  EXPECT_EQ(briefing().state().tab, campaign::BriefingTab::Base);
  EXPECT_FALSE(briefing().state().mission);

  click(1);
  click(0);
  EXPECT_EQ(briefing().state().mission, "wreck");
  EXPECT_EQ(briefing().state().tab, campaign::BriefingTab::Base);
  EXPECT_EQ(briefing().objective(), "Разобрать обломки — Label wreck");

  click(2);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(closed_when_saved) << "the outing is saved as started";
  EXPECT_FALSE(briefing().is_open());
  EXPECT_FALSE(game->view().message_open());
}

TEST_F(BriefingTest, FailedSaveReopensTheBriefingWithTheMessage) {
  make();
  briefing().open_new();
  hear_the_crew();
  click(1);
  click(0);
  save_error = "Сохранение не выполнено: Не удалось сохранить прогресс: диск полон";
  click(2);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(briefing().is_open());
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->title(), "Сохранение не выполнено");
  EXPECT_EQ(game->view().panels.message->text(), *save_error);
  // The state stays: once the save works, start goes.
  game->view().panels.message->close();
  save_error.reset();
  click(2);
  EXPECT_EQ(saves, 2);
  EXPECT_FALSE(briefing().is_open());
}

TEST_F(BriefingTest, OpenBriefingTakesEveryEventAndHoldsPlay) {
  make();
  briefing().open_new();
  // E, J and Tab would act on play; the briefing keeps them.
  for (Key k : {Key::E, Key::J, Key::Tab}) send(fixtures::key_down(k));
  EXPECT_EQ(game->play().world().objects.find("near")->beacon_state, levels::BeaconState::Off);
  EXPECT_FALSE(game->view().message_open());
  EXPECT_FALSE(game->view().tablet_open());
  // Held movement keys move nobody while it is open.
  send(fixtures::key_event(platform::Event::Type::KeyDown, Key::D));
  game->update(0.5);
  EXPECT_EQ(game->play().player().position, (Vec2{50.0, 40.0}));
  // F5 saves and F9 loads through the game's one way of doing either.
  send(fixtures::key_down(Key::F5));
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(game->view().message_open());
  send(fixtures::key_down(Key::F9));
  EXPECT_EQ(loads, 1);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->title(), "Загрузка не выполнена");
  game->view().panels.message->close();
  save_error = "диск полон";
  send(fixtures::key_down(Key::F5));
  EXPECT_EQ(game->view().panels.message->title(), "Сохранение не выполнено");
  EXPECT_TRUE(briefing().is_open());
}

TEST_F(BriefingTest, WheelScrollsALongMissionListWithinItsLength) {
  fixtures::Json more = fixtures::Json::array();
  for (int i = 0; i < 5; ++i) more.push_back(fixtures::object("debris", "d" + std::to_string(i), 20.0 + 5 * i, 60.0));
  make(more);  // six missions and "Назад": 6 x 64 + 52 = 436 px in a 312 px list
  briefing().open_new();
  click(1);
  const auto wheel = [&](int notches) { send(fixtures::wheel_at(640, 400, notches)); };
  wheel(-1);
  EXPECT_EQ(briefing().scroll(), 48);
  wheel(-5);
  EXPECT_EQ(briefing().scroll(), 124);
  wheel(1);
  EXPECT_EQ(briefing().scroll(), 76);
  wheel(3);
  EXPECT_EQ(briefing().scroll(), 0);
  // Scrolled down, the same place holds a later mission.
  wheel(-1);
  click(1);
  EXPECT_EQ(briefing().state().mission, "d1") << "the third button moved up under the mouse";
  EXPECT_EQ(briefing().scroll(), 0) << "choosing returns to the first screen, at the top";
}

TEST_F(BriefingTest, TheCampaignLevelHasNoBriefing) {
  make(fixtures::Json::array(), true);
  briefing().open_new();
  EXPECT_FALSE(game->view().briefing_open());
  EXPECT_TRUE(game->play().campaign().panel_open()) << "the campaign's morning panel stands in for it";
  click(0);
  game->update(0.0);
  EXPECT_FALSE(briefing().state().intro_done) << "the click went to the campaign's panel, not the briefing";
}

TEST_F(BriefingTest, TheWholeBriefingGoesByThePad) {
  make();
  briefing().open_new();
  pad(Key::Up);
  EXPECT_EQ(briefing().focus(), 1u) << "the first Up passes the disabled start";
  pad(Key::Up);
  ASSERT_EQ(briefing().focus(), 0u);
  pad(Key::E);
  EXPECT_TRUE(briefing().state().intro_done) << "A took the talk";
  game->update(0.0);
  ASSERT_TRUE(game->play().talk().shown());
  game->play().bundle().dialog_panel->close();
  game->play().talk().closed();

  pad(Key::Down);
  pad(Key::E);
  ASSERT_EQ(briefing().state().tab, campaign::BriefingTab::Missions);
  EXPECT_EQ(briefing().focus(), 0u) << "a new page is focused at its top";
  pad(Key::Return);
  EXPECT_EQ(briefing().state().mission, "wreck");
  EXPECT_EQ(briefing().focus(), 0u);
  pad(Key::Down);
  pad(Key::Down);
  EXPECT_EQ(saves, 0) << "moving runs nothing";
  pad(Key::Space);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(briefing().is_open());
  EXPECT_TRUE(closed_when_saved);
}

TEST_F(BriefingTest, TheFocusScrollsTheMissionListWithIt) {
  fixtures::Json more = fixtures::Json::array();
  for (int i = 0; i < 8; ++i)
    more.push_back(fixtures::object("debris", "d" + std::to_string(i), 10.0 + i, 60.0));
  make(more);
  briefing().open_new();
  briefing().act(*game, {campaign::BriefingActionKind::Missions});
  const std::size_t count = briefing().missions().size() + 1;  // and "Назад"
  const auto layout = ui::briefing_layout(1280, 720, count, 0);
  ASSERT_GT(layout.max_scroll, 0);
  pad(Key::Up);
  EXPECT_EQ(briefing().focus(), count - 1);
  EXPECT_EQ(briefing().scroll(), layout.max_scroll) << "\"Назад\" at the bottom brought into sight";
  game->draw();
  if (const char* dir = std::getenv("HOLLOWMERE_SCREENSHOTS"))
    fixtures::save_png(platform::Image::from_surface(game->screen()),
                       std::filesystem::path(dir) / "menu_focus_briefing.png");
  pad(Key::Down);
  EXPECT_EQ(briefing().focus(), 0u) << "wrapping to the top";
  EXPECT_EQ(briefing().scroll(), 0);
}
