#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/game_run.hpp"
#include "test_paths.hpp"

namespace level_guide_test {

namespace fs = std::filesystem;
using testing::HasSubstr;

// The level that closes the guide's worked example: the first json block
// after the guide's marker comment.
std::string guide_example() {
  const std::string guide = test_support::read_text(fs::path(HOLLOWMERE_SOURCE_DIR) / "docs" / "levels.md");
  const auto marker = guide.find("<!-- guide-example");
  if (marker == std::string::npos) return {};
  const std::string fence = "```json\n";
  const auto start = guide.find(fence, marker);
  if (start == std::string::npos) return {};
  const auto end = guide.find("\n```", start + fence.size());
  if (end == std::string::npos) return {};
  return guide.substr(start + fence.size(), end - start - fence.size() + 1);
}

TEST(LevelGuide, WorkedExamplePassesTheCheck) {
  const std::string level = guide_example();
  ASSERT_FALSE(level.empty()) << "no example level found in docs/levels.md";
  test_support::TempDir dir;
  const fs::path path = dir / "outpost.level.json";
  test_support::write_text(path, level);
  // The command the guide gives, as an author would type it.
  const auto run = test_support::run_game({"--headless", "--check", "--level", path.string()}, dir / "user");
  EXPECT_EQ(run.process.exit_status, 0) << run.log;
  EXPECT_THAT(run.log, HasSubstr("[LEVEL V3] Loaded: guide_outpost objects: 7\n"));
  EXPECT_THAT(run.log, HasSubstr("[LEVEL V3] All four reference disks validated against obstacles and PNG masks.\n"));
}

}  // namespace level_guide_test
