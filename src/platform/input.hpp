#pragma once
// Keyboard and mouse input in the game's own terms. Keys are physical
// positions (scancodes), so letter commands work with any layout; the values
// are the USB usage ids SDL uses for its scancodes.

#include <set>
#include <string>
#include <vector>

namespace platform {

enum class Key : int {
  Unknown = 0,
  A = 4, B = 5, C = 6, D = 7, E = 8, F = 9, G = 10, H = 11, I = 12, J = 13, K = 14, L = 15, M = 16,
  N = 17, O = 18, P = 19, Q = 20, R = 21, S = 22, T = 23, U = 24, V = 25, W = 26, X = 27, Y = 28, Z = 29,
  Num1 = 30, Num2 = 31, Num3 = 32, Num4 = 33, Num5 = 34, Num6 = 35, Num7 = 36, Num8 = 37, Num9 = 38, Num0 = 39,
  Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44, Minus = 45, Equals = 46,
  F1 = 58, F2 = 59, F3 = 60, F4 = 61, F5 = 62, F6 = 63, F7 = 64, F8 = 65, F9 = 66, F10 = 67, F11 = 68, F12 = 69,
  Home = 74, PageUp = 75, Delete = 76, End = 77, PageDown = 78,
  Right = 79, Left = 80, Down = 81, Up = 82,
  KeypadMinus = 86, KeypadPlus = 87, KeypadEnter = 88,
  LeftCtrl = 224, LeftShift = 225, LeftAlt = 226, RightCtrl = 228, RightShift = 229, RightAlt = 230,
};

struct Event {
  // Quit is the window's close request; Terminate the system asking the
  // program to end (a signal).
  enum class Type { Quit, Terminate, KeyDown, KeyUp, MouseDown, MouseUp, MouseMotion, MouseWheel, TextInput, Other };
  Type type = Type::Other;
  Key key = Key::Unknown;
  int button = 0;      // 1 left, 2 middle, 3 right
  int x = 0, y = 0;    // mouse position in logical screen pixels
  int wheel_y = 0;     // positive away from the player
  std::string text;    // typed text (UTF-8)

  bool is_key_down(Key k) const { return type == Type::KeyDown && key == k; }
};

// Collects window events and keeps track of the keys held down. Key repeats
// are dropped: holding a key is one press.
class Input {
 public:
  std::vector<Event> poll();
  bool held(Key key) const { return held_.count(key) != 0; }
  // A mouse button (1 left, 2 middle, 3 right) held down now.
  bool held_button(int button) const { return held_buttons_.count(button) != 0; }
  // Held now, or pressed since the last clear_taps(): a tap shorter than a
  // frame still counts for keys that are polled each update.
  bool held_or_tapped(Key key) const { return held(key) || tapped_.count(key) != 0; }
  void clear_taps() { tapped_.clear(); }
  // Where the mouse was at its last event, in logical screen pixels; panels
  // light the button under it.
  int mouse_x() const { return mouse_x_; }
  int mouse_y() const { return mouse_y_; }
  // Feeds an event as if it came from the window (tests and scripted runs).
  void inject(const Event& event);
  void release_all() {
    held_.clear();
    held_buttons_.clear();
  }

 private:
  void track(const Event& event);
  std::set<Key> held_;
  std::set<int> held_buttons_;
  int mouse_x_ = -1, mouse_y_ = -1;  // off the screen until the mouse moves
  std::set<Key> tapped_;  // went down since the last clear_taps()
  std::vector<Event> injected_;  // handed out by the next poll, before the window's
  bool termination_reported_ = false;
};

// Lets the window system handle what is pending (moves, redraws) while the
// game is busy; the events stay queued for the next poll.
void pump_events();

}  // namespace platform
