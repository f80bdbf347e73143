#include "platform/png_file.hpp"

#include <SDL_image.h>

#include "platform/image.hpp"

namespace platform {

void save_png(const Surface& surface, const std::filesystem::path& path) {
  if (IMG_SavePNG(surface.sdl(), path.c_str()) != 0)
    throw ImageError("Cannot write image " + path.string() + ": " + IMG_GetError());
}

}  // namespace platform
