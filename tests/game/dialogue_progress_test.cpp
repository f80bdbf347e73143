/*
 * Saves a running campaign into a progress store, edits the stored JSON where a case asks for it,
 * loads it back and checks the conversation that returns or the refusal text. A load answers
 * nullopt when it succeeds, and load_changed turns that into an empty string so that accepted and
 * refused documents compare alike. Conversations are opened through the campaign's Talk action or
 * by pressing E beside the beacon, then moved on with injected keys. Folder, clock and game belong
 * to the fixture object, so nothing carries over between tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "campaign/campaign.hpp"
#include "game/dialogue_progress.hpp"
#include "game/level_game.hpp"
#include "game/progress_runtime.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"
#include "support/process_runner.hpp"

using game::LevelGame;
using platform::Event;
using platform::Json;
using platform::Key;

namespace {

// The campaign fixture with a talking beacon, saving into the test's folder.
class DialogueProgressTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void SetUp() override {
    game = std::make_unique<LevelGame>(levels::level_from_dict(fixtures::campaign_document(
        Json::array({fixtures::object("beacon", "talker", 70.0, 60.0, {{"dialogue_node", "Polygon_Beacon_Two"}})}))));
    game->session().start_without_menu(*game);
    // Redirected before any test saves, so every save and load here uses one slot in the temporary
    // folder, named by the level's id.
    game->progress_store = progress::ProgressStore(folder.path());
    game->clock = [this] { return now; };
  }
  // Key down and key up are both queued before one handle_events. The game's clock moves a full
  // second per press while the update gets a step of zero, so presses lie apart in time without
  // the update advancing anything by its step.
  void press(Key key) {
    now += 1.0;
    game->input().inject(fixtures::key_event(Event::Type::KeyDown, key));
    game->input().inject(fixtures::key_event(Event::Type::KeyUp, key));
    game->handle_events();
    game->update(0.0);
  }
  Json saved() { return game->progress_store.load(game->level().id.str()); }
  // Writes a changed copy of `original` into the slot and loads it; the
  // refusal's text or "".
  std::string load_changed(const Json& original, const std::function<void(Json&)>& change) {
    Json document = original;
    change(document);
    game->progress_store.save(game->level().id.str(), document);
    return game::load_from_store(*game, false).value_or("");
  }

  // Declared before `game`: members are destroyed in reverse order, so the folder outlives the
  // game whose store points into it.
  test_support::TempDir folder;
  double now = 10.0;
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(DialogueProgressTest, NoConversationOnScreenSavesNullsAndTheFinishedDialogues) {
  // The finished dialogue is set directly, with no talk opened, so state, program hash and object
  // id have nothing to describe and are saved as null.
  game->play().bundle().dialogues.completed = {"talker"};
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  const Json section = saved()["dialogue"];
  EXPECT_EQ(section["version"], 2);
  EXPECT_TRUE(section["state"].is_null());
  EXPECT_TRUE(section["program_sha256"].is_null());
  EXPECT_EQ(section["completed"], Json::array({"talker"}));
  EXPECT_TRUE(section["active_object_id"].is_null());

  // Emptied before the load, so the id found afterwards can only have come from the file.
  game->play().bundle().dialogues.completed.clear();
  ASSERT_EQ(game::load_from_store(*game, false), std::nullopt);
  EXPECT_FALSE(game->play().talk().shown());
  EXPECT_TRUE(game->play().bundle().dialogues.is_completed("talker"));
  EXPECT_TRUE(game->play().world().objects.find("talker")->dialogue_completed);
}

TEST_F(DialogueProgressTest, AStorySceneComesBackAtTheSameLineWithItsVariables) {
  game->play().campaign().action(game->play().campaign_host(), campaign::PanelActionKind::Talk);
  game->update(0.05);
  ASSERT_TRUE(game->play().talk().shown());
  for (int i = 0; i < 5; ++i) press(Key::E);
  game->update(0.02);  // part of a line typed
  const auto& panel = *game->play().bundle().dialog_panel;
  const std::size_t index = panel.index();
  const double typed = panel.typed();
  // Index, typed amount and variables are copied out because the panel itself moves on before the
  // load.
  const auto variables = panel.yarn()->variables;
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  EXPECT_EQ(saved()["dialogue"]["program_sha256"].get<std::string>().size(), 64u);

  // Two more presses take the running talk away from the saved spot; without them a load that did
  // nothing would pass the comparison.
  press(Key::E);
  press(Key::E);
  ASSERT_EQ(game::load_from_store(*game, false), std::nullopt);
  // Fetched again, since a load can put a new bundle in place and leave `panel` referring to the
  // old one.
  const auto& restored = *game->play().bundle().dialog_panel;
  ASSERT_TRUE(restored.is_visible());
  EXPECT_EQ(restored.index(), index);
  EXPECT_EQ(restored.typed(), typed);
  EXPECT_EQ(restored.yarn()->variables, variables);
  EXPECT_EQ(game->play().campaign().state().pending, campaign::Scene::Morning) << "the scene stays open with its talk";
  // Talking it through ends the morning as it would have.
  for (int i = 0; i < 400 && game->play().talk().shown(); ++i)
    press(game->play().bundle().dialog_panel->choices().empty() ? Key::E : Key::Num1);
  EXPECT_TRUE(game->play().campaign().state().morning_done);
}

TEST_F(DialogueProgressTest, RefusedSections) {
  game->play().campaign().action(game->play().campaign_host(), campaign::PanelActionKind::Talk);
  game->update(0.05);
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  const Json original = saved();
  // Each entry spoils one field of an otherwise good section and gives the exact refusal expected.
  // Saves are written as version 2; version 3 is refused here, while version 1 is accepted after
  // the loop.
  const struct {
    const char* name;
    std::function<void(Json&)> change;
    const char* message;
  } cases[] = {
      {"another script", [](Json& d) { d["dialogue"]["program_sha256"] = std::string(64, '0'); },
       "Файл диалогов изменился. Этот разговор нельзя восстановить из старого сохранения."},
      {"a version from elsewhere", [](Json& d) { d["dialogue"]["version"] = 3; }, "Неизвестная версия сохранения диалога."},
      {"no version", [](Json& d) { d["dialogue"].erase("version"); }, "Неизвестный формат сохранения диалога."},
      {"hint of another type", [](Json& d) { d["dialogue"]["hint_seen"] = 1; },
       "Некорректное состояние подсказки диалога."},
      {"no state", [](Json& d) { d["dialogue"].erase("state"); }, "Нет состояния диалога."},
      {"state of another type", [](Json& d) { d["dialogue"]["state"] = 5; }, "Некорректное состояние диалога."},
      {"a later page of one-page turns", [](Json& d) { d["dialogue"]["state"]["page"] = 1; },
       "Сохранённая страница диалога не соответствует текущей разметке."},
      {"a blank finished dialogue", [](Json& d) { d["dialogue"]["completed"] = Json::array({" "}); },
       "Некорректный идентификатор завершённого диалога."},
      {"finished dialogues not a list", [](Json& d) { d["dialogue"]["completed"] = "talker"; },
       "Некорректный список завершённых диалогов."},
      {"a blank open dialogue", [](Json& d) { d["dialogue"]["active_object_id"] = ""; },
       "Некорректный объект активного диалога."},
      // Unicode spaces are as blank as ASCII ones.
      {"a finished dialogue of no-break spaces",
       [](Json& d) { d["dialogue"]["completed"] = Json::array({"\u00A0\u00A0"}); },
       "Некорректный идентификатор завершённого диалога."},
      {"an open dialogue of em spaces", [](Json& d) { d["dialogue"]["active_object_id"] = "\u2003\u3000"; },
       "Некорректный объект активного диалога."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The address is enough: a refused load must leave the same bundle installed, so the section
    // has to be checked before anything is replaced.
    const auto* bundle = &game->play().bundle();
    EXPECT_EQ(load_changed(original, c.change), c.message);
    EXPECT_EQ(&game->play().bundle(), bundle) << "the running game is kept";
  }
  // The first version knew nothing of finished dialogues: what it says is ignored.
  EXPECT_EQ(load_changed(original, [](Json& d) {
              d["dialogue"]["version"] = 1;
              d["dialogue"]["completed"] = "not read";
            }),
            "");
  EXPECT_TRUE(game->play().talk().shown());
}

// The saved conversation's size is counted in letters, as the player reads
// it: Russian text, two bytes a letter, is refused only past the limit.
TEST_F(DialogueProgressTest, TheSavedTextLimitCountsLettersNotBytes) {
  game->play().campaign().action(game->play().campaign_host(), campaign::PanelActionKind::Talk);
  game->update(0.05);
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  const Json original = saved();
  ASSERT_TRUE(original["dialogue"]["state"]["turns"].is_array());
  // The long text goes in a turn after the one on screen, so a load that
  // accepts it does not lay out half a million letters.
  auto with_text = [&](std::size_t letters) {
    return load_changed(original, [&](Json& d) {
      Json& turns = d["dialogue"]["state"]["turns"];
      // Copying an existing turn keeps its other fields valid, so the length of the text is the
      // one thing under test.
      Json extra = turns[0];
      extra["text"] = std::string();
      for (std::size_t i = 0; i < letters; ++i) extra["text"].get_ref<std::string&>() += "я";
      turns.push_back(std::move(extra));
    });
  };
  const std::string too_big = "Слишком большой сохранённый диалог.";
  // Three fifths of the limit in letters is six fifths of it in bytes: with a limit of 100, 60
  // letters take 120 bytes. Counting bytes would refuse this text, while counting letters leaves
  // room for the turns already there.
  EXPECT_NE(with_text(game::MAX_SAVED_DIALOGUE_CHARS * 3 / 5), too_big);
  EXPECT_EQ(with_text(game::MAX_SAVED_DIALOGUE_CHARS + 1), too_big);
}

// The open conversation's object must be one the player can talk to in the
// restored world; with nothing on screen the saved id is not looked at.
TEST_F(DialogueProgressTest, TheOpenConversationsObjectMustBeThere) {
  // The opening scene is dropped and the campaign rebuilt from a state already in the Active
  // phase, so no story talk is on screen and E can reach the beacon.
  game->play().campaign().forget_open_scene();
  campaign::CampaignState outing;
  outing.phase = campaign::Phase::Active;
  outing.morning_done = true;
  const Json data = outing.to_data();
  game->play().bundle().campaign = std::make_unique<campaign::Campaign>(game->play().world(), &data);
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  const Json quiet = saved();
  EXPECT_EQ(load_changed(quiet, [](Json& d) { d["dialogue"]["active_object_id"] = "nowhere"; }), "");
  EXPECT_FALSE(game->play().talk().object_id());

  // 1.5 units from the beacon at (70, 60), near enough for E to open its talk.
  game->play().player().position = {70.0, 58.5};
  press(Key::E);
  game->update(0.05);
  ASSERT_TRUE(game->play().talk().shown());
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  const Json talking = saved();
  EXPECT_EQ(talking["dialogue"]["active_object_id"], "talker");
  // The unedited save loads first, which shows that the refusal after it comes from the changed id
  // alone.
  EXPECT_EQ(load_changed(talking, [](Json&) {}), "");
  EXPECT_EQ(game->play().talk().object_id(), "talker");
  EXPECT_EQ(load_changed(talking, [](Json& d) { d["dialogue"]["active_object_id"] = "story_station"; }),
            "Некорректный объект активного диалога.");
}
