#pragma once
// What the magnetic panel says of the magnetometer's situation: a title and a
// hint, chosen without drawing anything.

#include <string>

#include "instruments/magnetometer.hpp"

namespace ui {

struct PanelMessage {
  std::string title;
  std::string hint;

  friend bool operator==(const PanelMessage&, const PanelMessage&) = default;
};

// The length covered by `count` samples `step` metres apart.
double span_metres(std::size_t count, double step);

// The first rule that applies: recording, a pending look-alike, a notice on
// show, then the comparison's state, then whether there are samples at all.
PanelMessage panel_message(const instruments::Magnetometer& instrument);
// Whether that message is the plain one of comparing with every sample.
bool compares_with_all(const instruments::Magnetometer& instrument);

}  // namespace ui
