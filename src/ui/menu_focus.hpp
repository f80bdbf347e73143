#pragma once
// The keyboard's and the controller's way through a menu: the item the
// arrows (the d-pad) have reached, confirmed by E (the A button), Return or
// Space. Nothing is focused until a player first navigates, so whoever uses
// the mouse sees the menus as they were.

#include <cstddef>
#include <functional>
#include <optional>

#include "platform/input.hpp"

namespace ui {

enum class MenuKey { None, Up, Down, Left, Right, Confirm };

// What a key press means to a menu; None for every other event.
MenuKey menu_key(const platform::Event& event);

class MenuFocus {
 public:
  using Enabled = std::function<bool(std::size_t)>;

  std::optional<std::size_t> index;

  // Moves `step` items over `count` (wrapping or stopping at the ends),
  // passing over the items `enabled` refuses. The first move lands on the
  // first enabled item (or the last, going back). False when nothing moved.
  bool move(int step, std::size_t count, const Enabled& enabled = nullptr, bool wrap = true);
  // Forgets a focus the items no longer have (a shorter list, a disabled one).
  void fit(std::size_t count, const Enabled& enabled = nullptr);
  bool is(std::size_t i) const { return index == i; }
};

}  // namespace ui
