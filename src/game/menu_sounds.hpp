#pragma once
// The sounds the panels of play share with the menus: a button newly under
// the mouse is heard once, not on every motion over it.

#include <optional>

#include "core/sound_effects.hpp"

namespace game {

template <class Button>
class HoverSound {
 public:
  // The button now under the mouse, or none; a new one is heard.
  void at(sound::SoundEffects& effects, const std::optional<Button>& now) {
    if (now && now != last_) effects.play(sound::SoundCue::MenuHover);
    last_ = now;
  }

 private:
  std::optional<Button> last_;
};

// A focus the arrows moved to another button is heard.
template <class Index>
void hear_focus_move(sound::SoundEffects& effects, const std::optional<Index>& before,
                     const std::optional<Index>& after) {
  if (after && after != before) effects.play(sound::SoundCue::MenuHover);
}

}  // namespace game
