/*
 * Turns a level's radio list into checked zones; the first fault ends the reading through
 * refuse_level. read_radio_zones handles the list, its limit and unique ids, and read_zone handles
 * one entry with small readers for its values. A place text such as "radio[3]" is passed down so
 * that messages name the entry. The code counts on refuse_level not returning: values are used
 * straight after a failed test would have called it.
 */
#include "levels/radio_zones.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "levels/level_format.hpp"
#include "platform/text.hpp"

namespace levels {

namespace {


bool non_blank(const platform::Json& v) { return v.is_string() && !platform::is_blank(v.get_ref<const std::string&>()); }

double finite_number(const platform::Json& v, const std::string& name) {
  if (!v.is_number() || !std::isfinite(v.get<double>())) refuse_level(name + " must be a finite number");
  return v.get<double>();
}

std::vector<int> read_days(const platform::Json& days, const std::string& at) {
  const std::string message = at + ".days must be a non-empty list of days " + std::to_string(RADIO_FIRST_DAY) +
                              " to " + std::to_string(RADIO_LAST_DAY) + " without repeats";
  if (!days.is_array() || days.empty()) refuse_level(message);
  std::vector<int> out;
  for (const auto& day : days) {
    if (!day.is_number_integer()) refuse_level(message);
    // Read at 64 bits and range-checked before narrowing: 4294967297 cut to a 32-bit int would
    // pass as day 1.
    const auto d = day.get<std::int64_t>();
    if (d < RADIO_FIRST_DAY || d > RADIO_LAST_DAY) refuse_level(message);
    if (std::find(out.begin(), out.end(), static_cast<int>(d)) != out.end()) refuse_level(message);
    out.push_back(static_cast<int>(d));
  }
  // The author may list days in any order; [3, 1] is kept as [1, 3].
  std::sort(out.begin(), out.end());
  return out;
}

RadioLeg read_leg(const platform::Json& zone, const std::string& at) {
  if (!zone.contains("leg")) return RadioLeg::Any;
  const platform::Json& leg = zone.at("leg");
  // A value that is not a string equals none of these texts and falls through to the refusal.
  if (leg == "any") return RadioLeg::Any;
  if (leg == "out") return RadioLeg::Out;
  if (leg == "home") return RadioLeg::Home;
  refuse_level(at + ".leg must be out, home or any");
}

RadioZone read_zone(const platform::Json& zone, const std::string& at, Vec2 world_size) {
  static const std::set<std::string> KEYS = {"id", "position", "radius", "node", "days", "when", "leg"};
  if (!zone.is_object()) refuse_level(at + " must be an object");
  std::vector<std::string> unknown;
  for (auto it = zone.begin(); it != zone.end(); ++it)
    if (!KEYS.count(it.key())) unknown.push_back(it.key());
  // Unknown names are gathered first, so one message lists them all. A misspelt optional key is
  // refused here instead of being silently ignored.
  if (!unknown.empty()) refuse_level("Unknown " + at + " fields: " + platform::join(unknown, ", "));
  for (const char* key : {"id", "position", "radius", "node", "days"})
    if (!zone.contains(key)) refuse_level("Missing required key: " + at + "." + key);

  RadioZone out;
  if (!non_blank(zone.at("id"))) refuse_level(at + ".id must be a non-empty string");
  out.id = zone.at("id").get<std::string>();
  const platform::Json& position = zone.at("position");
  if (!position.is_array() || position.size() != 2) refuse_level(at + ".position must be [x, y]");
  out.position = {finite_number(position[0], at + ".position[0]"), finite_number(position[1], at + ".position[1]")};
  // Only the centre is bounded, edges included; the circle itself may reach past the map. Both
  // coordinates are known to be finite by now, which matters because NaN would slip through these
  // comparisons.
  if (out.position.x < 0 || out.position.x > world_size.x || out.position.y < 0 || out.position.y > world_size.y)
    refuse_level(at + " is outside world bounds");
  out.radius = finite_number(zone.at("radius"), at + ".radius");
  if (!(out.radius > 0 && out.radius <= MAX_RADIO_RADIUS))
    refuse_level(at + ".radius must be above 0 and at most " + value_text(MAX_RADIO_RADIUS));
  if (!non_blank(zone.at("node"))) refuse_level(at + ".node must be a non-empty string");
  out.node = zone.at("node").get<std::string>();
  out.days = read_days(zone.at("days"), at);
  if (zone.contains("when")) {
    if (!zone.at("when").is_string()) refuse_level(at + ".when must be a string");
    // Blank text trims to empty, which means the same as no condition.
    out.when = platform::trim(zone.at("when").get_ref<const std::string&>());
  }
  out.leg = read_leg(zone, at);
  return out;
}

}  // namespace

std::vector<RadioZone> read_radio_zones(const platform::Json& radio, Vec2 world_size) {
  if (radio.is_null()) return {};
  if (!radio.is_array()) refuse_level("radio must be a list");
  if (radio.size() > MAX_RADIO_ZONES) refuse_level("radio holds more than " + std::to_string(MAX_RADIO_ZONES) + " zones");
  std::vector<RadioZone> out;
  std::set<std::string> ids;
  for (std::size_t i = 0; i < radio.size(); ++i) {
    out.push_back(read_zone(radio[i], "radio[" + std::to_string(i) + "]", world_size));
    // Ids are compared exactly as written, surrounding spaces included.
    if (!ids.insert(out.back().id).second) refuse_level("Duplicate radio zone id: " + out.back().id);
  }
  return out;
}

}  // namespace levels
