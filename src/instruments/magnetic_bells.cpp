/*
 * Finds complete bells in a window of field readings and scores how alike two of them are. analyse
 * works on a smoothed copy: a local peak must fall back to the edge level on both sides and climb
 * and fall only once, and its shape is then scaled to a common height and point count. similarity
 * compares two such descriptors, first by their height and width ratios, then by shape in both
 * directions. Nothing is kept between calls.
 */
#include "instruments/magnetic_bells.hpp"

#include <algorithm>
#include <cmath>

namespace instruments {

namespace {

// A bell needs room on both sides of its peak.
constexpr int MIN_BELL_SAMPLES = 9;
constexpr int MIN_EDGE_DISTANCE = 3;
// Edges are where the field has fallen back to a quarter of the height.
constexpr double EDGE_LEVEL = 0.25;
// A dip (or bump) on a flank deeper than this share of the height makes two
// bells, not one.
constexpr double MONOTONY_TOLERANCE = 0.2;

// Match windows: beyond these ratios the crossing is another anomaly.
constexpr double MIN_AMPLITUDE_RATIO = 0.55, MAX_AMPLITUDE_RATIO = 1.8;
constexpr double MIN_WIDTH_RATIO = 0.65, MAX_WIDTH_RATIO = 1.55;
constexpr double MAX_SHAPE_ERROR = 0.16;
constexpr double RATIO_WEIGHT = 0.2;
constexpr double SCORE_DECAY = 0.25;

// Where the straight line between samples a and b crosses `level`.
double crossing(const std::vector<double>& data, int a, int b, double level) {
  // Two equal samples would make the division below divide by zero; their line has no single
  // crossing, so the first index serves.
  if (std::fabs(data[b] - data[a]) < 1e-12) return a;
  return a + (level - data[a]) / (data[b] - data[a]) * (b - a);
}

// Each flank is walked against its running extreme. For a height of 100 the tolerance is 20: a
// climb that has reached 60 may sag to 40, while 39 rejects the bell.
bool single_climb_and_fall(const std::vector<double>& data, int left, int peak, int right, double amplitude) {
  const double tolerance = MONOTONY_TOLERANCE * amplitude;
  double highest = data[left];
  for (int i = left; i <= peak; ++i) {
    highest = std::max(highest, data[i]);
    if (data[i] < highest - tolerance) return false;
  }
  double lowest = data[peak];
  for (int i = peak; i <= right; ++i) {
    lowest = std::min(lowest, data[i]);
    if (data[i] > lowest + tolerance) return false;
  }
  return true;
}

double rms_difference(const std::vector<double>& a, const std::vector<double>& b, bool reverse_b) {
  const std::size_t n = a.size();
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double d = a[i] - b[reverse_b ? n - 1 - i : i];
    sum += d * d;
  }
  return std::sqrt(sum / static_cast<double>(n));
}

}  // namespace

std::vector<double> resample(const std::vector<double>& values, int count) {
  if (values.empty() || count < 1) return {};
  const auto n = static_cast<int>(values.size());
  if (n == 1 || count == 1) return std::vector<double>(static_cast<std::size_t>(count), values.front());
  std::vector<double> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double p = static_cast<double>(i) * (n - 1) / (count - 1);
    // The last point has p equal to n - 1, so without the cap values[j + 1] would read past the
    // end; capped, t becomes 1 and the last value comes out exactly.
    const int j = std::min(static_cast<int>(p), n - 2);
    const double t = p - j;
    out[static_cast<std::size_t>(i)] = values[j] * (1.0 - t) + values[j + 1] * t;
  }
  return out;
}

std::vector<double> smooth(const std::vector<double>& values) {
  const std::size_t n = values.size();
  if (n < 2) return values;
  std::vector<double> out(n);
  out[0] = (values[0] + values[1]) / 2.0;
  out[n - 1] = (values[n - 2] + values[n - 1]) / 2.0;
  for (std::size_t i = 1; i + 1 < n; ++i) out[i] = (values[i - 1] + values[i] + values[i + 1]) / 3.0;
  return out;
}

std::vector<BellDescriptor> analyse(const std::vector<double>& values, double step, double min_spread) {
  const auto n = static_cast<int>(values.size());
  if (n < MIN_BELL_SAMPLES) return {};
  const std::vector<double> data = smooth(values);
  const double baseline = *std::min_element(data.begin(), data.end());
  std::vector<BellDescriptor> out;
  for (int p = 3; p <= n - 4; ++p) {
    // A flat top counts once, at its first point.
    if (!(data[p] > data[p - 1] && data[p] >= data[p + 1])) continue;
    // With a baseline of 6 and a peak of 106 the amplitude is 100, the edges lie at 31 and the
    // half height at 56. The strict rise tested above keeps the amplitude above zero, so the later
    // division by it is defined.
    const double amplitude = data[p] - baseline;
    if (amplitude < min_spread) continue;
    const double edge = baseline + EDGE_LEVEL * amplitude;
    int left = -1, right = -1;
    for (int i = p - 1; i >= 0; --i)
      if (data[i] <= edge) {
        left = i;
        break;
      }
    for (int i = p + 1; i < n; ++i)
      if (data[i] <= edge) {
        right = i;
        break;
      }
    // A rising edge alone is no bell.
    if (left < 0 || right < 0) continue;
    if (p - left < MIN_EDGE_DISTANCE || right - p < MIN_EDGE_DISTANCE) continue;
    if (!single_climb_and_fall(data, left, p, right, amplitude)) continue;

    const double half = baseline + 0.5 * amplitude;
    // The edges lie below half height, so both searches find a sample. Its neighbour towards the
    // peak is still above half, and the crossing lies between the two.
    int li = left, ri = right;
    for (int i = p - 1; i >= left; --i)
      if (data[i] <= half) {
        li = i;
        break;
      }
    for (int i = p + 1; i <= right; ++i)
      if (data[i] <= half) {
        ri = i;
        break;
      }
    BellDescriptor bell;
    bell.left = left;
    bell.right = right;
    bell.peak = p;
    bell.baseline = baseline;
    bell.amplitude = amplitude;
    // Half-height crossings at 6.5 and 14.5 with a step of 0.25 give a width of 2 m.
    bell.width = (crossing(data, ri - 1, ri, half) - crossing(data, li, li + 1, half)) * step;
    bell.values.assign(values.begin() + left, values.begin() + right + 1);
    std::vector<double> shape;
    shape.reserve(static_cast<std::size_t>(right - left + 1));
    for (int i = left; i <= right; ++i) shape.push_back((data[i] - baseline) / amplitude);
    bell.normalised = resample(shape, BELL_SHAPE_POINTS);
    out.push_back(std::move(bell));
  }
  return out;
}

std::optional<BellMatch> similarity(const BellDescriptor& reference, const BellDescriptor& observed) {
  const double ar = observed.amplitude / reference.amplitude;
  const double wr = observed.width / reference.width;
  // As a negated range test this also refuses a NaN ratio, such as 0 over 0.
  if (!(ar >= MIN_AMPLITUDE_RATIO && ar <= MAX_AMPLITUDE_RATIO && wr >= MIN_WIDTH_RATIO && wr <= MAX_WIDTH_RATIO))
    return std::nullopt;
  if (reference.normalised.size() != observed.normalised.size() || reference.normalised.empty()) return std::nullopt;
  const double forward = rms_difference(reference.normalised, observed.normalised, false);
  const double backward = rms_difference(reference.normalised, observed.normalised, true);
  const double error = std::min(forward, backward);
  if (error > MAX_SHAPE_ERROR) return std::nullopt;
  const double shape_term = error / MAX_SHAPE_ERROR;
  // Logarithms treat a ratio and its inverse alike: 1 gives 0, 1.8 gives 1 and 1/1.8 gives -1,
  // which squaring makes equal.
  const double amplitude_term = std::log(ar) / std::log(MAX_AMPLITUDE_RATIO);
  const double width_term = std::log(wr) / std::log(MAX_WIDTH_RATIO);
  const double penalty = shape_term * shape_term + RATIO_WEIGHT * amplitude_term * amplitude_term +
                         RATIO_WEIGHT * width_term * width_term;
  BellMatch match;
  // A shape error at its limit with equal height and width gives a penalty of 1 and a score of 78;
  // identical bells have no penalty and score 100.
  match.score = static_cast<int>(std::nearbyint(100.0 * std::exp(-SCORE_DECAY * penalty)));
  match.reversed_overlay = backward < forward;
  match.shape_error = error;
  match.amplitude_ratio = ar;
  match.width_ratio = wr;
  return match;
}

}  // namespace instruments
