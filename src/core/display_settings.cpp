/*
 * Reads and writes the one-flag display file, picks the starting mode and switches it during play.
 * The switch does not use this file's save(): it changes the shared user settings and stores
 * those.
 */
#include "core/display_settings.hpp"

#include <exception>
#include <iostream>

#include "core/asset_paths.hpp"
#include "core/user_settings.hpp"
#include "platform/display.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"

namespace display_settings {

// The file holds one small object; anything bigger is not ours.
constexpr std::uintmax_t MAX_FILE_BYTES = 4096;

fs::path file_path() { return asset_paths::settings_dir() / FILE_NAME; }

std::optional<bool> load(const fs::path& file) {
  try {
    const platform::Json data = platform::parse_json(platform::read_file(file, MAX_FILE_BYTES), file.string());
    if (!data.is_object() || !data.contains("fullscreen") || !data.at("fullscreen").is_boolean()) return std::nullopt;
    return data.at("fullscreen").get<bool>();
  } catch (const std::exception&) {
    // Whatever reading or parsing throws gives the same answer as wrong content, so callers cannot
    // tell a missing file from a damaged one.
    return std::nullopt;
  }
}

void save(const fs::path& file, bool fullscreen) {
  std::error_code ec;
  // A folder that already exists is not an error and leaves ec clear.
  fs::create_directories(file.parent_path(), ec);
  if (ec) throw platform::FileError("Cannot create " + file.parent_path().string() + ": " + ec.message());
  platform::Json data = platform::Json::object();
  data["fullscreen"] = fullscreen;
  platform::atomic_write(file, platform::write_json(data, 2) + "\n", file.filename().string() + ".", ".tmp");
}

bool starting_fullscreen(bool headless, std::optional<bool> remembered, bool configured) {
  if (headless) return false;
  // A remembered false still wins over a configured true; the default counts only when nothing was
  // remembered.
  return remembered.value_or(configured);
}

bool toggle_fullscreen() {
  platform::Display* display = platform::Display::current();
  if (!display) return false;
  // What gets logged and stored is the state set_fullscreen returns, not the one requested.
  const bool now = display->set_fullscreen(!display->fullscreen());
  std::cout << "[DISPLAY] Fullscreen: " << (now ? "on" : "off") << std::endl;
  // The shared settings must change before store(), which takes no value of its own.
  user_settings::current().fullscreen = now;
  user_settings::store();
  return now;
}

}  // namespace display_settings
