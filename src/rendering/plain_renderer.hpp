#pragma once
// A plain top-down picture of the world: ground, obstacle circles, objects as
// discs and the player's disk, at the angled view's scale. It stands in until
// the artwork renderer takes over and stays useful as a debugging view.

#include <memory>

#include "entities/player.hpp"
#include "levels/level_world.hpp"
#include "rendering/scene_renderer.hpp"

namespace rendering {

class PlainRenderer : public SceneRenderer {
 public:
  PlainRenderer(std::shared_ptr<const levels::LevelWorld> world, std::shared_ptr<const entities::Player> player);

  std::shared_ptr<const levels::HazardField> fissures() const override { return nullptr; }
  void update(double dt, Vec2 direction) override;
  void draw(platform::Surface& screen, bool debug) override;
  void reset() override {}
  void toggle_logging() override { logging_ = !logging_; }

 private:
  std::shared_ptr<const levels::LevelWorld> world_;
  std::shared_ptr<const entities::Player> player_;
  bool logging_ = false;
};

}  // namespace rendering
