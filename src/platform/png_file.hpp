#pragma once
// Writing a picture to a PNG file: a level's preview, the screenshots a
// release publishes.

#include <filesystem>

#include "platform/surface.hpp"

namespace platform {

// Writes `surface` to `path` as PNG, replacing the file; raises ImageError
// naming the path when it cannot be written.
void save_png(const Surface& surface, const std::filesystem::path& path);

// Writes the surface as an RGB PNG: a frame of the screen, whose alpha is
// whatever the window left there, is opaque. Raises ImageError naming the
// path on failure.
void save_opaque_png(const Surface& surface, const std::filesystem::path& path);

}  // namespace platform
