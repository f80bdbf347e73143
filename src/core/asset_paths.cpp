/*
 * Builds the whole set of data paths from one root and decides where settings files go. The first
 * call of catalogue() finds the root through data_root_for, records in installed_root whether it
 * lies in a share folder, and keeps the result for later calls. settings_dir() depends on both
 * results unless an override folder is set. set_project_root() replaces the catalogue and clears
 * the flag, which also skips the search if it is called first.
 */
#include "core/asset_paths.hpp"

#include <memory>

#include "platform/files.hpp"

namespace asset_paths {

// Only joins paths and never touches the disk, so a missing picture shows up when something opens
// it, not here.
Catalogue::Catalogue(const fs::path& root) : PROJECT_ROOT(root) {
  IMAGES_DIR = root / "rendering" / "assets" / "images";
  // IMAGES_DIR must already be set here: this line and the locals below copy its value as it is
  // now.
  IMAGES_WORLD_OBJECTS_DIR = IMAGES_DIR / "world_objects";
  const fs::path world = IMAGES_DIR / "world";
  const fs::path objects = IMAGES_WORLD_OBJECTS_DIR;
  const fs::path player = IMAGES_DIR / "player";
  const fs::path interface = IMAGES_DIR / "interface";

  SURFACE_ARTWORK_PATH = world / "surface2.png";
  // The keys are the names used for lookup and need not match the file: "crater_big" is drawn from
  // crater_big2.png.
  CRATER_ARTWORKS = {{"crater_test", objects / "craters" / "crater_test.png"},
                     {"crater_ice", objects / "craters" / "crater_ice.png"},
                     {"crater_big", objects / "craters" / "crater_big2.png"},
                     {"crater_mini", objects / "craters" / "crater_mini2.png"}};
  BEACON_ON_PATH = objects / "beacons" / "waypoint_beacon_with_sh_on.png";
  BEACON_OFF_PATH = objects / "beacons" / "waypoint_beacon_with_sh_off.png";
  BASE_PATH = objects / "Base1.png";
  // "base" names the same file as BASE_PATH, so replacing that picture means changing both.
  BASE_ARTWORKS = {{"base", objects / "Base1.png"}, {"base2", objects / "Base2.png"}};
  // rock_flat has its own slab picture so that every rock type a level may
  // name can be drawn.
  ROCK_PATHS = {{"rock_small", objects / "rocks" / "rock1.png"},
                {"rock_medium", objects / "rocks" / "rock3.png"},
                {"rock_large", objects / "rocks" / "rock4.png"},
                {"rock_flat", objects / "rocks" / "rock_flat.png"},
                {"rock_cluster", objects / "rocks" / "rocks.png"}};
  HILL_PATHS = {{"hill_small", objects / "hills" / "hill1.png"},
                {"hill_large", objects / "hills" / "hill2.png"}};
  FISSURE_ARTWORKS = {{"fissure", objects / "fissuries" / "fissure.png"},
                      {"fissure2", objects / "fissuries" / "fissure2.png"},
                      {"fissure3", objects / "fissuries" / "fissure3.png"}};
  DEBRIS_PATH = objects / "debris.png";
  PLAYER_IDLE_LEFT_PATH = player / "idle_left.png";
  PLAYER_IDLE_RIGHT_PATH = player / "idle_right.png";
  PLAYER_WALK_LEFT_PATHS = {player / "walk_left_1.png", player / "walk_left_2.png"};
  PLAYER_WALK_RIGHT_PATHS = {player / "walk_right_1.png", player / "walk_right_2.png"};
  ROVER_RIGHT_PATH = player / "rover_right.png";
  HORIZON_ARTWORK_PATH = world / "horizon_sky.png";
  HORIZON_MOUNTAINS_PATH = world / "horizon_mountains.png";
  HORIZON_LINE_PATH = world / "horizon_line.png";
  PAUSE_SCREEN_IMG = interface / "pause.png";
  GAME_OVER_SCREEN_IMG = interface / "death.png";
  MENU_BUTTON_IMG = interface / "menu button.png";
  WINDOWS_DIR = interface / "Windows and bars";

  LOADING_DIR = IMAGES_DIR / "loading";
  PORTRAITS_DIR = IMAGES_DIR / "portraits";
  MUSIC_DIR = root / "music";
  SOUNDS_DIR = root / "sounds";
  MAPS_DIR = root / "maps";
  DIALOGS_DIR = root / "dialogs";
  LOCALE_DIR = root / "locale";
  SAVES_DIR = root / "saves";
  FONTS_DIR = root / "rendered" / "fonts";
  UI_ASSETS_DIR = root / "ui" / "assets";
  OBJECT_PRESETS_PATH = root / "object_presets.json";
}

namespace {
// A local static is created on first use, so it works even when called during the start-up of
// other globals. Null means no root has been chosen yet.
std::unique_ptr<Catalogue>& current() {
  static std::unique_ptr<Catalogue> value;
  return value;
}
// Whether the current root is an installation's share folder.
bool installed_root = false;
}  // namespace

const Catalogue& catalogue() {
  auto& c = current();
  if (!c) {
    const fs::path program_dir = platform::executable_dir();
    const fs::path root = data_root_for(program_dir);
    // A root other than the program's own folder can only be one of the share folders. When no
    // data is found anywhere, data_root_for returns program_dir, and the run counts as not
    // installed.
    installed_root = root != program_dir;
    c = std::make_unique<Catalogue>(root);
  }
  return *c;
}

fs::path data_root_for(const fs::path& program_dir) {
  // With an error code, is_directory answers false for a missing or unreadable path instead of
  // throwing, so the search simply moves on.
  std::error_code ec;
  // The maps folder is what every run needs (the campaign level lives there).
  if (fs::is_directory(program_dir / "maps", ec)) return program_dir;
  // An installation: <prefix>/bin beside <prefix>/share/hollowmere, or a
  // game as Debian places it, /usr/games beside /usr/share/games/hollowmere.
  for (const fs::path& installed : {program_dir / ".." / "share" / "hollowmere",
                                    program_dir / ".." / "share" / "games" / "hollowmere"}) {
    // Removes the ".." by text alone: /usr/games/../share/games/hollowmere becomes
    // /usr/share/games/hollowmere.
    if (fs::is_directory(installed / "maps", ec)) return installed.lexically_normal();
  }
  return program_dir;
}

namespace {

fs::path& settings_override() {
  static fs::path folder;
  return folder;
}

}  // namespace

void set_settings_dir(const fs::path& folder) { settings_override() = folder; }

fs::path settings_dir() {
  if (!settings_override().empty()) return settings_override();
  // This call must come before installed_root is read, because the first catalogue() call is what
  // sets the flag.
  const fs::path data_saves = catalogue().SAVES_DIR;
  // The flag is tested first, so an installed program does not even try a write in its share
  // folder.
  if (!installed_root && platform::can_write_into(data_saves)) return data_saves;
  return platform::user_data_dir() / "saves";
}

void set_project_root(const fs::path& root) {
  // Destroys the previous catalogue, so a reference obtained from catalogue() must not be kept
  // across this call.
  current() = std::make_unique<Catalogue>(root);
  // A root given by hand counts as a portable copy: its saves folder is used when it can be
  // written.
  installed_root = false;
}

}  // namespace asset_paths
