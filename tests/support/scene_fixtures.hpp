#pragma once
// Scenes for the renderers' tests: the angled renderer over a world, with
// the level's gameplay data prepared first as the game builds it, and shapes
// that put a front line where a case wants it.

#include <memory>
#include <optional>

#include "levels/prepared_level.hpp"
#include "rendering/angled_renderer.hpp"

namespace fixtures {

// A front line at a fixed y across x 0..100, for draw-order cases.
class FlatFront : public levels::FootprintShape {
 public:
  explicit FlatFront(double y) : y_(y) {}
  bool hits_disk(platform::Vec2, double) const override { return false; }
  std::optional<platform::Vec2> resolve(platform::Vec2, double) const override { return std::nullopt; }
  double distance_to_solid(platform::Vec2) const override { return 1.0; }
  std::optional<double> front_y_at(double x) const override {
    return x >= 0 && x <= 100 ? std::optional<double>(y_) : std::nullopt;
  }

 private:
  double y_;
};


inline std::unique_ptr<rendering::AngledTopdownRenderer> angled_renderer(
    platform::Surface& screen, const std::shared_ptr<levels::LevelWorld>& world,
    const std::shared_ptr<const entities::Player>& player, const core::LoadingProgress& progress = nullptr) {
  auto prepared = levels::prepare_level(*world);
  return std::make_unique<rendering::AngledTopdownRenderer>(rendering::SceneInputs{screen, world, player, prepared},
                                                            nullptr, progress);
}

}  // namespace fixtures
