// The session around play: the title's confirmation and transition, the
// pause menu's buttons and keys, the close request in every mode, the death
// screen's way back and a fall's fade paused with the menu.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/numbers.hpp"
#include "game/level_game.hpp"
#include "platform/files.hpp"
#include "support/game_events.hpp"
#include "support/image_files.hpp"
#include "support/level_fixtures.hpp"
#include "support/process_runner.hpp"

namespace session_test {

using game::LevelGame;
using game::TransitionPhase;
using platform::Event;
using platform::Key;
using ui::MenuAction;
using ui::MenuMode;

// Title buttons at 1280 x 720: "Новая игра", "Продолжить", "Выход из игры".
constexpr int TITLE_X = 666, TITLE_NEW_Y = 403, TITLE_CONTINUE_Y = 454, TITLE_QUIT_Y = 605;
// Pause buttons: left edge 124, 368 x 52, at these tops.
constexpr int PAUSE_X = 300, PAUSE_RESUME_Y = 244, PAUSE_SAVE_Y = 324, PAUSE_LOAD_Y = 408, PAUSE_QUIT_Y = 492;

// A free level with a fissure east of the spawn (50, 40); saves go to a
// folder of the test's own; the game's clock is the test's.
class SessionTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture object exists, and leaves values already set in the
  // environment alone.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Runs before each test, and one test calls it again to get a new game. The folder and the clock
  // carry over in that case, so earlier saves would still be found.
  void SetUp() override {
    fixtures::Json doc = fixtures::level_document(fixtures::Json::array({fixtures::object(
        "fissure", "f1", 58.0, 40.0, {{"artwork", "fissure"}, {"size", {3.0, 12.0}}, {"rotation_degrees", 90.0}})}));
    doc["fall"] = {{"fade_seconds", 1.0}};
    game = std::make_unique<LevelGame>(levels::level_from_dict(doc));
    // Replaced before a test can save, so the outings written here go to the temporary folder.
    game->progress_store = progress::ProgressStore(folder.path());
    // The lambda reads the fixture's field on each call, so changing now is enough to move the
    // game's time.
    game->clock = [this] { return now; };
    // The title has faded in: its buttons act once they can be seen.
    session().transition.started = now - game::TRANSITION_SECONDS;
    // The game was built before its store was replaced, so the flag is set by hand to agree with
    // the empty folder.
    session().menu.can_continue = false;
  }
  game::LevelSession& session() { return game->session(); }
  // The name depends on the level's id, so the path is asked from the store and not spelled out
  // here.
  std::filesystem::path slot() { return game->progress_store.path(game->level().id.str()); }
  void send(const Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  // Sends both halves, so no key stays held afterwards. Tests that need a held key send the
  // KeyDown alone.
  void press(Key key) {
    send(fixtures::key_event(Event::Type::KeyDown, key));
    send(fixtures::key_event(Event::Type::KeyUp, key));
  }
  // What the player sees, then where they click.
  void click(int x, int y) {
    // The frame is drawn first so that the button rectangles belong to the menu's present state,
    // for example after a save has enabled the load button.
    game->draw();
    send(fixtures::click_at(x, y));
  }
  // A press of a controller button, as Input maps it: the d-pad is the arrows, A is E.
  void pad(Key key) {
    // Both halves carry the flag, since a key from the controller can act differently from the
    // same key on the keyboard: Escape pauses play only from the keyboard.
    Event down = fixtures::key_down(key), up = fixtures::key_event(Event::Type::KeyUp, key);
    down.from_pad = up.from_pad = true;
    send(down);
    send(up);
  }
  // The frame drawn, kept where the screenshots are asked for.
  void snapshot(const std::string& name) {
    game->draw();
    // Without the variable the frame is still drawn, but nothing is written.
    if (const char* dir = std::getenv("HOLLOWMERE_SCREENSHOTS"))
      fixtures::save_png(platform::Image::from_surface(game->screen()), std::filesystem::path(dir) / (name + ".png"));
  }
  void close_window() {
    Event close;
    close.type = Event::Type::Quit;
    send(close);
  }
  // Saves the outing into the slot as it stands.
  void save_slot() {
    // ASSERT in a helper returns from the helper only. The calling test is marked failed but goes
    // on.
    const auto error = game->save_outing();
    ASSERT_FALSE(error.has_value()) << *error;
  }
  void pass_transition() {
    // The extra 0.01 s puts the clock clearly past the end. A zero time step lets the session
    // notice this without moving the player or using oxygen.
    now += game::TRANSITION_SECONDS + 0.01;
    game->update(0.0);
  }

  // Members are destroyed in reverse order, so the game goes first, while the clock value and the
  // folder it uses still exist.
  test_support::TempDir folder;
  double now = 100.0;
  std::unique_ptr<LevelGame> game;
};

TEST_F(SessionTest, NewGameOverASavedOutingAsksFirstAndEscCancelsTheQuestion) {
  save_slot();
  // Kept as raw bytes, so that a slot rewritten by the first click would show up in the
  // comparison.
  const std::string old_slot = platform::read_file(slot());
  session().menu.can_continue = true;
  game->play().player().position = {45.0, 40.0};  // the slot holds the spawn; the new save holds this

  click(TITLE_X, TITLE_NEW_Y);
  EXPECT_TRUE(session().confirm_new);
  EXPECT_EQ(session().menu.error, game::CONFIRM_NEW);
  EXPECT_EQ(platform::read_file(slot()), old_slot) << "the first click only asks";
  press(Key::Escape);
  EXPECT_FALSE(session().confirm_new);
  EXPECT_EQ(session().menu.error, "");
  EXPECT_TRUE(session().in_mode(MenuMode::Title));

  // Escape dropped the question, so it takes two clicks again: one to ask and one to confirm.
  click(TITLE_X, TITLE_NEW_Y);
  click(TITLE_X, TITLE_NEW_Y);
  EXPECT_NE(platform::read_file(slot()), old_slot) << "the second click replaces the slot";
  EXPECT_EQ(session().transition.phase, TransitionPhase::Out);
  EXPECT_TRUE(game->view().briefing_open()) << "a free level starts on a fresh briefing";

  // The bars open over 2.5 s; input is ignored meanwhile, then play starts.
  now += 1.0;
  // While leaving the title the bars run backwards, from 1 to 0. After 1 s of 2.5 s the value is
  // ease(1 - 0.4) = ease(0.6).
  EXPECT_NEAR(session().bars_progress(now), numbers::ease(1.0 - 1.0 / game::TRANSITION_SECONDS), 1e-12);
  close_window();
  EXPECT_TRUE(game->running) << "the close request waits for the transition";
  // An update in the middle of the transition must not start play early.
  game->update(0.0);
  EXPECT_TRUE(session().paused());
  pass_transition();
  EXPECT_FALSE(session().paused());
  EXPECT_EQ(session().transition.phase, TransitionPhase::None);
}

TEST_F(SessionTest, ContinueAndLoadAreDisabledWithoutASavedOutingAndLoadWorksAfterASave) {
  click(TITLE_X, TITLE_CONTINUE_Y);
  EXPECT_EQ(session().transition.phase, TransitionPhase::In) << "a disabled button takes no click";
  EXPECT_FALSE(game->view().message_open());
  // A disabled button is left out of action_rects, which is why the click above found nothing to
  // act on.
  for (const auto& button : session().menu.action_rects) EXPECT_NE(button.action, MenuAction::Continue);

  session().start_without_menu(*game);
  press(Key::Escape);
  ASSERT_TRUE(session().in_mode(MenuMode::Pause));
  game->draw();
  for (const auto& button : session().menu.action_rects) EXPECT_NE(button.action, MenuAction::Load);
  click(PAUSE_X, PAUSE_LOAD_Y);
  EXPECT_TRUE(session().in_mode(MenuMode::Pause));
  EXPECT_FALSE(game->view().message_open());

  const Vec2 saved_at = game->play().player().position;
  click(PAUSE_X, PAUSE_SAVE_Y);
  EXPECT_EQ(session().menu.error, game::SAVED_TEXT);
  EXPECT_TRUE(std::filesystem::exists(slot()));
  // Moves away from the saved place, so that a load which did nothing would leave x at 44.
  game->play().player().position = {44.0, 40.0};
  click(PAUSE_X, PAUSE_LOAD_Y);
  EXPECT_FALSE(session().paused()) << "a successful load goes back to play";
  EXPECT_EQ(game->play().player().position.x, saved_at.x);
}

TEST_F(SessionTest, ContinueLoadsTheSavedOutingBehindTheOpeningBars) {
  game->play().player().position = {46.0, 41.0};
  save_slot();
  game->play().player().position = {50.0, 40.0};
  session().menu.can_continue = true;
  click(TITLE_X, TITLE_CONTINUE_Y);
  EXPECT_EQ(session().transition.phase, TransitionPhase::Out);
  // Checked before the transition passes: the outing is loaded at the click, and the bars then
  // open on a world already in place.
  EXPECT_EQ(game->play().player().position.x, 46.0);
  pass_transition();
  EXPECT_FALSE(session().paused());
}

TEST_F(SessionTest, TheCloseRequestEndsOnTitleAndDeathButPausesPlay) {
  close_window();
  EXPECT_FALSE(game->running) << "title";

  // The first game has stopped running, so a new one is built for the remaining modes.
  SetUp();
  session().start_without_menu(*game);
  close_window();
  EXPECT_TRUE(game->running);
  EXPECT_TRUE(session().in_mode(MenuMode::Pause));
  EXPECT_EQ(session().menu.error, game::CLOSE_HINT);
  // A second request on the pause menu is no confirmation: it neither ends the game nor resumes
  // play.
  close_window();
  EXPECT_TRUE(game->running) << "pause";
  EXPECT_TRUE(session().in_mode(MenuMode::Pause));

  // Death has to be reached from play, so the pause menu is left first.
  press(Key::Escape);
  ASSERT_FALSE(session().paused());
  game->session().show_death(*game, "Кислород закончился");
  ASSERT_TRUE(game->session().death_shown());
  close_window();
  EXPECT_FALSE(game->running) << "death";
  // Both games share the folder, so this covers the title, the pause menu and the death screen
  // together.
  EXPECT_FALSE(std::filesystem::exists(slot())) << "nothing is saved on the way out";
}

TEST_F(SessionTest, SaveAndQuitEndsOnlyAfterASuccessfulSave) {
  session().start_without_menu(*game);
  press(Key::Escape);
  // A file where the slot's folder should be: the save cannot be written.
  std::filesystem::remove_all(folder.path());
  platform::atomic_write(folder.path(), "not a folder");
  click(PAUSE_X, PAUSE_QUIT_Y);
  EXPECT_TRUE(game->running);
  // rfind() with position 0 tests only the start of the text, so 0 means that it begins with the
  // prefix. The rest gives the reason, which varies by system.
  EXPECT_EQ(session().menu.error.rfind(game::SAVE_FAILED_PREFIX, 0), 0u) << session().menu.error;
  // With a real folder back in place the same button succeeds, so the failed attempt left the menu
  // usable.
  std::filesystem::remove(folder.path());
  std::filesystem::create_directories(folder.path());
  click(PAUSE_X, PAUSE_QUIT_Y);
  EXPECT_FALSE(game->running);
  EXPECT_TRUE(std::filesystem::exists(slot()));
}

TEST_F(SessionTest, PauseKeysEscResumesF5SavesAndOtherKeysWait) {
  session().start_without_menu(*game);
  const Vec2 start = game->play().player().position;
  press(Key::Escape);
  ASSERT_TRUE(session().paused());
  // D stays down for ten frames, half a second in all, which in play would carry the player 1.5 m
  // east.
  send(fixtures::key_down(Key::D));
  for (int i = 0; i < 10; ++i) game->update(0.05);
  // Released before the menu closes, so the key cannot move the player once play resumes.
  send(fixtures::key_event(Event::Type::KeyUp, Key::D));
  EXPECT_EQ(game->play().player().position.x, start.x) << "nothing moves under the pause menu";
  press(Key::F5);
  EXPECT_TRUE(std::filesystem::exists(slot()));
  EXPECT_TRUE(session().paused());
  press(Key::Escape);
  EXPECT_FALSE(session().paused());
  press(Key::Tab);
  ASSERT_TRUE(game->view().tablet_open());
  // One press does one thing: Escape is used up by the tablet and does not open the pause menu as
  // well.
  press(Key::Escape);
  EXPECT_FALSE(game->view().tablet_open()) << "Esc closes the tablet first";
  EXPECT_FALSE(session().paused());
  click(PAUSE_X, PAUSE_RESUME_Y);
  EXPECT_FALSE(session().paused()) << "clicks in play are not the menu's";
}

TEST_F(SessionTest, PlayPausesWhenThePlayerIsGoneOrPressesStartButNotOnTheControllersBack) {
  struct Case {
    const char* name;
    Event event;
    bool pauses;
  };
  auto typed = [](Event::Type type) {
    Event e;
    e.type = type;
    return e;
  };
  // Differs from the keyboard's Escape only in from_pad, and that flag alone keeps it from
  // pausing.
  Event pad_back = fixtures::key_down(Key::Escape);
  pad_back.from_pad = true;
  const Case cases[] = {
      {"focus lost", typed(Event::Type::FocusLost), true},
      {"controller removed", typed(Event::Type::ControllerRemoved), true},
      {"Start", typed(Event::Type::PauseRequest), true},
      {"controller's B", pad_back, false},
      {"controller added", typed(Event::Type::ControllerAdded), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Returns to play at the top of each round, since the case before may have left the pause menu
    // open.
    session().start_without_menu(*game);
    game->play().bundle().dialog_panel->open_yarn("Intro", {}, game->play().talk().default_program());
    ASSERT_TRUE(game->play().talk().shown());
    send(c.event);
    EXPECT_EQ(session().in_mode(MenuMode::Pause), c.pauses) << "over an open conversation too";
  }
  // The last case did not pause, so the first request here opens the menu and the second closes
  // it.
  send(typed(Event::Type::PauseRequest));
  ASSERT_TRUE(session().paused());
  send(typed(Event::Type::PauseRequest));
  EXPECT_FALSE(session().paused()) << "Start again goes back to play";
}

TEST_F(SessionTest, APausedFallFadesOnFromWhereItStopped) {
  session().start_without_menu(*game);
  // Sets the fall directly instead of walking there. It starts at 100.0 and the level's fade lasts
  // 1 s.
  game->play().memory().fall_started = now;
  now += 0.6;
  press(Key::Escape);
  // The clock goes from 100.6 to 130.6 under the menu. Without a correction the fade would count
  // as long finished.
  now += 30.0;
  game->update(0.05);
  EXPECT_FALSE(game->session().death_shown());
  press(Key::Escape);
  // Resuming shifts the start from 100.0 to 130.0, so 0.6 s of the fade have passed, just as when
  // the menu opened.
  EXPECT_DOUBLE_EQ(*game->play().memory().fall_started, 130.0) << "moved by the paused 30 s";
  now += 0.3;
  game->update(0.05);
  EXPECT_FALSE(game->session().death_shown()) << "0.9 s of the 1 s fade";
  // The clock now reads 131.1, which is 1.1 s after the shifted start and past the end of the
  // fade.
  now += 0.2;
  game->update(0.05);
  EXPECT_TRUE(game->session().death_shown());
  EXPECT_EQ(session().menu.error, "Падение в разлом");
}

TEST_F(SessionTest, TheDeathScreenLeadsBackByTheSavedOutingOrTheLevelsStart) {
  session().start_without_menu(*game);
  game->play().player().position = {46.0, 40.0};
  game->session().show_death(*game, "Падение в разлом");
  send(fixtures::key_down(Key::Escape));
  EXPECT_TRUE(game->session().death_shown()) << "only a click leads back";
  send(fixtures::click_at(10, 10, 3));
  EXPECT_FALSE(game->session().death_shown());
  EXPECT_EQ(game->play().player().position.x, 50.0) << "no save: the level's start";
  EXPECT_TRUE(game->play().memory().wait_release);
  game->update(0.0);  // no key held: play goes on

  game->play().player().position = {47.0, 40.0};
  save_slot();
  // The place of death (52), the save (47) and the spawn (50) all differ in x, so the check below
  // tells which one was used.
  game->play().player().position = {52.0, 40.0};
  game->session().show_death(*game, "Кислород закончился");
  send(fixtures::click_at(10, 10));
  EXPECT_FALSE(game->session().death_shown());
  EXPECT_EQ(game->play().player().position.x, 47.0) << "the saved outing";
  EXPECT_TRUE(game->play().memory().wait_release) << "after a fall the keys are released first";
}

TEST_F(SessionTest, TheTitleFadesInBehindClosingBars) {
  struct Case {
    double elapsed;
    double bars;
    int alpha;
  };
  // Bars follow ease(elapsed / 2.5), so 1.75 s gives ease(0.7). The buttons are still invisible at
  // 1 s and opaque at 2.5 s. At 1.75 s, halfway between, alpha is 127. Later times stay at the
  // final values.
  const Case cases[] = {{0.0, 0.0, 0}, {1.0, numbers::ease(0.4), 0}, {1.75, numbers::ease(0.7), 127},
                        {2.5, 1.0, 255}, {9.0, 1.0, 255}};
  // SetUp put the start in the past to skip the fade; here it begins now.
  session().transition.started = now;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    EXPECT_NEAR(session().bars_progress(now + c.elapsed), c.bars, 1e-12);
    EXPECT_EQ(session().menu_alpha(now + c.elapsed), c.alpha);
  }
  // With no transition running there are no bars and the menu is fully opaque.
  session().transition = {TransitionPhase::None, now, std::nullopt};
  EXPECT_EQ(session().bars_progress(now), 0.0);
  EXPECT_EQ(session().menu_alpha(now), 255);
}

TEST_F(SessionTest, TheTitleIsLedByThePadPassingTheDisabledContinue) {
  session().transition = {TransitionPhase::None, now, std::nullopt};
  snapshot("menu_focus_title_none");
  EXPECT_EQ(session().menu.focus.index, std::nullopt) << "no focus before the keys are used";
  pad(Key::E);
  EXPECT_EQ(session().menu.focus.index, 0u) << "the first A only shows the focus";
  EXPECT_EQ(session().transition.phase, TransitionPhase::None);
  // Indices count disabled buttons too: "Продолжить" keeps index 1 and is stepped over, so Down
  // goes from 0 to 2.
  pad(Key::Down);
  EXPECT_EQ(session().menu.focus.index, 2u) << "\"Продолжить\" is disabled without a save";
  snapshot("menu_focus_title_levels");
  pad(Key::Up);
  // The first Up passes index 1 and reaches 0; the second wraps round to 5.
  pad(Key::Up);
  EXPECT_EQ(session().menu.focus.index, 5u) << "the volume below the last button, wrapping";
  const double volume = session().music.volume();
  pad(Key::Left);
  // The starting volume is not set by this test, so the expected value stops at 0 when a full step
  // down does not fit.
  EXPECT_NEAR(session().music.volume(), std::max(0.0, volume - 0.05), 1e-9);
  session().music.set_volume(volume);
  // From the volume at 5, Down wraps to 0, and the next one passes index 1 to reach 2.
  pad(Key::Down);
  pad(Key::Down);
  ASSERT_EQ(session().menu.focus.index, 2u) << "round past the top, passing \"Продолжить\" again";
  pad(Key::Down);
  pad(Key::Down);
  ASSERT_EQ(session().menu.focus.index, 4u) << "\"Уровни\" and \"Настройки\" passed";
  pad(Key::E);
  EXPECT_FALSE(game->running) << "\"Выход из игры\" confirmed";
}

TEST_F(SessionTest, ThePauseMenuSavesAndTurnsTheVolumeFromTheKeys) {
  session().start_without_menu(*game);
  press(Key::Escape);
  ASSERT_TRUE(session().paused());
  // A menu opens without focus, so the first Down only shows it on index 0 and the second moves it
  // to 1.
  pad(Key::Down);
  pad(Key::Down);
  EXPECT_EQ(session().menu.focus.index, 1u);
  pad(Key::E);
  EXPECT_TRUE(std::filesystem::exists(slot())) << "\"Сохранить игру\" saved";
  EXPECT_EQ(session().menu.error, game::SAVED_TEXT);
  EXPECT_TRUE(session().paused());
  // The save enabled "Загрузить игру": the focus now stops there.
  pad(Key::Down);
  EXPECT_EQ(session().menu.focus.index, 2u);
  pad(Key::Down);
  pad(Key::Down);
  pad(Key::Down);
  ASSERT_EQ(session().menu.focus.index, 5u) << "the volume box, below \"Настройки\"";
  // A fixed start in the middle leaves room for steps both ways. Each step is 0.05, and the small
  // tolerance absorbs binary rounding.
  session().music.set_volume(0.5);
  struct Step {
    Key key;
    double volume;
  };
  const Step steps[] = {{Key::Left, 0.45}, {Key::Left, 0.4}, {Key::Right, 0.45}, {Key::Up, 0.45}, {Key::Right, 0.45}};
  for (const Step& step : steps) {
    pad(step.key);
    EXPECT_NEAR(session().music.volume(), step.volume, 1e-9) << int(step.key);
  }
  EXPECT_EQ(session().menu.focus.index, 4u) << "Up left the volume: Right moved nothing";
  snapshot("menu_focus_pause");
  // Four steps from index 4 lead to 0, stopping at the load button too, now that a save exists.
  pad(Key::Up);
  pad(Key::Up);
  pad(Key::Up);
  pad(Key::Up);
  pad(Key::E);
  EXPECT_FALSE(session().paused()) << "\"Продолжить игру\" resumed";
  EXPECT_TRUE(game->running);
  press(Key::Escape);
  EXPECT_EQ(session().menu.focus.index, std::nullopt) << "a menu opens unfocused";
}

TEST_F(SessionTest, TheMouseMovesAFocusTheKeysShowed) {
  session().start_without_menu(*game);
  press(Key::Escape);
  // The menu has to be drawn once so that its buttons have places the mouse can be matched
  // against.
  game->draw();
  Event motion;
  motion.type = Event::Type::MouseMotion;
  motion.x = PAUSE_X;
  motion.y = PAUSE_QUIT_Y;
  send(motion);
  EXPECT_EQ(session().menu.focus.index, std::nullopt) << "the mouse alone shows no focus";
  press(Key::Down);
  send(motion);
  // The key press made the focus visible, and the same motion now moves it to the quit button.
  // That is index 3, although the load button above it is disabled.
  EXPECT_EQ(session().menu.focus.index, 3u);
}

TEST_F(SessionTest, TheConfirmKeysLeaveTheDeathScreenLikeAClick) {
  session().start_without_menu(*game);
  for (Key key : {Key::E, Key::Return, Key::Space}) {
    // Stands away from the spawn, so x = 50 afterwards proves a restart.
    game->play().player().position = {46.0, 40.0};
    game->session().show_death(*game, "Падение в разлом");
    // Moves the clock by exactly the delay, so the keys must already work at the limit itself.
    now += game::DEATH_KEYS_DELAY_SECONDS;  // the keys wait for the reason to be seen
    pad(Key::Down);
    EXPECT_TRUE(game->session().death_shown()) << "the arrows only light a way back";
    pad(key);
    EXPECT_FALSE(game->session().death_shown()) << int(key);
    EXPECT_EQ(game->play().player().position.x, 50.0) << "no save: the level's start";
    // A frame with no key held lets play finish waiting for the release before the next round.
    game->update(0.0);
  }
}

}  // namespace session_test
