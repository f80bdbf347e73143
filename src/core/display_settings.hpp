#pragma once
// Full screen or a window. The player's choice (F11) is remembered in
// settings.json; display_settings.json is where older versions kept it, read
// once when settings.json is made.

#include <filesystem>
#include <optional>

namespace display_settings {

namespace fs = std::filesystem;

inline constexpr const char* FILE_NAME = "display_settings.json";

// The settings file in asset_paths::settings_dir().
fs::path file_path();

// The remembered choice; nothing when the file is missing or holds anything
// but an object with a boolean "fullscreen" (a hand-edited or cut-off file
// must not keep the game from starting).
std::optional<bool> load(const fs::path& file);
// Replaces the file with {"fullscreen": value} in one step (a temporary file
// renamed over it); creates the folder. platform::FileError on failure.
void save(const fs::path& file, bool fullscreen);

// Whether the game starts in full screen: --headless never does, then the
// remembered choice, then the configured default.
bool starting_fullscreen(bool headless, std::optional<bool> remembered, bool configured);

// Switches the open display between full screen and a window and remembers
// the new state in settings.json; the logical screen stays as it is. Play, menus and any
// other screen call this for F11. Returns the new state; does nothing (and
// returns false) without an open display. A failed save is logged and the
// switch stays for the run.
bool toggle_fullscreen();

}  // namespace display_settings
