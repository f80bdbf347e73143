#pragma once
// Warnings about a level the format accepts: what looks like an author's
// slip (a misspelt top-level key, a dialogue nobody can start, a beacon
// walled in by a building, debris lying in a fissure). They never refuse a
// level; the game logs them and an editing view may show them.

#include <filesystem>
#include <string>
#include <vector>

#include "levels/level_format.hpp"
#include "levels/prepared_level.hpp"

namespace levels {

// What the document and its records give away: unknown top-level keys,
// dialogues on objects that cannot be acted on, journal entries without a
// dialogue, beacons inside the footprint of a base or a station.
std::vector<std::string> level_warnings(const Json& document, const Level& level);

// What only the prepared ground shows: debris lying in a fissure's open ground.
std::vector<std::string> placement_warnings(const LevelWorld& world, const PreparedLevel& prepared);

struct LoadedLevel {
  Level level;
  std::vector<std::string> warnings;
};

// As load_level, with the document's warnings.
LoadedLevel load_level_with_warnings(const std::filesystem::path& path);

}  // namespace levels
