#pragma once
// How high the player stands on a rock. Rocks never block; each opaque blob
// of a rock's artwork becomes an elliptical patch of ground whose height
// follows the blob's column heights, and the renderers lift the drawn player
// by it.

#include <map>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "levels/collision_shapes.hpp"
#include "levels/level_world.hpp"
#include "platform/image.hpp"

namespace levels {

struct RockProfile {
  platform::Rect rect;          // component bounds in cropped-image pixels
  std::vector<double> heights;  // smoothed column heights in pixels, one per rect column
};

struct RockProfiles {
  int width = 0, height = 0;  // cropped image size
  std::vector<RockProfile> profiles;
};

// Profiles of one rock image (cropped to alpha >= 1 first). A fully
// transparent image has none.
RockProfiles build_rock_profiles(const platform::Image& image);

class RockSurfaces {
 public:
  static constexpr int ALPHA_THRESHOLD = 127;
  static constexpr int MIN_COMPONENT_AREA = 24;
  static constexpr double HEIGHT_GAIN = 0.65;
  static constexpr double FOOTPRINT_DEPTH_RATIO = 0.55;

  // Takes the rocks' placements from the world; rocks never move or leave
  // it, so the result serves every world built from the same level.
  RockSurfaces(const LevelWorld& world, ArtworkPaths paths);

  // Reads the artwork of every rock kind in the world now rather than on the
  // first step onto it.
  void preload();
  // Metres above the ground at the position; 0 off the rocks.
  double height_at(Vec2 position) const;

 private:
  const RockProfiles& profiles_for(const std::string& kind_name) const;

  struct Placement {
    std::string kind_name;
    Vec2 position;
    Vec2 anchor;
    double radius = 0.0;
  };
  std::vector<Placement> rocks_;
  ArtworkPaths paths_;
  mutable std::map<std::string, RockProfiles> cache_;
};

}  // namespace levels
