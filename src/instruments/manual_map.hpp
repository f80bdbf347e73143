#pragma once
// The manual map: the player's own chart of magnetic anomalies. At most one
// mark per recorded sample, in map coordinates (u, v) from 0 to 1 across the
// map. The map covers the level's playable bounds; marks from the older
// chart, whose place followed from the base, are converted through it when
// the map is bound. Nothing here ever takes the player's true or estimated
// position: every mark is the player's own judgement.

#include <optional>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "instruments/magnetometer.hpp"
#include "levels/level_world.hpp"
#include "platform/json.hpp"

namespace instruments {

// The world rectangle a map covers.
struct MapBounds {
  double left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const MapBounds&, const MapBounds&) = default;
};

struct ManualMark {
  int sample_id = 0;
  std::string name;
  Vec2 uv;
  friend bool operator==(const ManualMark&, const ManualMark&) = default;
};

// The older chart: the base at `base_uv` of a chart `span_x` metres wide with
// the given aspect (width over height).
struct LegacyProjection {
  Vec2 anchor;
  Vec2 base_uv{1.0 / 3.0, 0.866};
  double span_x = 1.0;
  double aspect = 64.0 / 31.0;
};

// How the current map lies over the world.
struct MapProjection {
  static constexpr const char* KIND = "playable_bounds_v2";
  MapBounds bounds;
  Vec2 base_position;
  double grid_step = 20.0;
};

class ManualMap {
 public:
  static constexpr int VERSION = 2;
  static constexpr double GRID_STEP_M = 20.0;
  static constexpr std::size_t MAX_NAME_LENGTH = 100;

  const std::vector<ManualMark>& marks() const { return marks_; }
  const std::optional<MapBounds>& bounds() const { return bounds_; }
  const ManualMark* mark_of(int sample_id) const;

  // Places the sample's mark, or moves it: the mark goes to the end of the
  // list. Refuses a mark off the map (progress::SectionError).
  void add_anomaly(int sample_id, const std::string& name, double u, double v);
  // Registers the map to `bounds`, keeping every mark at its world point.
  void bind(const MapBounds& bounds, const LegacyProjection& legacy);

  platform::Json to_data() const;
  // The saved section (null gives an empty unbound map); every mark must
  // name a sample of `samples` by id and exact name. Refuses malformed data
  // with the player-facing messages (progress::SectionError).
  static ManualMap from_data(const platform::Json& data, const std::vector<MagnetometerSample>& samples);

 private:
  std::vector<ManualMark> marks_;
  std::optional<MapBounds> bounds_;
};

// [left, top, right, bottom]: four finite numbers enclosing some area.
MapBounds checked_bounds(const platform::Json& bounds);
MapBounds checked_bounds(const MapBounds& bounds);

// The base with the `base2` artwork nearest the spawn; the spawn without one.
Vec2 base_anchor(const levels::LevelWorld& world);
LegacyProjection legacy_projection(const levels::LevelWorld& world);
MapProjection map_projection(const levels::LevelWorld& world);

Vec2 world_to_uv(Vec2 position, const MapBounds& bounds);
Vec2 uv_to_world(Vec2 uv, const MapBounds& bounds);
Vec2 old_uv_to_world(Vec2 uv, const LegacyProjection& legacy);
Vec2 beacon_uv(Vec2 position, const MapProjection& projection);

}  // namespace instruments
