/*
 * Shows one message in a panel over the veiled screen and lets the player scroll it. open() keeps
 * the title and text untranslated and drops the previous message's layout; draw() then has lines()
 * wrap the body, works out the scroll range and renders lines as they first come into view.
 * handle_event() moves scroll_ within the range the last draw() left in max_scroll_. A change of
 * language, text size or body width makes lines() wrap again and drop the rendered lines with the
 * old text.
 */
#include "ui/message_panel.hpp"

#include <algorithm>

#include "core/key_hints.hpp"
#include "core/translation.hpp"
#include "core/user_settings.hpp"
#include "platform/draw.hpp"
#include "platform/text.hpp"
#include "ui/palette.hpp"

namespace ui {

namespace {

constexpr int CORNER_RADIUS = 10;
constexpr int BORDER_WIDTH = 2;
constexpr int LINE_GAP = 5;

// White space at the ends or in runs yields no empty words, so a blank paragraph returns an empty
// list, which wrap_text() turns into an empty line.
std::vector<std::u32string> split_words(const std::u32string& paragraph) {
  std::vector<std::u32string> words;
  std::u32string word;
  for (char32_t c : paragraph) {
    if (platform::is_unicode_space(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is cleared before the next word gathers
      // in it.
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

}  // namespace

// Greedy: a line takes words until the next would pass max_width. At one unit per character and a
// width of 5, "aa bb cc" gives "aa bb" and then "cc". Empty text gives one empty line, and a
// closing '\n' adds one at the end.
std::vector<std::string> wrap_text(std::string_view text, int max_width,
                                   const std::function<int(std::string_view)>& width_of) {
  std::vector<std::string> lines;
  // Work on code points: a byte-wise split would take the 0xA0 inside a
  // Cyrillic "Р" (D0 A0) for a no-break space.
  const std::u32string all = platform::utf8_decode(text);
  std::size_t start = 0;
  while (true) {
    const std::size_t end = all.find(U'\n', start);
    const std::u32string paragraph = all.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
    const std::vector<std::u32string> words = split_words(paragraph);
    if (words.empty()) {
      lines.emplace_back();
    } else {
      std::string line;
      for (const std::u32string& w : words) {
        const std::string word = platform::utf8_encode(w);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // An empty line accepts its first word unmeasured; otherwise a word that is too wide would
        // push an empty line ahead of itself.
        if (!line.empty() && width_of(candidate) > max_width) {
          lines.push_back(std::move(line));
          line = word;
        } else {
          line = candidate;
        }
      }
      if (!line.empty()) lines.push_back(std::move(line));
    }
    if (end == std::u32string::npos) break;
    start = end + 1;
  }
  return lines;
}

MessagePanel::MessagePanel(FontHandle font, FontHandle title_font)
    : font_(std::move(font)), title_font_(std::move(title_font)) {}

// On a switch the title is rendered at once, while the body is only marked stale: no real width
// equals -1, so lines() wraps it when next asked.
void MessagePanel::follow_language() {
  if (language_ == text::language_serial()) return;
  language_ = text::language_serial();
  if (!title_.empty()) title_surface_ = title_font_->render(text::tr(title_), message_colors::TITLE_COLOR);
  wrapped_width_ = -1;
}

std::string MessagePanel::footer() {
  return text::fill(text::tr("{close} — закрыть; {pause} — пауза   |   ↑ ↓ / колесо — прокрутка"),
                    {{"close", key_hints::key("interact")}, {"pause", key_hints::key("pause")}});
}

void MessagePanel::open(std::string title, std::string text) {
  title_ = std::move(title);
  text_ = std::move(text);
  scroll_ = 0;
  // The range stays 0 until draw() has measured the new body, so scrolling before then does
  // nothing.
  max_scroll_ = 0;
  visible_ = true;
  title_surface_ = title_font_->render(text::tr(title_), message_colors::TITLE_COLOR);
  wrapped_width_ = -1;
  lines_.clear();
  line_surfaces_.clear();
  line_rendered_.clear();
}

void MessagePanel::scroll_by(int delta) { scroll_ = std::clamp(scroll_ + delta, 0, max_scroll_); }

void MessagePanel::handle_event(const platform::Event& event) {
  using platform::Event;
  using platform::Key;
  if (event.type == Event::Type::KeyDown) {
    if (event.key == Key::E || event.key == Key::Escape) {
      close();
    } else if (event.key == Key::Down) {
      scroll_by(SCROLL_STEP);
    } else if (event.key == Key::Up) {
      scroll_by(-SCROLL_STEP);
    }
  } else if (event.type == Event::Type::MouseWheel) {
    scroll_by(-SCROLL_STEP * event.wheel_y);  // wheel up shows earlier lines
  }
}

platform::Rect MessagePanel::panel_rect(int screen_width, int screen_height) {
  // On a 1280 x 720 screen this gives 820 x 480 at (230, 120); at 800 x 500 the margins win and it
  // is 740 x 440.
  const int w = std::min(820, screen_width - 60), h = std::min(480, screen_height - 60);
  // Centred like integer rectangle centres: halves round down.
  const int cx = screen_width / 2, cy = screen_height / 2;
  return {cx - w / 2, cy - h / 2, w, h};
}

platform::Rect MessagePanel::body_rect(const platform::Rect& panel) {
  // For that 820 x 480 panel the body is 772 x 346 at (254, 192). It ends at 538, 14 pixels above
  // the footer's top at 552.
  return {panel.x + 24, panel.y + 72, panel.w - 48, panel.h - 134};
}

platform::Rect MessagePanel::footer_rect(const platform::Rect& panel) {
  return {panel.x, panel.y + panel.h - 48, panel.w, 40};
}

const platform::Font& MessagePanel::body_font() const {
  if (user_settings::current().text_size != user_settings::TextSize::Large) return *font_;
  // Made on first use and then kept, so its address is stable: lines() compares font pointers to
  // notice a change of text size.
  if (!large_font_) large_font_ = make_font(LARGE_TEXT_SIZE);
  return *large_font_;
}

int MessagePanel::line_height() const { return body_font().line_skip() + LINE_GAP; }

const std::vector<std::string>& MessagePanel::lines(int body_width) {
  follow_language();
  const platform::Font& font = body_font();
  if (body_width != wrapped_width_ || &font != wrapped_font_) {
    lines_ = wrap_text(text::tr(text_), body_width, [&font](std::string_view s) { return font.measure(s).w; });
    wrapped_font_ = &font;
    // Surfaces and flags share the index of lines_, so all three are replaced together.
    line_surfaces_.clear();
    line_surfaces_.resize(lines_.size());
    line_rendered_.assign(lines_.size(), false);
    wrapped_width_ = body_width;
  }
  return lines_;
}

void MessagePanel::draw(platform::Surface& screen) {
  if (!visible_) return;
  follow_language();
  const int W = screen.width(), H = screen.height();
  const platform::Rect panel = panel_rect(W, H);
  veil_around(screen, panel, CORNER_RADIUS, message_colors::VEIL);
  platform::fill_rounded_rect(screen, panel, CORNER_RADIUS, message_colors::PANEL_FILL);
  platform::outline_rounded_rect(screen, panel, CORNER_RADIUS, BORDER_WIDTH, message_colors::PANEL_BORDER);
  if (title_surface_.valid()) screen.blit(title_surface_, panel.x + 24, panel.y + 20);

  const platform::Rect body = body_rect(panel);
  const std::vector<std::string>& body_lines = lines(body.w);
  const int lh = line_height();
  // Twenty lines of 30 pixels in a body of 346 can scroll by 600 - 346 = 254.
  max_scroll_ = std::max(0, int(body_lines.size()) * lh - body.h);
  // A new wrapping or a taller body can shorten the range, so an older offset is pulled back into
  // it.
  scroll_ = std::clamp(scroll_, 0, max_scroll_);
  {
    platform::ClipScope clip(screen, body);
    for (std::size_t i = 0; i < body_lines.size(); ++i) {
      const int y = body.y + int(i) * lh - scroll_;
      if (y + lh < body.y) continue;
      if (y > body.y + body.h) break;
      // The flag records the attempt rather than the surface's validity, so a line that renders to
      // nothing is not tried again on the next frame.
      if (!line_rendered_[i]) {
        line_surfaces_[i] = body_font().render(body_lines[i], message_colors::BODY_COLOR);
        line_rendered_[i] = true;
      }
      if (line_surfaces_[i].valid()) screen.blit(line_surfaces_[i], body.x, y);
    }
  }
  // The player's keys may be long names ("Right Shift"): shrunk to fit.
  fitted_text(screen, *font_, footer(), footer_rect(panel), message_colors::FOOTER_COLOR);
}

}  // namespace ui
