/*
 * Checks that a scanner discovers geological sites only while switched on and only within its
 * radius of the given position. An update takes elapsed seconds, a position and the caller's list
 * of sites, sets the discovered flags in that list, and also drives the notice text and its
 * countdown.
 */
#include "instruments/geological_scanner.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using instruments::GeologicalScanner;
using instruments::GeologicalSite;

TEST(GeologicalScannerTest, RefusesARangeThatIsNotPositive) {
  // NaN compares false with everything, so a check written as `radius <= 0` would let it through;
  // this case catches that.
  for (double radius : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    try {
      GeologicalScanner scanner(radius);
      ADD_FAILURE() << radius;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Scanner radius must be positive");
    }
  }
}

TEST(GeologicalScannerTest, StartsOffAndGTwiceTurnsItOffAgain) {
  GeologicalScanner scanner(8.0);
  EXPECT_FALSE(scanner.is_enabled());
  EXPECT_FALSE(scanner.view().enabled);
  scanner.toggle();
  EXPECT_TRUE(scanner.is_enabled());
  EXPECT_TRUE(scanner.view().enabled);
  EXPECT_EQ(scanner.view().radius, 8.0);
  scanner.toggle();
  EXPECT_FALSE(scanner.is_enabled());
}

TEST(GeologicalScannerTest, DiscoversSitesWithinRangeOnlyWhileOn) {
  GeologicalScanner scanner(8.0);
  // The distances from the origin are 8, just over 8 and 5, so a radius of 8 finds two of the
  // three.
  std::vector<GeologicalSite> sites{{{8.0, 0.0}}, {{0.0, 8.0 + 1e-9}}, {{3.0, 4.0}}};
  scanner.update(0.1, {0, 0}, sites);
  EXPECT_FALSE(sites[0].discovered);  // off: nothing is found
  scanner.toggle();
  scanner.update(0.1, {0, 0}, sites);
  EXPECT_TRUE(sites[0].discovered);  // exactly at the range
  EXPECT_FALSE(sites[1].discovered);
  EXPECT_TRUE(sites[2].discovered);
  EXPECT_EQ(scanner.notice(), "Обнаружено новых участков: 2");
  EXPECT_EQ(scanner.notice_time_left(), 4.0);

  // Already discovered sites are not counted again; one new site reads singular.
  scanner.update(1.0, {0, 1e-9}, sites);
  EXPECT_TRUE(sites[1].discovered);
  EXPECT_EQ(scanner.notice(), "Обнаружен новый геологический участок");
  scanner.update(1.5, {0, 0}, sites);
  // The previous update's find restarted the countdown at 4.0, and 4.0 - 1.5 leaves 2.5; without
  // the restart it would be 1.5.
  EXPECT_EQ(scanner.notice_time_left(), 2.5);
  scanner.update(10.0, {0, 0}, sites);
  EXPECT_EQ(scanner.notice_time_left(), 0.0);  // never below zero
}

TEST(GeologicalScannerTest, RestoreSetsTheSwitchAndClearsTheNotice) {
  GeologicalScanner scanner(8.0);
  std::vector<GeologicalSite> sites{{{1.0, 0.0}}};
  scanner.toggle();
  scanner.update(0.0, {0, 0}, sites);
  // Without a notice here, the emptiness check after the restore would prove nothing.
  ASSERT_FALSE(scanner.notice().empty());
  scanner.restore(false);
  EXPECT_FALSE(scanner.is_enabled());
  EXPECT_TRUE(scanner.notice().empty());
  EXPECT_EQ(scanner.notice_time_left(), 0.0);
  scanner.restore(true);
  EXPECT_TRUE(scanner.is_enabled());
}
