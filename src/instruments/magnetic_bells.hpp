#pragma once
// Bells in a series of field samples. An anomaly crossed on foot shows as a
// rise to a peak and a fall back; these functions find complete single bells
// in a window of samples and score how alike two bells are. The score is
// tolerant to how strongly the anomaly was crossed (passing to one side gives
// a weaker, wider bell) and to the direction of travel (a bell crossed the
// other way is the same bell reversed). Nothing here knows where anything is:
// recognition rests on the shape of the readings alone.

#include <optional>
#include <vector>

namespace instruments {

inline constexpr int BELL_SHAPE_POINTS = 48;

struct BellDescriptor {
  int left = 0;   // index of the left edge in the analysed window
  int right = 0;  // index of the right edge
  int peak = 0;   // index of the peak
  double baseline = 0.0;   // lowest smoothed value of the whole window
  double amplitude = 0.0;  // smoothed peak minus the baseline
  double width = 0.0;      // full width at half maximum, metres
  std::vector<double> values;      // raw samples from left to right, both included
  std::vector<double> normalised;  // smoothed shape scaled to 0..1, resampled to 48 points
};

struct BellMatch {
  int score = 0;  // 0..100, 100 for identical bells
  bool reversed_overlay = false;  // fits better reversed: crossed the other way
  double shape_error = 0.0;
  double amplitude_ratio = 0.0;  // observed / reference
  double width_ratio = 0.0;      // observed / reference
};

// Linear resampling to `count` points; the ends are kept exactly.
std::vector<double> resample(const std::vector<double>& values, int count);
// Three-point moving mean; the ends average with their one neighbour.
std::vector<double> smooth(const std::vector<double>& values);
// The complete single bells of a window, in the order of their peaks. `step`
// is the distance between samples in metres, `min_spread` the least amplitude.
std::vector<BellDescriptor> analyse(const std::vector<double>& values, double step = 0.25, double min_spread = 6.0);
// How alike two bells are; nothing when they are too different to be the
// same anomaly.
std::optional<BellMatch> similarity(const BellDescriptor& reference, const BellDescriptor& observed);

}  // namespace instruments
