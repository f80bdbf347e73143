// Plays shipped levels head-less for a few seconds each, with keys pressed
// through the game's own input, and writes the last frame of each as a PNG:
// the screenshots a release publishes beside its AppStream metadata.
// Usage: hollowmere_screenshots OUT_DIR
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "core/asset_paths.hpp"
#include "core/settings.hpp"
#include "game/level_game.hpp"
#include "platform/input.hpp"
#include "platform/png_file.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Key;

// Keys held for a number of frames; a key pressed once (Tab) is held for
// one frame.
struct Leg {
  std::vector<Key> keys;
  int frames;
};

struct Shot {
  const char* file;  // the name the metadata gives it
  const char* level;
  settings::RendererKind renderer;
  std::vector<Leg> legs;
};

// Frames of 1/60 s: a walk of a few seconds, then a moment's rest so the
// picture shows the astronaut standing.
const std::vector<Shot>& shots() {
  static const std::vector<Shot> list = {
      // M hides the magnetic panel: the plain and the base in full.
      {"plain.png", "proving_ground.level.json", settings::RendererKind::AngledTopdown,
       {{{Key::D, Key::W}, 150}, {{}, 10}, {{Key::M}, 1}, {{}, 20}}},
      {"horizon.png", "proving_ground.level.json", settings::RendererKind::Perspective, {{{Key::W}, 120}, {{}, 20}}},
      // A route with two turns on the tablet.
      {"tablet.png", "proving_ground.level.json", settings::RendererKind::AngledTopdown,
       {{{Key::D}, 150}, {{Key::S}, 90}, {{Key::D}, 90}, {{}, 10}, {{Key::Tab}, 1}, {{}, 30}}},
  };
  return list;
}

void take(const Shot& shot, const fs::path& out_dir) {
  settings::LEVEL_RENDERER = shot.renderer;
  const levels::Level level = levels::load_level(asset_paths::catalogue().MAPS_DIR / shot.level);
  game::LevelGame game(level);
  game.session().start_without_menu(game);
  for (const Leg& leg : shot.legs) {
    game.input().hold_only(leg.keys);
    for (int frame = 0; frame < leg.frames; ++frame) {
      game.handle_events();
      game.update(1.0 / settings::FPS);
      game.draw();
    }
  }
  platform::save_opaque_png(game.screen(), out_dir / shot.file);
  std::cout << "screenshot " << (out_dir / shot.file).string() << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: hollowmere_screenshots OUT_DIR\n";
    return 2;
  }
  settings::FULLSCREEN = false;
  try {
    const fs::path out_dir = argv[1];
    fs::create_directories(out_dir);
    for (const Shot& shot : shots()) take(shot, out_dir);
  } catch (const std::exception& e) {
    std::cerr << "hollowmere_screenshots: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
