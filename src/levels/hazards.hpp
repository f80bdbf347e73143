#pragma once
// The small interfaces through which movement and reference checks meet the
// artwork-derived geometry: footprint shapes of hills, blocking craters and
// debris, and the fissure hazard field.

#include <optional>
#include <string>

#include "core/geometry.hpp"

namespace levels {

// Blocking outline of an object, derived from its artwork.
class FootprintShape {
 public:
  virtual ~FootprintShape() = default;
  // True when the disk (point, radius) overlaps the blocked area.
  virtual bool hits_disk(Vec2 point, double radius) const = 0;
  // A corrected centre that frees the disk, or nothing when it is already free.
  virtual std::optional<Vec2> resolve(Vec2 point, double radius) const = 0;
  // Distance from the point to the nearest solid part; shapes that have no
  // solid cells (hills) answer with the distance to their outline.
  virtual double distance_to_solid(Vec2 point) const = 0;
  // The y of the shape's front boundary at x (hills and blocking craters),
  // or nothing where the shape does not span x or has no front.
  virtual std::optional<double> front_y_at(double /*x*/) const { return std::nullopt; }
};

// Where a straight movement first enters a dangerous fissure pixel.
struct HazardHit {
  double t = 0.0;     // position along the segment, 0 at its start, 1 at its end
  Vec2 point;         // world point of the hit
  std::string label;  // label of the fissure
};

class HazardField {
 public:
  virtual ~HazardField() = default;
  virtual std::optional<HazardHit> hit_segment(Vec2 start, Vec2 end) const = 0;
  // True when any part of the disk touches a dangerous cell (touching counts).
  virtual bool hit_disk(Vec2 point, double radius) const = 0;
};

}  // namespace levels
