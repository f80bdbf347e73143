#pragma once
// Keyboard and mouse input in the game's own terms. Keys are physical
// positions (scancodes), so letter commands work with any layout; the values
// are the USB usage ids SDL uses for its scancodes.

#include <optional>
#include <set>
#include <string>
#include <string_view>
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

// A game controller's input in our own terms, as the window reports it
// (SDL's game controller layout: A the bottom face button, B the right, X
// the left, Y the top). Tests feed these to Input::controller_event.
enum class PadButton {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Other
};

struct Event {
  // Quit: the window's close request. Terminate: the system asking the
  // program to end (a signal). FocusLost: the window lost the keyboard focus
  // (another window, or minimised). ControllerAdded / ControllerRemoved: a
  // game controller was plugged in or went away. PauseRequest: the
  // controller's Start button.
  enum class Type {
    Quit, Terminate, KeyDown, KeyUp, MouseDown, MouseUp, MouseMotion, MouseWheel, TextInput,
    FocusLost, ControllerAdded, ControllerRemoved, PauseRequest, Other
  };
  Type type = Type::Other;
  Key key = Key::Unknown;
  // A key event made from a controller button (see Input's mapping). Its
  // Escape is the B button: it closes what is open but is no pause key.
  bool from_pad = false;
  // The controller button that made a key event; menus read it, so a
  // rebound command never takes the pad's way through them.
  PadButton pad_button = PadButton::Other;
  bool pad_shoulder = false;  // made with a shoulder button held
  int button = 0;      // 1 left, 2 middle, 3 right
  int x = 0, y = 0;    // mouse position in logical screen pixels
  int wheel_y = 0;     // positive away from the player
  std::string text;    // typed text (UTF-8)

  bool is_key_down(Key k) const { return type == Type::KeyDown && key == k; }
};

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
struct PadEvent {
  enum class Kind { Added, Removed, ButtonDown, ButtonUp, Axis };
  Kind kind = Kind::ButtonDown;
  int controller = 0;  // the controller's id while it is connected
  PadButton button = PadButton::Other;
  PadAxis axis = PadAxis::LeftX;
  double value = 0.0;  // axis position: sticks -1 … 1 (y down), triggers 0 … 1
};

// SDL's own name of a key ("D", "Left Shift", "F5"), as settings.json and
// the hints write it; empty for Unknown.
std::string key_name(Key key);
// The key SDL knows by `name` (any case); Unknown for a name it does not know.
Key key_from_name(std::string_view name);
// A controller button's name in settings.json ("A", "DpadUp"); empty for Other.
std::string_view pad_button_name(PadButton button);
std::optional<PadButton> pad_button_from_name(std::string_view name);

// One controller button and the key it presses: plain, or with a shoulder
// button held (the instruments' layer).
struct PadBinding {
  PadButton button = PadButton::Other;
  bool shoulder = false;
  Key key = Key::Unknown;
};
// The controller's buttons as they come: A acts, B is back, X the tablet,
// Y the journal, the d-pad walks; with a shoulder, the instruments.
const std::vector<PadBinding>& default_pad_bindings();

// Stick positions closer to the centre than this are rest: worn sticks
// never quite return to zero.
inline constexpr double PAD_STICK_DEAD_ZONE = 0.2;
// A trigger pulled past this runs; released below the second it walks
// again (apart, so a trigger held near one value does not flicker).
inline constexpr double PAD_TRIGGER_PRESS = 0.5;
inline constexpr double PAD_TRIGGER_RELEASE = 0.3;

// Collects window events and keeps track of the keys held down. Key repeats
// are dropped: holding a key is one press.
//
// Game controllers play through the keyboard's commands: their buttons
// become key events marked from_pad, held like keys.
//   The buttons press the keys of the pad table (default_pad_bindings
//   until the game sets the player's); a trigger: Shift (run); Start:
//   PauseRequest. A shoulder button held switches to the table's shoulder
//   layer.
// The left stick walks in its direction, its tilt scaling the walking speed
// (stick_x / stick_y).
class Input {
 public:
  std::vector<Event> poll();
  bool held(Key key) const { return held_.count(key) != 0 || pad_held_.count(key) != 0; }
  bool any_key_held() const { return !held_.empty() || !pad_held_.empty(); }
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
    pad_held_.clear();
  }
  // Holds exactly `keys`, pressed now with every other key let go: the
  // scripted runs of the benchmarks and the screenshots.
  void hold_only(const std::vector<Key>& keys) {
    release_all();
    for (Key key : keys) {
      Event event;
      event.type = Event::Type::KeyDown;
      event.key = key;
      inject(event);
    }
  }

  // The left stick past its dead zone: a direction whose length (0 … 1)
  // is the tilt, y growing downward; (0, 0) at rest or without a controller.
  double stick_x() const { return stick_x_; }
  double stick_y() const { return stick_y_; }
  bool stick_tilted() const { return stick_x_ != 0.0 || stick_y_ != 0.0; }
  // How many controllers are connected.
  int controllers() const { return static_cast<int>(controllers_.size()); }

  // Applies one controller event as the window would and returns the game's
  // events it makes (also handed out by the next poll()).
  std::vector<Event> controller_event(const PadEvent& pad);
  // The buttons' keys from now on; a button held keeps the key it pressed.
  void set_pad_bindings(std::vector<PadBinding> bindings) { pad_bindings_ = std::move(bindings); }
  // While set, a button of no command comes as a key event with the key
  // Unknown, so the settings screen hears every button.
  void hear_every_button(bool on) { every_button_ = on; }

 private:
  void track(const Event& event);
  // The game's events a controller event makes, already tracked.
  std::vector<Event> apply_pad(const PadEvent& pad);
  // Opens the game controllers connected and not yet open, and lets go of
  // those gone; their Added and Removed events go to `events`.
  void open_new_controllers(std::vector<Event>& events);
  void update_stick();
  // The key a button stands for now, with or without a shoulder held.
  Key pad_key(PadButton button) const;
  std::set<Key> held_;
  std::set<Key> pad_held_;  // keys held by controller buttons and triggers
  std::set<int> controllers_;  // connected, as the events told
  std::set<int> opened_;       // opened here through SDL
  std::set<PadButton> shoulders_;  // shoulder buttons held
  std::vector<std::pair<PadButton, Key>> pad_pressed_;  // each held button and the key it pressed
  double raw_x_ = 0.0, raw_y_ = 0.0, stick_x_ = 0.0, stick_y_ = 0.0;
  double trigger_left_ = 0.0, trigger_right_ = 0.0;
  bool running_ = false;  // the triggers hold Shift
  std::vector<PadBinding> pad_bindings_ = default_pad_bindings();
  bool every_button_ = false;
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
