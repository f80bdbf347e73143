// One frame of the open navigation tablet over a route as long as a save may
// hold (about 150 km). The tablet draws the route in place every frame, so
// its cost must stay a small multiple of FullScreenBlit however long the
// route grows: at the usual zoom most of the route is off the map, zoomed
// out a dense part of it is on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "core/settings.hpp"
#include "navigation/route_history.hpp"
#include "platform/surface.hpp"
#include "ui/navigation_tablet.hpp"

namespace {

// Walks back and forth over a field 400 m wide in rows 2 m apart, one
// sample every 0.8 m, with one fix half way, so an earlier and a current
// segment are drawn.
navigation::RouteHistory winding_route(std::size_t points) {
  auto at = [](std::size_t i) {
    const double t = static_cast<double>(i) * 0.8;
    const double row = std::floor(t / 402.0), along = t - row * 402.0;
    const double x = std::min(along, 400.0), y = row * 2.0 + std::max(0.0, along - 400.0);
    return Vec2{static_cast<long long>(row) % 2 ? 400.0 - x : x, y};
  };
  navigation::RouteHistory route(at(0), settings::NAV_ROUTE_SAMPLE_DISTANCE);
  for (std::size_t i = 1; route.point_count() < points; ++i) {
    if (route.point_count() == points / 2) route.start_new_segment(at(i - 1), at(i));
    route.record(at(i));
  }
  return route;
}

void draw_tablet(benchmark::State& state, double zoom) {
  const auto points = static_cast<std::size_t>(state.range(0));
  const navigation::RouteHistory route = winding_route(points);
  platform::Surface screen(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT);
  screen.fill({90, 90, 90, 255});
  ui::NavigationTablet tablet(ui::make_font(settings::UI_FONT_SIZE), ui::make_font(settings::UI_TITLE_SIZE));
  tablet.clock = [] { return 0.0; };  // one diagnostic line, not one per 2 s of benchmarking
  tablet.map_center = Vec2{200.0, 300.0};
  tablet.zoom(zoom);
  tablet.open();
  const Vec2 estimate = route.segments().back().back();
  for (auto _ : state) {
    tablet.draw(screen, {200.0, 300.0}, estimate, 1234.5, &route);
    benchmark::ClobberMemory();
  }
  state.counters["points"] = static_cast<double>(route.point_count());
}

void TabletDraw(benchmark::State& state) { draw_tablet(state, 1.0); }
BENCHMARK(TabletDraw)->Arg(200000);

// The widest view: some 40000 points of the route on the map at once.
void TabletDrawZoomedOut(benchmark::State& state) { draw_tablet(state, 4.0); }
BENCHMARK(TabletDrawZoomedOut)->Arg(200000);

}  // namespace
