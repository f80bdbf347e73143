#pragma once
// Window events made by hand, for feeding the level game in tests.

#include "platform/input.hpp"

namespace fixtures {

inline platform::Event key_event(platform::Event::Type type, platform::Key key) {
  platform::Event e;
  e.type = type;
  e.key = key;
  return e;
}

inline platform::Event click_event(int button = 1) {
  platform::Event e;
  e.type = platform::Event::Type::MouseDown;
  e.button = button;
  return e;
}

inline platform::Event key_down(platform::Key key) { return key_event(platform::Event::Type::KeyDown, key); }

// A press of a mouse button at a screen point.
inline platform::Event click_at(int x, int y, int button = 1) {
  platform::Event e = click_event(button);
  e.x = x;
  e.y = y;
  return e;
}

// The mouse moved to a screen point.
inline platform::Event motion_at(int x, int y) {
  platform::Event e;
  e.type = platform::Event::Type::MouseMotion;
  e.x = x;
  e.y = y;
  return e;
}

// Wheel notches (positive away from the player) with the mouse at a point.
inline platform::Event wheel_at(int x, int y, int steps) {
  platform::Event e;
  e.type = platform::Event::Type::MouseWheel;
  e.x = x;
  e.y = y;
  e.wheel_y = steps;
  return e;
}

}  // namespace fixtures
