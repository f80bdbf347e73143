#pragma once
// Small level documents for tests: a 100 × 80 m world with the playable
// rectangle (10, 10)–(90, 70) and every reference point at (50, 40).

#include <string>

#include "levels/level_format.hpp"
#include "levels/level_world.hpp"

namespace fixtures {

using levels::Json;

// A complete level document; `objects` goes in as given ({} means none).
inline Json level_document(Json objects = Json::array()) {
  if (objects.is_null()) objects = Json::array();
  return Json{{"schema", "hollowmere.level"},
              {"version", 3},
              {"id", "fixture"},
              {"name", "Fixture"},
              {"world", {{"width", 100.0}, {"height", 80.0}}},
              {"camera", Json::object()},
              {"player",
               {{"spawn", {50.0, 40.0}},
                {"navigation_fix", {{"position", {50.0, 40.0}}, {"radius", 3.0}}},
                {"return_to_base", {{"position", {50.0, 40.0}}, {"radius", 4.0}}}}},
              {"bounds", {{"playable", {10.0, 10.0, 90.0, 70.0}}}},
              {"fall", Json::object()},
              {"objects", std::move(objects)}};
}

inline levels::Level make_level(Json objects = Json::array()) {
  return levels::level_from_dict(level_document(std::move(objects)));
}

// An object with the common keys; `extra` adds or replaces keys. The label
// is derived from the id so labels stay unique.
inline Json object(const std::string& type, const std::string& id, double x, double y, Json extra = Json::object()) {
  Json out{{"id", id}, {"label", "Label " + id}, {"type", type}, {"position", {x, y}}};
  for (auto it = extra.begin(); it != extra.end(); ++it) out[it.key()] = it.value();
  return out;
}

// Every crater must give its three rings; these nest properly.
inline Json crater(const std::string& id, double x, double y, const std::string& artwork, double size,
                   Json extra = Json::object()) {
  auto ring = [](double r) { return Json{{"dx", 0.0}, {"dy", 0.0}, {"rx", r}, {"ry", r}}; };
  Json out = object("crater", id, x, y, {{"artwork", artwork}, {"size", size}});
  out["rings"] = {{"inner", ring(0.5 * size)}, {"rim", ring(size)}, {"outer", ring(1.5 * size)}};
  for (auto it = extra.begin(); it != extra.end(); ++it) out[it.key()] = it.value();
  return out;
}

inline Json hill(const std::string& id, double x, double y, Json extra = Json::object()) {
  Json out = object("hill_small", id, x, y,
                    {{"hill_collision", {{"front_width", 4.0}, {"back_radius", 2.0}, {"back_height", 1.5}}}});
  for (auto it = extra.begin(); it != extra.end(); ++it) out[it.key()] = it.value();
  return out;
}

// Gives a hand-made runtime object the kind world building gives an object
// of this kind text ("beacon", "hill_small", "blocked_crater_crater_test").
inline void set_kind(levels::RuntimeObject& object, const std::string& kind_name) {
  const bool blocked = kind_name.rfind(levels::BLOCKED_CRATER_PREFIX, 0) == 0;
  object.kind = blocked ? levels::ObjectKind::BlockedCrater : levels::object_kind_of_type(kind_name).value();
  object.kind_name = kind_name;
}

// The story's four places in a row north of the reference points, for
// fixture levels with the campaign's id (which refuse to start without them).
inline Json campaign_places() {
  return Json::array({crater("story_ice", 20, 25, "crater_ice", 3.0), object("debris", "story_debris", 40, 25),
                      object("station", "story_station", 60, 25), object("base", "story_far_base", 80, 25)});
}

// A level document with the campaign's id and its places after `objects`.
inline Json campaign_document(Json objects = Json::array()) {
  if (objects.is_null()) objects = Json::array();
  for (const auto& place : campaign_places()) objects.push_back(place);
  Json document = level_document(std::move(objects));
  document["id"] = "tessaril_campaign";
  return document;
}

}  // namespace fixtures
