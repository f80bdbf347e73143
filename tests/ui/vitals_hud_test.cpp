#include "ui/vitals_hud.hpp"

#include <gtest/gtest.h>

#include "support/image_files.hpp"
#include "support/process_runner.hpp"

namespace {

// Empty bars are grey and full ones green; the oxygen pair is taller, so the
// second bar's place shows the first bar's height was used.
class VitalsHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* bar : {"rover_durability", "oxygen_bar"}) {
      const int h = std::string(bar) == "oxygen_bar" ? 140 : 120;
      fixtures::save_png(fixtures::picture(1090, h, {90, 90, 90, 255}), dir / (std::string(bar) + "_empty.png"));
      fixtures::save_png(fixtures::picture(1090, h, {0, 220, 0, 255}), dir / (std::string(bar) + "_full.png"));
    }
  }
  bool green(const platform::Surface& s, int x, int y) { return s.pixel(x, y).g == 220; }
  bool grey(const platform::Surface& s, int x, int y) { return s.pixel(x, y).g == 90; }

  test_support::TempDir dir;
};

}  // namespace

TEST_F(VitalsHudTest, BarsFillFromTheirFillStartInProportionToTheValue) {
  ui::VitalsHUD hud(dir.path());
  platform::Surface screen(1280, 720);
  hud.draw(screen, {100.0, 50.0});  // oxygen full, rover at half
  // Scale 0.48: 523 × 58 at (18, 18); the rover's fill starts 74 px in, half of 449 is 224.
  EXPECT_TRUE(grey(screen, 18, 18));
  EXPECT_TRUE(grey(screen, 18 + 73, 40));
  EXPECT_TRUE(green(screen, 18 + 74, 40));
  EXPECT_TRUE(green(screen, 18 + 74 + 223, 40));
  EXPECT_TRUE(grey(screen, 18 + 74 + 224, 40));
  EXPECT_TRUE(grey(screen, 18 + 522, 75));
  EXPECT_EQ(screen.pixel(18 + 523, 40).a, 0);
  EXPECT_EQ(screen.pixel(40, 18 + 58).a, 0);
  // Oxygen below, 10 px lower: full from 57 px in to the right edge, label grey.
  EXPECT_TRUE(grey(screen, 18 + 56, 86 + 5));
  EXPECT_TRUE(green(screen, 18 + 57, 86));
  EXPECT_TRUE(green(screen, 18 + 522, 86 + 66));
  EXPECT_EQ(screen.pixel(40, 86 + 67).a, 0);

  platform::Surface empty_screen(1280, 720);
  hud.draw(empty_screen, {0.0, 0.0});
  EXPECT_TRUE(grey(empty_screen, 18 + 74, 40));
  EXPECT_TRUE(grey(empty_screen, 18 + 522, 86 + 5));
}

TEST_F(VitalsHudTest, NarrowScreensScaleTheBarsDownAndMissingArtIsNamed) {
  EXPECT_DOUBLE_EQ(ui::VitalsHUD::scale_for(1280), 0.48);
  EXPECT_DOUBLE_EQ(ui::VitalsHUD::scale_for(2000), 0.48);
  EXPECT_DOUBLE_EQ(ui::VitalsHUD::scale_for(36 + 109), 0.1);
  std::filesystem::remove(dir / "oxygen_bar_full.png");
  try {
    ui::VitalsHUD hud(dir.path());
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Не найден графический файл: " + (dir / "oxygen_bar_full.png").string());
  }
}
