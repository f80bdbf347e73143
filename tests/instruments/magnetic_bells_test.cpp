/*
 * Checks how bell-shaped peaks are found in a series of magnetic readings and how two of them are
 * compared. Synthetic Gaussian series go through analyse, which yields one descriptor per accepted
 * bell; similarity then takes two descriptors and gives either a score with a direction flag or no
 * match. Some comparisons edit a copied descriptor instead of the readings, so that a single term
 * changes at a time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "instruments/magnetic_bells.hpp"

using namespace instruments;

namespace {

// A bell of `samples` readings over a flat background: a Gaussian of the
// given height and width (in samples) centred at `centre`, optionally skewed
// so that it is not symmetric.
std::vector<double> bell_series(int samples, double centre, double height, double sigma, double skew = 0.0,
                                double background = 10.0) {
  std::vector<double> out;
  for (int i = 0; i < samples; ++i) {
    const double x = i - centre;
    // Only the side after the centre is widened, and both halves reach the full height at x = 0,
    // so the skewed curve has no jump.
    const double s = sigma * (x > 0 ? 1.0 + skew : 1.0);
    out.push_back(background + height * std::exp(-x * x / (2 * s * s)));
  }
  return out;
}

std::vector<double> added(std::vector<double> a, const std::vector<double>& b, double background = 10.0) {
  // Both series already contain the background, so one copy is taken off to keep the sum from
  // counting it twice. `b` must be at least as long as `a`.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i] - background;
  return a;
}

BellDescriptor only_bell(const std::vector<double>& values) {
  const auto bells = analyse(values);
  // ASSERT_EQ cannot be used in a function that returns a value, so the test runs on after a
  // failure and the empty case must be handled before front() is called.
  EXPECT_EQ(bells.size(), 1u);
  return bells.empty() ? BellDescriptor{} : bells.front();
}

}  // namespace

TEST(MagneticBells, ResampleAndSmooth) {
  EXPECT_EQ(resample({0.0, 10.0}, 3), (std::vector<double>{0.0, 5.0, 10.0}));
  EXPECT_EQ(resample({7.0}, 4), (std::vector<double>{7.0, 7.0, 7.0, 7.0}));
  EXPECT_EQ(resample({1.0, 2.0, 3.0}, 1), (std::vector<double>{1.0}));
  EXPECT_TRUE(resample({}, 5).empty());
  EXPECT_TRUE(resample({1.0, 2.0}, 0).empty());
  const auto long_one = resample({3.0, 1.0, 4.0, 1.0, 5.0}, 48);
  EXPECT_EQ(long_one.front(), 3.0);
  EXPECT_EQ(long_one.back(), 5.0);
  // Each value becomes the mean of itself and its neighbours, and the ends average just two: (0 +
  // 3) / 2 = 1.5, then (0 + 3 + 6) / 3 = 3.
  EXPECT_EQ(smooth({0.0, 3.0, 6.0, 0.0}), (std::vector<double>{1.5, 3.0, 3.0, 3.0}));
}

TEST(MagneticBells, OneCompleteBellIsDescribed) {
  const auto values = bell_series(40, 20.0, 100.0, 3.0);
  const BellDescriptor bell = only_bell(values);
  EXPECT_EQ(bell.peak, 20);
  EXPECT_LT(bell.left, 20 - 3);
  EXPECT_GT(bell.right, 20 + 3);
  // `right` is the index of the bell's last reading, not one past it, hence the + 1 for the end
  // iterator.
  EXPECT_EQ(bell.values, std::vector<double>(values.begin() + bell.left, values.begin() + bell.right + 1));
  ASSERT_EQ(bell.normalised.size(), 48u);
  EXPECT_NEAR(*std::max_element(bell.normalised.begin(), bell.normalised.end()), 1.0, 0.05);
  // Full width at half maximum of a Gaussian: 2.355 σ, in metres of 0.25 m samples
  // (smoothing widens it a little).
  EXPECT_NEAR(bell.width, 2.355 * 3.0 * 0.25, 0.15);
  EXPECT_NEAR(bell.baseline, 10.0, 1e-6);
}

TEST(MagneticBells, WhatIsNoSingleBell) {
  struct Case {
    const char* what;
    std::vector<double> values;
    std::size_t bells;
  };
  std::vector<double> rising;
  for (int i = 0; i < 30; ++i) rising.push_back(10.0 + i * i * 0.5);
  std::vector<double> eight = bell_series(8, 4.0, 100.0, 1.0);
  // Midway, at sample 20, each bell is two sigmas from its centre and adds about 13.5, so the sum
  // falls to about 27 above the background between peaks of about 100.
  const auto doubled = added(bell_series(40, 15.0, 100.0, 2.5), bell_series(40, 25.0, 100.0, 2.5));
  const auto separated = added(bell_series(60, 15.0, 100.0, 2.0), bell_series(60, 45.0, 80.0, 2.0));
  // In a series of 30 the last index is 29, so a centre at 28 leaves one reading after the peak,
  // and a centre at 1 leaves one before it.
  for (const Case& c : std::vector<Case>{
           {"eight values", eight, 0},
           {"rising to the end", rising, 0},
           {"peak two samples from the end", bell_series(30, 28.0, 100.0, 3.0), 0},
           {"peak two samples from the start", bell_series(30, 1.0, 100.0, 3.0), 0},
           {"a dip of more than a fifth on the flank", doubled, 0},
           {"two well separated bells", separated, 2},
           {"amplitude just under the least spread", bell_series(40, 20.0, 5.95, 3.0), 0},
           {"amplitude just over it", bell_series(40, 20.0, 6.3, 3.0), 1},
       })
    EXPECT_EQ(analyse(c.values).size(), c.bells) << c.what;
}

TEST(MagneticBells, LikenessToleratesStrengthAndDirection) {
  // The skew makes the falling side 1.6 times as wide as the rising one (sigma 4.0 against 2.5). A
  // symmetric bell would look the same in both directions and could not test the reversed flag.
  const auto skewed = bell_series(50, 22.0, 100.0, 2.5, 0.6);
  const BellDescriptor reference = only_bell(skewed);

  const auto self = similarity(reference, reference);
  ASSERT_TRUE(self);
  EXPECT_EQ(self->score, 100);
  EXPECT_FALSE(self->reversed_overlay);

  std::vector<double> reversed(skewed.rbegin(), skewed.rend());
  const auto backward = similarity(reference, only_bell(reversed));
  ASSERT_TRUE(backward);
  EXPECT_EQ(backward->score, 100);
  EXPECT_TRUE(backward->reversed_overlay);

  // The same shape and width, stronger or weaker: only the amplitude term counts.
  for (double factor : {1.8, 0.55}) {
    BellDescriptor scaled = reference;
    scaled.amplitude *= factor;
    const auto match = similarity(reference, scaled);
    ASSERT_TRUE(match) << factor;
    EXPECT_EQ(match->score, 95) << factor;
  }
  BellDescriptor too_strong = reference;
  // At 1.8 times the strength the match loses only 5 points, but just past that there is no match
  // at all rather than a lower score.
  too_strong.amplitude *= 1.81;
  EXPECT_FALSE(similarity(reference, too_strong));
  BellDescriptor too_wide = reference;
  too_wide.width *= 1.56;
  EXPECT_FALSE(similarity(reference, too_wide));

  // A weaker, wider crossing of the same anomaly (passing to one side) still matches.
  const auto aside = similarity(reference, only_bell(bell_series(50, 22.0, 70.0, 3.0, 0.6)));
  // The height ratio here is 0.7 and the sigma ratio 1.2, both inside the limits tried above.
  ASSERT_TRUE(aside);
  EXPECT_GE(aside->score, 80);
}

TEST(MagneticBells, ShapeErrorLimit) {
  BellDescriptor reference;
  reference.amplitude = 50.0;
  reference.width = 2.0;
  reference.normalised.assign(48, 0.0);
  BellDescriptor observed = reference;
  // With both profiles flat, the difference is 0.16 at each of the 48 points, so averaging cannot
  // change it. Amplitude and width are equal, so the 22 points lost come from shape alone.
  observed.normalised.assign(48, 0.16);
  const auto at_limit = similarity(reference, observed);
  ASSERT_TRUE(at_limit) << "shape error " << 0.16;
  EXPECT_EQ(at_limit->score, 78);
  observed.normalised.assign(48, 0.1601);
  EXPECT_FALSE(similarity(reference, observed));
}
