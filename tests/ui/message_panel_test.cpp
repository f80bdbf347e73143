/*
 * Tests the message window from text wrapping up to finished pixels. wrap_text takes its width
 * function as an argument, so wrapping is checked without fonts; the fixture's tests use a real
 * panel and read the surface back. open() sets the text and returns the scroll to the top, draw()
 * lays the text out for the surface it is given, and handle_event() scrolls within the resulting
 * limit or closes the window. Expected positions are derived from panel_rect, body_rect and the
 * line height, so they follow the font in use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw.hpp"
#include "platform/text.hpp"
#include "ui/message_panel.hpp"
#include "ui_fixtures.hpp"
#include "support/game_events.hpp"

using platform::Color;
using platform::Event;
using platform::Key;
using platform::Surface;
using ui::MessagePanel;
using Lines = std::vector<std::string>;
using fixtures::key_down;
using fixtures::wheel_at;

namespace {

// Ten pixels per letter, whatever its byte length.
int ten_per_letter(std::string_view s) { return int(platform::utf8_length(s)) * 10; }

TEST(MessagePanelWrap, ParagraphsWordsAndWidths) {
  // A line may fill the width exactly: "aaa bbb" is 7 letters, 70 pixels, and fits in 70 but not
  // in 69. Runs of blanks shrink to one space, while empty paragraphs stay as empty lines.
  const struct {
    const char* text;
    int width;
    Lines lines;
  } cases[] = {
      {"", 100, {""}},
      {"   \t ", 100, {""}},
      {"one\n\ntwo", 100, {"one", "", "two"}},
      {"one\n  \ntwo\n", 100, {"one", "", "two", ""}},
      {"  spread \t  out  ", 100, {"spread out"}},
      {"aaa bbb ccc", 70, {"aaa bbb", "ccc"}},
      {"aaa bbb ccc", 69, {"aaa", "bbb", "ccc"}},
      // A word wider than the line keeps a line of its own, unbroken.
      {"aa bbbbbbbbbbbb cc", 50, {"aa", "bbbbbbbbbbbb", "cc"}},
      {"bbbbbbbbbbbb", 50, {"bbbbbbbbbbbb"}},
      // Widths count letters: "Рыба Ржёт" is 9 letters, 17 bytes. "Р" is
      // D0 A0 in UTF-8, which a byte-wise split would take for a no-break space.
      {"Рыба Ржёт Ра", 90, {"Рыба Ржёт", "Ра"}},
      {"Рыба Ржёт Ра", 89, {"Рыба", "Ржёт Ра"}},
      {"во\u00A0весь\u2003рост", 200, {"во весь рост"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::wrap_text(c.text, c.width, ten_per_letter), c.lines) << c.text;
}

constexpr Color PANEL_FILL{23, 30, 38, 255};
constexpr Color BORDER{94, 149, 166, 255};

using ui_fixtures::same_rgb;

class MessagePanelTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the handles are set by the time a fixture
  // builds its panel from them. The temporary folder is gone after this call, and the fonts are
  // used without it.
  static void SetUpTestSuite() {
    // The panel is built on the fallback faces, as on a machine without our
    // own fonts; the folder lookup has its own tests.
    ui_fixtures::TempDir empty;
    body_font = ui::find_font(empty.path(), 22, ui::FontRole::Static);
    title_font = ui::find_font(empty.path(), 28, ui::FontRole::Static);
  }
  static inline ui::FontHandle body_font, title_font;

  MessagePanel panel{body_font, title_font};
  Surface screen{1280, 720};

  void clear_screen(Color c = {200, 100, 50, 255}) { screen.fill(c); }
  // Each paragraph ends in a newline, so n paragraphs wrap to n + 1 lines, the last one empty.
  std::string long_text(int paragraphs) {
    std::string text;
    for (int i = 0; i < paragraphs; ++i) text += "Строка номер " + std::to_string(i) + "\n";
    return text;
  }
};

TEST_F(MessagePanelTest, EAndEscCloseOtherEventsAreSwallowed) {
  Event quit;
  quit.type = Event::Type::Quit;
  Event click;
  click.type = Event::Type::MouseDown;
  click.button = 1;
  const struct {
    Event event;
    bool closes;
  } cases[] = {{key_down(Key::E), true},      {key_down(Key::Escape), true}, {key_down(Key::Space), false},
               {key_down(Key::Return), false}, {quit, false},                 {click, false},
               {wheel_at(0, 0, 1), false}};
  for (const auto& c : cases) {
    // Opened again for each case, because the closing keys leave it shut.
    panel.open("Заголовок", "Текст");
    ASSERT_TRUE(panel.is_open());
    panel.handle_event(c.event);
    EXPECT_EQ(panel.is_visible(), !c.closes) << int(c.event.type) << " " << int(c.event.key);
    EXPECT_EQ(panel.is_open(), panel.is_visible());
  }
  // The same key as in the first case, but released: letting go of E must not close a message that
  // has just been opened.
  Event e_up = key_down(Key::E);
  e_up.type = Event::Type::KeyUp;
  panel.open("t", "x");
  panel.handle_event(e_up);
  EXPECT_TRUE(panel.is_open());
}

TEST_F(MessagePanelTest, LongMessageScrollsWithinItsLines) {
  panel.open("Журнал", long_text(40));
  // The scroll limit depends on the body's height, and draw() is where the panel learns the screen
  // size, so the limit is read after it.
  panel.draw(screen);
  const auto body = MessagePanel::body_rect(MessagePanel::panel_rect(1280, 720));
  const int lines = 41;  // the trailing newline leaves one empty line
  ASSERT_EQ(panel.lines(body.w).size(), std::size_t(lines));
  // The height of all lines, with 5 pixels added to the font's line skip, less the part that is
  // visible.
  const int expected_max = lines * (body_font->line_skip() + 5) - body.h;
  ASSERT_EQ(panel.max_scroll(), expected_max);
  // Makes sure that the scrolls to 80 and 120 below are well short of the limit, so they measure
  // the step of 40 and not the clamp.
  ASSERT_GT(expected_max, 3 * MessagePanel::SCROLL_STEP);

  panel.handle_event(key_down(Key::Up));
  EXPECT_EQ(panel.scroll(), 0);
  panel.handle_event(key_down(Key::Down));
  panel.handle_event(key_down(Key::Down));
  EXPECT_EQ(panel.scroll(), 80);
  panel.handle_event(wheel_at(0, 0, -1));  // towards the player: further down
  EXPECT_EQ(panel.scroll(), 120);
  panel.handle_event(wheel_at(0, 0, 2));
  EXPECT_EQ(panel.scroll(), 40);
  // 200 steps of 40 ask for 8000 pixels, far past the end. The excess must not be stored: a single
  // notch back has to show at once, as expected_max - 40.
  for (int i = 0; i < 200; ++i) panel.handle_event(key_down(Key::Down));
  EXPECT_EQ(panel.scroll(), expected_max);
  panel.handle_event(wheel_at(0, 0, -3));
  EXPECT_EQ(panel.scroll(), expected_max);
  panel.handle_event(wheel_at(0, 0, 1));
  EXPECT_EQ(panel.scroll(), expected_max - 40);
  panel.handle_event(wheel_at(0, 0, 100));
  EXPECT_EQ(panel.scroll(), 0);

  // A new message starts at its top.
  panel.handle_event(key_down(Key::Down));
  panel.open("Другое", "Коротко");
  EXPECT_EQ(panel.scroll(), 0);
  EXPECT_EQ(panel.max_scroll(), 0);
  panel.draw(screen);
  panel.handle_event(key_down(Key::Down));
  panel.handle_event(wheel_at(0, 0, -5));
  EXPECT_EQ(panel.scroll(), 0);
}

TEST_F(MessagePanelTest, ScrollingShiftsTheBodyAndClipsItToTheBody) {
  const auto box = MessagePanel::panel_rect(1280, 720);
  const auto body = MessagePanel::body_rect(box);
  panel.open("Журнал", long_text(40));
  clear_screen();
  panel.draw(screen);
  // Keeps the first picture as raw rows of 1280 pixels, so pixel x, y is at y * 1280 + x.
  std::vector<std::uint32_t> before;
  for (int y = 0; y < 720; ++y) before.insert(before.end(), screen.row(y), screen.row(y) + 1280);

  panel.handle_event(key_down(Key::Down));
  clear_screen();
  panel.draw(screen);
  // The picture moved up by one step inside the body...
  for (int y = body.y; y < body.y + body.h - MessagePanel::SCROLL_STEP; ++y)
    for (int x = body.x; x < body.x + body.w; ++x)
      ASSERT_EQ(screen.row(y)[x], before[std::size_t(y + MessagePanel::SCROLL_STEP) * 1280 + x])
          << x << "," << y;
  // ...and what left the body is not drawn over the title's band.
  for (int y = box.y + 60; y < body.y; ++y)
    for (int x = body.x; x < body.x + body.w; ++x) ASSERT_TRUE(same_rgb(screen.pixel(x, y), PANEL_FILL)) << x << "," << y;
  // Drawing narrows the clip to the body, and it has to be the whole surface again afterwards, or
  // whatever is drawn next would be cut off.
  const auto clip = screen.clip_rect();
  EXPECT_EQ(clip.w, 1280);
  EXPECT_EQ(clip.h, 720);
}

TEST_F(MessagePanelTest, FrameGeometryVeilAndEmptyBody) {
  clear_screen();
  panel.draw(screen);  // hidden: nothing at all
  EXPECT_TRUE(same_rgb(screen.pixel(640, 360), {200, 100, 50}));

  panel.open("Пусто", "");
  panel.draw(screen);
  const auto box = MessagePanel::panel_rect(1280, 720);
  // Centred: (1280 - 820) / 2 = 230 and (720 - 480) / 2 = 120.
  EXPECT_EQ(box.x, 230);
  EXPECT_EQ(box.y, 120);
  EXPECT_EQ(box.w, 820);
  EXPECT_EQ(box.h, 480);
  // Veil: 175/255 black over the picture.
  const Color veiled = screen.pixel(100, 100);
  // The veil leaves 80/255 of the picture: 200 becomes 62.7, 100 becomes 31.4 and 50 becomes 15.7.
  // The tolerance of 1 allows for rounding.
  EXPECT_NEAR(veiled.r, 63, 1);
  EXPECT_NEAR(veiled.g, 31, 1);
  EXPECT_NEAR(veiled.b, 16, 1);
  EXPECT_TRUE(same_rgb(screen.pixel(229, 360), veiled));
  // The border is two pixels wide, columns 230 and 231 on the left. The box ends before column
  // 1050 and row 600, so 1049 and 598 are still border.
  EXPECT_TRUE(same_rgb(screen.pixel(230, 360), BORDER));
  EXPECT_TRUE(same_rgb(screen.pixel(231, 360), BORDER));
  EXPECT_TRUE(same_rgb(screen.pixel(232, 360), PANEL_FILL));
  EXPECT_TRUE(same_rgb(screen.pixel(1049, 360), BORDER));
  EXPECT_TRUE(same_rgb(screen.pixel(640, 121), BORDER));
  EXPECT_TRUE(same_rgb(screen.pixel(640, 598), BORDER));
  EXPECT_TRUE(same_rgb(screen.pixel(1050, 360), veiled));
  // Rounded corners: the very corner pixel stays veiled.
  EXPECT_TRUE(same_rgb(screen.pixel(230, 120), veiled));

  // Only the title and the footer are written; the body stays plain.
  const auto body = MessagePanel::body_rect(box);
  // Counts pixels that differ from the panel's fill. The right and bottom limits are exclusive,
  // and the area must lie inside the border, or the frame would count as ink.
  auto ink_in = [&](int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) ink += !same_rgb(screen.pixel(x, y), PANEL_FILL);
    return ink;
  };
  EXPECT_EQ(ink_in(body.x, body.y, body.x + body.w, body.y + body.h), 0);
  EXPECT_GT(ink_in(box.x + 24, box.y + 20, box.x + 300, box.y + 60), 50);      // title
  EXPECT_GT(ink_in(box.x + 24, box.y + box.h - 42, box.x + 700, box.y + box.h - 10), 50);  // footer
}

TEST_F(MessagePanelTest, OverlongWordIsClippedAtTheBodyEdge) {
  std::string word;
  for (int i = 0; i < 120; ++i) word += "Ш";
  panel.open("Длинное слово", "коротко " + word + " хвост");
  const auto box = MessagePanel::panel_rect(1280, 720);
  const auto body = MessagePanel::body_rect(box);
  // The long word is the second line, which is why the rows from body.y + lh to body.y + 2 * lh
  // are examined below.
  ASSERT_EQ(panel.lines(body.w), (Lines{"коротко", word, "хвост"}));
  clear_screen();
  panel.draw(screen);
  const int lh = panel.line_height();
  int ink_inside = 0;
  for (int y = body.y + lh; y < body.y + 2 * lh; ++y) {
    ink_inside += !same_rgb(screen.pixel(body.x + body.w - 1, y), PANEL_FILL);
    // Between the body's right edge and the border, nothing is written.
    for (int x = body.x + body.w; x < box.x + box.w - 2; ++x) ASSERT_TRUE(same_rgb(screen.pixel(x, y), PANEL_FILL)) << x << "," << y;
  }
  // The word has to reach the last column of the body. Otherwise the empty strip beyond it would
  // prove nothing about clipping.
  EXPECT_GT(ink_inside, 0);
}

TEST_F(MessagePanelTest, SmallScreenPanelLeavesThirtyPixelsAround) {
  const auto box = MessagePanel::panel_rect(500, 300);
  EXPECT_EQ(box.x, 30);
  EXPECT_EQ(box.y, 30);
  // 500 - 2 * 30 = 440 and 300 - 2 * 30 = 240, the preferred 820 x 480 being too large here.
  EXPECT_EQ(box.w, 440);
  EXPECT_EQ(box.h, 240);
  Surface small(500, 300);
  panel.open("Т", long_text(5));
  panel.draw(small);
  // Six lines are already too many for the small body, so the limit follows the surface drawn on
  // and not the usual screen.
  EXPECT_GT(panel.max_scroll(), 0);
}

}  // namespace
