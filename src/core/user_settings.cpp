/*
 * Reads, checks and writes the player's settings, and holds the run's copy in memory. start()
 * records whether the run may write, calls load() and copies the result to current(); callers
 * change current() and then call store() to write it out. load() takes what parse() returns, or
 * the defaults plus the older files' values when there is no file, or the defaults alone when the
 * file is damaged. In parse() an absent optional field takes its default, while one of the wrong
 * type throws and rejects the whole file.
 */
#include "core/user_settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "core/asset_paths.hpp"
#include "core/translation.hpp"
#include "core/settings.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"

namespace user_settings {

namespace {

using platform::Json;

// Every key bound twice and every button named still takes a few kilobytes;
// anything far bigger is not our file.
constexpr std::uintmax_t MAX_FILE_BYTES = 64 * 1024;
constexpr int MAX_DEPTH = 8;
constexpr std::size_t MAX_KEYS_PER_COMMAND = 2;

constexpr std::pair<TextSpeed, std::string_view> SPEED_NAMES[] = {
    {TextSpeed::Slow, "slow"}, {TextSpeed::Normal, "normal"}, {TextSpeed::Fast, "fast"}, {TextSpeed::Instant, "instant"}};
constexpr std::pair<TextSize, std::string_view> SIZE_NAMES[] = {{TextSize::Normal, "normal"}, {TextSize::Large, "large"}};

// A value missing from the table gets the first row's name, so a new enumerator needs its own row
// or it will be saved as "slow" or "normal".
template <typename E, std::size_t N>
std::string_view name_of(const std::pair<E, std::string_view> (&table)[N], E value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  return table[0].second;
}

template <typename E, std::size_t N>
std::optional<E> parse_name(const std::pair<E, std::string_view> (&table)[N], std::string_view name) {
  for (const auto& [v, n] : table)
    if (n == name) return v;
  return std::nullopt;
}

[[noreturn]] void wrong(const std::string& what) { throw std::runtime_error(what); }

const Json* field(const Json& doc, const char* name) {
  const auto it = doc.find(name);
  return it == doc.end() ? nullptr : &*it;
}

// Absent and wrong are kept apart: no field gives the fallback, a field that is not a boolean
// throws, and load() then treats the whole file as damaged.
bool read_bool(const Json& doc, const char* name, bool fallback) {
  const Json* value = field(doc, name);
  if (!value) return fallback;
  if (!value->is_boolean()) wrong(std::string(name) + " is not true or false");
  return value->get<bool>();
}

double read_volume(const Json& doc, const char* name, double fallback) {
  const Json* value = field(doc, name);
  if (!value) return fallback;
  if (!value->is_number() || !std::isfinite(value->get<double>())) wrong(std::string(name) + " is not a number");
  // A number outside the range is clamped, not refused: 1.5 is read as 1.0.
  return std::clamp(value->get<double>(), 0.0, 1.0);
}

std::optional<std::string> read_string(const Json& doc, const char* name) {
  const Json* value = field(doc, name);
  if (!value) return std::nullopt;
  if (!value->is_string()) wrong(std::string(name) + " is not a string");
  return value->get<std::string>();
}

template <typename E>
E read_choice(const Json& doc, const char* name, E fallback, std::optional<E> (*parse)(std::string_view)) {
  const auto text = read_string(doc, name);
  if (!text) return fallback;
  const auto value = parse(*text);
  if (!value) wrong(std::string(name) + " \"" + *text + "\" is not one of ours");
  return *value;
}

// Checks only the shape, not whether a command or key name exists; that is left to the key map. An
// empty list is accepted and stored, which differs from the command being absent.
void read_keys(const Json& doc, Settings& out) {
  if (const Json* keys = field(doc, "keys")) {
    if (!keys->is_object()) wrong("keys is not an object");
    for (const auto& [command, list] : keys->items()) {
      if (!list.is_array() || list.size() > MAX_KEYS_PER_COMMAND)
        wrong("keys." + command + " is not a list of at most two keys");
      std::vector<std::string> names;
      for (const Json& name : list) {
        if (!name.is_string()) wrong("keys." + command + " holds something other than a key name");
        names.push_back(name.get<std::string>());
      }
      out.keys[command] = std::move(names);
    }
  }
  if (const Json* pad = field(doc, "pad")) {
    if (!pad->is_object()) wrong("pad is not an object");
    for (const auto& [command, button] : pad->items()) {
      if (!button.is_string()) wrong("pad." + command + " is not a button name");
      out.pad[command] = button.get<std::string>();
    }
  }
}

// The old files' values, each only when it is there and sound.
void migrate(const fs::path& folder, Settings& out) {
  // Unlike parse(), a bad file here does not throw: one that is missing, malformed or not an
  // object is skipped, and the other old file is still tried.
  auto read = [](const fs::path& file) -> std::optional<Json> {
    try {
      Json doc = platform::load_json_file(file, true, MAX_DEPTH, MAX_FILE_BYTES);
      if (doc.is_object()) return doc;
    } catch (const std::exception&) {
    }
    return std::nullopt;
  };
  auto volume = [](const Json& doc, const char* name) -> std::optional<double> {
    const Json* value = field(doc, name);
    if (!value || !value->is_number() || !std::isfinite(value->get<double>())) return std::nullopt;
    return std::clamp(value->get<double>(), 0.0, 1.0);
  };
  if (const auto music = read(folder / OLD_MUSIC_FILE)) {
    // Each volume falls back by itself, so a bad "volume" does not lose a good "effects_volume".
    out.music_volume = volume(*music, "volume").value_or(out.music_volume);
    out.effects_volume = volume(*music, "effects_volume").value_or(out.effects_volume);
  }
  if (const auto display = read(folder / OLD_DISPLAY_FILE)) {
    const Json* fullscreen = field(*display, "fullscreen");
    if (fullscreen && fullscreen->is_boolean()) out.fullscreen = fullscreen->get<bool>();
  }
}

bool& writable_flag() {
  // True until set_writable() or start() says otherwise, so a store() before start() would write
  // the default settings to the folder.
  static bool flag = true;
  return flag;
}

}  // namespace

std::string_view text_speed_name(TextSpeed speed) { return name_of(SPEED_NAMES, speed); }
std::optional<TextSpeed> parse_text_speed(std::string_view name) { return parse_name(SPEED_NAMES, name); }
std::string_view text_size_name(TextSize size) { return name_of(SIZE_NAMES, size); }
std::optional<TextSize> parse_text_size(std::string_view name) { return parse_name(SIZE_NAMES, name); }

Settings parse(std::string_view text, std::string_view locale) {
  const Json doc = platform::parse_json(text, FILE_NAME, MAX_DEPTH);
  if (!doc.is_object()) wrong("not an object");
  const Json* version = field(doc, "version");
  // The version comes first: a missing one, a string or 2 is refused before any other field is
  // read.
  if (!version || !version->is_number_integer() || version->get<long long>() != VERSION)
    wrong("unknown version (this game reads version " + std::to_string(VERSION) + ")");
  Settings out;
  read_keys(doc, out);
  // out starts with the defaults, and each field passes its own current value as the fallback, so
  // these defaults are stated only in Settings.
  out.run_toggle = read_bool(doc, "run_toggle", out.run_toggle);
  out.text_speed = read_choice(doc, "text_speed", out.text_speed, parse_text_speed);
  out.text_size = read_choice(doc, "text_size", out.text_size, parse_text_size);
  out.renderer = read_choice(doc, "renderer", out.renderer, settings::parse_renderer);
  out.fullscreen = read_bool(doc, "fullscreen", out.fullscreen);
  out.music_volume = read_volume(doc, "music_volume", out.music_volume);
  out.effects_volume = read_volume(doc, "effects_volume", out.effects_volume);
  // Without a stored language the locale decides, and language_chosen stays false, so to_json()
  // does not write that guess and the next start follows the locale again.
  out.language = read_choice(doc, "language", text::language_from_locale(locale), text::parse_language);
  out.language_chosen = field(doc, "language") != nullptr;
  return out;
}

std::string to_json(const Settings& s) {
  Json doc = Json::object();
  doc["version"] = VERSION;
  doc["keys"] = s.keys;
  doc["pad"] = s.pad;
  doc["run_toggle"] = s.run_toggle;
  doc["text_speed"] = text_speed_name(s.text_speed);
  doc["text_size"] = text_size_name(s.text_size);
  doc["renderer"] = settings::renderer_name(s.renderer);
  doc["fullscreen"] = s.fullscreen;
  doc["music_volume"] = s.music_volume;
  doc["effects_volume"] = s.effects_volume;
  if (s.language_chosen) doc["language"] = text::language_code(s.language);
  return platform::write_json(doc, 2) + "\n";
}

Loaded load(const fs::path& folder, std::string_view locale, bool may_write) {
  Loaded out;
  const fs::path file = folder / FILE_NAME;
  std::error_code ec;
  // With ec the check reports no error by throwing; a path that cannot be examined counts as
  // missing.
  if (!fs::exists(file, ec)) {
    out.settings.language = text::language_from_locale(locale);
    migrate(folder, out.settings);
    // Set whenever settings.json is absent, even if no older file was found. Nothing is written
    // here; that takes a later store().
    out.migrated = true;
    return out;
  }
  try {
    // parse() returns a complete Settings or throws, so a failure midway leaves no partly read
    // values.
    out.settings = parse(platform::read_file(file, MAX_FILE_BYTES), locale);
    return out;
  } catch (const std::exception& e) {
    std::cout << "[SETTINGS] " << file.string() << " cannot be read, the defaults are used: " << e.what() << std::endl;
  }
  out.damaged = true;
  out.settings = Settings{};
  out.settings.language = text::language_from_locale(locale);
  if (may_write) {
    const fs::path bad = file.string() + DAMAGED_SUFFIX;
    // Renaming frees the name settings.json, so the next store() writes a new file beside the
    // damaged one. An earlier .bad file is replaced.
    fs::rename(file, bad, ec);
    if (ec)
      std::cout << "[SETTINGS] Cannot keep the damaged file as " << bad.string() << ": " << ec.message() << std::endl;
    else
      std::cout << "[SETTINGS] The damaged file is kept as " << bad.string() << std::endl;
  }
  return out;
}

void save(const fs::path& folder, const Settings& settings) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) throw platform::FileError("Cannot create " + folder.string() + ": " + ec.message());
  platform::atomic_write(folder / FILE_NAME, to_json(settings), std::string(FILE_NAME) + ".", ".tmp");
}

Settings& current() {
  static Settings settings;
  return settings;
}

namespace {

// Kept apart from current(): it stays as start() found it, while current() changes with the
// player's choices.
Loaded& loaded_at_start() {
  static Loaded loaded;
  return loaded;
}

}  // namespace

// Must run before anything relies on the stored settings in current(); a second call replaces both
// those and the result that started() refers to. The language is only recorded;
// text::set_language() is not called here.
const Loaded& start(bool may_write) {
  Loaded& loaded = loaded_at_start();
  set_writable(may_write);
  loaded = load(asset_paths::settings_dir(), text::system_locale(), may_write);
  current() = loaded.settings;
  return loaded;
}

const Loaded& started() { return loaded_at_start(); }

void store() {
  if (!writable()) return;
  try {
    save(asset_paths::settings_dir(), current());
  } catch (const std::exception& e) {
    std::cout << "[SETTINGS] " << e.what() << std::endl;
  }
}

bool writable() { return writable_flag(); }
void set_writable(bool may_write) { writable_flag() = may_write; }

text::Language language() { return current().language; }

}  // namespace user_settings
