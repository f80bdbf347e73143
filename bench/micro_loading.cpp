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
#include "core/settings.hpp"
#include "levels/level_format.hpp"
#include "levels/prepared_level.hpp"
#include "rendering/angled_renderer.hpp"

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

}  // namespace
