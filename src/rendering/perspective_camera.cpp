/*
 * Turns world positions into screen positions for a camera looking toward smaller y. Each
 * projection takes the depth from depth_of() and divides by it, so points nearer than
 * near_distance are refused or, for polygons, cut away. near_distance must therefore be above
 * zero.
 */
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
  // With a screen 800 wide, focal length 600 and depth 10, a point 2 m to the right lands on
  // column 400 + 120 = 520. For a horizon at 200 and a camera 3 m up, its ground row is 200 + 180
  // = 380.
  return Vec2{std::nearbyint(screen_width / 2.0 + focal_length * (x - position.x) / depth),
              std::nearbyint(horizon_y + focal_length * (height - z) / depth)};
}

std::optional<double> PerspectiveCamera::scale_at(double, double y, double) const {
  const double depth = depth_of(y);
  if (depth < near_distance) return std::nullopt;
  return focal_length / depth;
}

std::vector<Vec2> PerspectiveCamera::project_polygon(const std::vector<WorldPoint>& points) const {
  std::vector<Vec2> out;
  out.reserve(points.size() + 2);
  project_polygon(points, out);
  return out;
}

void PerspectiveCamera::project_polygon(const std::vector<WorldPoint>& points, std::vector<Vec2>& out) const {
  out.clear();
  // Camera space: (x across, depth ahead, height); each kept point is
  // projected as it is kept.
  const auto project = [this](const WorldPoint& p) {
    return Vec2{std::nearbyint(screen_width / 2.0 + focal_length * p.x / p.y),
                std::nearbyint(horizon_y + focal_length * (height - p.z) / p.y)};
  };
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const WorldPoint& a = points[i];
    const WorldPoint& b = points[(i + 1) % n];
    const WorldPoint ca{a.x - position.x, depth_of(a.y), a.z};
    const WorldPoint cb{b.x - position.x, depth_of(b.y), b.z};
    const bool a_in = ca.y >= near_distance, b_in = cb.y >= near_distance;
    if (a_in) out.push_back(project(ca));
    // One end is kept and the other is not, so the depths differ and the division is defined. With
    // the plane at 1 and depths 3 and −1, t is −2 / −4 = 0.5.
    if (a_in != b_in) {
      const double t = (near_distance - ca.y) / (cb.y - ca.y);
      out.push_back(project({ca.x + (cb.x - ca.x) * t, near_distance, ca.z + (cb.z - ca.z) * t}));
    }
  }
  if (out.size() < 3) out.clear();
}

}  // namespace rendering
