#include "ui/menu_focus.hpp"

namespace ui {

using platform::Key;

MenuKey menu_key(const platform::Event& event) {
  if (event.type != platform::Event::Type::KeyDown) return MenuKey::None;
  // The pad goes by its buttons: whatever key the player bound to them.
  if (event.from_pad && event.pad_button != platform::PadButton::Other) {
    // The shoulder layer is the instruments', never a menu's.
    if (event.pad_shoulder) return MenuKey::None;
    switch (event.pad_button) {
      case platform::PadButton::DpadUp: return MenuKey::Up;
      case platform::PadButton::DpadDown: return MenuKey::Down;
      case platform::PadButton::DpadLeft: return MenuKey::Left;
      case platform::PadButton::DpadRight: return MenuKey::Right;
      case platform::PadButton::A: return MenuKey::Confirm;
      default: return MenuKey::None;
    }
  }
  switch (event.key) {
    case Key::Up: return MenuKey::Up;
    case Key::Down: return MenuKey::Down;
    case Key::Left: return MenuKey::Left;
    case Key::Right: return MenuKey::Right;
    case Key::E:
    case Key::Return:
    case Key::KeypadEnter:
    case Key::Space: return MenuKey::Confirm;
    default: return MenuKey::None;
  }
}

bool MenuFocus::move(int step, std::size_t count, const Enabled& enabled, bool wrap) {
  const auto ok = [&](std::size_t i) { return !enabled || enabled(i); };
  if (count == 0 || step == 0) return false;
  const auto n = static_cast<long>(count);
  long at = 0;
  if (index && *index < count) {
    at = static_cast<long>(*index) + step;
  } else {
    // The first press shows the focus on the nearest end rather than moving past it.
    at = step > 0 ? 0 : n - 1;
    step = step > 0 ? 1 : -1;
  }
  // Each item is tried at most once a lap, however long the step.
  for (std::size_t tries = 0; tries < count; ++tries, at += step) {
    if (at < 0 || at >= n) {
      if (!wrap) return false;
      at = ((at % n) + n) % n;
    }
    if (ok(static_cast<std::size_t>(at))) {
      const bool moved = index != static_cast<std::size_t>(at);
      index = static_cast<std::size_t>(at);
      return moved;
    }
  }
  return false;
}

void MenuFocus::fit(std::size_t count, const Enabled& enabled) {
  if (index && (*index >= count || (enabled && !enabled(*index)))) index.reset();
}

}  // namespace ui
