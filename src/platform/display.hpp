#pragma once
// The window: a 1280x720 logical screen drawn in software straight into the
// window's own pixels, or into a streaming texture that a renderer scales to
// a full screen of another size, presented each frame. The dummy video
// driver runs the same paths without a window.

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
  // Whether the window's surface can be the screen itself.
  bool window_surface_fits() const;
  // Draws into a streaming texture that a renderer scales to the window.
  void use_renderer();
  // Locks the texture (or takes the window's surface) and points the screen
  // at its pixels.
  void lock_screen();
  struct Impl;
  Impl* impl_ = nullptr;
  Surface screen_;
  int width_ = 0, height_ = 0;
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
