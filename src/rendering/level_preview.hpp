#pragma once
// A top view of a whole level for its author: the ground, the playable
// rectangle, craters with their rings, fissures with their danger zones,
// rocks, hills, debris, beacons, the base and the station, the reference
// points with their radii, and labels. Drawn from the prepared level alone,
// without a window.

#include "levels/level_world.hpp"
#include "levels/prepared_level.hpp"
#include "platform/surface.hpp"

namespace rendering {

// The long side of a preview is at most this many pixels.
inline constexpr int PREVIEW_MAX_SIDE = 2048;

// The picture, scaled so that its long side is `max_side` pixels (the short
// side keeps the world's proportion, at least one pixel).
platform::Surface draw_level_preview(const levels::LevelWorld& world, const levels::PreparedLevel& prepared,
                                     int max_side = PREVIEW_MAX_SIDE);

}  // namespace rendering
