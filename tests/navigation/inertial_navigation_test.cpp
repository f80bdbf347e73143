/*
 * Walks a simulated movement sensor and the position estimate fed by it, then compares the results
 * with worked formulas, fixed figures and a saved copy. The sensor turns a true step into a
 * measured one, whose error depends on the distance it has already travelled; the navigation adds
 * up the measured steps. The two keep separate state, so a save has to capture both and a load has
 * to restore both before the next step. Many comparisons are exact rather than approximate,
 * because a walk must continue identically after loading.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "navigation/inertial_navigation.hpp"
#include "progress/section_fields.hpp"

using navigation::InertialNavigation;
using navigation::MovementSensor;
using navigation::NavigationRecord;
using platform::Json;

namespace {

// The tests below rely on these settings lengthening a step by 2 % and swinging its heading by up
// to 4 degrees over a variation distance of 25.
MovementSensor default_sensor() { return MovementSensor::from_settings(); }

// A walk of frame-sized steps in changing directions, as a player makes them.
std::vector<Vec2> wandering_walk(int steps) {
  std::vector<Vec2> out;
  for (int i = 0; i < steps; ++i) {
    // The steps depend on nothing but the index, so two calls with the same count give identical
    // walks and a shorter walk is the beginning of a longer one.
    const double heading = 0.37 * i + std::sin(i * 0.011) * 2.0;
    // Steps 0, 7, 14 and so on have no length, as when the player stands still; the others run
    // from 0.05 to 0.09. Step 6, for example, is 0.05 + 0.01 * 1 = 0.06 long.
    const double length = (i % 7 == 0) ? 0.0 : 0.05 + 0.01 * (i % 5);
    out.push_back({length * std::cos(heading), length * std::sin(heading)});
  }
  return out;
}

// Both objects are taken by reference and advance together. The step must go through the sensor
// first: the navigation is given the measured step, not the true one.
void walk(MovementSensor& sensor, InertialNavigation& nav, const std::vector<Vec2>& steps) {
  for (Vec2 step : steps) nav.update(sensor.measure(step));
}

double degrees(Vec2 v) { return std::atan2(v.y, v.x) * 180.0 / std::numbers::pi; }

}  // namespace

TEST(MovementSensor, ZeroStepMeasuresExactlyZeroAndKeepsThePhase) {
  auto sensor = default_sensor();
  // A 3-4-5 step makes the travelled distance 5, so the check at the end can tell a kept phase
  // from one that was reset.
  sensor.measure({3.0, 4.0});
  const Vec2 zero = sensor.measure({0.0, 0.0});
  // The bits are compared because == treats +0.0 and −0.0 as equal and would let the wrong sign
  // through.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(zero.x), 0u);  // +0.0, not −0.0
  EXPECT_EQ(std::bit_cast<std::uint64_t>(zero.y), 0u);
  EXPECT_EQ(sensor.distance_travelled(), 5.0);
}

TEST(MovementSensor, OneMetreEastIsLengthenedAndTurnedByTheErrorAtItsMiddle) {
  auto sensor = default_sensor();
  const Vec2 measured = sensor.measure({1.0, 0.0});
  EXPECT_NEAR(measured.length(), 1.02, 1e-12);
  // The step runs from 0 to 1, so its middle lies at 0.5 and the turn is 4 * sin(0.02), about 0.08
  // degrees. Taking the error at the start would give 0, and at the end about 0.16.
  EXPECT_NEAR(degrees(measured), 4.0 * std::sin(0.5 / 25.0), 1e-12);
  EXPECT_NEAR(degrees(measured), 0.0800, 5e-5);
  // The sensor counts the true length, 1.0, and not the measured 1.02; its error phase runs on
  // this figure.
  EXPECT_EQ(sensor.distance_travelled(), 1.0);
}

TEST(MovementSensor, RefusesBadConstantsInOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double scale, heading, variation;
    const char* message;
  };
  // Rows with two bad constants pin the order of the checks: scale, then heading, then variation.
  // With {-1.0, nan, 0.0} all three are bad and the scale is the one reported.
  for (const Case& c : std::vector<Case>{{-1.0, 4.0, 25.0, "Invalid distance scale error"},
                                         {nan, 4.0, 25.0, "Invalid distance scale error"},
                                         {-1.0, nan, 0.0, "Invalid distance scale error"},
                                         {0.02, inf, 25.0, "Invalid heading error"},
                                         {0.02, nan, 0.0, "Invalid heading error"},
                                         {0.02, 4.0, 0.0, "Invalid variation distance"},
                                         {0.02, 4.0, -3.0, "Invalid variation distance"},
                                         {0.02, 4.0, inf, "Invalid variation distance"}}) {
    try {
      MovementSensor(c.scale, c.heading, c.variation);
      ADD_FAILURE() << c.message << " expected";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  // Just inside the limits: a scale error slightly above -1 leaves a positive length factor of
  // 0.001, a heading error of zero is allowed, and the variation distance need only be above zero.
  EXPECT_NO_THROW(MovementSensor(-0.999, 0.0, 1e-9));
}

TEST(InertialNavigation, SameWalkGivesTheSameEstimateBitForBit) {
  // The figures are fixed: a build that fuses or reorders the arithmetic
  // changes where every player's estimate ends up.
  auto sensor = default_sensor();
  InertialNavigation nav({50.0, 40.0});
  walk(sensor, nav, wandering_walk(20000));
  // Hexadecimal literals state the doubles to the last bit, and a mismatch is printed in the same
  // form so that the digits can be compared.
  EXPECT_EQ(nav.estimated_x, 0x1.2fafa8274b6fep+5) << std::hexfloat << nav.estimated_x;
  EXPECT_EQ(nav.estimated_y, 0x1.070b9b402293bp+5) << std::hexfloat << nav.estimated_y;
  // A rough check of the size: 17142 of the 20000 steps have length, 0.07 on average, which makes
  // about 1199.9 true and 1223.9 measured.
  EXPECT_EQ(nav.distance_since_fix, 0x1.31fc154c986d9p+10) << std::hexfloat << nav.distance_since_fix;
}

TEST(InertialNavigation, ErrorGrowsWithDistanceAndAFixSetsItRight) {
  auto sensor = default_sensor();
  InertialNavigation nav({0, 0});
  for (int i = 0; i < 10; ++i) nav.update(sensor.measure({1.0, 0.0}));
  EXPECT_NEAR(nav.distance_since_fix, 10 * 1.02, 1e-12);
  for (int i = 0; i < 10; ++i) nav.update(sensor.measure({-1.0, 0.0}));
  // Out and back is turned by different angles: the phase moved on.
  EXPECT_GT(distance(nav.estimated_position(), {0, 0}), 0.01);
  // Distance since the last position fix adds up measured lengths whatever their direction, so
  // going out and back gives 20.4 although the estimate is almost where it began.
  EXPECT_NEAR(nav.distance_since_fix, 20 * 1.02, 1e-12);

  // A position fix replaces the estimate outright and starts the measured distance again from
  // zero.
  nav.correct_position({7.0, -3.0});
  EXPECT_EQ(nav.estimated_position(), (Vec2{7.0, -3.0}));
  EXPECT_EQ(nav.distance_since_fix, 0.0);
  EXPECT_EQ(sensor.distance_travelled(), 20.0);  // the fix leaves the sensor alone
}

TEST(InertialNavigation, SaveAndLoadContinueTheHeadingErrorExactly) {
  const auto walk_before = wandering_walk(3000);
  const auto walk_after = wandering_walk(5000);

  auto sensor = default_sensor();
  InertialNavigation nav({12.0, 34.0});
  walk(sensor, nav, walk_before);
  // The record goes through JSON text, not just a Json value, so digits lost in writing or parsing
  // a number would show up in the exact comparisons below.
  const std::string saved = NavigationRecord::capture(nav, sensor).to_data().dump();

  // The uninterrupted walk...
  walk(sensor, nav, walk_after);
  // ...against a load into a fresh game and the same steps.
  auto restored_sensor = default_sensor();
  const auto record = NavigationRecord::from_data(Json::parse(saved));
  InertialNavigation restored = record.navigation();
  // The record rebuilds the navigation but the sensor must be given its distance separately, and
  // before it measures again. Otherwise the heading error would restart from phase zero and the
  // two walks would drift apart.
  restored_sensor.set_distance_travelled(record.sensor_distance);
  walk(restored_sensor, restored, walk_after);

  EXPECT_EQ(restored.estimated_position(), nav.estimated_position());
  EXPECT_EQ(restored.distance_since_fix, nav.distance_since_fix);
  EXPECT_EQ(restored_sensor.distance_travelled(), sensor.distance_travelled());
}

TEST(NavigationRecord, RefusesMalformedSectionsWithTheirMessages) {
  // The whole numbers 1 and 0 are deliberate: integers are accepted where reals are expected.
  const Json good = Json::parse(R"({"estimated_position": [1, 2.5], "distance_since_fix": 0, "sensor_distance": 3.5})");
  const auto record = NavigationRecord::from_data(good);
  EXPECT_EQ(record.estimated_position, (Vec2{1.0, 2.5}));
  EXPECT_EQ(record.sensor_distance, 3.5);

  struct Case {
    const char* key;
    Json value;
    const char* message;
  };
  // A position that isn't a list of exactly two gets one message, and a list of two with a bad
  // element gets another. Booleans are refused rather than read as 0 or 1, and a distance must be
  // finite and not negative.
  for (const Case& c : std::vector<Case>{
           {"estimated_position", Json::array({1.0}), "Положение на планшете: нужны две координаты"},
           {"estimated_position", Json::array({1.0, 2.0, 3.0}), "Положение на планшете: нужны две координаты"},
           {"estimated_position", "1, 2", "Положение на планшете: нужны две координаты"},
           {"estimated_position", Json::array({true, 2.0}), "Положение на планшете: координаты должны быть конечными числами"},
           {"estimated_position", Json::array({1.0, "2"}), "Положение на планшете: координаты должны быть конечными числами"},
           {"distance_since_fix", -0.5, "Путь после привязки: некорректное расстояние"},
           {"distance_since_fix", false, "Путь после привязки: некорректное расстояние"},
           {"distance_since_fix", nullptr, "Путь после привязки: некорректное расстояние"},
           {"sensor_distance", std::numeric_limits<double>::infinity(), "Путь датчика: некорректное расстояние"},
       }) {
    // Starting from a fresh copy of the good section leaves the replaced key as the one possible
    // cause of the refusal. Infinity is set as a value because JSON text can't express it.
    Json data = good;
    data[c.key] = c.value;
    try {
      NavigationRecord::from_data(data);
      ADD_FAILURE() << c.message << " expected";
    } catch (const progress::SectionError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  Json missing = good;
  missing.erase("sensor_distance");
  EXPECT_THROW(NavigationRecord::from_data(missing), progress::SectionError);
  try {
    // A section that isn't an object at all has its own message, separate from those about its
    // keys.
    NavigationRecord::from_data(Json::array());
    ADD_FAILURE();
  } catch (const progress::SectionError& error) {
    EXPECT_STREQ(error.what(), "Нет данных навигации");
  }
}
