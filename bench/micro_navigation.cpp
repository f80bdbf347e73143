// The yardstick of every figure, and the navigation work of one frame on a
// short and on a very long route: recording must not get dearer as the route
// grows (it never shrinks during play).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "core/settings.hpp"
#include "navigation/inertial_navigation.hpp"
#include "navigation/route_history.hpp"
#include "platform/surface.hpp"

namespace {

void FullScreenBlit(benchmark::State& state) {
  platform::Surface screen(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT);
  platform::Surface frame(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT);
  frame.fill({90, 90, 90, 255});
  frame.set_opaque_copy();
  for (auto _ : state) {
    screen.blit(frame, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(FullScreenBlit);

// One frame of walking at the running speed: measure, update, record.
void RouteRecording(benchmark::State& state) {
  const auto points = static_cast<std::size_t>(state.range(0));
  // A route that winds back and forth over a field, as a long outing does.
  auto winding_route = [points] {
    navigation::RouteHistory route({0.0, 0.0}, settings::NAV_ROUTE_SAMPLE_DISTANCE);
    for (std::size_t i = 1; i < points; ++i) {
      const double t = static_cast<double>(i);
      route.record({std::fmod(t * 0.8, 400.0), std::floor(t * 0.8 / 400.0) * 2.0});
    }
    return route;
  };
  navigation::RouteHistory route = winding_route();
  // The route is rebuilt (untimed) once it has grown a tenth beyond its size,
  // so the figure stays that of a route of about the named length.
  const std::size_t allowance = std::max<std::size_t>(1000, points / 10);
  auto sensor = navigation::MovementSensor::from_settings();
  navigation::InertialNavigation nav(route.segments().back().back());
  const Vec2 step{settings::PLAYER_SPEED * settings::PLAYER_SPEED_BOOST / settings::FPS, 0.0};
  int frame = 0;
  for (auto _ : state) {
    const Vec2 actual = (++frame / 600) % 2 ? Vec2{-step.x, 0.0} : step;
    nav.update(sensor.measure(actual));
    route.record(nav.estimated_position());
    benchmark::DoNotOptimize(route.point_count());
    if (route.point_count() > points + allowance) {
      state.PauseTiming();
      route = winding_route();
      state.ResumeTiming();
    }
  }
  state.counters["points_at_end"] = static_cast<double>(route.point_count());
}
BENCHMARK(RouteRecording)->Arg(1000)->Arg(190000);

}  // namespace
