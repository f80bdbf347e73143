#pragma once
// Dead reckoning. The player never sees the true position: each true step is
// measured by a movement sensor that lengthens it slightly and turns it by a
// heading error varying with the distance walked, and the estimate advances
// by the measured step. The error grows with distance, not with time, and is
// fully deterministic: the same walk always gives the same estimate.

#include "core/geometry.hpp"
#include "platform/json.hpp"

namespace navigation {

class MovementSensor {
 public:
  // Refuses, in this order: a scale error not finite or ≤ −1 ("Invalid
  // distance scale error"), a heading error not finite ("Invalid heading
  // error"), a variation distance not finite or ≤ 0 ("Invalid variation
  // distance"), each as std::invalid_argument.
  MovementSensor(double scale_error, double heading_error_degrees, double variation_distance);
  // The sensor of the game's settings.
  static MovementSensor from_settings();

  // The measured step for a true step, in metres; advances the distance walked.
  // A zero step measures as exactly zero and changes nothing.
  Vec2 measure(Vec2 actual_delta);

  double scale_error() const { return scale_error_; }
  double heading_error() const { return heading_error_; }  // radians
  double variation_distance() const { return variation_distance_; }
  // True metres walked since the sensor was made or restored: the phase of the
  // heading error, which runs on across fixes.
  double distance_travelled() const { return distance_travelled_; }
  // A restore continues the error where the save left it (finite, ≥ 0).
  void set_distance_travelled(double metres);

 private:
  double scale_error_;
  double heading_error_;
  double variation_distance_;
  double distance_travelled_ = 0.0;
};

class InertialNavigation {
 public:
  InertialNavigation() = default;
  explicit InertialNavigation(Vec2 initial_position)
      : estimated_x(initial_position.x), estimated_y(initial_position.y) {}

  // Adds a measured step to the estimate and its length to the path since the fix.
  void update(Vec2 measured_delta);
  // The fix: the estimate is the reference point again and the count restarts.
  // The sensor is not touched, so its error continues where it was.
  void correct_position(Vec2 reference_position);

  Vec2 estimated_position() const { return {estimated_x, estimated_y}; }

  double estimated_x = 0.0;
  double estimated_y = 0.0;
  double distance_since_fix = 0.0;  // measured metres, so the scale error shows in it
};

// The `navigation` section of a saved outing.
struct NavigationRecord {
  Vec2 estimated_position;
  double distance_since_fix = 0.0;
  double sensor_distance = 0.0;

  static NavigationRecord capture(const InertialNavigation& navigation, const MovementSensor& sensor);
  platform::Json to_data() const;
  // Refuses with the player-facing messages (progress::SectionError): not an
  // object, a malformed estimate, a distance that is not a finite number ≥ 0.
  static NavigationRecord from_data(const platform::Json& data);
  // A new estimate at the saved position with its saved path since the fix.
  InertialNavigation navigation() const;
};

}  // namespace navigation
