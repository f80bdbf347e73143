#pragma once
// The window: a 1280x720 logical screen drawn in software straight into the
// pixels of a streaming texture, presented each frame. Full screen scales the
// logical screen to the desktop; the dummy video driver runs the same path
// without a window.

#include <chrono>
#include <string>

#include "platform/surface.hpp"

namespace platform {

class Display {
 public:
  // Opens the display, or returns the one already open when its logical size
  // matches. Full screen falls back to a plain window when it cannot open.
  static Display& open(int width, int height, bool fullscreen);
  static bool is_open();
  // The open display, or null.
  static Display* current();
  // Closes the window and shuts the media layer down.
  static void shutdown();

  Surface& screen() { return screen_; }
  void set_caption(const std::string& caption);
  void present();
  bool fullscreen() const { return fullscreen_; }

  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

 private:
  Display() = default;
  // Locks the texture and points the screen at its pixels.
  void lock_screen();
  struct Impl;
  Impl* impl_ = nullptr;
  Surface screen_;
  bool fullscreen_ = false;
};

// Frame clock: waits for the next tick at a capped rate and reports the
// elapsed time, limited so a stall never turns into a giant step.
class FrameClock {
 public:
  double tick(int fps, double max_dt = 0.05);

 private:
  std::chrono::steady_clock::time_point last_{};
  bool started_ = false;
};

// Seconds on a monotonic clock.
double monotonic_seconds();

}  // namespace platform
