#pragma once
// Writes canvases as 8-bit PNGs with fixed settings, so the same picture
// always gives the same bytes.

#include <filesystem>

#include "raster/canvas.hpp"

namespace art {

// RGBA, or RGB when `opaque` (alpha is then ignored).
void write_png(const std::filesystem::path& path, const Canvas& c, bool opaque = false);
inline unsigned char to_byte(float v) {
  float s = v * 255.0f + 0.5f;
  return static_cast<unsigned char>(s <= 0 ? 0 : (s >= 255 ? 255 : static_cast<int>(s)));
}

}  // namespace art
