// settings.json: the file read back as written, a damaged one put aside as
// settings.json.bad with the defaults taken, the two old files read once
// when there is no settings.json yet and left in place, and the language
// taken from the system's locale only when the file names none.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/user_settings.hpp"
#include "platform/files.hpp"
#include "support/process_runner.hpp"

namespace user_settings_test {

namespace fs = std::filesystem;
using user_settings::Settings;

TEST(UserSettingsFile, WhatIsSavedIsReadBackAndNothingElseIsLeft) {
  test_support::TempDir dir;
  Settings s;
  s.keys["move_right"] = {"L", "Right"};
  s.pad["interact"] = "Shoulder+X";
  s.run_toggle = true;
  s.text_speed = user_settings::TextSpeed::Instant;
  s.text_size = user_settings::TextSize::Large;
  s.renderer = settings::RendererKind::Perspective;
  s.fullscreen = false;
  s.music_volume = 0.6;
  s.effects_volume = 0.25;
  s.language = text::Language::English;
  s.language_chosen = true;
  user_settings::save(dir / "saves", s);  // the folder is made
  const user_settings::Loaded back = user_settings::load(dir / "saves", "ru_RU.UTF-8", true);
  EXPECT_FALSE(back.damaged);
  EXPECT_FALSE(back.migrated);
  EXPECT_EQ(user_settings::to_json(back.settings), user_settings::to_json(s));
  for (const auto& entry : fs::directory_iterator(dir / "saves"))
    EXPECT_EQ(entry.path().filename(), "settings.json") << "no temporary file left";
}

TEST(UserSettingsFile, ADamagedFileIsKeptAsBadAndTheDefaultsAreTaken) {
  const char* cases[] = {
      "not json at all",
      R"([1, 2])",
      R"({"version": 2, "fullscreen": false})",
      R"({"fullscreen": false})",
      R"({"version": 1, "fullscreen": "no"})",
      R"({"version": 1, "music_volume": true})",
      R"({"version": 1, "keys": {"move_right": "L"}})",
      R"({"version": 1, "keys": {"move_right": ["L", "D", "Right"]}})",
      R"({"version": 1, "pad": {"interact": 3}})",
      R"({"version": 1, "text_speed": "brisk"})",
      R"({"version": 1, "renderer": "isometric"})",
      R"({"version": 1, "language": "de"})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    test_support::TempDir dir;
    platform::atomic_write(dir / "settings.json", text);
    const user_settings::Loaded loaded = user_settings::load(dir.path(), "ru_RU.UTF-8", true);
    EXPECT_TRUE(loaded.damaged);
    EXPECT_EQ(user_settings::to_json(loaded.settings), user_settings::to_json(Settings{}));
    EXPECT_FALSE(fs::exists(dir / "settings.json"));
    EXPECT_EQ(platform::read_file(dir / "settings.json.bad"), text) << "what the player set is kept";
  }
  // A run that may not write (head-less) leaves the file where it is.
  test_support::TempDir dir;
  platform::atomic_write(dir / "settings.json", "{");
  EXPECT_TRUE(user_settings::load(dir.path(), "ru", false).damaged);
  EXPECT_TRUE(fs::exists(dir / "settings.json"));
}

TEST(UserSettingsFile, TheOldFilesAreReadOnceAndLeftInPlace) {
  test_support::TempDir dir;
  const std::string music = R"({"volume": 0.6, "effects_volume": 0.5})";
  const std::string display = R"({"fullscreen": false})";
  platform::atomic_write(dir / "music_settings.json", music);
  platform::atomic_write(dir / "display_settings.json", display);
  const user_settings::Loaded loaded = user_settings::load(dir.path(), "ru_RU.UTF-8", true);
  EXPECT_TRUE(loaded.migrated);
  EXPECT_FALSE(loaded.damaged);
  EXPECT_DOUBLE_EQ(loaded.settings.music_volume, 0.6);
  EXPECT_DOUBLE_EQ(loaded.settings.effects_volume, 0.5);
  EXPECT_FALSE(loaded.settings.fullscreen);
  EXPECT_EQ(platform::read_file(dir / "music_settings.json"), music);
  EXPECT_EQ(platform::read_file(dir / "display_settings.json"), display);

  // Once settings.json exists the old files say nothing any more.
  Settings changed = loaded.settings;
  changed.music_volume = 0.2;
  user_settings::save(dir.path(), changed);
  EXPECT_DOUBLE_EQ(user_settings::load(dir.path(), "ru", true).settings.music_volume, 0.2);

  // Broken old files give the defaults.
  test_support::TempDir broken;
  platform::atomic_write(broken / "music_settings.json", R"({"volume": "loud"})");
  platform::atomic_write(broken / "display_settings.json", "{");
  const Settings fresh = user_settings::load(broken.path(), "ru", true).settings;
  EXPECT_DOUBLE_EQ(fresh.music_volume, user_settings::DEFAULT_MUSIC_VOLUME);
  EXPECT_TRUE(fresh.fullscreen);
}

TEST(UserSettingsFile, TheLanguageFollowsTheLocaleOnlyWhenTheFileNamesNone) {
  test_support::TempDir dir;
  EXPECT_EQ(user_settings::load(dir.path(), "en_GB.UTF-8", false).settings.language, text::Language::English);
  EXPECT_EQ(user_settings::load(dir.path(), "ru_RU.UTF-8", false).settings.language, text::Language::Russian);
  platform::atomic_write(dir / "settings.json", R"({"version": 1})");
  EXPECT_EQ(user_settings::load(dir.path(), "en_GB.UTF-8", false).settings.language, text::Language::English);
  platform::atomic_write(dir / "settings.json", R"({"version": 1, "language": "ru"})");
  EXPECT_EQ(user_settings::load(dir.path(), "en_GB.UTF-8", false).settings.language, text::Language::Russian);
  // Settings written before the player chose a language leave it to the
  // locale of each start: one run under another locale must not fix it.
  Settings unchosen;
  unchosen.language = text::Language::English;
  user_settings::save(dir.path(), unchosen);
  EXPECT_EQ(user_settings::load(dir.path(), "ru_RU.UTF-8", false).settings.language, text::Language::Russian);
  // The suite itself plays in Russian, whatever the machine's locale.
  EXPECT_EQ(user_settings::language(), text::Language::Russian);
}

}  // namespace user_settings_test
