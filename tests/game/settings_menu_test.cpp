// The settings screen through the player's own events: a key rebound on the
// screen moves the astronaut, a key in use is swapped only when the player
// agrees, "Сбросить" brings the defaults back, the pad's buttons are bound
// the same way, a hand-written file's keys are taken and run may be
// toggled. The settings file is written to a folder of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/asset_paths.hpp"
#include "core/user_settings.hpp"
#include "game/key_map.hpp"
#include "game/level_game.hpp"
#include "platform/files.hpp"
#include "rendering/perspective_renderer.hpp"
#include "support/game_events.hpp"
#include "ui/magnetic_panel.hpp"
#include "support/level_fixtures.hpp"
#include "support/playing_game.hpp"
#include "support/process_runner.hpp"

namespace settings_menu_test {

using game::Command;
using game::KeyMap;
using game::LevelGame;
using platform::Key;
using platform::PadButton;

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

class SettingsScreenPlay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  SettingsScreenPlay() : suite_folder_(asset_paths::settings_dir()), kept_(user_settings::current()) {
    asset_paths::set_settings_dir(folder.path());
  }
  ~SettingsScreenPlay() override {
    KeyMap::set_current(KeyMap::defaults());
    user_settings::current() = kept_;
    asset_paths::set_settings_dir(suite_folder_);
  }

  void send(const platform::Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  void press(Key key) {
    send(fixtures::key_down(key));
    send(fixtures::key_event(platform::Event::Type::KeyUp, key));
  }
  // A press play sees: held over a frame, then let go.
  void tap(Key key) {
    game->input().hold_only({key});
    game->update(0.0);
    game->input().hold_only({});
    game->update(0.0);
  }
  void pad(PadButton button) {
    for (const auto kind : {platform::PadEvent::Kind::ButtonDown, platform::PadEvent::Kind::ButtonUp}) {
      platform::PadEvent e;
      e.kind = kind;
      e.button = button;
      game->input().controller_event(e);
      game->handle_events();
      game->update(0.016);
    }
  }
  // Esc, then the pause menu's keys up from the volume to "Настройки" and E.
  void open_settings_from_pause() {
    press(Key::Escape);
    ASSERT_TRUE(game->session().paused());
    for (int i = 0; i < 2; ++i) press(Key::Up);
    press(Key::E);
    ASSERT_TRUE(game->session().settings.is_open());
  }
  // From the tabs down to row `row` (1 the first) and over to `column`.
  void focus(int row, int column = 0) {
    press(Key::Down);  // the first press shows the focus on the tabs
    for (int i = 0; i < row; ++i) press(Key::Down);
    for (int i = 0; i < column; ++i) press(Key::Right);
  }
  double walk(Key key, double seconds = 0.5) {
    const double x = game->play().player().position.x;
    game->input().hold_only({key});
    game->update(seconds);
    game->input().hold_only({});
    game->update(0.0);
    return game->play().player().position.x - x;
  }
  std::filesystem::path settings_file() const { return folder / user_settings::FILE_NAME; }

  test_support::TempDir folder;
  std::filesystem::path suite_folder_;
  user_settings::Settings kept_;
  // The player starts at (50, 40) on an empty plain.
  std::unique_ptr<LevelGame> game = test_support::playing(std::make_unique<LevelGame>(fixtures::make_level()));
};

TEST_F(SettingsScreenPlay, AKeyReboundOnTheScreenMovesTheAstronautAndIsWritten) {
  open_settings_from_pause();
  focus(4);  // "Идти вправо", its first key
  press(Key::E);
  EXPECT_TRUE(game->session().settings.capturing());
  press(Key::L);
  EXPECT_EQ(KeyMap::current().keys(Command::MoveRight), (std::vector<Key>{Key::L, Key::Right}));
  EXPECT_NE(file_text(settings_file()).find(R"("move_right": [
      "L",
      "Right"
    ])"),
            std::string::npos)
      << file_text(settings_file());
  press(Key::Escape);  // the screen
  press(Key::Escape);  // the pause menu
  ASSERT_FALSE(game->session().paused());
  EXPECT_NEAR(walk(Key::L), 1.5, 1e-9);
  EXPECT_NEAR(walk(Key::D), 0.0, 1e-9);

  // Esc while waiting takes the question back.
  open_settings_from_pause();
  focus(4);
  press(Key::E);
  press(Key::Escape);
  EXPECT_FALSE(game->session().settings.capturing());
  EXPECT_TRUE(game->session().settings.is_open());
  EXPECT_EQ(KeyMap::current().keys(Command::MoveRight).front(), Key::L);
}

TEST_F(SettingsScreenPlay, AKeyInUseIsSwappedOnlyWhenThePlayerAgreesAndResetBringsTheDefaults) {
  open_settings_from_pause();
  focus(4);
  press(Key::E);
  press(Key::W);  // walks up
  ASSERT_TRUE(game->session().settings.asking_swap());
  press(Key::Escape);  // no
  EXPECT_EQ(KeyMap::current(), KeyMap::defaults());

  press(Key::E);
  press(Key::W);
  press(Key::Return);  // yes
  EXPECT_EQ(KeyMap::current().keys(Command::MoveRight), (std::vector<Key>{Key::W, Key::Right}));
  EXPECT_EQ(KeyMap::current().keys(Command::MoveUp), (std::vector<Key>{Key::D, Key::Up}));

  // "Сбросить", the last row, by a click where it was drawn.
  game->draw();
  const auto& cells = game->session().settings.screen().cell_rects();
  const platform::Rect reset = cells.back().front();
  send(fixtures::click_at(reset.x + reset.w / 2, reset.y + reset.h / 2));
  EXPECT_EQ(KeyMap::current(), KeyMap::defaults());
}

TEST_F(SettingsScreenPlay, APadButtonIsBoundOnTheScreenAndPressesTheCommand) {
  open_settings_from_pause();
  focus(7, 2);  // "Журнал", its pad button
  press(Key::E);
  pad(PadButton::Back);
  EXPECT_EQ(KeyMap::current().pad(Command::Journal), (game::PadChord{PadButton::Back, false}));
  press(Key::Escape);
  press(Key::Escape);
  pad(PadButton::Back);
  EXPECT_TRUE(game->view().message_open()) << "the journal";
}

TEST_F(SettingsScreenPlay, RunToggledByAPressRunsUntilTheNextPress) {
  user_settings::current().run_toggle = true;
  tap(Key::LeftShift);
  EXPECT_NEAR(walk(Key::D), 3.0, 1e-9);
  EXPECT_NEAR(walk(Key::D), 3.0, 1e-9) << "still running";
  tap(Key::LeftShift);
  EXPECT_NEAR(walk(Key::D), 1.5, 1e-9);
}

TEST_F(SettingsScreenPlay, TheRendererChangesAtOnceOnTheSamePreparedLevel) {
  const auto prepared = game->play().factory().prepared();
  ASSERT_TRUE(prepared);
  open_settings_from_pause();
  press(Key::Down);
  press(Key::Left);  // the last page: screen and sound
  press(Key::Down);  // "Вид сцены"
  press(Key::E);
  EXPECT_NE(dynamic_cast<rendering::LevelRenderer*>(&game->renderer()), nullptr);
  EXPECT_EQ(game->play().factory().prepared(), prepared);
  EXPECT_EQ(user_settings::current().renderer, settings::RendererKind::Perspective);
  press(Key::E);
  EXPECT_EQ(dynamic_cast<rendering::LevelRenderer*>(&game->renderer()), nullptr);
  EXPECT_EQ(game->play().factory().prepared(), prepared);
}

TEST_F(SettingsScreenPlay, HintsNameTheBoundKey) {
  KeyMap map = KeyMap::defaults();
  map.bind(Command::Interact, 0, Key::F);
  map.bind(Command::MagnetometerRecord, 0, Key::K);
  KeyMap::set_current(map);
  game->play().player().position = game->play().world().base_position();
  EXPECT_EQ(game->play().interaction_prompt().rfind("F — ", 0), 0u) << game->play().interaction_prompt();
  EXPECT_EQ(ui::magnetometer_view(game->play().bundle().magnetometer).footer, "K — запись");
  // And F does what E did: the prompt's action and a message's close.
  game->view().show_message("Т", "т");
  press(Key::F);
  EXPECT_FALSE(game->view().message_open());
}

// A file the player wrote: move_right bound to L alone, a key SDL does not
// know dropped (the command keeps its default), a pad button.
TEST(SettingsFileKeys, AHandWrittenTableIsTakenAndUnknownKeysDropped) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const user_settings::Settings s = user_settings::parse(
      R"({"version": 1, "keys": {"move_right": ["L"], "journal": ["Nonesuch"], "scanner": ["Nonesuch", "K"]},
          "pad": {"interact": "Shoulder+X"}})",
      "ru_RU.UTF-8");
  const KeyMap map = KeyMap::from_settings(s);
  EXPECT_EQ(map.keys(Command::MoveRight), std::vector<Key>{Key::L});
  EXPECT_EQ(map.keys(Command::Journal), KeyMap::defaults().keys(Command::Journal));
  EXPECT_EQ(map.keys(Command::Scanner), std::vector<Key>{Key::K});
  EXPECT_EQ(map.pad(Command::Interact), (game::PadChord{PadButton::X, true}));

  KeyMap::set_current(map);
  auto game = test_support::playing(std::make_unique<LevelGame>(fixtures::make_level()));
  auto walk = [&game](Key key) {
    const double x = game->play().player().position.x;
    game->input().hold_only({key});
    game->update(0.5);
    game->input().hold_only({});
    return game->play().player().position.x - x;
  };
  EXPECT_NEAR(walk(Key::L), 1.5, 1e-9);
  EXPECT_NEAR(walk(Key::D), 0.0, 1e-9);
  KeyMap::set_current(KeyMap::defaults());
}

// A damaged file: the defaults, the file put aside, and the title says so.
TEST(SettingsFileKeys, ADamagedFileIsToldOnTheTitle) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  test_support::TempDir folder;
  const std::filesystem::path suite_folder = asset_paths::settings_dir();
  const user_settings::Settings kept = user_settings::current();
  asset_paths::set_settings_dir(folder.path());
  platform::atomic_write(folder / "settings.json", R"({"version": 1, "music_volume": "loud"})");
  ASSERT_TRUE(user_settings::start(true).damaged);
  LevelGame game(fixtures::make_level());
  EXPECT_NE(game.session().menu.error.find("settings.json.bad"), std::string::npos) << game.session().menu.error;
  EXPECT_TRUE(std::filesystem::exists(folder / "settings.json.bad"));
  // The next start finds nothing to say.
  user_settings::start(true);
  EXPECT_EQ(LevelGame(fixtures::make_level()).session().menu.error, "");
  user_settings::current() = kept;
  asset_paths::set_settings_dir(suite_folder);
}

}  // namespace settings_menu_test
