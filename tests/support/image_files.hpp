/*
 * Builds a one-colour image in memory, lets a test change single pixels, and encodes the result as
 * a PNG through an SDL surface.
 */
#pragma once
// Small pictures written to disk for tests that load artwork from files.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>

#include "platform/image.hpp"

namespace fixtures {

using Rgba = std::array<std::uint8_t, 4>;

inline platform::Image picture(int w, int h, Rgba fill) {
  platform::Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) std::copy(fill.begin(), fill.end(), image.pixel(x, y));
  return image;
}

inline void set_pixel(platform::Image& image, int x, int y, Rgba rgba) {
  std::copy(rgba.begin(), rgba.end(), image.pixel(x, y));
}

// Creates the parent folders first, since IMG_SavePNG does not. A failed ASSERT_EQ returns from
// this helper only, so the calling test runs on.
inline void save_png(const platform::Image& image, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  const platform::Surface surface = image.to_surface();
  ASSERT_EQ(IMG_SavePNG(surface.sdl(), path.c_str()), 0) << IMG_GetError();
}

}  // namespace fixtures
