#pragma once
// Writing a picture to a PNG file.

#include <filesystem>

#include "platform/surface.hpp"

namespace platform {

// Writes `surface` to `path` as PNG, replacing the file; raises ImageError
// naming the path when it cannot be written.
void save_png(const Surface& surface, const std::filesystem::path& path);

}  // namespace platform
