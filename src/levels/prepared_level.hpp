#pragma once
// Gameplay data that depends only on a level's content: the fissure hazard
// field, the rock heights and the footprints cut from artwork. It is built
// once per level, before any renderer, and shared read-only by every world
// built from that level, so a restart or a restore never prepares it again.

#include <map>
#include <memory>
#include <string>

#include "levels/fissure_hazards.hpp"
#include "levels/hazards.hpp"
#include "levels/level_world.hpp"
#include "levels/rock_surfaces.hpp"

namespace levels {

struct PreparedLevel {
  std::shared_ptr<const LevelFissures> fissures;
  std::shared_ptr<const RockSurfaces> rocks;
  // Footprints by object id: hills and blocking craters, and debris (which
  // blocks by its footprint and is measured to it).
  std::map<std::string, std::shared_ptr<const FootprintShape>> hill_shapes;
  std::map<std::string, std::shared_ptr<const FootprintShape>> debris_shapes;

  // Gives the objects of a world built from the same level their footprints.
  void attach(LevelWorld& world) const;
  // The disk test of the reference points and of saved positions.
  HazardDiskQuery hazard_query() const;
};

// Builds everything above for the world's level and attaches the footprints
// to the world. Faults of the artwork raise CollisionShapeError.
std::shared_ptr<const PreparedLevel> prepare_level(LevelWorld& world);

}  // namespace levels
