/*
 * Ties commands to keys and controller buttons, and turns raw input into the commands held in a
 * frame. One table of rows gives the names and defaults; a KeyMap starts as a copy of it, takes
 * changes from the settings or from bind and bind_pad, and is written back by write_to. The map in
 * force is a single shared object, which the interface's hints also read. In play, read samples
 * the input into a PlayInput, RunLatch may rewrite its Run command, and direction and speed_factor
 * then work from the result.
 */
#include "game/key_map.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/key_hints.hpp"
#include "core/settings.hpp"

namespace game {

using platform::Key;
using platform::PadButton;

namespace {

constexpr std::string_view SHOULDER_PREFIX = "Shoulder+";

// The order of `keys` matters: label shows the first, and pad_bindings makes the button send the
// last. Move up thus reads as W while the pad sends the Up arrow.
struct CommandRow {
  Command command;
  std::string_view name;  // empty: the developer's, not the player's
  std::vector<Key> keys;
  std::optional<PadChord> pad;
};

// The one table: every command, its name in settings.json and its defaults.
// Start pauses and the triggers run on every controller; they are no
// button of the table.
const std::vector<CommandRow>& rows() {
  // Rows must stand in the order of the Command values, because row() indexes the table by the
  // value without searching.
  static const std::vector<CommandRow> table = {
      {Command::MoveUp, "move_up", {Key::W, Key::Up}, PadChord{PadButton::DpadUp}},
      {Command::MoveDown, "move_down", {Key::S, Key::Down}, PadChord{PadButton::DpadDown}},
      {Command::MoveLeft, "move_left", {Key::A, Key::Left}, PadChord{PadButton::DpadLeft}},
      {Command::MoveRight, "move_right", {Key::D, Key::Right}, PadChord{PadButton::DpadRight}},
      {Command::Run, "run", {Key::LeftShift, Key::RightShift}, std::nullopt},
      {Command::Interact, "interact", {Key::E}, PadChord{PadButton::A}},
      {Command::Journal, "journal", {Key::J}, PadChord{PadButton::Y}},
      {Command::Tablet, "tablet", {Key::Tab}, PadChord{PadButton::X}},
      {Command::NavigationFix, "navigation_fix", {Key::R}, PadChord{PadButton::DpadDown, true}},
      {Command::Scanner, "scanner", {Key::G}, PadChord{PadButton::DpadUp, true}},
      {Command::MagnetometerRecord, "magnetometer_record", {Key::N}, PadChord{PadButton::A, true}},
      {Command::MagnetometerRestart, "magnetometer_restart", {Key::B}, PadChord{PadButton::B, true}},
      {Command::MagnetometerNext, "magnetometer_next", {Key::V}, PadChord{PadButton::X, true}},
      {Command::MagneticPanel, "magnetic_panel", {Key::M}, PadChord{PadButton::Y, true}},
      {Command::DangerOverlay, "danger_overlay", {Key::F6}, PadChord{PadButton::DpadLeft, true}},
      {Command::Save, "save", {Key::F5}, std::nullopt},
      {Command::Load, "load", {Key::F9}, std::nullopt},
      {Command::Pause, "pause", {Key::Escape}, std::nullopt},
      {Command::Fullscreen, "fullscreen", {Key::F11}, std::nullopt},
      {Command::RendererLog, "", {Key::F4}, std::nullopt},
  };
  return table;
}

const CommandRow& row(Command command) { return rows()[static_cast<std::size_t>(command)]; }

KeyMap& current_map() {
  static KeyMap map = KeyMap::defaults();
  return map;
}

std::string hint_source(std::string_view command) {
  // A name that is no command comes back unchanged, so the hint shows the text it was given.
  if (const auto c = command_from_name(command)) return KeyMap::current().label(*c);
  return std::string(command);
}

// The interface's hints ask the run's table from the start.
const bool hints_installed = [] {
  // This constant exists for the side effect of its initialiser. Without it the hints would not be
  // given this table as their source.
  key_hints::set_source(hint_source);
  return true;
}();

}  // namespace

std::string pad_chord_name(PadChord chord) {
  const std::string button(platform::pad_button_name(chord.button));
  return chord.shoulder ? std::string(SHOULDER_PREFIX) + button : button;
}

std::optional<PadChord> parse_pad_chord(std::string_view name) {
  PadChord chord;
  // Taking substr from position 0 is valid for names shorter than the prefix too; they simply do
  // not match.
  if (name.substr(0, SHOULDER_PREFIX.size()) == SHOULDER_PREFIX) {
    chord.shoulder = true;
    name.remove_prefix(SHOULDER_PREFIX.size());
  }
  const auto button = platform::pad_button_from_name(name);
  // The shoulders make the layer and Start pauses: neither is a command's.
  if (!button || *button == PadButton::LeftShoulder || *button == PadButton::RightShoulder ||
      *button == PadButton::Start || *button == PadButton::Guide)
    return std::nullopt;
  chord.button = *button;
  return chord;
}

// Built once, in table order, leaving out rows without a name; write_to therefore stores no
// nameless command.
const std::vector<Command>& bindable_commands() {
  static const std::vector<Command> list = [] {
    std::vector<Command> out;
    for (const CommandRow& r : rows())
      if (!r.name.empty()) out.push_back(r.command);
    return out;
  }();
  return list;
}

std::string_view command_name(Command command) { return row(command).name; }

std::optional<Command> command_from_name(std::string_view name) {
  // Nameless rows are passed over, so an empty name in the settings cannot reach the developer's
  // command.
  for (const CommandRow& r : rows())
    if (!r.name.empty() && r.name == name) return r.command;
  return std::nullopt;
}

const KeyMap& KeyMap::defaults() {
  static const KeyMap table = [] {
    KeyMap map;
    for (const CommandRow& r : rows()) {
      map.keys_[index(r.command)] = r.keys;
      map.pad_[index(r.command)] = r.pad;
    }
    return map;
  }();
  return table;
}

const KeyMap& KeyMap::current() { return current_map(); }
void KeyMap::set_current(const KeyMap& map) {
  // The one map is overwritten in place, so references from current() stay valid and see the new
  // keys. The hints are told afterwards, when the new labels can already be read.
  current_map() = map;
  key_hints::changed();
}

KeyMap KeyMap::from_settings(const user_settings::Settings& settings) {
  // Starting from the defaults means a command absent from the settings keeps its usual keys and
  // button.
  KeyMap map = defaults();
  for (const auto& [name, key_names] : settings.keys) {
    const auto command = command_from_name(name);
    if (!command) {
      std::cout << "[KEYS] Unknown command \"" << name << "\" ignored" << std::endl;
      continue;
    }
    std::vector<Key> keys;
    for (const std::string& key_name : key_names) {
      const Key key = platform::key_from_name(key_name);
      if (key == Key::Unknown)
        std::cout << "[KEYS] Unknown key \"" << key_name << "\" for " << name << " dropped" << std::endl;
      else if (std::find(keys.begin(), keys.end(), key) == keys.end())
        keys.push_back(key);
    }
    // A valid list replaces the default whole. If no name in it was known, the default stays, so a
    // mistyped setting does not leave the command without a key.
    if (!keys.empty()) map.keys_[index(*command)] = std::move(keys);
  }
  for (const auto& [name, button] : settings.pad) {
    const auto command = command_from_name(name);
    if (!command) continue;
    // An empty text means the player wants no button here, unlike an unknown name, which keeps the
    // default.
    if (button.empty()) {
      map.pad_[index(*command)].reset();
    } else if (const auto chord = parse_pad_chord(button)) {
      map.pad_[index(*command)] = chord;
    } else {
      std::cout << "[KEYS] Unknown pad button \"" << button << "\" for " << name << " dropped" << std::endl;
    }
  }
  return map;
}

void KeyMap::write_to(user_settings::Settings& settings) const {
  settings.keys.clear();
  settings.pad.clear();
  for (Command command : bindable_commands()) {
    const std::string name(command_name(command));
    auto& names = settings.keys[name];
    for (Key key : keys(command)) names.push_back(platform::key_name(key));
    const auto& chord = pad(command);
    // The empty text is written on purpose: leaving the entry out would bring the default button
    // back at the next from_settings.
    settings.pad[name] = chord ? pad_chord_name(*chord) : "";
  }
}

std::optional<Command> KeyMap::command_for(Key key) const {
  // If two commands hold the same key, the one with the lower Command value wins.
  for (std::size_t i = 0; i < COMMAND_COUNT; ++i)
    if (std::find(keys_[i].begin(), keys_[i].end(), key) != keys_[i].end()) return static_cast<Command>(i);
  return std::nullopt;
}

bool KeyMap::is(Command command, Key key) const {
  const auto& list = keys(command);
  return std::find(list.begin(), list.end(), key) != list.end();
}

std::optional<Command> KeyMap::user_of(Key key, Command except) const {
  for (std::size_t i = 0; i < COMMAND_COUNT; ++i)
    if (static_cast<Command>(i) != except && is(static_cast<Command>(i), key)) return static_cast<Command>(i);
  return std::nullopt;
}

std::optional<Command> KeyMap::pad_user_of(PadChord chord, Command except) const {
  for (std::size_t i = 0; i < COMMAND_COUNT; ++i)
    if (static_cast<Command>(i) != except && pad_[i] == chord) return static_cast<Command>(i);
  return std::nullopt;
}

void KeyMap::bind(Command command, std::size_t slot, Key key) {
  auto& mine = keys_[index(command)];
  // A slot past the end becomes the next free one, or the last permitted one when the list is
  // full. In the first case there is no old key to hand over.
  slot = std::min(slot, std::min(mine.size(), KEYS_PER_COMMAND - 1));
  const std::optional<Key> old = slot < mine.size() ? std::optional<Key>(mine[slot]) : std::nullopt;
  if (const auto other = user_of(key, command)) {
    auto& theirs = keys_[index(*other)];
    const auto at = std::find(theirs.begin(), theirs.end(), key);
    // The other command gets the replaced key in the same place. With the defaults, putting J in
    // slot 0 of Interact gives E to Journal.
    if (old && !is(*other, *old))
      *at = *old;
    else
      theirs.erase(at);
    if (theirs.empty()) theirs = defaults().keys(*other);
  }
  if (slot < mine.size())
    mine[slot] = key;
  else
    mine.push_back(key);
  // The same key twice in one command is one key.
  if (mine.size() == 2 && mine[0] == mine[1]) mine.pop_back();
}

void KeyMap::bind_pad(Command command, PadChord chord) {
  // The two commands trade buttons. If this one had none, the other is left without: giving Run
  // the A button takes it from Interact.
  if (const auto other = pad_user_of(chord, command)) pad_[index(*other)] = pad_[index(command)];
  pad_[index(command)] = chord;
}

std::vector<platform::PadBinding> KeyMap::pad_bindings() const {
  std::vector<platform::PadBinding> out;
  for (std::size_t i = 0; i < COMMAND_COUNT; ++i)
    if (pad_[i] && !keys_[i].empty()) out.push_back({pad_[i]->button, pad_[i]->shoulder, keys_[i].back()});
  const PadChord back{PadButton::B, false};
  // A plain B sends Escape as long as no command claims it; B with a shoulder is a different chord
  // and does not count. RendererLog merely fills the `except` argument, as its row has no button.
  if (!pad_user_of(back, Command::RendererLog)) out.push_back({PadButton::B, false, Key::Escape});
  return out;
}

platform::Event KeyMap::for_panels(const platform::Event& event) const {
  using Type = platform::Event::Type;
  if ((event.type != Type::KeyDown && event.type != Type::KeyUp) || event.from_pad) return event;
  const auto command = command_for(event.key);
  // Panels are handed default keys. With Interact moved to F, F becomes E here, on press and
  // release alike. Keys of no command, and keys that are already a default of their command, pass
  // unchanged.
  if (!command || defaults().is(*command, event.key) || defaults().keys(*command).empty()) return event;
  platform::Event out = event;
  out.key = defaults().keys(*command).front();
  return out;
}

std::string KeyMap::label(Command command) const {
  const auto& list = keys(command);
  return list.empty() ? std::string() : platform::key_name(list.front());
}

bool KeyMap::held(const platform::Input& input, Command command) const {
  const auto& keys = keys_[index(command)];
  return std::any_of(keys.begin(), keys.end(), [&input](Key key) { return input.held(key); });
}

PlayInput KeyMap::read(const platform::Input& input) const {
  PlayInput out;
  for (std::size_t i = 0; i < COMMAND_COUNT; ++i)
    if (held(input, static_cast<Command>(i))) out.held.set(i);
  // The overlay also accepts held_or_tapped, so it can be set in a frame where held alone says no.
  for (Key key : keys(Command::DangerOverlay))
    if (input.held_or_tapped(key)) out.hold(Command::DangerOverlay);
  out.stick = {input.stick_x(), input.stick_y()};
  return out;
}

// Call it once for each fresh PlayInput: it compares Run with the previous call and then
// overwrites it in the input.
void RunLatch::apply(PlayInput& input, bool toggle) {
  const bool held = input.holding(Command::Run);
  if (!toggle) {
    // Leaving toggle mode drops the latch, but the key's state is still recorded, so turning the
    // mode on with the key down does not count as a press.
    on_ = false;
    was_held_ = held;
    return;
  }
  // Only the change from up to down flips the latch: up, down, down, up, down gives off, on, on,
  // on, off.
  if (held && !was_held_) on_ = !on_;
  was_held_ = held;
  // Standing still is no run: a toggle left on must not count as movement held.
  const bool walking = input.direction().x != 0.0 || input.direction().y != 0.0;
  if (on_ && walking)
    input.hold(Command::Run);
  else
    input.held.reset(static_cast<std::size_t>(Command::Run));
}

Vec2 PlayInput::direction() const {
  // Opposite keys cancel to 0. Down is positive y. If the keys give no direction at all, the stick
  // decides.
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
  // A stick at (0.3, 0.4) has tilt 0.5 and halves the speed. If keys override a tilted stick, the
  // length is at least 1 and the factor stays full.
  return boost * (tilted && tilt < 1.0 ? tilt : 1.0);
}

bool PlayInput::movement_held() const {
  // Run alone counts as movement here, which is why RunLatch clears it while the player stands
  // still.
  for (Command c : {Command::MoveUp, Command::MoveDown, Command::MoveLeft, Command::MoveRight, Command::Run})
    if (holding(c)) return true;
  return stick.x != 0.0 || stick.y != 0.0;
}

}  // namespace game
