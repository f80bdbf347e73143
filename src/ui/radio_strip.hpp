#pragma once
// The radio strip: a voice on the radio while the player keeps walking. A
// small band at the top of the screen with the speaker's portrait, name and
// line; each line stays long enough to read, then the next one follows. It
// takes no keys, and while a dialogue or a menu covers the screen it is
// neither drawn nor counted down, so no line is missed under them.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/surface.hpp"
#include "ui/dialog_panel.hpp"

namespace ui {

// Reading time: a pause to look up, then a calm reader's pace; never so
// short that a glance misses it nor so long that the walk waits for it.
inline constexpr double RADIO_LOOK_SECONDS = 1.5;
inline constexpr double RADIO_SECONDS_PER_LETTER = 0.065;
inline constexpr double RADIO_MIN_SECONDS = 3.0;
inline constexpr double RADIO_MAX_SECONDS = 9.0;

class RadioStrip {
 public:
  static double hold_seconds(std::string_view text);
  // Where the strip goes: along the top, right of the condition bars.
  static platform::Rect layout(int screen_w, int screen_h);

  // Queues lines written "Speaker: text" after any still to come.
  void play(const std::vector<std::string>& lines);
  // Counts the shown line down; `covered` (a dialogue or menu on screen)
  // holds it and hides the strip until an update without cover.
  void update(double dt, bool covered);
  bool busy() const { return !queue_.empty(); }
  const DialogTurn* current() const { return queue_.empty() ? nullptr : &queue_.front(); }
  std::size_t lines_left() const { return queue_.size(); }
  // Drops what is queued: a new day or a load begins afresh.
  void clear();

  // Draws the current line, if any and not covered; returns the strip's
  // rectangle, empty when nothing is drawn.
  platform::Rect draw(platform::Surface& screen);

 private:
  void prepare(const platform::Rect& strip);

  std::deque<DialogTurn> queue_;
  double shown_ = 0.0;
  bool covered_ = false;
  // The current line as drawn, made again only when the line or the strip changes.
  std::size_t serial_ = 0, prepared_serial_ = static_cast<std::size_t>(-1);
  platform::Rect prepared_for_{};
  unsigned prepared_language_ = 0;
  // The shown line's reading time, worked out once per line and language.
  double hold_ = 0.0;
  std::size_t hold_serial_ = static_cast<std::size_t>(-1);
  unsigned hold_language_ = 0;
  platform::Surface name_;
  std::vector<platform::Surface> text_;
  int text_skip_ = 0;
};

}  // namespace ui
