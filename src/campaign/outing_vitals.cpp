/*
 * Keeps the oxygen and rover percentages of one outing: oxygen is breathed down, either value at
 * zero names the defeat, and both go through the save. Loading asks for numbers from 0 to 100, the
 * same floor that consume keeps.
 */
#include "campaign/outing_vitals.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "progress/section_fields.hpp"

namespace campaign {

void OutingVitals::consume(double seconds, double oxygen_seconds) {
  // Comparisons with NaN are false, so finiteness is tested separately; a refused call leaves
  // oxygen unchanged.
  if (!std::isfinite(seconds) || !std::isfinite(oxygen_seconds) || seconds < 0 || oxygen_seconds <= 0)
    throw std::invalid_argument("Некорректный расход ресурсов.");
  // With oxygen_seconds at 600, 60 seconds take 10 points, so 100 becomes 90.
  oxygen = std::max(0.0, oxygen - seconds * 100.0 / oxygen_seconds);
}

std::optional<std::string> OutingVitals::defeat_reason() const {
  if (oxygen <= 0) return "Кислород закончился";
  if (dore_durability <= 0) return "Мак-о вышел из строя";
  return std::nullopt;
}

platform::Json OutingVitals::to_data() const {
  platform::Json out = platform::Json::object();
  out["oxygen"] = oxygen;
  out["dore_durability"] = dore_durability;
  return out;
}

OutingVitals OutingVitals::from_data(const platform::Json* data) {
  OutingVitals out;
  if (!data || data->is_null()) return out;
  if (!data->is_object()) throw progress::SectionError("Некорректные показатели вылазки.");
  out.oxygen = progress::read_number(*data, "oxygen", 0, 100, "Некорректный показатель: oxygen");
  out.dore_durability =
      progress::read_number(*data, "dore_durability", 0, 100, "Некорректный показатель: dore_durability");
  return out;
}

}  // namespace campaign
