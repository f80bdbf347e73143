#pragma once
// Which keys and controller buttons give each command: the one table of the
// game's commands, their names in settings.json and their defaults. A
// command has up to two keys and one pad button; the player's table is read
// from the settings and changed by the settings screen.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/user_settings.hpp"
#include "game/play_input.hpp"
#include "platform/input.hpp"

namespace game {

inline constexpr std::size_t KEYS_PER_COMMAND = 2;

// A controller button, plain or with a shoulder button held.
struct PadChord {
  platform::PadButton button = platform::PadButton::Other;
  bool shoulder = false;
  bool operator==(const PadChord&) const = default;
};
// "A", "Shoulder+A": as settings.json writes them.
std::string pad_chord_name(PadChord chord);
std::optional<PadChord> parse_pad_chord(std::string_view name);

// The commands a player may bind, in the settings screen's order.
const std::vector<Command>& bindable_commands();
// The command's name in settings.json ("move_right"); empty for the
// developer's keys, which are not the player's to change.
std::string_view command_name(Command command);
std::optional<Command> command_from_name(std::string_view name);

class KeyMap {
 public:
  // The game's own table: W A S D and the arrows walk, Shift runs, E acts…
  static const KeyMap& defaults();
  // The run's table, as the player left it; the defaults until set.
  static const KeyMap& current();
  static void set_current(const KeyMap& map);

  // The table of the settings: each command's keys by SDL's names, a name
  // SDL does not know dropped with a log line ("[KEYS]"), the default kept
  // for a command left with no key; the same for the pad's buttons.
  static KeyMap from_settings(const user_settings::Settings& settings);
  // Writes every bindable command's keys and button into the settings.
  void write_to(user_settings::Settings& settings) const;

  const std::vector<platform::Key>& keys(Command command) const { return keys_[index(command)]; }
  const std::optional<PadChord>& pad(Command command) const { return pad_[index(command)]; }
  // The command a pressed key gives, if any.
  std::optional<Command> command_for(platform::Key key) const;
  bool is(Command command, platform::Key key) const;
  // The command that has `key`, other than `except`.
  std::optional<Command> user_of(platform::Key key, Command except) const;
  std::optional<Command> pad_user_of(PadChord chord, Command except) const;
  // Puts `key` in the command's slot (0 or 1). Another command holding it
  // gets this command's old key of the slot in exchange (or loses it when
  // there was none, keeping its default when it would have no key left).
  void bind(Command command, std::size_t slot, platform::Key key);
  void bind_pad(Command command, PadChord chord);
  // The controller's buttons for the input: each bound button presses its
  // command's last key (the arrows for walking, as the d-pad always did);
  // B is back (Esc) while no command takes it.
  std::vector<platform::PadBinding> pad_bindings() const;
  // The panels (messages, conversations, the tablet) know the game's own
  // keys: a key event of a command the player bound elsewhere becomes the
  // command's own key for them (F for "interact" is E to a message).
  platform::Event for_panels(const platform::Event& event) const;
  // The name of the command's first key, as hints draw it.
  std::string label(Command command) const;

  bool held(const platform::Input& input, Command command) const;
  // This frame's input to play.
  PlayInput read(const platform::Input& input) const;

  bool operator==(const KeyMap&) const = default;

 private:
  static std::size_t index(Command command) { return static_cast<std::size_t>(command); }
  std::array<std::vector<platform::Key>, COMMAND_COUNT> keys_;
  std::array<std::optional<PadChord>, COMMAND_COUNT> pad_;
};

// Running held or toggled: a press of the run key turns running on until
// the next press when toggled.
class RunLatch {
 public:
  // Called once a frame with the input read from the map; sets Run when
  // running is on.
  void apply(PlayInput& input, bool toggle);
  void reset() { on_ = false, was_held_ = false; }

 private:
  bool on_ = false, was_held_ = false;
};

}  // namespace game
