/*
 * Derives footprints, rock heights and the fissure field from a world, and gives footprints to
 * objects by matching their ids. prepare_level runs the placement warnings last, because they read
 * the finished result, and prints them without refusing the level.
 */
#include "levels/prepared_level.hpp"

#include <iostream>

#include "core/asset_paths.hpp"
#include "levels/collision_shapes.hpp"
#include "levels/level_warnings.hpp"

namespace levels {

void PreparedLevel::attach(LevelWorld& world) const {
  for (const ObjectRef& object : world.objects) {
    // An object found in both maps gets both shapes; one found in neither keeps what it had.
    if (auto hill = hill_shapes.find(object->object_id); hill != hill_shapes.end()) object->hill_shape = hill->second;
    if (auto debris = debris_shapes.find(object->object_id); debris != debris_shapes.end())
      object->debris_shape = debris->second;
  }
}

HazardDiskQuery PreparedLevel::hazard_query() const {
  if (!fissures) return nullptr;
  // The captured pointer shares ownership, so the query may outlive this PreparedLevel.
  return [field = fissures](Vec2 p, double r) { return field->hit_disk(p, r); };
}

std::shared_ptr<const PreparedLevel> prepare_level(LevelWorld& world) {
  auto prepared = std::make_shared<PreparedLevel>();
  const ArtworkPaths paths = collision_artwork_paths();
  // Rock heights and footprints are cut from the same images as the billboards.
  auto rocks = std::make_shared<RockSurfaces>(world, paths);
  // Done while the object is still mutable here; later height queries then find their profiles
  // ready.
  rocks->preload();
  prepared->rocks = std::move(rocks);
  for (auto& [id, shape] : load_debris_shapes(world, asset_paths::catalogue().DEBRIS_PATH)) {
    prepared->hill_shapes[id] = shape;
    prepared->debris_shapes[id] = shape;
  }
  for (auto& [id, shape] : load_hill_shapes(world, paths)) prepared->hill_shapes[id] = shape;
  prepared->fissures = std::make_shared<const LevelFissures>(world);
  for (const std::string& warning : placement_warnings(world, *prepared))
    std::cout << "[LEVEL V3] Warning: " << warning << std::endl;
  return prepared;
}

}  // namespace levels
