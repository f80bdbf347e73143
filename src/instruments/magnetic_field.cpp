/*
 * Adds to the constant background a Gaussian bump from each source, which reaches its full peak
 * only at the source's centre.
 */
#include "instruments/magnetic_field.hpp"

#include <cmath>

namespace instruments {

double MagneticField::strength(Vec2 point) const {
  double total = BACKGROUND;
  for (const MagneticSource& source : SOURCES) {
    const double dx = point.x - source.x, dy = point.y - source.y;
    total += source.peak * std::exp(-(dx * dx + dy * dy) / (2.0 * source.width * source.width));
  }
  return total;
}

}  // namespace instruments
