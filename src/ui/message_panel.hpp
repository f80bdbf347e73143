#pragma once
// The modal message: a title, a scrollable body and a footer with the keys.
// Errors, confirmations, the journal and notices all come through it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/skin.hpp"

namespace ui {

// Splits `text` into lines no wider than `max_width` as measured by
// `width_of`: paragraphs at '\n', words at runs of white space. A blank
// paragraph gives one empty line; a word wider than the line stays whole on
// a line of its own.
std::vector<std::string> wrap_text(std::string_view text, int max_width,
                                   const std::function<int(std::string_view)>& width_of);

class MessagePanel {
 public:
  static constexpr int SCROLL_STEP = 40;
  // The body's size when the player asks for large text.
  static constexpr int LARGE_TEXT_SIZE = 28;
  // The keys' line, with the player's keys.
  static std::string footer();

  MessagePanel(FontHandle font, FontHandle title_font);

  void open(std::string title, std::string text);
  void close() { visible_ = false; }
  // E or Esc closes; the arrows and the wheel scroll. Everything else is
  // swallowed while the panel is shown.
  void handle_event(const platform::Event& event);
  void draw(platform::Surface& screen);

  bool is_visible() const { return visible_; }
  bool is_open() const { return visible_; }
  const std::string& title() const { return title_; }
  const std::string& text() const { return text_; }
  int scroll() const { return scroll_; }
  int max_scroll() const { return max_scroll_; }
  const FontHandle& font() const { return font_; }
  const FontHandle& title_font() const { return title_font_; }

  // Panel and body rectangles for a screen of the given size.
  static platform::Rect panel_rect(int screen_width, int screen_height);
  static platform::Rect body_rect(const platform::Rect& panel);
  static platform::Rect footer_rect(const platform::Rect& panel);
  // The body's font: the player's text size.
  const platform::Font& body_font() const;
  int line_height() const;
  // The wrapped body for the given body width (kept until text or width change).
  const std::vector<std::string>& lines(int body_width);

 private:
  void scroll_by(int delta);
  // The title, body and footer are shown in the language of the moment; a
  // switch renders and wraps them again.
  void follow_language();

  FontHandle font_;
  FontHandle title_font_;
  bool visible_ = false;
  std::string title_;
  std::string text_;
  int scroll_ = 0;
  int max_scroll_ = 0;

  // Wrapping measures every word, so it runs only when the text or the width
  // changes; the rendered lines live as long as the message.
  int wrapped_width_ = -1;
  const platform::Font* wrapped_font_ = nullptr;
  mutable FontHandle large_font_;
  std::vector<std::string> lines_;
  std::vector<platform::Surface> line_surfaces_;
  std::vector<bool> line_rendered_;
  platform::Surface title_surface_;
  unsigned language_ = 0;
};

}  // namespace ui
