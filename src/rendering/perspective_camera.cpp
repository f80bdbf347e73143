#include "rendering/perspective_camera.hpp"

#include <cmath>

namespace rendering {

PerspectiveCamera::PerspectiveCamera(int screen_width, int screen_height, double horizon_y, double focal_length,
                                     double height, double follow_distance, double near_distance)
    : screen_width(screen_width),
      screen_height(screen_height),
      horizon_y(horizon_y),
      focal_length(focal_length),
      height(height),
      follow_distance(follow_distance),
      near_distance(near_distance) {}

std::optional<Vec2> PerspectiveCamera::project_point(double x, double y, double z) const {
  const double depth = depth_of(y);
  if (depth < near_distance) return std::nullopt;
  return Vec2{std::nearbyint(screen_width / 2.0 + focal_length * (x - position.x) / depth),
              std::nearbyint(horizon_y + focal_length * (height - z) / depth)};
}

std::optional<double> PerspectiveCamera::scale_at(double, double y, double) const {
  const double depth = depth_of(y);
  if (depth < near_distance) return std::nullopt;
  return focal_length / depth;
}

}  // namespace rendering
