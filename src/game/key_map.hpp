#pragma once
// Which keys give each command. Controllers play through the same table:
// their buttons arrive as key events (see platform::Input).

#include <optional>
#include <vector>

#include "game/play_input.hpp"
#include "platform/input.hpp"

namespace game {

class KeyMap {
 public:
  // The game's own table: W A S D and the arrows walk, Shift runs, E acts…
  static const KeyMap& defaults();

  const std::vector<platform::Key>& keys(Command command) const { return keys_[index(command)]; }
  // The command a pressed key gives, if any.
  std::optional<Command> command_for(platform::Key key) const;
  bool held(const platform::Input& input, Command command) const;
  // This frame's input to play.
  PlayInput read(const platform::Input& input) const;

 private:
  static std::size_t index(Command command) { return static_cast<std::size_t>(command); }
  std::vector<platform::Key> keys_[COMMAND_COUNT];
};

}  // namespace game
