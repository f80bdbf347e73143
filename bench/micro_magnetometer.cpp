// One magnetometer step that takes a new sample while the comparison runs
// against a full library: the work added to a frame every 0.25 m walked.
#include <benchmark/benchmark.h>

#include <cmath>

#include "instruments/magnetometer.hpp"

namespace {

// Twelve recorded bells of different widths and heights.
platform::Json full_library() {
  platform::Json samples = platform::Json::array();
  for (int i = 1; i <= 12; ++i) {
    platform::Json reference = platform::Json::array();
    const double sigma = 2.0 + 0.5 * i, height = 60.0 + 15.0 * i;
    for (int k = 0; k < 60; ++k) reference.push_back(6.0 + height * std::exp(-(k - 30.0) * (k - 30.0) / (2 * sigma * sigma)));
    samples.push_back({{"id", i}, {"name", "Аномалия " + std::to_string(i)}, {"reference", reference},
                       {"estimated_position", nullptr}});
  }
  return {{"version", 2}, {"selected_id", 1}, {"samples", samples}};
}

void MagnetometerUpdate(benchmark::State& state) {
  double now = 0.0;
  auto magnetometer = instruments::Magnetometer::from_data(full_library(), [&now] { return now; });
  // Back and forth across the cluster of sources north of the base, so the
  // window holds bells to analyse and score.
  Vec2 position{85.0, 78.0};
  magnetometer.sync(position);
  double direction = 1.0;
  for (auto _ : state) {
    if (position.x > 125.0) direction = -1.0;
    if (position.x < 85.0) direction = 1.0;
    const Vec2 step{0.25 * direction, 0.0};
    position = position + step;
    magnetometer.update(step, position);
    now += 0.07;
  }
  if (!magnetometer.comparing()) state.SkipWithError("the comparison is not running");
}
BENCHMARK(MagnetometerUpdate);

}  // namespace
