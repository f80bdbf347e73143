// The perspective view's crater pass on the campaign's widest crater, seen
// from its southern slope: the rasteriser's yardstick.
// The pass draws every visible crater's terrain and apron into its layers
// and blends them over the frame, as a frame crossing the crater does.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/asset_paths.hpp"
#include "core/settings.hpp"
#include "levels/level_format.hpp"
#include "levels/level_world.hpp"
#include "rendering/crater_meshes.hpp"
#include "rendering/ground_alpha.hpp"
#include "rendering/perspective_camera.hpp"
#include "rendering/perspective_renderer.hpp"

namespace {

void CraterPass(benchmark::State& state) {
  const auto restore = rendering::prepare_gameplay_craters();
  const levels::Level level = levels::load_level(asset_paths::catalogue().MAPS_DIR / "campaign.level.json");
  const levels::LevelWorld world = levels::build_level_world(level);
  const rendering::LevelVisuals visuals(world);
  const auto widest = std::max_element(world.crater_records.begin(), world.crater_records.end(),
                                       [](const auto& a, const auto& b) { return a->size.num() < b->size.num(); });
  if (widest == world.crater_records.end()) {
    state.SkipWithError("the campaign has no craters");
    return;
  }
  const auto& c = level.camera;
  rendering::PerspectiveCamera camera(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT, c.horizon_y.num(),
                                      c.focal_length.num(), c.height.num(), c.follow_distance.num(),
                                      c.near_distance.num());
  // Half-way from the centre to the southern rim: most of the bowl ahead.
  const Vec2 centre = (*widest)->position.pair();
  camera.follow({centre.x, centre.y + (*widest)->size.num() * 0.5});
  rendering::MultiCraterRenderer craters(rendering::crater_mesh_segments(), rendering::crater_mesh_radial_steps(),
                                         rendering::CRATER_APRON_FACTOR);
  platform::Surface screen(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT);
  screen.fill({90, 90, 90, 255});
  for (auto _ : state) {
    craters.draw(screen, camera, visuals.craters());
    benchmark::ClobberMemory();
  }
  restore();
}
BENCHMARK(CraterPass)->Unit(benchmark::kMillisecond);

}  // namespace
