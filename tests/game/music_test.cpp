// The music player and the volume slider: the kept volume read back as the
// player left it, bad settings ignored, a failing track tried once, and the
// slider's drag ending where the mouse was let go.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/asset_paths.hpp"
#include "core/settings.hpp"
#include "game/music.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "support/game_events.hpp"
#include "support/process_runner.hpp"
#include "ui/session_menu.hpp"

namespace music_test {

using game::Music;
using platform::Event;

// Runs the music player on a temporary folder whose saves subfolder holds the settings file. A
// second Music built on the same settings path stands for the next run of the game, which is how
// the tests see what was really written. The same folder serves as a music folder without tracks
// when a failure is wanted; one test plays from the real catalogue instead. In the slider test
// mouse events go to the menu, which passes the volume on to the player it was given.
class MusicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Only names the path: the saves folder does not exist until write_settings or the player makes
  // it.
  std::filesystem::path settings() { return folder / "saves" / "music_settings.json"; }
  void write_settings(const std::string& text) {
    std::filesystem::create_directories(settings().parent_path());
    platform::atomic_write(settings(), text);
  }
  test_support::TempDir folder;
};

TEST_F(MusicTest, TheSettingsFileGivesTheVolumeOnlyWhenItHoldsAFiniteNumber) {
  struct Case {
    const char* text;
    double volume;
  };
  // Numbers outside 0 to 1 are clamped, so 7 gives 1.0 and -2.5 gives 0.0. What is not a finite
  // number inside an object gives 0.35: a boolean, a quoted number, NaN, 1e999 (too large for a
  // double), a bare array, cut-off text, bytes that are not UTF-8, an empty file.
  const Case cases[] = {
      {R"({"volume": 0.35})", 0.35}, {R"({"volume": 7})", 1.0},     {R"({"volume": -2.5})", 0.0},
      {R"({"volume": true})", 0.35}, {R"({"volume": "0.8"})", 0.35}, {R"({"volume": NaN})", 0.35},
      {R"({"volume": 1e999})", 0.35}, {R"([0.8])", 0.35},          {"{\"volume\": 0.8", 0.35},
      {"\xff\xfe", 0.35},             {"", 0.35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_settings(c.text);
    EXPECT_DOUBLE_EQ(Music(folder.path(), settings()).volume(), c.volume);
  }
  std::filesystem::remove(settings());
  EXPECT_DOUBLE_EQ(Music(folder.path(), settings()).volume(), game::DEFAULT_MUSIC_VOLUME);
}

TEST_F(MusicTest, AVolumeSetIsRoundedKeptAndReadByTheNextRun) {
  {
    Music music(folder.path(), settings());
    // Kept to two decimals: 0.414 becomes 0.41, both in memory and in the file.
    music.set_volume(0.414);
    EXPECT_DOUBLE_EQ(music.volume(), 0.41);
    EXPECT_TRUE(std::filesystem::exists(settings())) << "the saves folder is made when missing";
  }
  EXPECT_DOUBLE_EQ(Music(folder.path(), settings()).volume(), 0.41);
  for (const auto& entry : std::filesystem::directory_iterator(settings().parent_path()))
    EXPECT_EQ(entry.path().extension(), ".json") << "no temporary file left: " << entry.path();
}

TEST_F(MusicTest, AFailedSettingsWriteIsLoggedAndTheVolumeStaysForTheRun) {
  // A file where the saves folder should be.
  platform::atomic_write(folder / "saves", "not a folder");
  Music music(folder.path(), settings());
  // Capture starts after the constructor, so the log holds only what set_volume printed.
  testing::internal::CaptureStdout();
  music.set_volume(0.8);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("[MUSIC SETTINGS]"), std::string::npos) << log;
  EXPECT_DOUBLE_EQ(music.volume(), 0.8);
}

TEST_F(MusicTest, ATrackThatFailedIsNotTriedAgain) {
  Music music(folder.path(), settings());  // a music folder without tracks
  if (!music.enabled()) GTEST_SKIP() << "no audio device";
  testing::internal::CaptureStdout();
  // The wanted track changes on each of the six updates, so a player that forgot its failures
  // would try, and log, more than twice.
  for (int i = 0; i < 3; ++i) {
    music.update(false, std::string("suit_rustle.mp3"));
    music.update(true);
  }
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(music.failed(), (std::set<std::string>{"suit_rustle.mp3", game::MENU_TRACK}));
  EXPECT_FALSE(music.current().has_value());
  std::size_t lines = 0;
  // The closing bracket in the pattern keeps "[MUSIC SETTINGS]" lines out of the count.
  for (std::size_t at = log.find("[MUSIC]"); at != std::string::npos; at = log.find("[MUSIC]", at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << log;
}

TEST_F(MusicTest, TheTrackFollowsTheSituationAndStaysWhenItIsAlreadyPlaying) {
  Music music(asset_paths::catalogue().MUSIC_DIR, settings());
  if (!music.enabled()) GTEST_SKIP() << "no audio device";
  music.update(true, std::string("ending_theme.mp3"));
  EXPECT_EQ(music.current(), game::MENU_TRACK) << "the menu theme wins in the title";
  music.update(false);
  EXPECT_EQ(music.current(), game::PLAY_TRACK);
  music.update(false, std::string("ending_theme.mp3"));
  EXPECT_EQ(music.current(), "ending_theme.mp3");
  EXPECT_TRUE(music.failed().empty());
}

TEST_F(MusicTest, TheSliderDragsToTheFarLeftAndEndsWhereTheMouseIsReleased) {
  auto& display = platform::Display::open(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT, false);
  Music music(folder.path(), settings());
  ui::SessionMenu menu(ui::make_font(settings::UI_FONT_SIZE), ui::make_font(settings::UI_TITLE_SIZE), &music);
  menu.mode = ui::MenuMode::Pause;
  // Drawing lays out the slider, so volume_track has to be read after it.
  menu.draw(display.screen(), {});
  const platform::Rect track = menu.volume_track;
  ASSERT_GT(track.w, 0);

  Event motion;
  motion.type = Event::Type::MouseMotion;
  motion.x = track.x;
  EXPECT_FALSE(menu.handle_volume_event(motion)) << "no drag without a press";
  // A press sets the volume at once, from its distance along the track: half the width gives 0.5,
  // with rounding absorbing an odd width.
  EXPECT_TRUE(menu.handle_volume_event(fixtures::click_at(track.x + track.w / 2, track.y)));
  EXPECT_TRUE(menu.dragging_volume);
  EXPECT_DOUBLE_EQ(music.volume(), 0.5);
  // 200 pixels left of the track is still part of the drag and clamps to 0.
  motion.x = track.x - 200;
  EXPECT_TRUE(menu.handle_volume_event(motion));
  EXPECT_DOUBLE_EQ(music.volume(), 0.0);
  EXPECT_DOUBLE_EQ(*game::read_music_volume(settings()), 0.0) << "0 is written, not dropped";

  Event release;
  release.type = Event::Type::MouseUp;
  release.button = 1;
  // The release carries its own position: the last motion left 0.0, and three widths to the right
  // clamps to 1.0.
  release.x = track.x + 3 * track.w;  // far outside the box
  release.y = 5;
  EXPECT_TRUE(menu.handle_volume_event(release));
  EXPECT_FALSE(menu.dragging_volume);
  EXPECT_DOUBLE_EQ(music.volume(), 1.0);
  EXPECT_FALSE(menu.handle_volume_event(motion)) << "the drag has ended";

  // track is a copy from the pause menu, so the click lands where the slider used to be.
  menu.mode = ui::MenuMode::Death;
  menu.draw(display.screen(), {});
  EXPECT_FALSE(menu.handle_volume_event(fixtures::click_at(track.x + 5, track.y))) << "no slider on the death screen";
}

}  // namespace music_test
