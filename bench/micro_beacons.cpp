// The work of one click on "Установить маяк": the new beacon's circle is
// checked and the shortest safe way out is searched, against a level with
// real artwork footprints and fissure masks and a field of authored beacons
// farther off. Cases: open ground, beside debris, beside a fissure, in a
// corner of the playable area, and walled in with no way out. It must stay a
// small multiple of FullScreenBlit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "core/settings.hpp"
#include "levels/level_format.hpp"
#include "levels/player_beacons.hpp"
#include "levels/prepared_level.hpp"

namespace {

using levels::Json;

Json object(const std::string& type, const std::string& id, double x, double y, Json extra) {
  Json out{{"id", id}, {"label", "Label " + id}, {"type", type}, {"position", {x, y}}};
  for (auto it = extra.begin(); it != extra.end(); ++it) out[it.key()] = it.value();
  return out;
}

// A 100 × 80 m level: debris west of the spawn, a fissure east of it, and a
// field of beacons in the south.
Json level_document() {
  Json objects = Json::array();
  objects.push_back(object("debris", "wreck", 30.0, 40.0, {{"size", 3.5}}));
  objects.push_back(object("fissure", "rift", 70.0, 40.0,
                           {{"artwork", "fissure"}, {"size", {3.0, 12.0}}, {"rotation_degrees", 90.0}}));
  // A ring of beacons at (40, 20) that leaves no way out: every direction is tried.
  for (int i = 0; i < 24; ++i) {
    const double a = 2 * 3.141592653589793 * i / 24;
    objects.push_back(object("beacon", "ring_" + std::to_string(i), 40.0 + 1.6 * std::cos(a), 20.0 + 1.6 * std::sin(a),
                             {{"size", 0.5}, {"collision_radius", 0.4}}));
  }
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 39; ++col)
      objects.push_back(object("beacon", "field_" + std::to_string(row) + "_" + std::to_string(col), 12.0 + 2.0 * col,
                               60.0 + 2.0 * row, {{"size", 0.5}, {"collision_radius", 0.4}}));
  return Json{{"schema", "hollowmere.level"},
              {"version", 3},
              {"id", "beacon_bench"},
              {"name", "Beacon bench"},
              {"world", {{"width", 100.0}, {"height", 80.0}}},
              {"camera", Json::object()},
              {"player",
               {{"spawn", {50.0, 40.0}},
                {"navigation_fix", {{"position", {50.0, 40.0}}, {"radius", 3.0}}},
                {"return_to_base", {{"position", {50.0, 40.0}}, {"radius", 4.0}}}}},
              {"bounds", {{"playable", {10.0, 10.0, 90.0, 70.0}}}},
              {"fall", Json::object()},
              {"objects", std::move(objects)}};
}

struct Scene {
  levels::LevelWorld world;
  std::shared_ptr<const levels::PreparedLevel> prepared;
  levels::HazardDiskQuery hazard;
};

const Scene& scene() {
  static const Scene built = [] {
    std::ostringstream log;
    auto* const console = std::cout.rdbuf(log.rdbuf());
    Scene s{levels::build_level_world(levels::level_from_dict(level_document())), nullptr, nullptr};
    s.prepared = levels::prepare_level(s.world);
    s.hazard = s.prepared->hazard_query();
    std::cout.rdbuf(console);
    return s;
  }();
  return built;
}

// Just short of where a beacon's circle would first touch something, walking
// from `from` in the direction `step`.
Vec2 beside(const Scene& s, Vec2 from, Vec2 step) {
  Vec2 p = from;
  while (levels::disk_free(p + step, 0.5, s.world.playable_bounds, s.world.obstacles, s.hazard)) p = p + step;
  return p;
}

void BeaconPlacement(benchmark::State& state) {
  const Scene& s = scene();
  const Vec2 step{0.01, 0.0};
  const Vec2 starts[] = {
      {50.0, 30.0},                   // open ground
      beside(s, {20.0, 40.0}, step),  // beside the debris, east of the player
      beside(s, {50.0, 40.0}, step),  // beside the fissure, east
      {89.4, 10.6},                   // the north-east corner
      {40.0, 20.0},                   // walled in: refused after every direction
  };
  const Vec2 start = starts[state.range(0)];
  const levels::BeaconItem item{"player_beacon_1", start, levels::BeaconState::On, 2.0, 0.5, {0.0, 0.0}, {0.5, 0.5}};
  const double r = settings::PLAYER_RADIUS;
  bool found = false;
  for (auto _ : state) {
    const auto beacon = levels::make_beacon_object(item);
    levels::check_beacon_location(s.world, *beacon, s.hazard);
    const auto exit = levels::find_exit(start, r, *beacon, s.world.playable_bounds, s.world.obstacles, s.hazard);
    found = exit.has_value();
    benchmark::DoNotOptimize(exit);
  }
  if (found != (state.range(0) != 4)) state.SkipWithError("unexpected answer");
}
BENCHMARK(BeaconPlacement)
    ->ArgName("open_debris_fissure_corner_walled")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
