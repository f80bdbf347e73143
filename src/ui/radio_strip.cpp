/*
 * Queues parsed radio turns and shows the front one until its reading time has run out. update()
 * advances the clock and the queue, while draw() lays out the strip and reuses the rendered name
 * and text. A serial number, bumped whenever the front turn is dropped, tells both the timing and
 * the rendering that their stored results are stale.
 */
#include "ui/radio_strip.hpp"

#include <algorithm>
#include <cmath>

#include "platform/draw.hpp"
#include "platform/text.hpp"
#include "core/translation.hpp"
#include "ui/skin.hpp"
#include "ui/vitals_hud.hpp"

namespace ui {

namespace {

constexpr int STRIP_MARGIN = 12;
// The condition bars' canvas width and their margin and the gap after them.
constexpr double VITALS_CANVAS_W = 1090.0;
constexpr int VITALS_MARGIN = 18, VITALS_GAP = 16;
constexpr int MIN_WIDTH = 360, MAX_WIDTH = 760;
constexpr int MIN_HEIGHT = 64, MAX_HEIGHT = 112;
constexpr int MAX_TEXT_LINES = 3;
constexpr int NAME_SIZE = 18;
// Tried in this order, so the sizes must stay descending for the largest fitting one to win.
constexpr int TEXT_SIZES[] = {17, 15, 13, 11};

}  // namespace

double RadioStrip::hold_seconds(std::string_view text) {
  // 20 letters give 1.5 + 1.3 = 2.8 s, raised to 3; 60 give 5.4 s; from 116 on the 9 s limit
  // holds.
  const double reading = RADIO_LOOK_SECONDS + RADIO_SECONDS_PER_LETTER * double(platform::utf8_length(text));
  return std::clamp(reading, RADIO_MIN_SECONDS, RADIO_MAX_SECONDS);
}

platform::Rect RadioStrip::layout(int screen_w, int screen_h) {
  const int vitals_right =
      VITALS_MARGIN + int(std::lround(VITALS_CANVAS_W * VitalsHUD::scale_for(screen_w))) + VITALS_GAP;
  const int w = std::clamp(screen_w - vitals_right - STRIP_MARGIN, MIN_WIDTH, std::min(MAX_WIDTH, screen_w - 2 * STRIP_MARGIN));
  // A 720 px high screen gives 86 px; at 1080 the 130 px result is cut to 112.
  const int h = std::clamp(int(std::lround(screen_h * 0.12)), MIN_HEIGHT, MAX_HEIGHT);
  return {screen_w - STRIP_MARGIN - w, STRIP_MARGIN, w, h};
}

// One string may yield several turns. The time already counted for the front turn is left alone.
void RadioStrip::play(const std::vector<std::string>& lines) {
  for (const auto& line : lines)
    for (auto& turn : parse_dialog_turns(line)) queue_.push_back(std::move(turn));
}

void RadioStrip::update(double dt, bool covered) {
  // Stored before the early return, since draw() relies on it even when no time is counted.
  covered_ = covered;
  if (queue_.empty() || covered || !std::isfinite(dt) || dt <= 0) return;
  shown_ += dt;
  // A language change in mid-line gives a new hold but keeps the time already shown.
  if (hold_serial_ != serial_ || hold_language_ != text::language_serial()) {
    hold_ = hold_seconds(shown_text(queue_.front()));
    hold_serial_ = serial_;
    hold_language_ = text::language_serial();
  }
  if (shown_ < hold_) return;
  // At most one turn leaves per call, and time beyond its hold is not carried over, so a long
  // frame cannot skip lines.
  queue_.pop_front();
  shown_ = 0.0;
  ++serial_;
}

void RadioStrip::clear() {
  queue_.clear();
  shown_ = 0.0;
  // Without the new serial, the next line queued could appear with the dropped line's picture and
  // hold.
  ++serial_;
}

// Reads the front turn, so the queue must not be empty; draw() checks that first.
void RadioStrip::prepare(const platform::Rect& strip) {
  const auto& was = prepared_for_;
  if (prepared_language_ != text::language_serial()) prepared_serial_ = static_cast<std::size_t>(-1);
  prepared_language_ = text::language_serial();
  if (prepared_serial_ == serial_ && was.x == strip.x && was.y == strip.y && was.w == strip.w && was.h == strip.h)
    return;
  prepared_serial_ = serial_;
  prepared_for_ = strip;
  const DialogTurn& turn = queue_.front();
  const std::string shown = shown_text(turn);
  name_ = make_font(NAME_SIZE, FontRole::Dialog)->render(shown_speaker(turn.speaker), DIALOG_NAME_COLOR);
  // The portrait takes a square as wide as the strip is high: a 600x86 strip leaves 490 px for
  // text.
  const int text_w = strip.w - strip.h - 2 * STRIP_MARGIN;
  const int text_h = strip.h - STRIP_MARGIN - (name_.valid() ? name_.height() : 0);
  // The largest size whose wrapped lines fit under the name.
  std::vector<std::string> lines;
  FontHandle font;
  // If no size fits, the loop ends with the smallest font and its lines still set, and draw() cuts
  // off what overflows.
  for (const int size : TEXT_SIZES) {
    font = make_font(size, FontRole::Dialog);
    lines = wrap_dialog_text(shown, text_w, [&](std::string_view s) { return font->measure(s).w; });
    if (int(lines.size()) <= MAX_TEXT_LINES && int(lines.size()) * font->line_skip() <= text_h) break;
  }
  text_skip_ = font->line_skip();
  text_.clear();
  for (const auto& line : lines) text_.push_back(font->render(line, DIALOG_TEXT_COLOR));
}

platform::Rect RadioStrip::draw(platform::Surface& screen) {
  if (queue_.empty() || covered_) return {};
  const platform::Rect strip = layout(screen.width(), screen.height());
  prepare(strip);
  platform::overlay_rect(screen, strip, RADIO_VEIL);
  platform::outline_rounded_rect(screen, strip, 0, 1, RADIO_EDGE);
  const int portrait_box = strip.h - 8;
  // The portrait is centred across its square but stands on its lower edge, 4 px above the strip's
  // bottom.
  if (const platform::Picture* face = speaker_portrait(queue_.front().speaker, portrait_box, portrait_box))
    face->draw(screen, strip.x + 4 + (portrait_box - face->width()) / 2, strip.y + 4 + (portrait_box - face->height()));
  const int x = strip.x + strip.h + STRIP_MARGIN / 2;
  int y = strip.y + STRIP_MARGIN / 2;
  if (name_.valid()) {
    screen.blit(name_, x, y);
    y += name_.height();
  }
  for (const auto& line : text_) {
    // Stops before a line that would cross the strip's lower edge.
    if (y + text_skip_ > strip.y + strip.h) break;
    if (line.valid()) screen.blit(line, x, y);
    y += text_skip_;
  }
  return strip;
}

}  // namespace ui
