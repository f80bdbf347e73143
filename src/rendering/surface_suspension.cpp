/*
 * Turns ground brightness into a vertical offset made of two parts: a base that glides toward a
 * target and a damped spring that shakes when the target changes. An update finds the target,
 * moves the base, kicks the spring and advances it in small steps before summing both. Settling
 * sets the whole state at once, without motion.
 */
#include "rendering/surface_suspension.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace rendering {

SuspensionParameters SuspensionParameters::play() {
  SuspensionParameters p;
  p.neutral_brightness = 0.42;
  p.amplitude = 1.0;
  p.brightness_gain = 2.3;
  p.response = 15.0;
  p.vibration_frequency = 6.0;
  p.vibration_damping = 0.3;
  p.vibration_kick = 10.0;
  p.vibration_limit = 0.1;
  return p;
}

SurfaceSuspension::SurfaceSuspension(const SuspensionParameters& parameters) : p_(parameters) {}

std::string SurfaceSuspension::created_line() const {
  std::ostringstream line;
  line << "[SUSP CREATED] neutral=" << p_.neutral_brightness << " amplitude=" << p_.amplitude
       << " gain=" << p_.brightness_gain << " response=" << p_.response << " vibration_kick=" << p_.vibration_kick
       << " vibration_limit=" << p_.vibration_limit;
  return line.str();
}

double SurfaceSuspension::target_for(std::optional<double> brightness, double strength) const {
  if (!brightness) return 0.0;
  return std::clamp(raw_for(*brightness), -1.0, 1.0) * p_.amplitude * std::clamp(strength, 0.0, 1.0);
}

void SurfaceSuspension::update(double dt, std::optional<double> brightness, double strength) {
  if (!(dt > 0)) return;
  dt = std::min(dt, MAX_DT);
  strength = std::clamp(strength, 0.0, 1.0);
  const double target = target_for(brightness, strength);
  last_target_ = target;

  // The exponential makes the glide independent of frame length for a steady target: response 15
  // over 0.02 seconds covers about 26% of the gap.
  base_offset_ += (target - base_offset_) * (1 - std::exp(-std::max(0.0, p_.response) * dt));
  // The first update has no earlier target to compare with, so it gives no kick.
  if (previous_target_) vibration_velocity_ += (target - *previous_target_) * p_.vibration_kick * strength;
  previous_target_ = target;

  if (strength == 0) {
    vibration_offset_ = vibration_velocity_ = 0;
  } else {
    const double omega = 2 * std::numbers::pi * std::max(0.1, p_.vibration_frequency);
    const double damping = 2 * std::max(0.0, p_.vibration_damping) * omega;
    const double limit = std::max(0.0, p_.vibration_limit) * strength;
    const int steps = std::max(1, static_cast<int>(std::ceil(dt * SUB_STEPS_PER_SECOND)));
    const double step = dt / steps;
    for (int i = 0; i < steps; ++i) {
      const double acceleration = -omega * omega * vibration_offset_ - damping * vibration_velocity_;
      // Velocity changes before the offset that uses it; this order keeps the spring steadier than
      // moving both from old values.
      vibration_velocity_ += acceleration * step;
      vibration_offset_ += vibration_velocity_ * step;
      if (vibration_offset_ > limit) {
        vibration_offset_ = limit;
        // At a stop only outward velocity is dropped, so the spring can swing back at once.
        vibration_velocity_ = std::min(vibration_velocity_, 0.0);
      } else if (vibration_offset_ < -limit) {
        vibration_offset_ = -limit;
        vibration_velocity_ = std::max(vibration_velocity_, 0.0);
      }
    }
    // Ends the fading tail at exact zero once both values are tiny.
    if (std::abs(vibration_offset_) < 1e-5 && std::abs(vibration_velocity_) < 1e-4)
      vibration_offset_ = vibration_velocity_ = 0;
  }
  offset_ = base_offset_ + vibration_offset_;
}

void SurfaceSuspension::settle(double target) {
  base_offset_ = offset_ = target;
  vibration_offset_ = vibration_velocity_ = 0;
  // Remembering the target means an update with the same one adds no kick.
  previous_target_ = target;
  last_target_ = target;
}

}  // namespace rendering
