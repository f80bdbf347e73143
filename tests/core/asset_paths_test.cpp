#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/asset_paths.hpp"
#include "platform/files.hpp"
#include "support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;

TEST(DataRoot, FoundBesideTheProgramOrInTheInstalledShareFolders) {
  // prefix/bin beside prefix/share/hollowmere, and a portable copy that
  // carries its data next to the program.
  test_support::TempDir dir;
  fs::create_directories(dir / "prefix" / "bin");
  fs::create_directories(dir / "prefix" / "share" / "hollowmere" / "maps");
  fs::create_directories(dir / "portable" / "maps");
  fs::create_directories(dir / "portable" / "share" / "hollowmere" / "maps");
  fs::create_directories(dir / "bare" / "share" / "hollowmere");
  // Debian's place for games: /usr/games beside /usr/share/games/hollowmere.
  fs::create_directories(dir / "usr" / "games");
  fs::create_directories(dir / "usr" / "share" / "games" / "hollowmere" / "maps");
  struct Case {
    fs::path program_dir, expected;
  };
  const Case cases[] = {
      {dir / "prefix" / "bin", dir / "prefix" / "share" / "hollowmere"},
      {dir / "usr" / "games", dir / "usr" / "share" / "games" / "hollowmere"},
      // Data beside the program wins over an installed copy.
      {dir / "portable", dir / "portable"},
      // A share folder without maps is no data root: the program's own
      // folder stays, where the missing campaign is then reported.
      {dir / "bare" / "bin", dir / "bare" / "bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(asset_paths::data_root_for(c.program_dir), c.expected) << c.program_dir;
}

// The suite keeps its settings elsewhere (settings_folder_for_tests.cpp);
// here the choice itself is under test.
class SettingsFolder : public testing::Test {
 protected:
  SettingsFolder() : suite_folder_(asset_paths::settings_dir()) { asset_paths::set_settings_dir({}); }
  ~SettingsFolder() override {
    asset_paths::set_project_root(platform::executable_dir());
    asset_paths::set_settings_dir(suite_folder_);
  }
  fs::path suite_folder_;
  test_support::TempDir root_;
};

TEST_F(SettingsFolder, IsTheDataRootsSavesWhileItCanBeWritten) {
  asset_paths::set_project_root(root_.path());
  EXPECT_EQ(asset_paths::settings_dir(), root_ / "saves");
  // The trial write leaves nothing behind.
  EXPECT_TRUE(fs::is_empty(root_ / "saves"));
}

TEST_F(SettingsFolder, MovesToThePerUserFolderWhenTheDataRootCannotBeWritten) {
  // A file where the saves folder should be: no folder and no file can be
  // made there, whoever runs the test (permission bits would not stop root).
  test_support::write_text(root_ / "saves", "not a folder");
  asset_paths::set_project_root(root_.path());
  EXPECT_EQ(asset_paths::settings_dir(), platform::user_data_dir() / "saves");
  EXPECT_FALSE(platform::can_write_into(root_ / "saves"));
  EXPECT_FALSE(platform::can_write_into(root_ / "saves" / "deeper"));
}

}  // namespace
