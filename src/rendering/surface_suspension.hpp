#pragma once
// The astronaut's bob over the ground picture: bright patches lift the body,
// dark ones lower it, and every change of target kicks a small damped
// spring so the figure jolts a little as it walks over the bumps.

#include <optional>
#include <string>

namespace rendering {

struct SuspensionParameters {
  double neutral_brightness = 0.2;
  double amplitude = 0.18;  // metres
  double brightness_gain = 2.5;
  double response = 15.0;  // 1/s
  double vibration_frequency = 6.0;  // Hz
  double vibration_damping = 0.3;  // damping ratio
  double vibration_kick = 16.0;
  double vibration_limit = 0.06;  // metres

  // The values the game plays with.
  static SuspensionParameters play();
};

class SurfaceSuspension {
 public:
  // The spring is never integrated coarser than this many steps a second,
  // and a frame longer than MAX_DT (a stall) counts as MAX_DT.
  static constexpr double SUB_STEPS_PER_SECOND = 240.0;
  static constexpr double MAX_DT = 0.1;

  explicit SurfaceSuspension(const SuspensionParameters& parameters = {});

  const SuspensionParameters& parameters() const { return p_; }
  // "[SUSP CREATED] …", logged when the controller makes its suspension.
  std::string created_line() const;

  // The lift this brightness asks for: 0 without a brightness (off the
  // world); `strength` in [0, 1] fades the bumps near craters.
  double target_for(std::optional<double> brightness, double strength) const;
  // Unclamped (brightness − neutral) · gain.
  double raw_for(double brightness) const { return (brightness - p_.neutral_brightness) * p_.brightness_gain; }

  void update(double dt, std::optional<double> brightness, double strength);
  // Settles on `target` at once: a placed player does not bounce.
  void settle(double target);

  double base_offset() const { return base_offset_; }
  double vibration_offset() const { return vibration_offset_; }
  double vibration_velocity() const { return vibration_velocity_; }
  double offset() const { return offset_; }
  std::optional<double> previous_target() const { return previous_target_; }
  // The target of the last update (0 before any).
  double last_target() const { return last_target_; }

 private:
  SuspensionParameters p_;
  double base_offset_ = 0, vibration_offset_ = 0, vibration_velocity_ = 0, offset_ = 0;
  std::optional<double> previous_target_;
  double last_target_ = 0;
};

}  // namespace rendering
