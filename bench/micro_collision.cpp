// Collision work of one frame spent pressing against artwork footprints:
// debris (solid pixel squares) and a hill (front line plus rear arc).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/settings.hpp"
#include "levels/collision_shapes.hpp"

namespace {

// A wreck-like debris mask of the recommended size: an irregular blob with
// ragged edges, notches and a few loose specks, 256 × 180 pixels on 3.5 m.
levels::DebrisMaskShape make_debris() {
  const int cols = 256, rows = 180;
  levels::SolidMask mask(cols, rows);
  std::mt19937 random(4);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double x = (c - 128.0) / 110.0, y = (r - 100.0) / 70.0;
      const double angle = std::atan2(y, x);
      const double rim = 1.0 + 0.12 * std::sin(7 * angle) + 0.06 * std::sin(19 * angle) + jitter(random);
      mask.at(c, r) = x * x + y * y < rim * rim && !(std::fabs(x - 0.3) < 0.08 && y > 0.2);
    }
  for (int i = 0; i < 40; ++i) mask.at(10 + i * 6 % 230, 5 + i % 7 * 2) = 1;
  return levels::DebrisMaskShape(mask, 3.5, {50, 50}, {0.5, 0.75}, {0, 0});
}

levels::HillShape make_hill() {
  const int cols = 240, rows = 160;
  platform::Image image(cols, rows);
  for (int x = 0; x < cols; ++x) {
    const int foot = rows - 1 - static_cast<int>(20 * std::fabs(std::sin(x / 37.0)));
    for (int y = 10 + x % 30; y <= foot; ++y) image.pixel(x, y)[3] = 255;
  }
  levels::RuntimeObject hill;
  hill.kind = levels::ObjectKind::Hill;
  hill.kind_name = "hill_small";
  hill.position = {50, 50};
  hill.radius = 3.0;
  hill.anchor = {0.5, 1.0};
  hill.hill_collision.back_height = 2.0;
  return levels::build_hill_shape(image, hill);
}

// Where a disk walking east along y first touches the footprint.
Vec2 contact(const levels::DebrisMaskShape& shape, double y, double radius) {
  Vec2 p{shape.left() - radius - 0.1, y};
  while (!shape.hits_disk(p, radius)) p.x += 1e-3;
  return p;
}

// The mover's correction loop for one obstacle in one pass: resolve until free.
template <class Shape>
Vec2 press(const Shape& shape, Vec2 p, double radius) {
  for (int i = 0; i < 8; ++i) {
    const auto freed = shape.resolve(p, radius);
    if (!freed) break;
    p = *freed;
  }
  return p;
}

void BM_DebrisResolveOnce(benchmark::State& state) {
  const auto shape = make_debris();
  const double r = settings::PLAYER_RADIUS;
  // Leaning into the west flank one frame's step deep, and (second argument)
  // standing in the middle of the wreck, as a bad saved position could.
  const Vec2 p = state.range(0) == 0 ? contact(shape, 49.6, r) + Vec2{settings::PLAYER_SPEED / 60.0, 0} : Vec2{50.0, 49.6};
  for (auto _ : state) benchmark::DoNotOptimize(shape.resolve(p, r));
  state.counters["edges"] = static_cast<double>(shape.edges().size());
}
BENCHMARK(BM_DebrisResolveOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole frame of walking east into the debris: the step, then up to four
// resolution passes; the last pass finds the disk free.
void BM_DebrisFramePressing(benchmark::State& state) {
  const auto shape = make_debris();
  const double r = settings::PLAYER_RADIUS;
  const Vec2 start = contact(shape, 49.6, r) - Vec2{1e-3, 0};
  const Vec2 step{settings::PLAYER_SPEED / 60.0, 0.0};
  for (auto _ : state) {
    Vec2 p = start + step;
    for (int pass = 0; pass < 4; ++pass) {
      const Vec2 q = press(shape, p, r);
      if (q == p) break;
      p = q;
    }
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_DebrisFramePressing)->Unit(benchmark::kMicrosecond);

void BM_DebrisHitsDisk(benchmark::State& state) {
  const auto shape = make_debris();
  const Vec2 p = contact(shape, 49.6, settings::PLAYER_RADIUS) + Vec2{0.05, 0};
  for (auto _ : state) benchmark::DoNotOptimize(shape.hits_disk(p, settings::PLAYER_RADIUS));
}
BENCHMARK(BM_DebrisHitsDisk);

void BM_HillResolveOnce(benchmark::State& state) {
  const auto shape = make_hill();
  const Vec2 p{50.0, *shape.front_y_at(50.0) + 0.3};
  for (auto _ : state) benchmark::DoNotOptimize(shape.resolve(p, settings::PLAYER_RADIUS));
  state.counters["vertices"] = static_cast<double>(shape.vertices().size());
}
BENCHMARK(BM_HillResolveOnce);

void BM_HillFramePressing(benchmark::State& state) {
  const auto shape = make_hill();
  const Vec2 start{50.0, *shape.front_y_at(50.0) + 0.46};
  for (auto _ : state) {
    Vec2 p = start + Vec2{0.0, -settings::PLAYER_SPEED / 60.0};
    for (int pass = 0; pass < 4; ++pass) {
      const Vec2 q = press(shape, p, settings::PLAYER_RADIUS);
      if (q == p) break;
      p = q;
    }
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_HillFramePressing)->Unit(benchmark::kMicrosecond);

}  // namespace
