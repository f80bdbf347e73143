/*
 * Drains oxygen over time, derives the reason for defeat from the two levels, and converts them to
 * and from JSON. Loading accepts only levels from 0 to 100.
 */
#include "core/outing_vitals.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace core {

void OutingVitals::consume(double seconds, double oxygen_seconds) {
  // NaN would pass the comparisons, hence the finiteness tests; a zero oxygen_seconds would divide
  // by zero below.
  if (!std::isfinite(seconds) || !std::isfinite(oxygen_seconds) || seconds < 0 || oxygen_seconds <= 0)
    throw std::invalid_argument("Некорректный расход ресурсов.");
  // oxygen_seconds is the time a full 100 lasts: at 900, nine seconds cost one point. Stopping at
  // zero keeps the level within the range from_data accepts.
  oxygen = std::max(0.0, oxygen - seconds * 100.0 / oxygen_seconds);
}

std::optional<std::string> OutingVitals::defeat_reason() const {
  // Oxygen is tested first, so it is the reason given when both have run out.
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
  // No data means default levels, but an object that lacks either field is refused.
  if (!data || data->is_null()) return out;
  if (!data->is_object()) throw std::invalid_argument("Некорректные показатели вылазки.");
  auto read = [&](const char* name) {
    const auto it = data->find(name);
    // A JSON boolean is not a number, however nlohmann would convert it.
    if (it == data->end() || !it->is_number()) throw std::invalid_argument(std::string("Некорректный показатель: ") + name);
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < 0 || value > 100)
      throw std::invalid_argument(std::string("Некорректный показатель: ") + name);
    return value;
  };
  out.oxygen = read("oxygen");
  out.dore_durability = read("dore_durability");
  return out;
}

}  // namespace core
