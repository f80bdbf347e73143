// Loading a level of many beacons on a plain (the level levelgen writes):
// from the document's text to the world, the prepared level data and the
// angled renderer, with the reference points checked, as the game's start
// does before its first frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "beacon_field.hpp"
#include "core/asset_paths.hpp"
#include "core/run_mode.hpp"
#include "core/settings.hpp"
#include "levels/level_format.hpp"
#include "levels/prepared_level.hpp"
#include "rendering/angled_fissure_renderer.hpp"
#include "rendering/angled_renderer.hpp"
#include "rendering/scene_renderer.hpp"

namespace {

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_TenThousandBeacons(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  levelgen::BeaconField field;
  field.beacons = static_cast<int>(state.range(0));
  const std::string text = levelgen::beacon_field_document(field).dump();
  platform::Surface screen(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT);
  // The preparation's log lines would bury the results.
  std::ostringstream log;
  auto* const console = std::cout.rdbuf(log.rdbuf());
  for (auto _ : state) {
    const levels::Level level = levels::level_from_dict(platform::parse_json(text, "beacon field"));
    auto world = std::make_shared<levels::LevelWorld>(levels::build_level_world(level));
    auto prepared = levels::prepare_level(*world);
    auto player = std::make_shared<entities::LevelPlayer>(world->spawn, settings::PLAYER_SPEED, settings::PLAYER_RADIUS);
    rendering::AngledTopdownRenderer renderer({screen, world, player, prepared});
    levels::validate_reference_points(*world, player->radius, prepared->hazard_query());
    benchmark::DoNotOptimize(&renderer);
    log.str({});
  }
  std::cout.rdbuf(console);
  state.counters["objects"] = static_cast<double>(field.beacons);
  state.counters["peak_rss_mb"] = peak_rss_mb();
}
// The argument is the number of beacons; 1,000 shows how the cost grows.
BENCHMARK(BM_TenThousandBeacons)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// What --check prepares for the campaign with either view (0: angled, 1:
// perspective): the level, its world and gameplay data, and the renderer
// with nothing made for drawing. Large pictures come from the per-user
// picture cache after the first round, as in every check but the first.
void BM_CampaignCheck(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const auto kind = state.range(0) == 0 ? settings::RendererKind::AngledTopdown : settings::RendererKind::Perspective;
  const auto path = asset_paths::catalogue().MAPS_DIR / "campaign.level.json";
  platform::Surface screen(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT);
  std::ostringstream log;
  auto* const console = std::cout.rdbuf(log.rdbuf());
  core::PREPARE_DRAWING = false;
  for (auto _ : state) {
    auto world = std::make_shared<levels::LevelWorld>(levels::build_level_world(levels::load_level(path)));
    auto prepared = levels::prepare_level(*world);
    auto player = std::make_shared<entities::LevelPlayer>(world->spawn, settings::PLAYER_SPEED, settings::PLAYER_RADIUS);
    std::shared_ptr<const rendering::SceneAssets> assets;
    auto renderer = rendering::make_scene_renderer(kind, {screen, world, player, prepared}, assets);
    levels::validate_reference_points(*world, player->radius, prepared->hazard_query());
    benchmark::DoNotOptimize(renderer.get());
    log.str({});
  }
  core::PREPARE_DRAWING = true;
  std::cout.rdbuf(console);
}
BENCHMARK(BM_CampaignCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// The angled view's fissure tiles of the campaign's three fissures, cut
// anew each round from the prepared fissure layer.
void BM_CampaignFissureTiles(benchmark::State& state) {
  std::ostringstream log;
  auto* const console = std::cout.rdbuf(log.rdbuf());
  levels::LevelWorld world =
      levels::build_level_world(levels::load_level(asset_paths::catalogue().MAPS_DIR / "campaign.level.json"));
  const auto prepared = levels::prepare_level(world);
  for (auto _ : state) {
    rendering::AngledFissureRenderer tiles;
    tiles.prepare(prepared->fissures->layer);
    benchmark::DoNotOptimize(tiles.plain_tiles().data());
    log.str({});
  }
  std::cout.rdbuf(console);
}
BENCHMARK(BM_CampaignFissureTiles)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
