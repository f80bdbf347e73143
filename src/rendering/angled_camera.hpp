#pragma once
// The fixed orthographic "angled top-down" projection: the ground seen from
// above at a slant, so north-south distances shrink on screen and heights
// lift points upward.

#include <cmath>

#include "core/geometry.hpp"
#include "core/settings.hpp"
#include "rendering/scene_camera.hpp"

namespace rendering {

class AngledTopdownCamera final : public SceneCamera {
 public:
  AngledTopdownCamera(int screen_width, int screen_height, Vec2 position)
      : screen_width(screen_width), screen_height(screen_height), position(position) {}

  // Unrounded screen point of a ground point.
  Vec2 project(Vec2 world) const {
    return {(world.x - position.x) * settings::PIXELS_PER_METER + screen_width * 0.5,
            (world.y - position.y) * settings::PIXELS_PER_METER * settings::GROUND_Y_SCALE + screen_height * 0.5};
  }

  // Pixels a point rises per metre of height.
  static double vertical_scale() {
    return settings::PIXELS_PER_METER * std::sqrt(1.0 - settings::GROUND_Y_SCALE * settings::GROUND_Y_SCALE);
  }

  void follow(Vec2 target) { position = target; }

  std::optional<Vec2> screen_point(Vec2 ground) const override { return project(ground); }
  Vec2 focus() const override { return position; }

  int screen_width;
  int screen_height;
  Vec2 position;
};

}  // namespace rendering
