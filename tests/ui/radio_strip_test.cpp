// The radio strip: lines held long enough to read, waiting under dialogues
// and menus, drawn at the top clear of the condition bars.

#include "ui/radio_strip.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ui/vitals_hud.hpp"

using ui::RadioStrip;

namespace {

// Each "ж" takes two bytes in UTF-8, so letters(40) is 80 bytes long, and a hold time counted in
// bytes would come out different from one counted in letters.
std::string letters(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "ж";
  return out;
}

// Matches the fill colour the drawing test gives its screen, so the two must change together.
// Alpha is ignored.
bool background_at(const platform::Surface& s, int x, int y) {
  const auto p = s.pixel(x, y);
  return p.r == 30 && p.g == 40 && p.b == 50;
}

}  // namespace

TEST(RadioStrip, EachLineIsHeldLongEnoughToReadAndWaitsUnderDialogues) {
  // Letters, not bytes: forty Cyrillic letters read as forty.
  EXPECT_DOUBLE_EQ(RadioStrip::hold_seconds(letters(40)), ui::RADIO_LOOK_SECONDS + 40 * ui::RADIO_SECONDS_PER_LETTER);
  // The two clamps: a three-character line is raised to the minimum, and 400 letters are cut to
  // the maximum.
  EXPECT_DOUBLE_EQ(RadioStrip::hold_seconds("Да."), ui::RADIO_MIN_SECONDS);
  EXPECT_DOUBLE_EQ(RadioStrip::hold_seconds(letters(400)), ui::RADIO_MAX_SECONDS);

  RadioStrip strip;
  EXPECT_FALSE(strip.busy());
  strip.play({"Инженер: Вышли из круга.", "Исследовательница: " + letters(40)});
  ASSERT_TRUE(strip.busy());
  EXPECT_EQ(strip.current()->speaker, "Инженер");
  EXPECT_EQ(strip.current()->text, "Вышли из круга.");
  // The second argument tells the strip it is covered, and time passed that way does not count
  // towards the hold.
  strip.update(100.0, true);  // a dialogue covers the screen: nothing is missed
  EXPECT_EQ(strip.current()->speaker, "Инженер");
  // Stops 0.1 s short of the minimum hold, which applies to this short line; the next 0.2 s
  // carries it past the end and brings up the second line.
  strip.update(ui::RADIO_MIN_SECONDS - 0.1, false);
  EXPECT_EQ(strip.current()->speaker, "Инженер");
  strip.update(0.2, false);
  EXPECT_EQ(strip.current()->speaker, "Исследовательница");
  // The hold is worked out from the forty letters alone. If the speaker's name counted as well,
  // the line could still be showing here.
  strip.update(RadioStrip::hold_seconds(letters(40)) + 0.01, false);
  EXPECT_FALSE(strip.busy());
  strip.play({"Мак-о: раз", "Мак-о: два"});
  strip.clear();
  EXPECT_FALSE(strip.busy());
}

TEST(RadioStrip, DrawnAtTheTopRightOfTheConditionBarsAndOnlyWhileALinePlays) {
  platform::Surface screen(1280, 720);
  screen.fill({30, 40, 50, 255});
  RadioStrip strip;
  const platform::Rect idle = strip.draw(screen);
  EXPECT_EQ(idle.w, 0);
  EXPECT_TRUE(background_at(screen, 900, 40));

  strip.play({"Контролёр: Вижу вас у «Запада». Дальше грунт проверен, идите спокойно."});
  // draw takes no covered flag of its own; it goes by the last update, so update has to run first.
  strip.update(0.1, true);
  EXPECT_EQ(strip.draw(screen).w, 0) << "never over a dialogue or a menu";
  EXPECT_TRUE(background_at(screen, 900, 40));
  strip.update(0.1, false);
  const platform::Rect box = strip.draw(screen);
  const int bars_right = 18 + int(1090 * ui::VitalsHUD::scale_for(1280));
  EXPECT_GT(box.x, bars_right);
  EXPECT_LE(box.x + box.w, 1280);
  EXPECT_LT(box.y + box.h, 720 / 5) << "a band at the top, not a panel";
  EXPECT_FALSE(background_at(screen, box.x + box.w / 2, box.y + box.h / 2));
  EXPECT_TRUE(background_at(screen, box.x - 2, box.y + box.h / 2));
  EXPECT_TRUE(background_at(screen, 640, box.y + box.h + 2));
}
