/*
 * Plays the story campaign through a real LevelGame with dummy video and audio, from the first
 * morning to the two endings, and checks its state, panels, messages and pixels. A test builds the
 * game with make(), may swap in a later day with restore(), then acts through injected key, pad
 * and mouse events. Sending an event only has it handled; play time passes through update(), so
 * anything that waits for the next update, such as a conversation opening, needs one after the
 * click. The game's clock and its saves read fixture members, which lets a test set the time and
 * make a save fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "campaign/campaign.hpp"
#include "core/asset_paths.hpp"
#include "game/level_game.hpp"
#include "support/campaign_clicks.hpp"
#include "support/game_events.hpp"
#include "support/image_files.hpp"
#include "support/level_fixtures.hpp"
#include "ui/campaign_panel.hpp"
#include "ui/ending_screen.hpp"
#include "ui/skin.hpp"

using campaign::Phase;
using campaign::StoryFlag;
using game::LevelGame;
using platform::Event;
using platform::Key;

namespace {

// The fixture campaign: base, spawn and return point at (50, 40), return
// radius 4; the ice crater at (20, 25), debris (40, 25), station (60, 25),
// the far building (80, 25). Saves go through a seam the test controls.
class CampaignGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The last argument 0 keeps a driver already set in the environment, so a run can still be
    // given a real screen or sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Can be called again within one test for a fresh game, as the ending and drift tests do. It
  // resets the save count but leaves save_error and the clock as they are.
  void make() {
    saves = 0;
    game = std::make_unique<LevelGame>(levels::level_from_dict(fixtures::campaign_document()));
    game->session().start_without_menu(*game);
    game->clock = [this] { return now; };
    game->save_outing = [this] {
      ++saves;
      // An empty optional means the save worked; a string is the failure message handed to the
      // game.
      return save_error;
    };
  }
  // Replaces the campaign with one restored from `state`, as a load would.
  void restore(const campaign::CampaignState& state) {
    // The state takes the same route as a stored one, through its data form. Only the campaign
    // object is replaced: the player's position and the world stay as they were, so tests place
    // the player after this call.
    const platform::Json data = state.to_data();
    game->play().bundle().campaign = std::make_unique<campaign::Campaign>(game->play().world(), &data);
  }
  campaign::Campaign& campaign() { return game->play().campaign(); }
  // Looked up through the game at each call, because restore() and make() destroy the previous
  // campaign; a reference kept across either would dangle.
  const campaign::CampaignState& st() { return game->play().campaign().state(); }

  void send(const Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  void press(Key key) {
    // A full second on the game's clock separates one press from the next, while the update below
    // adds no play time.
    now += 1.0;
    send(fixtures::key_event(Event::Type::KeyDown, key));
    send(fixtures::key_event(Event::Type::KeyUp, key));
    game->update(0.0);  // as between two presses in play: the E latch lets go
  }
  // A controller press between frames: the d-pad arrives as the arrows, A as E.
  void pad(Key key) {
    // Unlike press(), a frame is drawn first, so the press meets the panel as it now stands, and
    // both events carry the controller mark.
    game->draw();
    now += 1.0;
    Event down = fixtures::key_event(Event::Type::KeyDown, key), up = fixtures::key_event(Event::Type::KeyUp, key);
    down.from_pad = up.from_pad = true;
    send(down);
    send(up);
    game->update(0.0);
  }
  // Clicks the panel's button for `action`, as drawn in the current frame.
  void click_action(campaign::PanelActionKind action) {
    // The button is looked up after a draw because the panel changes with the campaign's state. A
    // failed assertion in this helper returns from the helper alone; the test that called it
    // carries on.
    game->draw();
    const auto click = fixtures::campaign_button_click(game->play().campaign(), action);
    ASSERT_TRUE(click) << "no button " << campaign::panel_action_name(action);
    send(*click);
  }
  // Talks a conversation through with E, taking the first answer of every choice.
  void talk_through() {
    // A click only requests the conversation; this update opens it.
    game->update(0.05);
    // The cap of 400 presses turns a conversation that never ends into a failed assertion below
    // instead of a hang.
    for (int presses = 0; game->play().talk().shown() && presses < 400; ++presses) {
      press(game->play().bundle().dialog_panel->choices().empty() ? Key::E : Key::Num1);
      game->update(0.05);
    }
    ASSERT_FALSE(game->play().talk().shown());
  }
  // Holds the keys for `seconds` of 0.05 s updates.
  void walk(std::initializer_list<Key> keys, double seconds) {
    for (Key k : keys) send(fixtures::key_event(Event::Type::KeyDown, k));
    // Rounded rather than cut off: 3.0 / 0.05 should give 60 steps, and a quotient landing just
    // under a whole number would otherwise lose one. With no keys given, the player just stands
    // for that time.
    for (int i = 0; i < int(std::lround(seconds / 0.05)); ++i) {
      now += 0.05;
      game->update(0.05);
    }
    // The keys are released together, and one more update lets the game see them up before the
    // test reads a position.
    for (Key k : keys) send(fixtures::key_event(Event::Type::KeyUp, k));
    game->update(0.05);
  }
  // Day 1's evening at the base, its talk held: the panel offers sleep.
  void first_evening_after_its_talk() {
    // The day keeps its default, 1. An evening_index of 1 is what marks the talk as already held.
    campaign::CampaignState state;
    state.phase = Phase::Evening;
    state.evening_index = 1;
    state.flags = {StoryFlag::Ice1};
    restore(state);
  }
  // The order matters: the morning panel offers Talk first, and Start appears once that scene has
  // been played to its end.
  void morning_and_start() {
    click_action(campaign::PanelActionKind::Talk);
    talk_through();
    click_action(campaign::PanelActionKind::Start);
    game->update(0.05);
  }

  double now = 100.0;
  // Counts attempts, failed ones included.
  int saves = 0;
  std::optional<std::string> save_error;
  // Declared last and so destroyed first, while the members its callbacks use still exist.
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(CampaignGameTest, TheFirstMorningHoldsPlayUntilTheOutingStarts) {
  make();
  EXPECT_EQ(st().day, 1);
  EXPECT_EQ(st().phase, Phase::Base);
  EXPECT_TRUE(campaign().panel_open());
  // Worked out: 158.51 x 1.2 = 190.212, and at 100 units per 750 m that is 25.3616 units of
  // oxygen.
  EXPECT_NEAR(game->play().bundle().vitals.oxygen, 158.51 * 1.2 * 100 / 750, 1e-9) << "the suit holds the day's ration";
  // The panel takes the keys: neither the journal nor a walk.
  press(Key::J);
  EXPECT_FALSE(game->view().message_open());
  const Vec2 start = game->play().player().position;
  walk({Key::D}, 0.5);
  EXPECT_EQ(game->play().player().position.x, start.x);
  EXPECT_EQ(game->play().interaction_prompt(), "") << "no prompt under the panel";

  // "Разговор с командой" opens the morning's scene from the story.
  click_action(campaign::PanelActionKind::Talk);
  // The scene stays pending while it is shown; morning_done is set once it has been talked
  // through.
  game->update(0.05);
  ASSERT_TRUE(game->play().talk().shown());
  EXPECT_TRUE(game->play().bundle().dialog_panel->yarn()->is_story());
  EXPECT_EQ(st().pending, campaign::Scene::Morning);
  talk_through();
  EXPECT_TRUE(st().morning_done);
  EXPECT_EQ(campaign().panel().actions.front().action, campaign::PanelActionKind::Start);
}

TEST_F(CampaignGameTest, AFailedStartLeavesTheMorningAndItsMessageIsSeenOverThePanel) {
  make();
  click_action(campaign::PanelActionKind::Talk);
  talk_through();
  game->draw();
  // A copy, because the next draw changes the screen it is compared with.
  const platform::Surface panel_only = platform::copy_of(game->screen());

  save_error = "Диск переполнен.";
  // The save is tried and refused, so nothing may be spent: both batteries and the full ration
  // must remain. The successful start below takes one battery.
  click_action(campaign::PanelActionKind::Start);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(st().phase, Phase::Base);
  EXPECT_EQ(st().batteries, 2);
  EXPECT_NEAR(game->play().bundle().vitals.oxygen, campaign::oxygen_limit(1), 1e-9);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->title(), "Не удалось начать вылазку");
  // The message lies over the panel, not hidden under it.
  game->draw();
  // Every fourth pixel each way gives 30 rows of 70, or 2100 samples; more than 500 must differ,
  // about a quarter, so a small change elsewhere on the panel cannot pass for the message.
  int changed = 0;
  for (int y = 300; y < 420; y += 4)
    for (int x = 500; x < 780; x += 4) {
        const platform::Color a = game->screen().pixel(x, y), b = panel_only.pixel(x, y);
        changed += a.r != b.r || a.g != b.g || a.b != b.b;
      }
  EXPECT_GT(changed, 500) << "the middle of the screen still shows the panel alone";

  // E closes the message and leaves the panel open beneath it, ready for the second click on
  // Start.
  press(Key::E);
  ASSERT_FALSE(game->view().message_open());
  save_error.reset();
  click_action(campaign::PanelActionKind::Start);
  EXPECT_EQ(st().phase, Phase::Active);
  EXPECT_EQ(st().batteries, 1);
  EXPECT_FALSE(campaign().panel_open());
}

TEST_F(CampaignGameTest, OxygenGoesByTheDistanceWalkedOutsideTheBase) {
  make();
  morning_and_start();
  ASSERT_EQ(st().phase, Phase::Active);
  const double full = game->play().bundle().vitals.oxygen;
  // 3 m east stays inside the 4 m return circle: the base's own air.
  walk({Key::D}, 1.0);
  // Compared exactly, since no oxygen at all may go: x reaches about 53 and the circle's edge is
  // at 54.
  EXPECT_EQ(game->play().bundle().vitals.oxygen, full);
  // Standing still outside costs nothing either: time does not count here.
  walk({Key::D}, 2.0);
  const double x = game->play().player().position.x;
  // Makes sure at least 2 m were walked outside, so the amount used is not near zero.
  ASSERT_GT(x, 56.0);
  // At x = 59, for example, 5 m lie outside the circle and cost 5 x 100 / 750, about 0.67. The
  // slack of 0.15 m is one 0.05 s step at 3 m/s.
  const double used = full - game->play().bundle().vitals.oxygen;
  walk({}, 3.0);
  EXPECT_EQ(full - game->play().bundle().vitals.oxygen, used);
  // Every step that ends outside the circle counts, one step of slack.
  EXPECT_NEAR(used, (x - 54.0) * 100.0 / 750.0, 0.15 * 100.0 / 750.0);
}

TEST_F(CampaignGameTest, TheLastWalkHomeDriftsEastByTheDistanceWalked) {
  // The same walk on day 4, with and without the last record read.
  auto drifted_estimate = [&](bool record2) {
    // A new game for both runs, so they start from the same place and differ in the one flag.
    make();
    campaign::CampaignState state;
    state.day = 4;
    state.phase = Phase::Active;
    state.morning_done = true;
    state.flags = {StoryFlag::Ice1, StoryFlag::Ice2, StoryFlag::Metal, StoryFlag::Beacon2, StoryFlag::Record1};
    if (record2) state.flags.push_back(StoryFlag::Record2);
    restore(state);
    // Outside the return circle, where a finished task would end the day.
    game->play().player().position = {50, 45};
    walk({Key::S}, 3.0);
    return std::pair(game->play().bundle().navigation.estimated_x, game->play().player().position.y);
  };
  // The run without the record gives the estimate with no drift; subtracting it leaves the drift
  // alone.
  const auto [plain_x, plain_y] = drifted_estimate(false);
  const auto [drifted_x, drifted_y] = drifted_estimate(true);
  // Exact equality shows that the drift touches the estimated position and not the real walk.
  EXPECT_EQ(plain_y, drifted_y);
  ASSERT_GT(drifted_y, 53.0);
  // The drift is 0.12 m east per metre walked from y = 45: a walk to y = 54 covers 9 m and shifts
  // the estimate by 1.08 m.
  EXPECT_NEAR(drifted_x - plain_x, 0.12 * (drifted_y - 45.0), 1e-9);
}

TEST_F(CampaignGameTest, EAndThePromptFollowTheDaysTask) {
  make();
  morning_and_start();
  // At the base before the task.
  EXPECT_EQ(game->play().interaction_prompt(), "Задание ещё не выполнено: Добыть лёд");
  // The first E brings up the refusal and the second closes it, so that no message is open when
  // the cases begin.
  press(Key::E);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->title(), "Задание не завершено");
  press(Key::E);

  struct Case {
    const char* where;
    Vec2 at;
    int day;
    const char* prompt;
  };
  // The crater and the station are both tried from 2.5 m away, so the station's empty prompt comes
  // from the day's task and not from the distance. The day 2 case must stay last: the steps after
  // the loop go on from its state.
  const Case cases[] = {
      {"beside the ice crater", {20, 27.5}, 1, "E — добыть лёд и поставить маяк"},
      {"beside the station, not the day's target", {60, 27.5}, 1, ""},
      {"open ground", {70, 50}, 1, ""},
      {"beside the debris on day 2", {40, 28}, 2, "E — Разобрать обломки"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    campaign::CampaignState state;
    state.day = c.day;
    state.phase = Phase::Active;
    state.morning_done = true;
    if (c.day > 1) state.flags = {StoryFlag::Ice1, StoryFlag::Ice2};
    restore(state);
    game->play().player().position = c.at;
    EXPECT_EQ(game->play().interaction_prompt(), c.prompt);
  }
  // The station is locked on day 2 and says why.
  game->play().player().position = {60, 27.5};
  press(Key::E);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->title(), "Объект закрыт");
  // Closes the message first; otherwise the next E would go to it and not to the debris.
  press(Key::E);
  // On day 2 E at the debris takes it away and opens the scene of the metal.
  game->play().player().position = {40, 28};
  press(Key::E);
  // The debris leaves the world at once, but the Metal flag is set only when its scene has been
  // talked through.
  EXPECT_FALSE(game->play().world().objects.find("story_debris"));
  EXPECT_EQ(st().pending, campaign::Scene::Metal);
  talk_through();
  EXPECT_TRUE(st().has_flag(StoryFlag::Metal));
  EXPECT_EQ(game->play().interaction_prompt(), "") << "the task is done; the debris is gone";
}

TEST_F(CampaignGameTest, SleepHoldsPlayThenWakesToTheNextMorning) {
  make();
  first_evening_after_its_talk();
  click_action(campaign::PanelActionKind::Sleep);
  ASSERT_TRUE(campaign().sleeping());
  press(Key::J);
  EXPECT_FALSE(game->view().message_open()) << "the fade takes every event";
  // Half a second is half of the fade to black: 255 x 0.5 = 127.5, rounded to 128.
  game->update(0.5);
  EXPECT_EQ(st().day, 1);
  EXPECT_EQ(campaign().sleep_veil_alpha(), 128);
  // One second in all: the day changes and is saved at the darkest point, and the second that
  // follows brings the picture back.
  game->update(0.5);
  EXPECT_EQ(st().day, 2);
  EXPECT_EQ(st().phase, Phase::Base);
  EXPECT_EQ(saves, 1);
  game->draw();
  const platform::Color black = game->screen().pixel(640, 360);
  EXPECT_EQ(black.r + black.g + black.b, 0) << "at one second the screen is black";
  game->update(1.0);
  EXPECT_FALSE(campaign().sleeping());
  EXPECT_EQ(campaign().panel().rows.front(), "День 2 — утро на базе");
}

TEST_F(CampaignGameTest, AFailedSleepSaveKeepsTheEvening) {
  make();
  first_evening_after_its_talk();
  save_error = "Нет места.";
  click_action(campaign::PanelActionKind::Sleep);
  // One step goes straight to the point where the night is saved. The failure ends the sleep
  // there, without the second half of the fade.
  game->update(1.0);
  EXPECT_FALSE(campaign().sleeping());
  EXPECT_EQ(st().day, 1);
  EXPECT_EQ(st().phase, Phase::Evening);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->title(), "Сон не сохранён");
}

TEST_F(CampaignGameTest, TheEndingButtonsShowTheirPictureAndItsButtonQuits) {
  std::vector<platform::Color> middles;
  for (const auto choice : {campaign::PanelActionKind::Stay, campaign::PanelActionKind::Earth}) {
    SCOPED_TRACE(campaign::panel_action_name(choice));
    // A fresh game for each choice also sets the save count back to 0, so exactly one save is
    // expected in both passes.
    make();
    campaign::CampaignState state;
    state.day = 4;
    state.phase = Phase::Evening;
    state.evening_index = 1;
    state.flags = {StoryFlag::Ice1,    StoryFlag::Ice2,    StoryFlag::Metal,
                   StoryFlag::Beacon2, StoryFlag::Record1, StoryFlag::Record2};
    restore(state);
    click_action(choice);
    EXPECT_EQ(st().phase, Phase::Ended);
    EXPECT_EQ(st().ending,
              choice == campaign::PanelActionKind::Stay ? campaign::Ending::Stay : campaign::Ending::Earth);
    EXPECT_EQ(saves, 1);
    game->draw();
    middles.push_back(game->screen().pixel(640, 300));
    if (const char* dir = std::getenv("HOLLOWMERE_SCREENSHOTS"))
      fixtures::save_png(platform::Image::from_surface(game->screen()),
                         std::filesystem::path(dir) /
                             ("campaign_ending_" + std::string(campaign::panel_action_name(choice)) + ".png"));
    // The one button: its bottom centre 12 px above the screen's.
    const platform::Rect quit = ui::ending_button_rect(1280, 720);
    // Centred on 1280 px with its left edge at 500, the button is 280 px wide; from 660 to 12 px
    // above the bottom it is 48 px high.
    EXPECT_EQ(quit.x, 500);
    EXPECT_EQ(quit.y, 660);
    // Esc pauses over the ending like anywhere in play, and Esc goes back to it.
    press(Key::Escape);
    EXPECT_TRUE(game->session().paused());
    press(Key::Escape);
    EXPECT_FALSE(game->session().paused());
    EXPECT_EQ(st().phase, Phase::Ended) << "only the button leaves the end";
    EXPECT_TRUE(game->running);
    send(fixtures::click_at(quit.x + 10, quit.y + 10));
    EXPECT_FALSE(game->running);
  }
  const auto& a = middles[0];
  const auto& b = middles[1];
  EXPECT_TRUE(a.r != b.r || a.g != b.g || a.b != b.b) << "each ending has its own picture";
}

TEST_F(CampaignGameTest, ACampaignMapMissingAPlaceDoesNotStart) {
  fixtures::Json document = fixtures::campaign_document();
  auto& objects = document["objects"];
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if ((*it)["id"] == "story_station") {
      objects.erase(it);
      // Erasing invalidates the iterator, so the loop must stop here.
      break;
    }
  // Either building the level or starting it may throw; the test accepts both. The local game
  // hides the fixture's member, which stays empty here.
  try {
    LevelGame game(levels::level_from_dict(document));
    game.session().start_without_menu(game);
    FAIL() << "started";
  } catch (const std::runtime_error& e) {
    // The message names the place, "station", not the object's id, "story_station".
    EXPECT_STREQ(e.what(), "На сюжетной карте нет объекта: station");
  }
}

TEST_F(CampaignGameTest, TheMorningPanelGoesByThePad) {
  make();
  ASSERT_TRUE(campaign().panel_open());
  ASSERT_EQ(campaign().panel().actions.size(), 1u);
  ASSERT_EQ(campaign().panel().actions.front().action, campaign::PanelActionKind::Talk);
  pad(Key::Down);
  pad(Key::Down);
  pad(Key::Up);  // one button: every move wraps onto it
  EXPECT_EQ(st().pending, campaign::Scene::None) << "moving runs nothing";
  game->draw();
  if (const char* dir = std::getenv("HOLLOWMERE_SCREENSHOTS"))
    fixtures::save_png(platform::Image::from_surface(game->screen()),
                       std::filesystem::path(dir) / "menu_focus_campaign.png");
  // pad() ends with an update, so the conversation is already open on the next line.
  pad(Key::E);
  ASSERT_TRUE(game->play().talk().shown()) << "A took the talk";
  talk_through();
  ASSERT_EQ(campaign().panel().actions.front().action, campaign::PanelActionKind::Start);
  pad(Key::Down);  // a panel after a conversation starts unfocused: this shows the top
  pad(Key::E);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(campaign().panel_open()) << "the outing started";
}

TEST_F(CampaignGameTest, TheLastEveningsChoiceAndTheEndingGoByThePad) {
  make();
  campaign::CampaignState state;
  state.day = 4;
  state.phase = Phase::Evening;
  state.evening_index = 1;
  state.flags = {StoryFlag::Ice1,    StoryFlag::Ice2,    StoryFlag::Metal,
                 StoryFlag::Beacon2, StoryFlag::Record1, StoryFlag::Record2};
  restore(state);
  // Copied before the choice, because the panel's actions change once the campaign has ended.
  const auto actions = campaign().panel().actions;
  ASSERT_GE(actions.size(), 2u);
  // The first Down shows the focus on button 0. Right moves it to 1, Down goes on to 2 or, with
  // two buttons, wraps to 0, and Up comes back to 1. That is why actions[1] is the one expected
  // below.
  pad(Key::Down);
  pad(Key::Right);  // Left/Right step like Up/Down: the buttons stand in one column
  pad(Key::Down);
  pad(Key::Up);
  EXPECT_EQ(st().phase, Phase::Evening) << "moving runs nothing";
  game->draw();
  if (const char* dir = std::getenv("HOLLOWMERE_SCREENSHOTS"))
    fixtures::save_png(platform::Image::from_surface(game->screen()),
                       std::filesystem::path(dir) / "menu_focus_campaign_evening.png");
  // Return confirms the focused button just as E does.
  pad(Key::Return);
  ASSERT_EQ(st().phase, Phase::Ended);
  EXPECT_EQ(st().ending,
            actions[1].action == campaign::PanelActionKind::Stay ? campaign::Ending::Stay : campaign::Ending::Earth);
  pad(Key::Down);
  EXPECT_TRUE(game->running) << "the focus came along onto the one button; moving runs nothing";
  game->draw();
  if (const char* dir = std::getenv("HOLLOWMERE_SCREENSHOTS"))
    fixtures::save_png(platform::Image::from_surface(game->screen()),
                       std::filesystem::path(dir) / "menu_focus_campaign_ending.png");
  pad(Key::E);
  // This time the confirmed button ends the game loop, where the same key earlier made a choice.
  EXPECT_FALSE(game->running) << "\"Выйти из игры\" confirmed";
}
