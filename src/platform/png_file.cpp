/*
 * Saves a surface as PNG through SDL_image, either as it is or converted to RGB first, and turns a
 * failure into an ImageError.
 */
#include "platform/png_file.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "platform/image.hpp"

namespace platform {

void save_png(const Surface& surface, const std::filesystem::path& path) {
  if (IMG_SavePNG(surface.sdl(), path.c_str()) != 0)
    throw ImageError("Cannot write image " + path.string() + ": " + IMG_GetError());
}

void save_opaque_png(const Surface& surface, const std::filesystem::path& path) {
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> rgb(
      SDL_ConvertSurfaceFormat(surface.sdl(), SDL_PIXELFORMAT_RGB24, 0), SDL_FreeSurface);
  // A failed conversion leaves rgb null and skips the save; the converted copy is freed even when
  // this throws.
  if (!rgb || IMG_SavePNG(rgb.get(), path.c_str()) != 0)
    throw ImageError("Cannot write " + path.string() + ": " + SDL_GetError());
}

}  // namespace platform
