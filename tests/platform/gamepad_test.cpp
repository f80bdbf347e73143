// The controller's mapping onto the keyboard's commands, fed as our own
// controller events and as SDL's, through a virtual controller plugged in
// and out.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/input.hpp"

namespace gamepad_test {

using platform::Event;
using platform::Input;
using platform::Key;
using platform::PadAxis;
using platform::PadButton;
using platform::PadEvent;

// Sets just the kind and the button, so the controller id keeps the default of PadEvent; the tests
// below never say which controller a button belongs to.
PadEvent pad_button(PadEvent::Kind kind, PadButton button) {
  PadEvent e;
  e.kind = kind;
  e.button = button;
  return e;
}
PadEvent pad_down(PadButton b) { return pad_button(PadEvent::Kind::ButtonDown, b); }
PadEvent pad_up(PadButton b) { return pad_button(PadEvent::Kind::ButtonUp, b); }
// The tests feed sticks values from -1 to 1 and triggers values from 0 to 1, so the scaling of
// SDL's integer range is not exercised through this helper.
PadEvent pad_axis(PadAxis axis, double value) {
  PadEvent e;
  e.kind = PadEvent::Kind::Axis;
  e.axis = axis;
  e.value = value;
  return e;
}
// The id matters here: a removal is matched against the ids that were added, as the 7 and 8 in the
// removal test show.
PadEvent pad_plug(PadEvent::Kind kind, int id) {
  PadEvent e;
  e.kind = kind;
  e.controller = id;
  return e;
}

// "down E", "up Shift", "pause", "removed": the events, short.
std::string describe_events(const std::vector<Event>& events) {
  std::string out;
  // Keys are printed as their enum numbers, the same conversion that down() and up() use, so a
  // whole sequence can be compared as one string.
  for (const Event& e : events) {
    if (!out.empty()) out += ", ";
    switch (e.type) {
      case Event::Type::KeyDown: out += "down " + std::to_string(int(e.key)); break;
      case Event::Type::KeyUp: out += "up " + std::to_string(int(e.key)); break;
      case Event::Type::PauseRequest: out += "pause"; break;
      case Event::Type::ControllerAdded: out += "added"; break;
      case Event::Type::ControllerRemoved: out += "removed"; break;
      case Event::Type::FocusLost: out += "focus lost"; break;
      // A type without a name here still leaves a word behind, so an unexpected event breaks the
      // comparison instead of vanishing from it.
      default: out += "other"; break;
    }
    // The strings from down() and up() never carry this suffix, so each comparison with them also
    // proves that the key event was marked as coming from the pad.
    if ((e.type == Event::Type::KeyDown || e.type == Event::Type::KeyUp) && !e.from_pad) out += " (keyboard)";
  }
  return out;
}
// Has to spell a key exactly as describe_events() does; change the wording in both places
// together.
std::string down(Key k) { return "down " + std::to_string(int(k)); }
std::string up(Key k) { return "up " + std::to_string(int(k)); }

TEST(Gamepad, ButtonsPressTheKeysOfTheTableWithAndWithoutAShoulder) {
  const struct {
    bool shoulder;
    PadButton button;
    Key key;
  } cases[] = {
      {false, PadButton::A, Key::E},         {false, PadButton::B, Key::Escape},   {false, PadButton::X, Key::Tab},
      {false, PadButton::Y, Key::J},         {false, PadButton::DpadUp, Key::Up},  {false, PadButton::DpadDown, Key::Down},
      {false, PadButton::DpadLeft, Key::Left}, {false, PadButton::DpadRight, Key::Right},
      {true, PadButton::A, Key::N},          {true, PadButton::B, Key::B},         {true, PadButton::X, Key::V},
      {true, PadButton::Y, Key::M},          {true, PadButton::DpadUp, Key::G},    {true, PadButton::DpadDown, Key::R},
      {true, PadButton::DpadLeft, Key::F6},
  };
  for (const auto& c : cases) {
    // Both shoulders must select the same second set of keys. Rows without a shoulder ignore the
    // loop variable and simply run twice.
    for (PadButton shoulder : {PadButton::LeftShoulder, PadButton::RightShoulder}) {
      // A fresh Input for each round, since a shoulder still held or an event not yet polled would
      // leak into the next row.
      Input input;
      if (c.shoulder) {
        // A shoulder is a modifier and makes no event of its own.
        EXPECT_TRUE(input.controller_event(pad_down(shoulder)).empty());
      }
      const auto pressed = input.controller_event(pad_down(c.button));
      ASSERT_EQ(pressed.size(), 1u) << describe_events(pressed);
      EXPECT_TRUE(pressed[0].from_pad);
      EXPECT_EQ(describe_events(pressed), down(c.key)) << int(c.button) << " shoulder " << c.shoulder;
      EXPECT_TRUE(input.held(c.key));
      EXPECT_TRUE(input.held_or_tapped(c.key));
      // The shoulder is still down at this point, so press and release are looked up under the
      // same conditions; the next test changes the shoulder in between.
      EXPECT_EQ(describe_events(input.controller_event(pad_up(c.button))), up(c.key));
      EXPECT_FALSE(input.held(c.key));
      // Handed out by the next poll too, in order.
      EXPECT_EQ(describe_events(input.poll()), down(c.key) + ", " + up(c.key));
    }
  }
  // The shoulder's d-pad right does nothing, Start asks for the pause.
  Input input;
  // Without the shoulder the same d-pad button gives Key::Right, so the empty result below depends
  // on this press. Start is then pressed with the shoulder still held and must ask for the pause
  // all the same.
  input.controller_event(pad_down(PadButton::LeftShoulder));
  EXPECT_TRUE(input.controller_event(pad_down(PadButton::DpadRight)).empty());
  EXPECT_EQ(describe_events(input.controller_event(pad_down(PadButton::Start))), "pause");
}

TEST(Gamepad, AButtonLetsGoOfTheKeyItPressedAndLeavesTheKeyboardsHold) {
  Input input;
  // Pressed plain, released with a shoulder held: E goes up, not N.
  input.controller_event(pad_down(PadButton::A));
  // The shoulder goes down after A, so looking the key up again at release would give N and leave
  // E held for good. The key has to be remembered from the press.
  input.controller_event(pad_down(PadButton::RightShoulder));
  EXPECT_EQ(describe_events(input.controller_event(pad_up(PadButton::A))), up(Key::E));
  // A repeated down of a held button is no second press.
  input.controller_event(pad_down(PadButton::X));
  // The right shoulder is still held, so X stands for V here; the key does not matter, just that
  // the second down makes no event.
  EXPECT_TRUE(input.controller_event(pad_down(PadButton::X)).empty());

  // The keyboard and the d-pad hold Up apart.
  Event key;
  key.type = Event::Type::KeyDown;
  key.key = Key::Up;
  // There is no poll between inject() and the checks of held() below: an injected key counts as
  // held at once.
  input.inject(key);
  // The shoulder has to be let go first, otherwise the d-pad's up would press G and the two holds
  // would never meet on Key::Up.
  input.controller_event(pad_up(PadButton::RightShoulder));
  input.controller_event(pad_down(PadButton::DpadUp));
  input.controller_event(pad_up(PadButton::DpadUp));
  // The pad has released Up but the keyboard has not, so the key stays held until the keyboard's
  // own KeyUp. A single shared flag per key would fail here.
  EXPECT_TRUE(input.held(Key::Up));
  key.type = Event::Type::KeyUp;
  input.inject(key);
  EXPECT_FALSE(input.held(Key::Up));
}

TEST(Gamepad, StickTiltScalesPastTheDeadZoneAndATriggerRuns) {
  Input input;
  // The rows fit a round dead zone of 0.2: (0.15, 0.1) has length 0.18 and counts as rest, and 0.6
  // gives (0.6 - 0.2) / (1 - 0.2) = 0.5. The corner (-1, -1) has length 1.41 and is cut back to 1,
  // which leaves 0.7071 on each axis.
  const struct {
    double x, y, expected_x, expected_y;
  } cases[] = {
      {0.15, 0.1, 0.0, 0.0},  // rest
      {0.6, 0.0, 0.5, 0.0},   // halfway from the dead zone to the rim
      {1.0, 0.0, 1.0, 0.0},
      {-1.0, -1.0, -0.7071067811865476, -0.7071067811865476},  // past the rim: full tilt
      {0.0, 0.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    // The axes arrive as separate events, and one Input serves all rows, so each row must set
    // both. The last row brings the stick back to rest for the checks after the loop.
    input.controller_event(pad_axis(PadAxis::LeftX, c.x));
    input.controller_event(pad_axis(PadAxis::LeftY, c.y));
    EXPECT_NEAR(input.stick_x(), c.expected_x, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(input.stick_y(), c.expected_y, 1e-12) << c.x << "," << c.y;
    // Looking at x alone is enough because no row tilts the stick purely along y; such a row would
    // need another condition.
    EXPECT_EQ(input.stick_tilted(), c.expected_x != 0.0);
  }
  // The right stick walks nowhere.
  input.controller_event(pad_axis(PadAxis::RightX, 1.0));
  EXPECT_FALSE(input.stick_tilted());

  // The triggers share one key. While the right one holds Shift, pulling and releasing the left
  // one must neither press it again nor let it go.
  EXPECT_EQ(describe_events(input.controller_event(pad_axis(PadAxis::RightTrigger, 0.6))), down(Key::LeftShift));
  EXPECT_TRUE(input.controller_event(pad_axis(PadAxis::LeftTrigger, 0.9)).empty());
  EXPECT_TRUE(input.controller_event(pad_axis(PadAxis::LeftTrigger, 0.0)).empty());
  EXPECT_TRUE(input.controller_event(pad_axis(PadAxis::RightTrigger, 0.4)).empty());  // still pulled enough
  EXPECT_TRUE(input.held(Key::LeftShift));
  // Shift survived 0.4 and is let go at 0.1, so the release point lies somewhere between the two.
  EXPECT_EQ(describe_events(input.controller_event(pad_axis(PadAxis::RightTrigger, 0.1))), up(Key::LeftShift));
  EXPECT_FALSE(input.held(Key::LeftShift));
}

TEST(Gamepad, RemovedControllerLetsGoOfEverythingAndSaysSo) {
  Input input;
  EXPECT_EQ(describe_events(input.controller_event(pad_plug(PadEvent::Kind::Added, 7))), "added");
  EXPECT_EQ(input.controllers(), 1);
  // One button, one trigger and one stick axis are left active, so the removal has three kinds of
  // state to clear.
  input.controller_event(pad_down(PadButton::DpadRight));
  input.controller_event(pad_axis(PadAxis::LeftTrigger, 1.0));
  input.controller_event(pad_axis(PadAxis::LeftY, -1.0));
  // Another controller's removal, never connected here, changes nothing.
  EXPECT_TRUE(input.controller_event(pad_plug(PadEvent::Kind::Removed, 8)).empty());
  EXPECT_TRUE(input.held(Key::Right));

  // The key releases come before the removal notice, so whoever handles the events in order sees
  // no key held by a controller that is gone. The stick is reset without an event, which is why it
  // is checked separately below.
  EXPECT_EQ(describe_events(input.controller_event(pad_plug(PadEvent::Kind::Removed, 7))),
            up(Key::Right) + ", " + up(Key::LeftShift) + ", removed");
  EXPECT_EQ(input.controllers(), 0);
  EXPECT_FALSE(input.held(Key::Right));
  EXPECT_FALSE(input.held(Key::LeftShift));
  EXPECT_FALSE(input.stick_tilted());
}

// SDL's own events, through the window's queue.
class GamepadWindow : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The final 0 keeps a driver already chosen in the environment; the background setting below
    // uses 1 and is forced. All three must be set before the constructor opens the display, and
    // SetUpTestSuite runs ahead of the first fixture.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The dummy window never has the focus, without which SDL holds a
    // controller's events back.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  }
  // The member input_ is constructed before this body runs and destroyed after the destructor's
  // body, so Input lives both before the display opens and after it shuts down.
  GamepadWindow() { platform::Display::open(64, 48, false); }
  ~GamepadWindow() override { platform::Display::shutdown(); }

  // Everything the queue holds now, as the game sees it.
  std::vector<Event> drain() {
    std::vector<Event> all;
    // Several rounds, because handling one event can lead SDL to queue another that a single pump
    // and poll would miss.
    for (int i = 0; i < 5; ++i) {
      SDL_PumpEvents();
      for (Event& e : input_.poll()) all.push_back(std::move(e));
    }
    return all;
  }
  Input input_;
};

TEST_F(GamepadWindow, SdlControllerEventsAndFocusLossArriveAsOurs) {
  // Throws away whatever opening the window queued, so the comparison below can be exact.
  drain();
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
  SDL_PushEvent(&e);
  e.type = SDL_CONTROLLERBUTTONUP;
  SDL_PushEvent(&e);
  // SDL_Event is a union, so fields left from the previous event would be read as part of the next
  // one unless it is cleared.
  e = SDL_Event{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  // The largest value of SDL's signed 16-bit axis, which must come out as exactly 1.0. The trigger
  // event below reuses it as a full pull.
  e.caxis.value = 32767;
  SDL_PushEvent(&e);
  e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  e.window.windowID = platform::Display::current()->window_id() + 1;  // another window's: not ours
  SDL_PushEvent(&e);
  e.window.windowID = platform::Display::current()->window_id();
  SDL_PushEvent(&e);
  // The stick's motion shows up as no event, and the other window's focus loss is absent: two were
  // pushed, one arrives.
  EXPECT_EQ(describe_events(drain()), down(Key::E) + ", " + up(Key::E) + ", pause, " + down(Key::LeftShift) + ", focus lost");
  EXPECT_DOUBLE_EQ(input_.stick_x(), 1.0);
}

TEST_F(GamepadWindow, VirtualControllerPluggedInPlaysAndPulledOutIsReported) {
  drain();
  // With SDL's own axis and button counts, the SDL_CONTROLLER_ constants serve directly as the
  // virtual joystick's indices.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  EXPECT_EQ(describe_events(drain()), "added");
  ASSERT_EQ(input_.controllers(), 1);

  // SDL finds a joystick by instance id only once it is open, so a non-null result also shows that
  // Input opened the controller during the drain above.
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joystick, nullptr);
  // Virtual state becomes events when SDL next updates its joysticks, which the pump in drain()
  // brings about.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  std::vector<Event> played = drain();
  EXPECT_EQ(describe_events(played), down(Key::E));
  EXPECT_NEAR(input_.stick_y(), 1.0, 1e-4);

  // A is still down and the stick still tilted, so the release of E has to come from the removal
  // itself.
  SDL_JoystickDetachVirtual(index);
  EXPECT_EQ(describe_events(drain()), up(Key::E) + ", removed");
  EXPECT_EQ(input_.controllers(), 0);
  EXPECT_FALSE(input_.stick_tilted());
}

TEST_F(GamepadWindow, ControllersAreFoundWhenSomeoneElseDroppedTheirDeviceEvents) {
  drain();
  // Plugged in while a loading screen swallowed the window's events.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The pump lets SDL notice the device and queue its event, and the flush discards that event.
  // The "added" below must therefore come from comparing the connected devices, not from the
  // queue.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  EXPECT_EQ(describe_events(drain()), "added");
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 1);
  EXPECT_EQ(describe_events(drain()), down(Key::Tab));

  // Pulled out the same way.
  SDL_JoystickDetachVirtual(index);
  // X is still held, and the flush drops any release SDL queued along with the removal event, yet
  // Tab must go up before the removal is reported.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  EXPECT_EQ(describe_events(drain()), up(Key::Tab) + ", removed");
  EXPECT_EQ(input_.controllers(), 0);
}

}  // namespace gamepad_test
