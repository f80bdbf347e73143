// Large text against the boxes it is drawn in: the dialogue's lines, name
// and options stay inside its box and below its name plate, and a
// message's body inside its body, at the screen sizes the game meets.

#include <gtest/gtest.h>

#include "core/user_settings.hpp"
#include "ui/dialog_panel.hpp"
#include "ui/message_panel.hpp"

namespace text_size_test {

using platform::Rect;

// The three literals join into one string with no newline in it, so every line break the tests see
// comes from wrapping.
constexpr const char* LONG_LINE =
    "Мы прошли вдоль трещины почти до самой гряды, и всё это время магнитометр показывал одно и то же: поле "
    "ровное, без единого всплеска. Потом, у третьего маяка, стрелка дрогнула, и я попросил остановиться. "
    "Если верить записи, под нами что-то большое и очень старое, и оно лежит здесь дольше, чем стоит станция.";

struct Screen {
  int w, h;
};
// Only 1920x1080 reaches the height of 1080 at which the dialogue test also demands a font size
// above 20.
constexpr Screen SCREENS[] = {{1280, 720}, {1920, 1080}, {1024, 600}};

// Edges are inclusive: a rectangle that exactly fills the outer one still counts as inside.
bool inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

TEST(LargeText, DialogueTextNameAndOptionsStayInTheBoxAndClearOfTheNamePlate) {
  // The layout and the checks below take their fonts from this same callback, so widths are
  // measured with the faces the layout was given.
  const ui::DialogFonts fonts = [](int size) { return ui::make_font(size, ui::FontRole::Dialog); };
  const std::vector<std::string> options = {"Что это может быть?", "Отметим место и пойдём дальше.",
                                            "Вызовите базу, пусть сверят с картой.", "Я бы не трогал."};
  // Three screens, two size limits and two option lists make twelve layouts.
  for (const Screen& screen : SCREENS)
    for (int limit : {ui::DialogLayout::MAX_FONT_SIZE, ui::DialogLayout::LARGE_FONT_SIZE})
      for (const auto& shown : {std::vector<std::string>{}, options}) {
        SCOPED_TRACE(std::to_string(screen.w) + "x" + std::to_string(screen.h) + " limit " + std::to_string(limit) +
                     (shown.empty() ? "" : " with options"));
        const ui::DialogLayout l = ui::layout_dialog(screen.w, screen.h, LONG_LINE, shown, fonts, limit);
        const Rect& box = l.box;
        // The plate's edges are fractions of the box height, rounded to whole pixels.
        const int plate_bottom = box.y + int(std::lround(box.h * ui::DialogLayout::PLATE_BOTTOM));
        const int plate_top = box.y + int(std::lround(box.h * ui::DialogLayout::PLATE_TOP));
        const int name_h = fonts(ui::DialogLayout::NAME_SIZE)->line_skip();
        EXPECT_GE(l.name_y, plate_top);
        EXPECT_LE(l.name_y + name_h, plate_bottom) << "the name stays on its plate";
        // Strictly greater, unlike the name's check: the name may touch the plate's bottom edge,
        // the first line may not.
        EXPECT_GT(l.text_y, plate_bottom) << "no frame over the first line";
        // Measured at the size the layout chose, which need not be the limit passed in.
        const auto font = fonts(l.font_size);
        for (const std::string& line : l.lines) EXPECT_LE(font->measure(line).w, l.content_width) << line;
        EXPECT_TRUE(inside({l.text_x, l.text_y, l.content_width, l.text_height}, box));
        if (!shown.empty()) {
          EXPECT_TRUE(inside(l.choice_view, box));
          // Options may begin exactly where the text ends, but not overlap it.
          EXPECT_GE(l.choice_view.y, l.text_y + l.text_height);
        }
        // Large text is larger, as long as it fits.
        if (limit == ui::DialogLayout::LARGE_FONT_SIZE && screen.h >= 1080) EXPECT_GT(l.font_size, 20);
      }
}

TEST(LargeText, AMessageBodyKeepsToItsWidth) {
  // The text size is shared state, put back on the last line. EXPECT checks carry on after a
  // failure and so reach it; an ASSERT would return early and leave the size changed for later
  // tests.
  const user_settings::TextSize kept = user_settings::current().text_size;
  ui::MessagePanel panel(ui::make_font(22), ui::make_font(28));
  // Opened once, before the size changes, so the panel has to follow the setting while it is
  // already open.
  panel.open("Журнал исследований", std::string(LONG_LINE) + "\n" + LONG_LINE);
  for (auto size : {user_settings::TextSize::Normal, user_settings::TextSize::Large}) {
    user_settings::current().text_size = size;
    for (const Screen& screen : SCREENS) {
      const Rect body = ui::MessagePanel::body_rect(ui::MessagePanel::panel_rect(screen.w, screen.h));
      for (const std::string& line : panel.lines(body.w)) EXPECT_LE(panel.body_font().measure(line).w, body.w) << line;
    }
  }
  user_settings::current().text_size = user_settings::TextSize::Large;
  EXPECT_GT(panel.line_height(), ui::make_font(22)->line_skip() + 5) << "large is larger";
  user_settings::current().text_size = kept;
}

}  // namespace text_size_test
