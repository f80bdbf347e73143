// --preview writes the whole level's top view without a window: the long
// side 2048 pixels, the kinds told apart by colour at their places.

#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image.hpp"
#include "support/game_run.hpp"
#include "test_paths.hpp"

namespace level_preview_test {

namespace fs = std::filesystem;

TEST(LevelPreview, ProvingGroundFromTheCommandLine) {
  test_support::TempDir dir;
  const fs::path out = dir / "proving_ground.png";
  const fs::path level = fs::path(HOLLOWMERE_SOURCE_DIR) / "data" / "maps" / "proving_ground.level.json";
  const auto run = test_support::run_game({"--level", level.string(), "--preview", out.string()}, dir / "user");
  ASSERT_EQ(run.process.exit_status, 0) << run.log;
  EXPECT_THAT(run.log, testing::HasSubstr("[LEVEL V3] Preview: " + out.string() + " (2048 x 1536)\n"));
  EXPECT_THAT(run.log, testing::Not(testing::HasSubstr("[LEVEL V3] Renderer:")));  // no scene was built

  const platform::Image picture = platform::load_image(out);
  ASSERT_EQ(picture.width(), 2048);
  ASSERT_EQ(picture.height(), 1536);
  const double scale = 2048.0 / 60.0;  // the world is 60 m wide
  auto at = [&](double x, double y) {
    const std::uint8_t* p = picture.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(0.5, 44.5), (std::array<int, 3>{52, 50, 48})) << "outside the playable rectangle";
  EXPECT_EQ(at(14.0, 22.0), (std::array<int, 3>{255, 255, 255})) << "the spawn";
  EXPECT_EQ(at(7.9, 13.9), (std::array<int, 3>{70, 112, 176})) << "the base's blocking disk";
  EXPECT_EQ(at(21.9, 21.9), (std::array<int, 3>{150, 150, 150})) << "a beacon that is off";
  EXPECT_EQ(at(29.9, 11.9), (std::array<int, 3>{245, 212, 70})) << "a beacon that is on";
  // The fissure's open ground is veiled red around its place, nowhere else.
  auto red_in = [&](double x0, double y0, double x1, double y1) {
    int red = 0;
    for (double x = x0; x < x1; x += 0.25)
      for (double y = y0; y < y1; y += 0.25) {
        const auto p = at(x, y);
        red += p[0] > 120 && p[1] < 60;
      }
    return red;
  };
  EXPECT_GT(red_in(28, 18, 52, 30), 50);
  EXPECT_EQ(red_in(2, 2, 26, 18), 0);
}

}  // namespace level_preview_test
