/*
 * Checks the two gauges of an outing, oxygen and dore_durability, through spending, the defeat
 * text and the saved form. One test drains oxygen by repeated consume calls and reads
 * defeat_reason as the gauges reach zero. Another feeds consume arguments it must refuse without
 * touching the gauge. The last sends values through to_data and from_data, then gives from_data
 * broken documents and compares the exact message of each exception.
 */
#include "campaign/outing_vitals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using campaign::OutingVitals;
using platform::Json;

TEST(OutingVitals, FifteenMinutesOfFreePlayUseUpTheOxygen) {
  OutingVitals vitals;
  EXPECT_FALSE(vitals.defeat_reason());
  // Each step costs 100 * (1/60) / 900, about 0.00185, so 54000 steps use up 100. Rounding builds
  // up over that many subtractions, hence the tolerance in the next check.
  for (int i = 0; i < 900 * 60; ++i) vitals.consume(1.0 / 60, 900);
  EXPECT_NEAR(vitals.oxygen, 0.0, 1e-6);
  vitals.consume(5.0, 900);  // never below zero
  EXPECT_EQ(vitals.oxygen, 0.0);
  EXPECT_EQ(vitals.defeat_reason(), "Кислород закончился");

  OutingVitals rover;
  rover.dore_durability = 0;
  EXPECT_EQ(rover.defeat_reason(), "Мак-о вышел из строя");
  rover.oxygen = 0;  // both gone: oxygen is named
  EXPECT_EQ(rover.defeat_reason(), "Кислород закончился");
}

TEST(OutingVitals, ConsumeRefusesBadArguments) {
  const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
  // Each pair breaks one rule: seconds may not be negative, full must be above zero, and both must
  // be finite.
  const std::pair<double, double> bad[] = {{-0.1, 900}, {1, 0}, {1, -5}, {nan, 900}, {1, inf}, {inf, 900}};
  for (auto [seconds, full] : bad) {
    OutingVitals vitals;
    try {
      vitals.consume(seconds, full);
      ADD_FAILURE() << seconds << " / " << full << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Некорректный расход ресурсов.");
    }
    // A refused call must leave the gauge at its starting 100, so the arguments have to be checked
    // before anything is subtracted.
    EXPECT_EQ(vitals.oxygen, 100.0);
  }
}

TEST(OutingVitals, PersistedFormRoundTripsAndBadValuesNameTheirMember) {
  OutingVitals vitals{42.5, 0.0};
  // Comparing the dumped text also fixes the member order and the 0.0 spelling, which comparing
  // parsed values would miss.
  EXPECT_EQ(vitals.to_data().dump(), R"({"oxygen":42.5,"dore_durability":0.0})");
  const Json data = vitals.to_data();
  const OutingVitals back = OutingVitals::from_data(&data);
  EXPECT_EQ(back.oxygen, 42.5);
  EXPECT_EQ(back.dore_durability, 0.0);

  // A null pointer and a JSON null both mean nothing was stored, and both give full gauges.
  const Json null;
  EXPECT_EQ(OutingVitals::from_data(nullptr).oxygen, 100.0);
  EXPECT_EQ(OutingVitals::from_data(&null).dore_durability, 100.0);
  // Both ends of the 0 to 100 range are accepted, as are whole numbers, and an unknown member is
  // ignored.
  const Json edges = {{"oxygen", 0}, {"dore_durability", 100}, {"extra", "ignored"}};
  EXPECT_EQ(OutingVitals::from_data(&edges).dore_durability, 100.0);

  struct Case {
    Json data;
    const char* message;
  };
  // Each row has one fault, so the message must name that member. Booleans and numeric strings are
  // refused rather than converted, and a missing member is reported like a bad one.
  const Case cases[] = {
      {Json::array({1, 2}), "Некорректные показатели вылазки."},
      {Json("text"), "Некорректные показатели вылазки."},
      {{{"oxygen", 100.0001}, {"dore_durability", 5}}, "Некорректный показатель: oxygen"},
      {{{"oxygen", -1}, {"dore_durability", 5}}, "Некорректный показатель: oxygen"},
      {{{"oxygen", true}, {"dore_durability", 5}}, "Некорректный показатель: oxygen"},
      {{{"oxygen", "50"}, {"dore_durability", 5}}, "Некорректный показатель: oxygen"},
      {{{"oxygen", std::nan("")}, {"dore_durability", 5}}, "Некорректный показатель: oxygen"},
      {{{"dore_durability", 5}}, "Некорректный показатель: oxygen"},
      {{{"oxygen", 5}, {"dore_durability", std::numeric_limits<double>::infinity()}},
       "Некорректный показатель: dore_durability"},
      {{{"oxygen", 5}, {"dore_durability", false}}, "Некорректный показатель: dore_durability"},
      {{{"oxygen", 5}, {"dore_durability", nullptr}}, "Некорректный показатель: dore_durability"},
  };
  for (const Case& c : cases) {
    try {
      OutingVitals::from_data(&c.data);
      ADD_FAILURE() << c.data.dump() << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.message) << c.data.dump();
    }
  }
}
