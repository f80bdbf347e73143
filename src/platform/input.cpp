/*
 * Turns SDL's queue of window, keyboard, mouse and controller messages into the game's own events,
 * and keeps the held state the game reads between them. Input::poll drives it once per call:
 * keyboard and mouse messages go through translate and then track, while controller messages go
 * through pad_event and then apply_pad, which presses bound keys and tracks them itself. Injected
 * events are tracked on entry and wait in injected_ for the next poll, so each path records an
 * event once.
 */
#include "platform/input.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

#include "platform/display.hpp"
#include "platform/process.hpp"

namespace platform {

namespace {

// Buttons SDL knows beyond the d-pad, such as paddles, fall to Other instead of being dropped, so
// a later step can still decide about them.
PadButton pad_button(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return PadButton::Other;
  }
}

// The window's controller events in our terms; nothing for the others.
// Plugging in is found by Input::open_new_controllers instead.
std::optional<PadEvent> pad_event(const SDL_Event& e) {
  PadEvent out;
  switch (e.type) {
    case SDL_CONTROLLERDEVICEREMOVED:
      // SDL finds only opened controllers by instance id, so one that was never opened skips the
      // close. The Removed event is made either way, and apply_pad ignores ids it does not know.
      if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(e.cdevice.which))
        SDL_GameControllerClose(controller);
      out.kind = PadEvent::Kind::Removed;
      out.controller = e.cdevice.which;
      return out;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      out.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? PadEvent::Kind::ButtonDown : PadEvent::Kind::ButtonUp;
      out.controller = e.cbutton.which;
      out.button = pad_button(e.cbutton.button);
      return out;
    case SDL_CONTROLLERAXISMOTION: {
      out.kind = PadEvent::Kind::Axis;
      out.controller = e.caxis.which;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: out.axis = PadAxis::LeftX; break;
        case SDL_CONTROLLER_AXIS_LEFTY: out.axis = PadAxis::LeftY; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: out.axis = PadAxis::RightX; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: out.axis = PadAxis::RightY; break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out.axis = PadAxis::LeftTrigger; break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out.axis = PadAxis::RightTrigger; break;
        // An axis outside PadAxis yields nothing here; poll then hands the message to translate,
        // which makes it Other, and it is dropped.
        default: return std::nullopt;
      }
      // SDL's range is lopsided, -32768 to 32767. Dividing by 32767 makes the lowest value about
      // -1.00003, which the clamp brings back to -1; a half-pulled trigger at 16384 becomes about
      // 0.5.
      out.value = std::clamp(e.caxis.value / 32767.0, -1.0, 1.0);
      return out;
    }
    default: return std::nullopt;
  }
}

// Messages with no counterpart keep the default type Other, which is poll's sign to drop them. The
// held state is not touched here; that is left to track.
Event translate(const SDL_Event& e) {
  Event out;
  switch (e.type) {
    case SDL_QUIT:
      out.type = Event::Type::Quit;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.type = Event::Type::Quit;
      // Minimising takes the focus too, so this one event covers both. A
      // window closed by the full-screen switch loses it as well, which is
      // no reason to pause.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && Display::current() &&
          e.window.windowID == Display::current()->window_id())
        out.type = Event::Type::FocusLost;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = e.type == SDL_KEYDOWN ? Event::Type::KeyDown : Event::Type::KeyUp;
      // The cast needs no table because Key's values are SDL's scancodes. A key that Key does not
      // list still comes through with its number.
      out.key = static_cast<Key>(e.key.keysym.scancode);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.type = e.type == SDL_MOUSEBUTTONDOWN ? Event::Type::MouseDown : Event::Type::MouseUp;
      out.button = e.button.button;
      out.x = e.button.x;
      out.y = e.button.y;
      break;
    case SDL_MOUSEMOTION:
      out.type = Event::Type::MouseMotion;
      out.x = e.motion.x;
      out.y = e.motion.y;
      break;
    case SDL_MOUSEWHEEL:
      out.type = Event::Type::MouseWheel;
      // With "natural" scrolling SDL reports the wheel turned round and marks it flipped; negating
      // restores the rule that positive is away from the player.
      out.wheel_y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      SDL_GetMouseState(&out.x, &out.y);
      break;
    case SDL_TEXTINPUT:
      out.type = Event::Type::TextInput;
      out.text = e.text.text;
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

// Hands out events in a fixed order: injected ones first, then a termination request, then the
// window's, and last those of controllers found gone or new. Held keys, mouse and stick are up to
// date for the whole batch when it returns, not event by event.
std::vector<Event> Input::poll() {
  std::vector<Event> events = std::move(injected_);
  // A moved-from vector has no promised content, so clearing it makes sure that no injected event
  // is handed out twice.
  injected_.clear();
  // The request stays set once made, so the flag limits it to a single Terminate event. It comes
  // before the video check, so it is delivered without a window too.
  if (termination_requested() && !termination_reported_) {
    termination_reported_ = true;
    Event end;
    end.type = Event::Type::Terminate;
    events.push_back(end);
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return events;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.repeat) continue;
    // A lost focus means key-up events may never come.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
      held_.clear();
      held_buttons_.clear();
    }
    // Skipped because open_new_controllers below finds the device by asking SDL what is connected;
    // handling both would need two ways of opening it.
    if (e.type == SDL_CONTROLLERDEVICEADDED) continue;
    if (auto pad = pad_event(e)) {
      // Forgetting the id here keeps open_new_controllers from reporting the same removal again.
      if (pad->kind == PadEvent::Kind::Removed) opened_.erase(pad->controller);
      // apply_pad has already tracked these events, hence the continue past track.
      for (Event& made : apply_pad(*pad)) events.push_back(std::move(made));
      continue;
    }
    Event out = translate(e);
    if (out.type == Event::Type::Other) continue;
    track(out);
    events.push_back(std::move(out));
  }
  open_new_controllers(events);
  return events;
}

void Input::open_new_controllers(std::vector<Event>& events) {
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
  // Whoever took the window's events before us (a loading screen) may have
  // dropped the device events: what is connected is asked each time, so
  // controllers plugged in before the game and those pulled out meanwhile
  // are still found.
  for (auto it = opened_.begin(); it != opened_.end();) {
    // Null when SDL no longer has this controller open; it then counts as gone, just like one that
    // is open but detached.
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(*it);
    if (controller && SDL_GameControllerGetAttached(controller)) {
      ++it;
      continue;
    }
    if (controller) SDL_GameControllerClose(controller);
    PadEvent removed;
    removed.kind = PadEvent::Kind::Removed;
    removed.controller = *it;
    // The id was copied into the event first, since erase invalidates the iterator and returns the
    // next one to continue from.
    it = opened_.erase(it);
    for (Event& made : apply_pad(removed)) events.push_back(std::move(made));
  }
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (!SDL_IsGameController(index)) continue;
    // The loop's index shifts as devices come and go, while the instance id stays with a device as
    // long as it is connected. Only the id can therefore serve in opened_; a negative one means
    // SDL could not tell.
    const int id = SDL_JoystickGetDeviceInstanceID(index);
    if (id < 0 || opened_.count(id)) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    // A controller that fails to open is not entered in opened_, so the next poll tries it again.
    if (!controller) continue;
    opened_.insert(id);
    const char* name = SDL_GameControllerName(controller);
    std::cout << "[GAMEPAD] Connected: " << (name ? name : "?") << std::endl;
    PadEvent added;
    added.kind = PadEvent::Kind::Added;
    added.controller = id;
    for (Event& made : apply_pad(added)) events.push_back(std::move(made));
  }
}

// The first binding that matches both button and layer wins. There is no falling back to the plain
// layer: with the default table, DpadRight gives Right alone but Unknown while a shoulder is held.
Key Input::pad_key(PadButton button) const {
  const bool shoulder = !shoulders_.empty();
  for (const PadBinding& binding : pad_bindings_)
    if (binding.button == button && binding.shoulder == shoulder) return binding.key;
  return Key::Unknown;
}

const std::vector<PadBinding>& default_pad_bindings() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. Input copies it as its starting bindings.
  static const std::vector<PadBinding> table = {
      {PadButton::A, false, Key::E},         {PadButton::B, false, Key::Escape},
      {PadButton::X, false, Key::Tab},       {PadButton::Y, false, Key::J},
      {PadButton::DpadUp, false, Key::Up},   {PadButton::DpadDown, false, Key::Down},
      {PadButton::DpadLeft, false, Key::Left}, {PadButton::DpadRight, false, Key::Right},
      {PadButton::A, true, Key::N},          {PadButton::B, true, Key::B},
      {PadButton::X, true, Key::V},          {PadButton::Y, true, Key::M},
      {PadButton::DpadUp, true, Key::G},     {PadButton::DpadDown, true, Key::R},
      {PadButton::DpadLeft, true, Key::F6},
  };
  return table;
}

std::string key_name(Key key) {
  if (key == Key::Unknown) return {};
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(key));
}

Key key_from_name(std::string_view name) {
  // The view need not end in a NUL, which SDL's C string needs, hence the copy. SDL answers an
  // unknown name with scancode 0, which is Key::Unknown.
  const SDL_Scancode code = SDL_GetScancodeFromName(std::string(name).c_str());
  return static_cast<Key>(code);
}

namespace {

// Read in both directions, so each button and each spelling must appear once. Other is left out on
// purpose of the lookups: it has no name, and no name leads to it.
constexpr std::pair<PadButton, std::string_view> PAD_BUTTON_NAMES[] = {
    {PadButton::A, "A"},
    {PadButton::B, "B"},
    {PadButton::X, "X"},
    {PadButton::Y, "Y"},
    {PadButton::Back, "Back"},
    {PadButton::Guide, "Guide"},
    {PadButton::Start, "Start"},
    {PadButton::LeftStick, "LeftStick"},
    {PadButton::RightStick, "RightStick"},
    {PadButton::LeftShoulder, "LeftShoulder"},
    {PadButton::RightShoulder, "RightShoulder"},
    {PadButton::DpadUp, "DpadUp"},
    {PadButton::DpadDown, "DpadDown"},
    {PadButton::DpadLeft, "DpadLeft"},
    {PadButton::DpadRight, "DpadRight"},
};

}  // namespace

std::string_view pad_button_name(PadButton button) {
  for (const auto& [b, name] : PAD_BUTTON_NAMES)
    if (b == button) return name;
  return {};
}

// The match is exact, unlike key_from_name: "DpadUp" is found, "dpadup" is not.
std::optional<PadButton> pad_button_from_name(std::string_view name) {
  for (const auto& [b, n] : PAD_BUTTON_NAMES)
    if (n == name) return b;
  return std::nullopt;
}

// Recomputes the walking direction from both raw axes together, so the dead zone is a circle and
// not a cross. For raw (0.36, 0.48) the tilt is 0.6, scaled is 0.4 / 0.8 = 0.5, and the stick
// becomes (0.3, 0.4).
void Input::update_stick() {
  const double tilt = std::hypot(raw_x_, raw_y_);
  // This return also keeps a centred stick, with tilt 0, from reaching the divisions below.
  if (tilt <= PAD_STICK_DEAD_ZONE) {
    stick_x_ = stick_y_ = 0.0;
    return;
  }
  // From the dead zone's edge to the rim the speed rises from 0 to 1, so a
  // slight tilt creeps instead of jumping to a fifth of the speed.
  const double scaled = std::min(1.0, (tilt - PAD_STICK_DEAD_ZONE) / (1.0 - PAD_STICK_DEAD_ZONE));
  // Dividing by the tilt leaves a direction of length 1, so the result is never longer than
  // scaled. A corner at (1, 1) gives about (0.71, 0.71), no faster than straight ahead.
  stick_x_ = raw_x_ / tilt * scaled;
  stick_y_ = raw_y_ / tilt * scaled;
}

std::vector<Event> Input::controller_event(const PadEvent& pad) {
  std::vector<Event> made = apply_pad(pad);
  // Queued directly and not through inject, because apply_pad has tracked these events already.
  // The held state has thus changed before the next poll hands them out.
  injected_.insert(injected_.end(), made.begin(), made.end());
  return made;
}

// Changes the controller state and collects the resulting events, which are tracked together at
// the end; callers must not track them again. Buttons, stick and triggers form one state shared by
// all controllers.
std::vector<Event> Input::apply_pad(const PadEvent& pad) {
  std::vector<Event> out;
  auto key_event = [&](Event::Type type, Key key, PadButton button = PadButton::Other) {
    Event e;
    e.type = type;
    e.key = key;
    e.from_pad = true;
    e.pad_button = button;
    // Taken when the event is made, so a KeyUp tells of the shoulders at release, which may differ
    // from those at the press.
    e.pad_shoulder = !shoulders_.empty();
    out.push_back(e);
  };
  // The key-ups must be made before the lists are cleared, as they are read from pad_pressed_,
  // running_ and shoulders_. They name no button, so pad_button stays Other.
  auto release_everything = [&] {
    for (const auto& [button, key] : pad_pressed_) key_event(Event::Type::KeyUp, key);
    if (running_) key_event(Event::Type::KeyUp, Key::LeftShift);
    pad_pressed_.clear();
    shoulders_.clear();
    raw_x_ = raw_y_ = trigger_left_ = trigger_right_ = 0.0;
    running_ = false;
    update_stick();
  };
  switch (pad.kind) {
    case PadEvent::Kind::Added: {
      controllers_.insert(pad.controller);
      Event e;
      e.type = Event::Type::ControllerAdded;
      out.push_back(e);
      break;
    }
    case PadEvent::Kind::Removed: {
      // An id that was never added, or is already removed, makes no key-ups and no event.
      if (!controllers_.erase(pad.controller)) break;
      // Nothing stays held by a controller that is gone.
      release_everything();
      std::cout << "[GAMEPAD] Disconnected" << std::endl;
      Event e;
      e.type = Event::Type::ControllerRemoved;
      out.push_back(e);
      break;
    }
    case PadEvent::Kind::ButtonDown: {
      if (pad.button == PadButton::LeftShoulder || pad.button == PadButton::RightShoulder) {
        // A shoulder makes no event of its own; it only changes the layer that pad_key reads at
        // the next press.
        shoulders_.insert(pad.button);
        break;
      }
      // Handled before the table is asked, so a binding for Start has no effect.
      if (pad.button == PadButton::Start) {
        Event e;
        e.type = Event::Type::PauseRequest;
        out.push_back(e);
        break;
      }
      const Key key = pad_key(pad.button);
      // A button of no command: nothing, unless the settings screen waits
      // for a button to bind (an event without a key).
      if (key == Key::Unknown && !every_button_) break;
      if (std::any_of(pad_pressed_.begin(), pad_pressed_.end(), [&](const auto& p) { return p.first == pad.button; }))
        break;  // a repeated down of a held button
      // The key is remembered with its button because bindings and layer may change before the
      // release. With the default table, A pressed alone holds E, and still releases E if a
      // shoulder goes down meanwhile.
      pad_pressed_.emplace_back(pad.button, key);
      key_event(Event::Type::KeyDown, key, pad.button);
      break;
    }
    case PadEvent::Kind::ButtonUp: {
      if (pad.button == PadButton::LeftShoulder || pad.button == PadButton::RightShoulder) {
        shoulders_.erase(pad.button);
        break;
      }
      // The button lets go of the key it pressed, even if a shoulder was
      // pressed or let go in between.
      const auto it = std::find_if(pad_pressed_.begin(), pad_pressed_.end(),
                                   [&](const auto& p) { return p.first == pad.button; });
      // A release without a remembered press is dropped: the button had no command, or a removal
      // has already let go of it.
      if (it == pad_pressed_.end()) break;
      const Key key = it->second;
      pad_pressed_.erase(it);
      key_event(Event::Type::KeyUp, key, pad.button);
      break;
    }
    case PadEvent::Kind::Axis: {
      switch (pad.axis) {
        case PadAxis::LeftX: raw_x_ = pad.value; break;
        case PadAxis::LeftY: raw_y_ = pad.value; break;
        case PadAxis::LeftTrigger: trigger_left_ = pad.value; break;
        case PadAxis::RightTrigger: trigger_right_ = pad.value; break;
        default: break;
      }
      update_stick();
      // Both triggers act as one, the further pulled deciding. A pull to 0.55 presses Shift,
      // easing to 0.4 keeps it, and 0.25 lets it go; running_ makes this one KeyDown and one
      // KeyUp.
      const double trigger = std::max(trigger_left_, trigger_right_);
      if (!running_ && trigger > PAD_TRIGGER_PRESS) {
        running_ = true;
        key_event(Event::Type::KeyDown, Key::LeftShift);
      } else if (running_ && trigger < PAD_TRIGGER_RELEASE) {
        running_ = false;
        key_event(Event::Type::KeyUp, Key::LeftShift);
      }
      break;
    }
  }
  for (const Event& e : out) track(e);
  return out;
}

// Tracked at once, so held() answers for the key before the next poll delivers the event.
void Input::inject(const Event& event) {
  track(event);
  injected_.push_back(event);
}

void Input::track(const Event& event) {
  // A controller's keys are held apart from the keyboard's, so letting go of
  // one never ends the other's hold of the same key.
  std::set<Key>& held = event.from_pad ? pad_held_ : held_;
  if (event.type == Event::Type::KeyDown) {
    held.insert(event.key);
    // Stays after the KeyUp until clear_taps(), so a press and release within one poll is still
    // seen. Keyboard and controller share this set.
    tapped_.insert(event.key);
  }
  if (event.type == Event::Type::KeyUp) held.erase(event.key);
  if (event.type == Event::Type::MouseDown) held_buttons_.insert(event.button);
  if (event.type == Event::Type::MouseUp) held_buttons_.erase(event.button);
  if (event.type == Event::Type::MouseDown || event.type == Event::Type::MouseUp ||
      event.type == Event::Type::MouseMotion) {
    mouse_x_ = event.x;
    mouse_y_ = event.y;
  }
}

void pump_events() { SDL_PumpEvents(); }

}  // namespace platform
