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

}  // namespace fixtures
