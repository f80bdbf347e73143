#pragma once
// --preview: the level's top view written to a PNG file, without a window.

#include <filesystem>

#include "levels/level_format.hpp"

namespace play_level {

// Builds and prepares the level's world as a start does (its faults end the
// run the same way) and writes the picture to `out`.
void write_level_preview(const levels::Level& level, const std::filesystem::path& out);

}  // namespace play_level
