#pragma once
// The two conditions an outing can end on: oxygen left and the rover's
// condition, both in percent.

#include <optional>
#include <string>

#include "platform/json.hpp"

namespace campaign {

struct OutingVitals {
  double oxygen = 100.0;
  double dore_durability = 100.0;

  // Breathes `seconds` of oxygen, where `oxygen_seconds` is what a full supply lasts.
  void consume(double seconds, double oxygen_seconds);
  // Why the outing is lost, oxygen first; nothing while both last.
  std::optional<std::string> defeat_reason() const;

  platform::Json to_data() const;
  // Absent (or null) data gives a fresh record; anything malformed is refused.
  static OutingVitals from_data(const platform::Json* data);
};

}  // namespace campaign
