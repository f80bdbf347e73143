/*
 * Checks the fullscreen choice from file to window. The first tests read and write a JSON file
 * inside a TempDir, the next weighs the inputs at start as plain values, and the last switches a
 * real display. That last one works on state shared by the whole process, the settings folder and
 * the open display, so it has to put both back before it ends.
 */
#include "core/display_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/asset_paths.hpp"
#include "core/user_settings.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;

// Counts direct entries only, without descending. directory_iterator throws when the folder is
// missing, so a save that made no folder fails the test too.
std::size_t files_in_folder(const fs::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(DisplaySettings, AnythingButABooleanFullscreenIsIgnored) {
  test_support::TempDir dir;
  const struct {
    const char* content;
    std::optional<bool> expected;
  } cases[] = {
      {R"({"fullscreen": true})", true},
      {R"({"fullscreen": false, "added_later": 1})", false},
      {R"({"fullscreen": 1})", std::nullopt},
      {R"({"fullscreen": "false"})", std::nullopt},
      {R"({"volume": 0.35})", std::nullopt},
      {R"([true])", std::nullopt},
      {R"({"fullscreen": tr)", std::nullopt},  // cut off
      {"", std::nullopt},
      {"\xFF\xFE garbage", std::nullopt},
  };
  // Each round overwrites the same file, so a value left from the row before would show up as a
  // wrong result.
  for (const auto& c : cases) {
    const fs::path file = dir / "display_settings.json";
    test_support::write_text(file, c.content);
    EXPECT_EQ(display_settings::load(file), c.expected) << c.content;
  }
  EXPECT_EQ(display_settings::load(dir / "missing.json"), std::nullopt);
  EXPECT_EQ(display_settings::load(dir.path()), std::nullopt);  // a folder
}

TEST(DisplaySettings, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  test_support::TempDir dir;
  const fs::path file = dir / "saves" / "display_settings.json";
  display_settings::save(file, true);  // the folder is made
  EXPECT_EQ(display_settings::load(file), true);
  display_settings::save(file, false);
  EXPECT_EQ(display_settings::load(file), false);
  EXPECT_EQ(files_in_folder(dir / "saves"), 1u);

  // Where nothing can be written: an error, and the old file untouched.
  test_support::write_text(dir / "blocked", "a file, not a folder");
  // "blocked" is a regular file, so no folder can be made under that name, whatever rights the
  // test runs with.
  EXPECT_THROW(display_settings::save(dir / "blocked" / "display_settings.json", true), platform::FileError);
}

TEST(DisplaySettings, HeadlessFirstThenTheRememberedChoiceThenTheDefault) {
  const struct {
    bool headless;
    std::optional<bool> remembered;
    bool configured, expected;
  } cases[] = {
      {true, true, true, false},        {false, false, true, false}, {false, true, false, true},
      {false, std::nullopt, true, true}, {false, std::nullopt, false, false},
  };
  // In the failure text -1 stands for no remembered choice, apart from 0 and 1.
  for (const auto& c : cases)
    EXPECT_EQ(display_settings::starting_fullscreen(c.headless, c.remembered, c.configured), c.expected)
        << c.headless << " " << (c.remembered ? int(*c.remembered) : -1) << " " << c.configured;
}

TEST(DisplaySettings, ToggleSwitchesTheOpenDisplayAndRemembersIt) {
  test_support::TempDir root;
  // Read before the redirect below, since afterwards the suite's own folder could no longer be
  // asked for.
  const fs::path suite_folder = asset_paths::settings_dir();
  asset_paths::set_settings_dir(root / "saves");
  EXPECT_FALSE(display_settings::toggle_fullscreen());  // no display: nothing to switch
  EXPECT_FALSE(fs::exists(root / "saves" / "settings.json"));

  platform::Display& display = platform::Display::open(320, 180, false);
  const bool on = display_settings::toggle_fullscreen();
  // Compared with the display's state and not with true, so the test holds even where the switch
  // to fullscreen is refused.
  EXPECT_EQ(on, display.fullscreen());
  EXPECT_EQ(user_settings::load(root / "saves", "ru", false).settings.fullscreen, on);
  // The screen keeps its logical size and can be drawn on and shown.
  EXPECT_EQ(display.screen().width(), 320);
  display.screen().fill({10, 20, 30, 255});
  display.present();
  const bool off = display_settings::toggle_fullscreen();
  EXPECT_FALSE(off);
  EXPECT_FALSE(user_settings::load(root / "saves", "ru", false).settings.fullscreen);
  display.present();
  // The display outlives this scope unless it is shut down, and a later toggle that counts on no
  // display would find one.
  platform::Display::shutdown();
  asset_paths::set_settings_dir(suite_folder);
}

}  // namespace
