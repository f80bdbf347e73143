#pragma once
// A plain strewn with beacons: the document of a level that holds nothing but
// many beacons, for measuring how loading grows with the number of objects.
// Header-only and free of the game library, so the level generator and the
// benchmarks make the very same level.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace levelgen {

struct BeaconField {
  int beacons = 10000;
  double spacing = 4.0;  // metres between neighbouring grid points
};

// Up to ±0.4 m from each grid point, from a hash of the index: the same
// level every run, and rows that do not line up exactly, as authored ones
// would not. At the smallest spacing allowed (2.2 m) neighbours stay 1.4 m
// apart, so no two blocking circles touch.
inline double jitter(std::uint32_t index, std::uint32_t axis) {
  std::uint32_t h = index * 2654435761u ^ (axis + 1) * 40503u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return (static_cast<double>(h % 1001) / 1000.0 - 0.5) * 0.8;
}

// The level document: beacons on a square grid south of a clear strip where
// the player starts, every third one switched off.
inline nlohmann::ordered_json beacon_field_document(const BeaconField& field) {
  using json = nlohmann::ordered_json;
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(field.beacons)))));
  const int rows = std::max(1, (field.beacons + columns - 1) / columns);
  const double margin = 6.0, strip = 16.0;
  const double width = 2 * margin + (columns - 1) * field.spacing;
  const double height = strip + (rows - 1) * field.spacing + margin;

  json objects = json::array();
  for (int i = 0; i < field.beacons; ++i) {
    const auto index = static_cast<std::uint32_t>(i);
    const double x = margin + (i % columns) * field.spacing + jitter(index, 0);
    const double y = strip + (i / columns) * field.spacing + jitter(index, 1);
    objects.push_back({{"id", "beacon_" + std::to_string(i + 1)},
                       {"label", "Маяк " + std::to_string(i + 1)},
                       {"type", "beacon"},
                       {"position", {x, y}},
                       {"state", i % 3 == 2 ? "off" : "on"}});
  }
  return json{{"schema", "hollowmere.level"},
              {"version", 3},
              {"id", "beacon_field_" + std::to_string(field.beacons)},
              {"name", "Поле маяков"},
              {"world", {{"width", width}, {"height", height}}},
              {"camera", json::object()},
              {"player",
               {{"spawn", {margin, margin}},
                {"navigation_fix", {{"position", {margin, margin}}, {"radius", 3.0}}},
                {"return_to_base", {{"position", {margin + 2.0, margin}}, {"radius", 5.0}}}}},
              {"bounds", {{"playable", {1.0, 1.0, width - 1.0, height - 1.0}}}},
              {"fall", json::object()},
              {"objects", std::move(objects)}};
}

}  // namespace levelgen
