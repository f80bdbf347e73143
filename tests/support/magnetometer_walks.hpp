#pragma once
// Walking a magnetometer over the real field in frame-sized steps, with a
// clock the test advances, and the recording of a clean crossing.

#include <algorithm>
#include <cmath>

#include "instruments/magnetometer.hpp"

namespace fixtures {

// The isolated source at (131, 60): 270 nT, σ 1.2 m.
inline constexpr double SOURCE_X = 131.0, SOURCE_Y = 60.0;

struct MagnetometerWalker {
  double now = 100.0;
  Vec2 position;

  instruments::Magnetometer make() { return instruments::Magnetometer([this] { return now; }); }

  // A brisk 3.5 m/s at 60 frames a second; `each` runs after every frame.
  template <class Each = void (*)(const instruments::Magnetometer&)>
  void walk(instruments::Magnetometer& m, Vec2 to, Each each = [](const instruments::Magnetometer&) {}) {
    const Vec2 from = position, delta = to - from;
    const int steps = std::max(1, static_cast<int>(std::ceil(delta.length() / 0.058)));
    for (int i = 1; i <= steps; ++i) {
      const Vec2 next = from + delta * (static_cast<double>(i) / steps);
      m.update(next - position, next);
      position = next;
      now += 1.0 / 60.0;
      each(m);
    }
  }

  // East along y across the source: N two metres before its centre and N
  // again six metres after it.
  void record_crossing(instruments::Magnetometer& m, double y) {
    position = {SOURCE_X - 12.0, y};
    m.sync(position);
    walk(m, {SOURCE_X - 2.0, y});
    m.toggle_recording(position);
    walk(m, {SOURCE_X + 6.0, y});
    m.toggle_recording(position);
  }
};

}  // namespace fixtures
