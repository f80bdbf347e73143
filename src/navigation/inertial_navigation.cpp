/*
 * Turns true steps into distorted measured ones, sums measured steps into a position estimate, and
 * converts the state to and from JSON. The sensor and the estimate do not call each other; the
 * measured step has to be passed from one to the other. They also count different distances: the
 * sensor counts true metres, which set the phase of its heading error, and the estimate counts
 * measured metres since the last fix. A record holds both, because the drift could not continue
 * unchanged without the sensor's phase.
 */
#include "navigation/inertial_navigation.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "core/settings.hpp"
#include "progress/section_fields.hpp"

namespace navigation {

MovementSensor::MovementSensor(double scale_error, double heading_error_degrees, double variation_distance) {
  // At -1 a step would shrink to nothing, and below that it would point backwards.
  if (!std::isfinite(scale_error) || scale_error <= -1.0) throw std::invalid_argument("Invalid distance scale error");
  if (!std::isfinite(heading_error_degrees)) throw std::invalid_argument("Invalid heading error");
  if (!std::isfinite(variation_distance) || variation_distance <= 0.0)
    throw std::invalid_argument("Invalid variation distance");
  scale_error_ = scale_error;
  heading_error_ = heading_error_degrees * std::numbers::pi / 180.0;
  variation_distance_ = variation_distance;
}

MovementSensor MovementSensor::from_settings() {
  return MovementSensor(settings::NAV_DISTANCE_SCALE_ERROR, settings::NAV_HEADING_ERROR_DEGREES,
                        settings::NAV_HEADING_VARIATION_DISTANCE);
}

Vec2 MovementSensor::measure(Vec2 actual_delta) {
  const double dx = actual_delta.x, dy = actual_delta.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0.0) return {0.0, 0.0};
  // The error is taken at the middle of the step, so splitting a walk into
  // shorter frames barely changes where it ends.
  const double s = distance_travelled_ + d / 2.0;
  // The angle swings between plus and minus heading_error_, with a full cycle after 2π times
  // variation_distance_ metres. After 10 m, a step of (3, 4) is 5 m long, so the sine is taken at
  // 12.5 m and the count then moves to 15.
  const double a = heading_error_ * std::sin(s / variation_distance_);
  distance_travelled_ += d;
  const double k = 1.0 + scale_error_;
  const double c = std::cos(a), sn = std::sin(a);
  // A rotation by the error angle followed by the scale. The rotation keeps the length, so with a
  // scale error of 0.02 a 5 m step measures 5.1 m at whatever angle.
  return {(dx * c - dy * sn) * k, (dx * sn + dy * c) * k};
}

void MovementSensor::set_distance_travelled(double metres) {
  if (!std::isfinite(metres) || metres < 0.0) throw std::invalid_argument("Invalid sensor distance");
  distance_travelled_ = metres;
}

void InertialNavigation::update(Vec2 measured_delta) {
  estimated_x += measured_delta.x;
  estimated_y += measured_delta.y;
  // Adds the length of the step, not the displacement: 3 m out and 3 m back leave the estimate
  // where it was but add 6.
  distance_since_fix += std::sqrt(measured_delta.x * measured_delta.x + measured_delta.y * measured_delta.y);
}

void InertialNavigation::correct_position(Vec2 reference_position) {
  estimated_x = reference_position.x;
  estimated_y = reference_position.y;
  distance_since_fix = 0.0;
}

NavigationRecord NavigationRecord::capture(const InertialNavigation& navigation, const MovementSensor& sensor) {
  return {navigation.estimated_position(), navigation.distance_since_fix, sensor.distance_travelled()};
}

platform::Json NavigationRecord::to_data() const {
  platform::Json out = platform::Json::object();
  out["estimated_position"] = platform::Json::array({estimated_position.x, estimated_position.y});
  out["distance_since_fix"] = distance_since_fix;
  out["sensor_distance"] = sensor_distance;
  return out;
}

NavigationRecord NavigationRecord::from_data(const platform::Json& data) {
  if (!data.is_object()) throw progress::SectionError("Нет данных навигации");
  NavigationRecord out;
  out.estimated_position = progress::read_point(data, "estimated_position", "Положение на планшете");
  out.distance_since_fix = progress::read_distance(data, "distance_since_fix", "Путь после привязки");
  out.sensor_distance = progress::read_distance(data, "sensor_distance", "Путь датчика");
  return out;
}

// Restores the estimate only. The saved sensor_distance has to be given to the sensor separately,
// through set_distance_travelled.
InertialNavigation NavigationRecord::navigation() const {
  InertialNavigation out(estimated_position);
  out.distance_since_fix = distance_since_fix;
  return out;
}

}  // namespace navigation
