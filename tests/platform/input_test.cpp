#include <gtest/gtest.h>

#include "platform/input.hpp"

using platform::Event;

namespace {

Event mouse(Event::Type type, int x, int y) {
  Event e;
  e.type = type;
  e.button = 1;
  e.x = x;
  e.y = y;
  return e;
}

}  // namespace

// Panels light the button under the mouse from where the last button or
// motion event put it; a wheel event's position is not taken.
TEST(Input, MouseIsWhereItsLastButtonOrMotionEventWas) {
  platform::Input input;
  EXPECT_LT(input.mouse_x(), 0) << "off the screen before the mouse moves";
  const struct {
    Event event;
    int x, y;
  } steps[] = {
      {mouse(Event::Type::MouseMotion, 100, 200), 100, 200}, {mouse(Event::Type::MouseDown, 110, 210), 110, 210},
      {mouse(Event::Type::MouseWheel, 900, 700), 110, 210},  {mouse(Event::Type::MouseUp, 120, 220), 120, 220},
      {mouse(Event::Type::KeyDown, 5, 5), 120, 220},
  };
  for (const auto& step : steps) {
    input.inject(step.event);
    input.poll();
    EXPECT_EQ(input.mouse_x(), step.x) << int(step.event.type);
    EXPECT_EQ(input.mouse_y(), step.y) << int(step.event.type);
  }
}
