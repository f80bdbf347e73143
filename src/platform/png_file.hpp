#pragma once
// Writing a picture of the screen to a PNG file (the screenshots a release
// publishes).

#include <filesystem>

#include "platform/surface.hpp"

namespace platform {

// Writes the surface as an RGB PNG: a frame of the screen, whose alpha is
// whatever the window left there, is opaque. Raises ImageError naming the
// path on failure.
void save_opaque_png(const Surface& surface, const std::filesystem::path& path);

}  // namespace platform
