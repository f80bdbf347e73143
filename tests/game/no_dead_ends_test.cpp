// From every state there is a way forward: the return with the magnetometer
// busy, a refused "save and quit", the death screen's two ways back and its
// keys, the title's fade-in, a failed second beacon, the release wait under
// a panel, a fall at the base, Esc during a load, and the automatic
// dialogues across a load. Each is driven by the events a player sends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "campaign/campaign.hpp"
#include "game/level_game.hpp"
#include "game/progress_runtime.hpp"
#include "support/campaign_clicks.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"
#include "support/process_runner.hpp"

namespace dead_ends_test {

using campaign::Phase;
using game::LevelGame;
using platform::Event;
using platform::Key;

// The death screen's buttons at 1280 x 720: "Загрузить сохранение" and the restart.
constexpr int DEATH_LOAD_X = 436, DEATH_RESTART_X = 844, DEATH_BUTTON_Y = 622;
// The pause menu's "Сохранить и выйти" and the title's "Новая игра".
constexpr int PAUSE_X = 300, PAUSE_QUIT_Y = 492, TITLE_X = 666, TITLE_NEW_Y = 403;

// A fissure across the way east of the reference points (50, 40).
fixtures::Json east_fissure() {
  return fixtures::object("fissure", "f1", 58.0, 40.0,
                          {{"artwork", "fissure"}, {"size", {3.0, 12.0}}, {"rotation_degrees", 90.0}});
}

// The game on a fixture level, saving into a folder of its own with the
// real saves and loads; the clock is the test's.
class DeadEndsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void make(const fixtures::Json& document, bool past_title = true) {
    game = std::make_unique<LevelGame>(levels::level_from_dict(document));
    game->progress_store = progress::ProgressStore(folder.path());
    game->clock = [this] { return now; };
    game->session().transition.started = now;
    if (past_title) game->session().start_without_menu(*game);
  }
  void make_campaign(fixtures::Json objects = fixtures::Json::array()) {
    fixtures::Json doc = fixtures::campaign_document(std::move(objects));
    doc["fall"] = {{"fade_seconds", 1.0}};
    make(doc);
  }
  // The campaign restored from `state`, as a load would.
  void restore(const campaign::CampaignState& state) {
    const platform::Json data = state.to_data();
    game->play().bundle().campaign = std::make_unique<campaign::Campaign>(game->play().world(), &data);
  }
  campaign::CampaignState outing(int day, std::vector<campaign::StoryFlag> flags) {
    campaign::CampaignState state;
    state.day = day;
    state.phase = Phase::Active;
    state.morning_done = true;
    state.flags = std::move(flags);
    return state;
  }
  const campaign::CampaignState& st() { return game->play().campaign().state(); }

  void send(const Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  void tick(double dt = 0.05) {
    now += dt;
    game->update(dt);
  }
  void press(Key key) {
    send(fixtures::key_down(key));
    send(fixtures::key_event(Event::Type::KeyUp, key));
    tick(0.0);
  }
  void click(int x, int y) {
    game->draw();
    send(fixtures::click_at(x, y));
  }
  void walk(Key key, double seconds) {
    send(fixtures::key_down(key));
    for (int i = 0; i < int(seconds / 0.05); ++i) tick();
    send(fixtures::key_event(Event::Type::KeyUp, key));
    tick(0.0);
  }
  void click_action(campaign::PanelActionKind action) {
    game->draw();
    const auto click = fixtures::campaign_button_click(game->play().campaign(), action);
    ASSERT_TRUE(click) << "no button " << campaign::panel_action_name(action);
    send(*click);
  }
  void talk_through() {
    tick(0.0);
    for (int i = 0; (game->play().talk().shown() || game->view().message_open()) && i < 400; ++i) {
      const bool lines = game->view().message_open() || game->play().bundle().dialog_panel->choices().empty();
      now += 1.0;  // the line has been read
      press(lines ? Key::E : Key::Num1);
      tick();
    }
    ASSERT_FALSE(game->play().talk().shown());
  }
  // The suit runs dry: the death screen, by the game's own rule.
  void run_out_of_oxygen() {
    game->play().bundle().vitals.oxygen = 0.0;
    tick();
    ASSERT_TRUE(game->session().death_shown());
  }

  test_support::TempDir folder;
  double now = 100.0;
  std::unique_ptr<LevelGame> game;
};

}  // namespace dead_ends_test

using namespace dead_ends_test;

// 1: the walk does not end while a recording runs; the prompt says so, and
// N works even while a message that asks for it is open.
TEST_F(DeadEndsTest, TheReturnWaitsForTheRecordingAndNWorksUnderItsMessage) {
  make_campaign();
  restore(outing(1, {campaign::StoryFlag::Ice1}));
  game->play().player().position = {50.0, 50.0};
  tick(0.0);
  press(Key::N);
  ASSERT_TRUE(game->play().bundle().magnetometer.recording());
  walk(Key::W, 3.0);
  ASSERT_TRUE(game->play().rules().at_base(game->play()));
  EXPECT_EQ(st().phase, Phase::Active) << "the outing waits for the recording";
  EXPECT_EQ(game->play().interaction_prompt(), "Сначала завершите запись аномалии клавишей N.");
  press(Key::F5);
  ASSERT_TRUE(game->view().message_open()) << "the refused save is told";
  press(Key::N);
  EXPECT_FALSE(game->play().bundle().magnetometer.recording()) << "the message does not keep N from play";
  EXPECT_FALSE(game->view().message_open());
  tick();
  EXPECT_EQ(st().phase, Phase::Evening) << "the walk ends once the recording is done";
  EXPECT_TRUE(std::filesystem::exists(game->progress_store.path(game->level().id.str()))) << "the return is saved";
}

// 2: a refused save never keeps the player in: the second press quits.
TEST_F(DeadEndsTest, SaveAndQuitQuitsWithoutTheSaveOnTheSecondPress) {
  make(fixtures::level_document());
  press(Key::N);  // a recording refuses every save
  press(Key::Escape);
  ASSERT_TRUE(game->session().in_mode(ui::MenuMode::Pause));
  click(PAUSE_X, PAUSE_QUIT_Y);
  EXPECT_TRUE(game->running);
  EXPECT_NE(game->session().menu.error.find("клавишей N"), std::string::npos) << "the reason";
  EXPECT_NE(game->session().menu.error.find("ещё раз"), std::string::npos) << "the way out";
  click(PAUSE_X, PAUSE_QUIT_Y);
  EXPECT_FALSE(game->running);
}

// 3: the death screen starts the day again from its morning, beside the
// save that dooms the outing; a slot without a day's start still loads and
// then the restart is the level's start.
TEST_F(DeadEndsTest, TheDeathScreenStartsTheDayAgainFromItsMorning) {
  make_campaign();
  ASSERT_EQ(game::save_to_store(*game), std::nullopt) << "the first morning";
  click_action(campaign::PanelActionKind::Talk);
  talk_through();
  click_action(campaign::PanelActionKind::Start);
  tick();
  ASSERT_EQ(st().phase, Phase::Active);
  walk(Key::S, 1.0);
  game->play().bundle().vitals.oxygen = 0.5;
  press(Key::F5);  // a doomed outing
  run_out_of_oxygen();
  click(DEATH_LOAD_X, DEATH_BUTTON_Y);
  EXPECT_EQ(st().phase, Phase::Active) << "the save";
  run_out_of_oxygen();
  click(DEATH_RESTART_X, DEATH_BUTTON_Y);
  ASSERT_FALSE(game->session().death_shown());
  EXPECT_EQ(st().phase, Phase::Base) << "the day's morning";
  EXPECT_EQ(st().day, 1);
  EXPECT_GT(game->play().bundle().vitals.oxygen, 10.0);

  // An older save has no day's start.
  std::filesystem::remove(game->progress_store.path(game::slot_id(*game, game::Slot::DayStart)));
  click_action(campaign::PanelActionKind::Talk);
  talk_through();
  click_action(campaign::PanelActionKind::Start);
  tick();
  walk(Key::S, 1.0);
  run_out_of_oxygen();
  click(DEATH_RESTART_X, DEATH_BUTTON_Y);
  ASSERT_FALSE(game->session().death_shown());
  EXPECT_EQ(st().phase, Phase::Base);
  EXPECT_FALSE(st().morning_done) << "the level's start";
  EXPECT_EQ(game->play().player().position.y, 40.0);
}

// 4: a slot that will not load: the screen says why and the restart stays.
TEST_F(DeadEndsTest, ASlotThatWillNotLoadLeavesTheRestart) {
  make(fixtures::level_document());
  std::filesystem::create_directories(folder.path());
  std::ofstream(game->progress_store.path(game->level().id.str())) << "{ not json";
  game->play().player().position = {46.0, 40.0};
  run_out_of_oxygen();
  click(DEATH_LOAD_X, DEATH_BUTTON_Y);
  ASSERT_TRUE(game->session().death_shown());
  ASSERT_TRUE(game->view().message_open());
  EXPECT_NE(game->view().panels.message->text().find("Не удалось прочитать прогресс"), std::string::npos)
      << game->view().panels.message->text();
  press(Key::Escape);
  click(DEATH_RESTART_X, DEATH_BUTTON_Y);
  EXPECT_FALSE(game->session().death_shown());
  EXPECT_EQ(game->play().player().position.x, 50.0) << "the level's start";
}

// 5: keys act on the death screen after a second and once every key was up.
TEST_F(DeadEndsTest, TheDeathScreensKeysWaitForItsReasonToBeSeen) {
  fixtures::Json doc = fixtures::level_document(fixtures::Json::array({east_fissure()}));
  doc["fall"] = {{"fade_seconds", 1.0}};
  make(doc);
  send(fixtures::key_down(Key::E));  // held to act as the fall comes
  send(fixtures::key_down(Key::D));
  for (int i = 0; i < 100 && !game->session().death_shown(); ++i) tick();
  ASSERT_TRUE(game->session().death_shown());
  send(fixtures::key_event(Event::Type::KeyUp, Key::D));
  press(Key::Return);
  press(Key::Return);
  EXPECT_TRUE(game->session().death_shown()) << "E is still held";
  send(fixtures::key_event(Event::Type::KeyUp, Key::E));
  press(Key::Space);
  press(Key::Space);
  EXPECT_TRUE(game->session().death_shown()) << "not a second yet";
  now += 1.0;
  press(Key::Down);
  press(Key::E);
  EXPECT_FALSE(game->session().death_shown());
  EXPECT_EQ(game->play().player().position.x, 50.0);
}

// 6: the title's buttons do nothing while they cannot be seen.
TEST_F(DeadEndsTest, TheTitlesButtonsActOnlyOnceSeen) {
  make(fixtures::level_document(), false);
  click(TITLE_X, TITLE_NEW_Y);
  EXPECT_EQ(game->session().transition.phase, game::TransitionPhase::In) << "alpha 0";
  now += 2.0;
  click(TITLE_X, TITLE_NEW_Y);
  EXPECT_EQ(game->session().transition.phase, game::TransitionPhase::Out);
}

// 7: a second beacon that could not be placed is not counted.
TEST_F(DeadEndsTest, AFailedSecondBeaconIsShownAndMayBeTriedAgain) {
  make_campaign();
  restore(outing(3, {campaign::StoryFlag::Ice1, campaign::StoryFlag::Metal}));
  game->play().player().position = {40.0, 27.5};
  const std::filesystem::path presets = game->play().object_presets_path;
  game->play().object_presets_path = folder.path() / "missing.json";
  tick(0.0);
  press(Key::E);
  talk_through();
  EXPECT_FALSE(st().has_flag(campaign::StoryFlag::Beacon2));
  EXPECT_TRUE(game->play().world().player_beacons.empty());
  game->play().object_presets_path = presets;
  tick(0.0);
  press(Key::E);
  talk_through();
  EXPECT_TRUE(st().has_flag(campaign::StoryFlag::Beacon2));
  EXPECT_EQ(game->play().world().player_beacons.size(), 1u);
}

// 8: after a restart from the death screen the morning's panel still lets
// the outing start: the release wait ends under it.
TEST_F(DeadEndsTest, TheOutingStartsAfterARestartUnderTheMorningPanel) {
  make_campaign();
  restore(outing(1, {}));
  run_out_of_oxygen();
  click(DEATH_RESTART_X, DEATH_BUTTON_Y);
  ASSERT_FALSE(game->session().death_shown());
  tick();
  click_action(campaign::PanelActionKind::Talk);
  talk_through();
  click_action(campaign::PanelActionKind::Start);
  tick();
  EXPECT_EQ(st().phase, Phase::Active) << (game->view().message_open() ? "refused" : "");
}

// 9: a fissure inside the return circle is a fall like any other.
TEST_F(DeadEndsTest, AFissureInsideTheReturnCircleIsAFall) {
  fixtures::Json doc = fixtures::campaign_document(fixtures::Json::array({east_fissure()}));
  doc["player"]["return_to_base"]["radius"] = 12.0;
  make(doc);
  restore(outing(1, {}));
  walk(Key::D, 4.0);
  ASSERT_TRUE(game->play().rules().at_base(game->play()));
  EXPECT_TRUE(game->play().memory().fall_started);
}

// 10: Esc during a load gives the load up and play goes on; a refused save
// is refused before anything is built.
TEST_F(DeadEndsTest, EscDuringALoadCancelsItAndARefusedSaveBuildsNothing) {
  make(fixtures::level_document());
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  game->play().player().position = {45.0, 40.0};
  const auto load = game->load_outing;
  std::optional<std::string> refusal;
  game->load_outing = [&](bool after_fall) {
    game->input().inject(fixtures::key_down(Key::Escape));  // pressed while it prepares
    return refusal = load(after_fall);
  };
  game->forget_level_caches();
  press(Key::F9);
  EXPECT_TRUE(game->running);
  EXPECT_EQ(game->play().player().position.x, 45.0) << "play goes on as it was";
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->text(), "Загрузка отменена.");
  press(Key::E);

  platform::Json saved = game->progress_store.load(game->level().id.str());
  saved["level_fingerprint"] = "another map";
  game->progress_store.save(game->level().id.str(), saved);
  game->forget_level_caches();
  press(Key::F9);
  EXPECT_TRUE(game->running);
  EXPECT_EQ(game->play().player().position.x, 45.0);
  ASSERT_TRUE(refusal);
  EXPECT_NE(*refusal, "Загрузка отменена.") << "refused before the build";
}

// 11: the object the player stands by does not speak again after F9.
TEST_F(DeadEndsTest, AnAutomaticDialogueIsNotReplayedByALoad) {
  make(fixtures::level_document(fixtures::Json::array(
      {fixtures::object("beacon", "talker", 52.0, 40.0, {{"dialogue_node", "Intro"}, {"dialogue_auto", true}})})));
  tick(0.0);
  tick(0.0);
  ASSERT_TRUE(game->play().talk().shown());
  talk_through();
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  press(Key::F9);
  tick(0.0);
  tick(0.0);
  EXPECT_FALSE(game->play().talk().shown());
}
