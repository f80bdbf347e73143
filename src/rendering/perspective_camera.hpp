#pragma once
// The walker's view: a camera a few metres above the ground, a fixed distance
// south of the player, looking due north toward the horizon.

#include <optional>
#include <vector>

#include "core/geometry.hpp"
#include "rendering/scene_camera.hpp"

namespace rendering {

// A world point with its height above the ground, metres.
struct WorldPoint {
  double x = 0, y = 0, z = 0;
};

class PerspectiveCamera final : public SceneCamera {
 public:
  PerspectiveCamera(int screen_width, int screen_height, double horizon_y, double focal_length, double height,
                    double follow_distance, double near_distance = 1.0);

  // Metres in front of the camera; the camera looks toward smaller y.
  double depth_of(double y) const { return position.y - y; }
  // Screen point of (x, y, height), rounded; nothing nearer than the near plane.
  std::optional<Vec2> project_point(double x, double y, double z) const;
  // Pixels per metre at the point's distance; nothing nearer than the near plane.
  std::optional<double> scale_at(double x, double y, double z) const;

  // A world polygon cut at the near plane (crossing edges cut where they
  // cross, all three coordinates interpolated) and projected, each point
  // rounded; empty when fewer than 3 points remain.
  std::vector<Vec2> project_polygon(const std::vector<WorldPoint>& points) const;
  // The same into `out`, which keeps its storage from call to call.
  void project_polygon(const std::vector<WorldPoint>& points, std::vector<Vec2>& out) const;

  void follow(Vec2 player) { position = {player.x, player.y + follow_distance}; }

  std::optional<Vec2> screen_point(Vec2 ground) const override { return project_point(ground.x, ground.y, 0.0); }
  Vec2 focus() const override { return position; }

  int screen_width;
  int screen_height;
  double horizon_y;
  double focal_length;
  double height;
  double follow_distance;
  double near_distance;
  Vec2 position;
};

}  // namespace rendering
