#pragma once
// What every view's camera answers, whatever its projection.

#include <optional>

#include "core/geometry.hpp"

namespace rendering {

class SceneCamera {
 public:
  virtual ~SceneCamera() = default;
  // Screen point of a ground point; nothing where the view cannot show it.
  virtual std::optional<Vec2> screen_point(Vec2 ground) const = 0;
  // The world point the camera stands over.
  virtual Vec2 focus() const = 0;
};

}  // namespace rendering
