// The ending's screen: the epilogue over the picture, clear of the quit button.

#include "ui/ending_screen.hpp"

#include <gtest/gtest.h>

#include "support/image_files.hpp"
#include "support/process_runner.hpp"
#include "ui/skin.hpp"

TEST(EndingScreen, TheEpilogueStandsOverThePictureAboveTheQuitButton) {
  test_support::TempDir dir;
  const auto picture = dir.path() / "ending.png";
  // 64 × 36 has the same 16:9 shape as the 1280 × 720 screen.
  fixtures::save_png(fixtures::picture(64, 36, {20, 90, 160, 255}), picture);
  platform::Surface screen(1280, 720);
  ui::EndingScreen ending;
  const auto font = ui::make_font(22);
  const platform::Rect button = ending.draw(screen, picture, *font);
  EXPECT_EQ(ending.epilogue_box().w, 0) << "no epilogue, no box";
  // Taken before any epilogue is set, as the undarkened colour to compare with later.
  const platform::Color plain = screen.pixel(640, 100);

  // The long paragraph is 121 characters with a single space, so that space is its one natural
  // place to wrap.
  ending.set_epilogue({"«Пеликан» увёз на Землю двоих.", std::string(60, 'x') + " " + std::string(60, 'y'),
                       "Маяк Веры горит каждую ночь."});
  ending.draw(screen, picture, *font);
  const platform::Rect box = ending.epilogue_box();
  ASSERT_GT(box.h, 0);
  EXPECT_LT(box.y + box.h, button.y) << "the quit button stays clear";
  EXPECT_GT(box.w, 1280 / 2);
  // Three paragraphs, the second wrapped: more than three lines' height.
  EXPECT_GT(box.h, 3 * font->line_skip());
  // Two pixels inside the corner, to hit the veil and not a letter. Blue is the picture's
  // strongest channel, so darkening shows clearly there.
  const platform::Color veiled = screen.pixel(box.x + 2, box.y + 2);
  EXPECT_LT(veiled.b, plain.b) << "the picture is darkened under the text";
}
