#include "platform/input.hpp"

#include <SDL.h>

#include "platform/process.hpp"

namespace platform {

namespace {

Event translate(const SDL_Event& e) {
  Event out;
  switch (e.type) {
    case SDL_QUIT:
      out.type = Event::Type::Quit;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.type = Event::Type::Quit;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.type = e.type == SDL_KEYDOWN ? Event::Type::KeyDown : Event::Type::KeyUp;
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

std::vector<Event> Input::poll() {
  std::vector<Event> events = std::move(injected_);
  injected_.clear();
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
    Event out = translate(e);
    if (out.type == Event::Type::Other) continue;
    track(out);
    events.push_back(std::move(out));
  }
  return events;
}

void Input::inject(const Event& event) {
  track(event);
  injected_.push_back(event);
}

void Input::track(const Event& event) {
  if (event.type == Event::Type::KeyDown) {
    held_.insert(event.key);
    tapped_.insert(event.key);
  }
  if (event.type == Event::Type::KeyUp) held_.erase(event.key);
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
