#include "game/key_map.hpp"

#include <algorithm>
#include <cmath>

#include "core/settings.hpp"

namespace game {

using platform::Key;

const KeyMap& KeyMap::defaults() {
  static const KeyMap table = [] {
    KeyMap map;
    auto bind = [&map](Command command, std::vector<Key> keys) { map.keys_[index(command)] = std::move(keys); };
    bind(Command::MoveUp, {Key::W, Key::Up});
    bind(Command::MoveDown, {Key::S, Key::Down});
    bind(Command::MoveLeft, {Key::A, Key::Left});
    bind(Command::MoveRight, {Key::D, Key::Right});
    bind(Command::Run, {Key::LeftShift, Key::RightShift});
    bind(Command::Interact, {Key::E});
    bind(Command::Journal, {Key::J});
    bind(Command::Tablet, {Key::Tab});
    bind(Command::NavigationFix, {Key::R});
    bind(Command::Scanner, {Key::G});
    bind(Command::MagnetometerRecord, {Key::N});
    bind(Command::MagnetometerRestart, {Key::B});
    bind(Command::MagnetometerNext, {Key::V});
    bind(Command::MagneticPanel, {Key::M});
    bind(Command::DangerOverlay, {Key::F6});
    bind(Command::Save, {Key::F5});
    bind(Command::Load, {Key::F9});
    bind(Command::Pause, {Key::Escape});
    bind(Command::Fullscreen, {Key::F11});
    bind(Command::RendererLog, {Key::F4});
    return map;
  }();
  return table;
}

std::optional<Command> KeyMap::command_for(Key key) const {
  for (std::size_t i = 0; i < COMMAND_COUNT; ++i)
    if (std::find(keys_[i].begin(), keys_[i].end(), key) != keys_[i].end()) return static_cast<Command>(i);
  return std::nullopt;
}

bool KeyMap::held(const platform::Input& input, Command command) const {
  const auto& keys = keys_[index(command)];
  return std::any_of(keys.begin(), keys.end(), [&input](Key key) { return input.held(key); });
}

PlayInput KeyMap::read(const platform::Input& input) const {
  PlayInput out;
  for (std::size_t i = 0; i < COMMAND_COUNT; ++i)
    if (held(input, static_cast<Command>(i))) out.held.set(i);
  for (Key key : keys(Command::DangerOverlay))
    if (input.held_or_tapped(key)) out.hold(Command::DangerOverlay);
  out.stick = {input.stick_x(), input.stick_y()};
  return out;
}

Vec2 PlayInput::direction() const {
  auto axis = [this](Command plus, Command minus) { return (holding(plus) ? 1.0 : 0.0) - (holding(minus) ? 1.0 : 0.0); };
  const Vec2 keys{axis(Command::MoveRight, Command::MoveLeft), axis(Command::MoveDown, Command::MoveUp)};
  if (keys.x != 0.0 || keys.y != 0.0) return keys;
  return stick;
}

double PlayInput::speed_factor() const {
  const double boost = holding(Command::Run) ? settings::PLAYER_SPEED_BOOST : 1.0;
  // Keys walk at full speed; the stick's tilt scales it up to that.
  const Vec2 d = direction();
  const double tilt = std::hypot(d.x, d.y);
  const bool tilted = stick.x != 0.0 || stick.y != 0.0;
  return boost * (tilted && tilt < 1.0 ? tilt : 1.0);
}

bool PlayInput::movement_held() const {
  for (Command c : {Command::MoveUp, Command::MoveDown, Command::MoveLeft, Command::MoveRight, Command::Run})
    if (holding(c)) return true;
  return stick.x != 0.0 || stick.y != 0.0;
}

}  // namespace game
