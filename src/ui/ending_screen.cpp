/*
 * Paints in a fixed order, the picture, then the veiled text box, then the button, so later parts
 * cover earlier ones, and returns the button's rectangle. Wrapped and rendered lines are kept
 * between frames until set_epilogue replaces the text or the screen width gives another wrap
 * width. Both rectangle functions use the same button constants, which keeps the box above the
 * button.
 */
#include "ui/ending_screen.hpp"

#include <algorithm>

#include "core/translation.hpp"
#include "platform/draw.hpp"
#include "ui/dialog_panel.hpp"
#include "ui/skin.hpp"

namespace ui {

platform::Rect ending_button_rect(int screen_w, int screen_h) {
  return {screen_w / 2 - ENDING_BUTTON_W / 2, screen_h - ENDING_BUTTON_BOTTOM_GAP - ENDING_BUTTON_H, ENDING_BUTTON_W,
          ENDING_BUTTON_H};
}

namespace {

constexpr int EPILOGUE_TOP = 24, EPILOGUE_PADDING = 14, EPILOGUE_PARAGRAPH_GAP = 6;
constexpr double EPILOGUE_WIDTH_SHARE = 0.72;
constexpr int EPILOGUE_FONT_SIZE = 18;

}  // namespace

platform::Rect epilogue_rect(int screen_w, int screen_h, int text_height) {
  const int w = int(screen_w * EPILOGUE_WIDTH_SHARE);
  // The cap ends the box one gap above the button: at a height of 720 it is 720 - 24 - 48 - 24 =
  // 624, so the box ends at 648 and the button starts at 660.
  const int h = std::min(text_height + 2 * EPILOGUE_PADDING, screen_h - EPILOGUE_TOP - ENDING_BUTTON_H - 2 * ENDING_BUTTON_BOTTOM_GAP);
  return {(screen_w - w) / 2, EPILOGUE_TOP, w, std::max(0, h)};
}

void EndingScreen::set_epilogue(std::vector<std::string> lines) {
  epilogue_ = std::move(lines);
  // Marks the rendered lines stale, so new text is wrapped even at an unchanged width.
  rendered_width_ = -1;
}

void EndingScreen::draw_epilogue(platform::Surface& screen) {
  // Cleared before the early return, so epilogue_box() is empty when there are no lines.
  epilogue_box_ = {};
  if (epilogue_.empty()) return;
  const int text_w = int(screen.width() * EPILOGUE_WIDTH_SHARE) - 2 * EPILOGUE_PADDING;
  if (rendered_width_ != text_w) {
    const FontHandle font = make_font(EPILOGUE_FONT_SIZE, FontRole::Dialog);
    rendered_.clear();
    for (const auto& paragraph : epilogue_) {
      for (const auto& line :
           wrap_dialog_text(paragraph, text_w, [&](std::string_view s) { return font->measure(s).w; }))
        rendered_.push_back(font->render(line, EPILOGUE_TEXT));
      rendered_.emplace_back();  // the gap between paragraphs
    }
    // The loop adds a gap after the last paragraph too, which would make the box taller than its
    // text.
    rendered_.pop_back();
    line_skip_ = font->line_skip();
    rendered_width_ = text_w;
  }
  int text_h = 0;
  for (const auto& line : rendered_) text_h += line.valid() ? line_skip_ : EPILOGUE_PARAGRAPH_GAP;
  epilogue_box_ = epilogue_rect(screen.width(), screen.height(), text_h);
  platform::overlay_rect(screen, epilogue_box_, EPILOGUE_VEIL);
  int y = epilogue_box_.y + EPILOGUE_PADDING;
  for (const auto& line : rendered_) {
    // Stops before a line that would cross the box's lower edge, as can happen when epilogue_rect
    // capped the height.
    if (y + line_skip_ > epilogue_box_.y + epilogue_box_.h) break;
    if (line.valid()) screen.blit(line, epilogue_box_.x + EPILOGUE_PADDING, y);
    y += line.valid() ? line_skip_ : EPILOGUE_PARAGRAPH_GAP;
  }
}

platform::Rect EndingScreen::draw(platform::Surface& screen, const std::filesystem::path& picture,
                                  const platform::Font& font, bool focused) {
  if (!art_ || picture != shown_) {
    art_ = std::make_unique<ArtScreen>(picture, ENDING_BACKDROP);
    shown_ = picture;
  }
  art_->draw(screen);
  draw_epilogue(screen);
  const platform::Rect button = ending_button_rect(screen.width(), screen.height());
  platform::overlay_rect(screen, button, ENDING_BUTTON_VEIL);
  fitted_text(screen, font, text::tr(ENDING_QUIT_LABEL), button);
  if (focused) platform::outline_rounded_rect(screen, button, 0, 2, ENDING_FOCUS_OUTLINE);
  return button;
}

}  // namespace ui
