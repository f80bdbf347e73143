#pragma once
// The catalogue of data files. Every path is built from PROJECT_ROOT, the
// folder that holds the program and its data root.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace asset_paths {

namespace fs = std::filesystem;

struct Catalogue {
  fs::path PROJECT_ROOT;
  fs::path IMAGES_DIR;
  fs::path IMAGES_WORLD_OBJECTS_DIR;
  fs::path SURFACE_ARTWORK_PATH;
  std::map<std::string, fs::path> CRATER_ARTWORKS;
  fs::path BEACON_ON_PATH;
  fs::path BEACON_OFF_PATH;
  fs::path BASE_PATH;
  std::map<std::string, fs::path> BASE_ARTWORKS;
  std::map<std::string, fs::path> ROCK_PATHS;
  std::map<std::string, fs::path> HILL_PATHS;
  std::map<std::string, fs::path> FISSURE_ARTWORKS;
  fs::path DEBRIS_PATH;
  fs::path PLAYER_IDLE_LEFT_PATH;
  fs::path PLAYER_IDLE_RIGHT_PATH;
  std::vector<fs::path> PLAYER_WALK_LEFT_PATHS;
  std::vector<fs::path> PLAYER_WALK_RIGHT_PATHS;
  fs::path ROVER_RIGHT_PATH;
  fs::path HORIZON_ARTWORK_PATH;
  fs::path HORIZON_MOUNTAINS_PATH;
  fs::path HORIZON_LINE_PATH;
  fs::path PAUSE_SCREEN_IMG;
  fs::path GAME_OVER_SCREEN_IMG;
  fs::path MENU_BUTTON_IMG;
  fs::path WINDOWS_DIR;

  // Other data folders below the root.
  fs::path LOADING_DIR;
  fs::path PORTRAITS_DIR;
  fs::path MUSIC_DIR;
  fs::path SOUNDS_DIR;
  fs::path MAPS_DIR;
  fs::path DIALOGS_DIR;
  fs::path LOCALE_DIR;
  fs::path SAVES_DIR;
  fs::path FONTS_DIR;
  fs::path UI_ASSETS_DIR;
  fs::path OBJECT_PRESETS_PATH;

  explicit Catalogue(const fs::path& root);
};

// The catalogue for the running program. The root is found from the
// executable's folder (data_root_for) unless a test has pointed it elsewhere.
const Catalogue& catalogue();
void set_project_root(const fs::path& root);

// The data root of a program living in `program_dir`: the folder itself
// when it holds the data (the build tree, a portable copy), else
// ../share/hollowmere beside it (an installed program in <prefix>/bin), else
// ../share/games/hollowmere (the Debian package's /usr/games), else the
// folder itself, where a missing file is then reported.
fs::path data_root_for(const fs::path& program_dir);

// The folder of the settings files (music volume, display mode): the data
// root's saves folder while it can be written, otherwise saves/ in the
// per-user folder (a read-only copy). An installed program (its data found
// in a share folder) never writes there, not even as root: removing the
// package must leave nothing behind. Decided by really trying to write, at
// each call.
// Tests make the data root unwritable by pointing the catalogue at a root
// whose saves path cannot be a folder.
fs::path settings_dir();
// Puts the settings files in `folder` instead (an empty path undoes it): the
// test suite keeps its volume changes out of the player's data root.
void set_settings_dir(const fs::path& folder);

}  // namespace asset_paths
