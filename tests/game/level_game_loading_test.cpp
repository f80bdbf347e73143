/*
 * These tests put real SDL events into the queue while a level's fissure tiles are about to be
 * prepared, and check how the preparation reacts to them. Events are pushed before the start or
 * restart, which reads them as it works: a request to stop leaves through ProcessExit, and a key
 * release must still reach the input state. The captured output tells whether tiles were prepared,
 * and how often. The last test checks that a restart normally reuses the prepared data, which is
 * why the others forget the caches when they need a second preparation.
 */
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <type_traits>

#include "core/process_exit.hpp"
#include "game/level_game.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"

using game::LevelGame;
using platform::Event;
using platform::Key;
using testing::HasSubstr;
using testing::Not;

namespace {

// Only the scancode is filled in and the key symbol stays zero, so the game has to recognise the
// key by its scancode.
SDL_Event sdl_key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  return e;
}

SDL_Event sdl_quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

// SDL reports the close request of a window as a window event, separate from SDL_QUIT, so each
// needs its own case.
SDL_Event sdl_window_close() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  return e;
}

class LevelGameLoading : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // SDL's event queue belongs to the whole process, so it is emptied before and after each test to
  // keep one test's events out of the next.
  void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
  void TearDown() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

  // A fissure to prepare tiles for, so the preparation reports its progress.
  static levels::Level fissure_level() {
    return fixtures::make_level(fixtures::Json::array({fixtures::object("fissure", "rift", 50.0, 15.0)}));
  }
  // Takes a copy because SDL_PushEvent wants a pointer. A failed assertion leaves only this
  // helper, so the test is marked as failed but goes on.
  static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
};

TEST_F(LevelGameLoading, EscOrCloseDuringPreparationEndsTheProgram) {
  // The display must exist before events can be queued for the game's first preparation.
  platform::Display::open(1280, 720, false);
  const struct {
    const char* name;
    SDL_Event event;
    bool cancels;
  } cases[] = {
      {"Esc", sdl_key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), true},
      {"quit request", sdl_quit(), true},
      {"window closed", sdl_window_close(), true},
      {"another key", sdl_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The display or the previous case may have left events behind, and a stray one could cancel
    // the wrong case.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    push(c.event);
    // Stays empty when nothing ended the program, which is what the harmless key expects.
    std::optional<int> status;
    testing::internal::CaptureStdout();
    try {
      LevelGame game(fissure_level());
      game.session().start_without_menu(game);
    } catch (const ProcessExit& e) {
      status = e.status();
    }
    const std::string log = testing::internal::GetCapturedStdout();
    if (c.cancels) {
      EXPECT_EQ(status, 1);
      EXPECT_THAT(log, HasSubstr("Loading cancelled\n"));
      EXPECT_THAT(log, Not(HasSubstr("[ANGLED FISSURE CACHE]")));
    } else {
      EXPECT_EQ(status, std::nullopt);
      EXPECT_THAT(log, Not(HasSubstr("Loading cancelled")));
      EXPECT_THAT(log, HasSubstr("[ANGLED FISSURE CACHE]"));
    }
  }
}

TEST_F(LevelGameLoading, EndingTheProgramIsNoErrorThatPlayCanSwallow) {
  // Handlers for std::exception must let ProcessExit through, so it may not derive from that
  // class.
  static_assert(!std::is_base_of_v<std::exception, ProcessExit>);
  testing::internal::CaptureStdout();
  LevelGame game(fissure_level());
  game.session().start_without_menu(game);
  game.session().show_death(game, "Падение в разлом");
  // With the caches kept, the restart would reuse the prepared data and there would be no
  // preparation for the close request to interrupt.
  game.forget_level_caches();
  // The close request while the restart prepares the level again: the click
  // on the death screen must end the program, not report a failed restart.
  // (Esc there gives the restart up instead.)
  push(sdl_quit());
  bool ended = false;
  try {
    game.view().handle_event(game, fixtures::click_event());
  } catch (const ProcessExit& e) {
    ended = e.status() == 1;
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(game.view().message_open());
  EXPECT_THAT(log, Not(HasSubstr("Уровень не перезапущен")));
}

TEST_F(LevelGameLoading, KeysReleasedDuringARestartDoNotStick) {
  testing::internal::CaptureStdout();
  LevelGame game(fissure_level());
  game.session().start_without_menu(game);
  // The press goes in through the game's input, but the release waits in SDL's queue, where the
  // restart's preparation meets it.
  game.input().inject(fixtures::key_event(Event::Type::KeyDown, Key::D));
  game.handle_events();
  ASSERT_TRUE(game.input().held(Key::D));
  game.forget_level_caches();
  push(sdl_key(SDL_KEYUP, SDL_SCANCODE_D));
  game.restart_from_level_start();
  // Ends the capture; the text itself is not needed here.
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(game.input().held(Key::D));
  // The release wait of the restart ends at once and the player stands still.
  const Vec2 start = game.play().player().position;
  game.update(0.1);
  game.update(0.1);
  EXPECT_FALSE(game.play().memory().wait_release);
  EXPECT_EQ(game.play().player().position.x, start.x);
}

TEST_F(LevelGameLoading, ARestartReusesTheLevelsPreparedData) {
  testing::internal::CaptureStdout();
  LevelGame game(fissure_level());
  game.session().start_without_menu(game);
  // Both are kept from before the restart; being pointers, they compare equal afterwards only if
  // the restart kept the very same data.
  const auto prepared = game.play().factory().prepared();
  const auto scene = game.scene_assets();
  ASSERT_TRUE(prepared && scene);
  game.restart_from_level_start();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(game.play().factory().prepared(), prepared);
  EXPECT_EQ(game.scene_assets(), scene);
  EXPECT_EQ(game.play().player().hazards, prepared->fissures);
  // Nothing was prepared a second time.
  const auto first = log.find("[ANGLED FISSURE CACHE]");
  // Without this assertion a missing line would make first + 1 wrap round to 0, and the search
  // below would start from the beginning and pass.
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("[ANGLED FISSURE CACHE]", first + 1), std::string::npos);
  EXPECT_THAT(log, HasSubstr("[LEVEL RESTART] restarted from the level start"));
}

}  // namespace
