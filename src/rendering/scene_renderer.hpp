#pragma once
// What the level game needs from a scene renderer. Both the angled top-down
// view and the perspective view meet it.

#include <memory>

#include "core/geometry.hpp"
#include "levels/hazards.hpp"
#include "platform/surface.hpp"

namespace rendering {

class SceneRenderer {
 public:
  virtual ~SceneRenderer() = default;
  // The fissure layer: movement hazards and the reference-point disk test.
  // Null when the level's fissures are not prepared by this renderer.
  virtual std::shared_ptr<const levels::HazardField> fissures() const = 0;
  virtual void update(double dt, Vec2 direction) = 0;
  virtual void draw(platform::Surface& screen, bool debug) = 0;
  virtual void reset() = 0;
  // Switches the renderer's diagnostics; false when it has none.
  virtual bool toggle_logging() = 0;
  virtual void toggle_danger() { show_danger = !show_danger; }
  // Drops an object's picture, e.g. when debris is collected.
  virtual void drop_billboard(const std::string& /*object_id*/) {}

  bool show_danger = false;
};

}  // namespace rendering
