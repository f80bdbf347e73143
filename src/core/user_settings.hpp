#pragma once
// The player's settings in one file, settings.json in the settings folder:
// keys and pad buttons, running held or toggled, the text's speed and size,
// the renderer, full screen, the two volumes and the language. Written
// whole and atomically after every change. A damaged file is put aside as
// settings.json.bad and the defaults are taken, so the player is told once
// and nothing they set is silently overwritten.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/language.hpp"
#include "core/settings.hpp"

namespace user_settings {

namespace fs = std::filesystem;

inline constexpr const char* FILE_NAME = "settings.json";
inline constexpr const char* DAMAGED_SUFFIX = ".bad";
inline constexpr int VERSION = 1;
// The settings written before they became one file: read once, left in place.
inline constexpr const char* OLD_MUSIC_FILE = "music_settings.json";
inline constexpr const char* OLD_DISPLAY_FILE = "display_settings.json";

inline constexpr double DEFAULT_MUSIC_VOLUME = 0.35;
inline constexpr double DEFAULT_EFFECTS_VOLUME = 0.8;

enum class TextSpeed { Slow, Normal, Fast, Instant };
enum class TextSize { Normal, Large };

std::string_view text_speed_name(TextSpeed speed);
std::optional<TextSpeed> parse_text_speed(std::string_view name);
std::string_view text_size_name(TextSize size);
std::optional<TextSize> parse_text_size(std::string_view name);

struct Settings {
  // Command (snake_case) to its keys by SDL's names and its pad button; the
  // key map decides what is valid and fills in its defaults.
  std::map<std::string, std::vector<std::string>> keys;
  std::map<std::string, std::string> pad;
  bool run_toggle = false;
  TextSpeed text_speed = TextSpeed::Normal;
  TextSize text_size = TextSize::Normal;
  settings::RendererKind renderer = settings::RendererKind::AngledTopdown;
  bool fullscreen = true;
  double music_volume = DEFAULT_MUSIC_VOLUME;
  double effects_volume = DEFAULT_EFFECTS_VOLUME;
  text::Language language = text::Language::Russian;
  // Only a language the player chose is kept in the file; until then each
  // start follows the system's locale.
  bool language_chosen = false;
};

struct Loaded {
  Settings settings;
  // The file was there but not ours to read; it is now settings.json.bad
  // (when the folder may be written).
  bool damaged = false;
  // settings.json was made from the old two files.
  bool migrated = false;
};

// Reads settings.json in `folder`. Missing: the old files' volume and window
// mode when there are any, the language from `locale`, the rest defaults.
// Damaged (not JSON, a wrong type, an unknown version): the defaults, and
// the file renamed to settings.json.bad when `may_write`. Never throws.
Loaded load(const fs::path& folder, std::string_view locale, bool may_write);
// Parses the file's text; std::runtime_error says what is wrong.
Settings parse(std::string_view text, std::string_view locale);
std::string to_json(const Settings& settings);
// Writes settings.json in `folder` atomically; creates the folder.
// platform::FileError on failure.
void save(const fs::path& folder, const Settings& settings);

// The run's settings. start() loads them from the settings folder once the
// run's mode is known; a run that must not write (head-less, or told so by
// a test) keeps its changes in memory only.
Settings& current();
const Loaded& start(bool may_write);
// What start() found; nothing damaged nor migrated before it ran.
const Loaded& started();
// Writes current() to the settings folder unless the run may not write;
// a failure is logged ("[SETTINGS]") and the change stays for the run.
void store();
bool writable();
void set_writable(bool may_write);

// The language the player plays in: what translations look up.
text::Language language();

}  // namespace user_settings
