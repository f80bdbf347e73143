#pragma once
// The angled renderer over a world, with the level's gameplay data prepared
// first, as the game builds it.

#include <memory>

#include "levels/prepared_level.hpp"
#include "rendering/angled_renderer.hpp"

namespace fixtures {

inline std::unique_ptr<rendering::AngledTopdownRenderer> angled_renderer(
    platform::Surface& screen, const std::shared_ptr<levels::LevelWorld>& world,
    const std::shared_ptr<const entities::Player>& player, const core::LoadingProgress& progress = nullptr) {
  auto prepared = levels::prepare_level(*world);
  return std::make_unique<rendering::AngledTopdownRenderer>(rendering::SceneInputs{screen, world, player, prepared},
                                                            nullptr, progress);
}

}  // namespace fixtures
