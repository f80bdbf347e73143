/*
 * Turns a level already loaded into a picture on disk: the world is built, prepared, drawn to a
 * surface and saved as a PNG, each step feeding the next, before the path and pixel size are
 * logged.
 */
#include "app/preview_command.hpp"

#include <iostream>

#include "levels/level_world.hpp"
#include "levels/prepared_level.hpp"
#include "platform/png_file.hpp"
#include "rendering/level_preview.hpp"

namespace play_level {

void write_level_preview(const levels::Level& level, const std::filesystem::path& out) {
  levels::LevelWorld world = levels::build_level_world(level);
  const auto prepared = levels::prepare_level(world);
  const platform::Surface picture = rendering::draw_level_preview(world, *prepared);
  platform::save_png(picture, out);
  std::cout << "[LEVEL V3] Preview: " << out.string() << " (" << picture.width() << " x " << picture.height()
            << ")" << std::endl;
}

}  // namespace play_level
