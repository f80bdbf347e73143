#pragma once
// The magnetic field of the plain: a background level plus fifteen buried
// sources, the same for every level. The source table is part of the
// fingerprint of saved progress, so changing it refuses old saves.

#include <array>

#include "core/geometry.hpp"

namespace instruments {

struct MagneticSource {
  double x, y;    // world metres
  double peak;    // nanotesla above the background at the centre
  double width;   // standard deviation of the source's bell, metres
};

class MagneticField {
 public:
  static constexpr double BACKGROUND = 6.0;
  static constexpr std::array<MagneticSource, 15> SOURCES{{
      {102.5, 76.4, 122.0, 1.3}, {106.0, 78.5, 244.0, 0.8}, {108.0, 80.0, 130.0, 0.9},
      {111.0, 81.5, 258.0, 1.6}, {120.0, 73.0, 242.0, 2.4}, {91.0, 63.0, 265.0, 2.0},
      {80.0, 57.0, 234.0, 3.0},  {58.0, 132.0, 110.0, 2.2}, {67.0, 118.0, 180.0, 1.4},
      {60.0, 88.0, 250.0, 3.2},  {68.0, 65.0, 145.0, 1.8},  {112.0, 49.0, 220.0, 2.6},
      {131.0, 60.0, 270.0, 1.2}, {166.0, 110.0, 160.0, 2.0}, {165.0, 48.0, 240.0, 3.6},
  }};

  // Field strength at a world point, nanotesla.
  double strength(Vec2 point) const;
};

}  // namespace instruments
