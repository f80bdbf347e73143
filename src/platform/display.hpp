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
  // Switches between full screen (the desktop's size, the screen scaled to
  // it) and a window of the screen's own size, at any time, by opening a
  // new window in the other mode; the logical screen and the caption stay.
  // Returns the state reached: a full screen the system refuses leaves a
  // window.
  bool set_fullscreen(bool fullscreen);
  // The window's size in real pixels (the desktop's in full screen).
  void window_size(int& width, int& height) const;
  // The window's id in the window system's events.
  unsigned window_id() const;

  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

 private:
  Display() = default;
  // Creates the window in the mode asked (a plain window when full screen
  // fails) and the screen drawn into it; close_window undoes it.
  void open_window(bool fullscreen);
  void close_window();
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
  std::string caption_ = "Hollowmere";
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
