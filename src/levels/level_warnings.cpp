#include "levels/level_warnings.hpp"

#include <set>

namespace levels {

namespace {

// The key by which a document names its JSON Schema for an editor.
constexpr const char* EDITOR_SCHEMA_KEY = "$schema";

// Kinds a player can act on with E; a dialogue elsewhere never starts.
bool can_be_acted_on(ObjectKind kind) { return kind == ObjectKind::Beacon || kind == ObjectKind::Debris; }

// The disk a building blocks: a beacon inside it cannot be reached.
struct Footprint {
  std::string building;
  Vec2 centre;
  double radius;
};

std::vector<Footprint> building_footprints(const Level& level) {
  std::vector<Footprint> out;
  for (const auto& object : level.objects) {
    if (const auto* base = object->as<BaseObject>())
      out.push_back({base->object_id(), base->position.pair() + base->collision_offset.pair(),
                     base->collision_radius.num()});
    else if (const auto* station = object->as<StationObject>())
      out.push_back({station->object_id(), station->position.pair() + station->collision_offset.pair(),
                     station->collision_radius.num()});
  }
  return out;
}

}  // namespace

std::vector<std::string> level_warnings(const Json& document, const Level& level) {
  std::vector<std::string> warnings;
  // The canonical form writes every key the format knows; editors read
  // "$schema" to find the level schema.
  const Json known = level.to_dict();
  for (auto it = document.begin(); it != document.end(); ++it)
    if (!known.contains(it.key()) && it.key() != EDITOR_SCHEMA_KEY)
      warnings.push_back("Unknown top-level key is ignored: " + it.key());
  const auto footprints = building_footprints(level);
  for (const auto& object : level.objects) {
    const std::string& id = object->object_id();
    const bool has_dialogue = !object->dialogue_node.is_null();
    if (has_dialogue && !can_be_acted_on(object->kind()))
      warnings.push_back(id + ".dialogue_node " + object->dialogue_node.str() +
                         " never starts: only beacons and debris can be acted on");
    if (!has_dialogue && !object->dialogue_journal.json().empty())
      warnings.push_back(id + ".dialogue_journal is never granted: the object has no dialogue_node");
    if (object->kind() != ObjectKind::Beacon) continue;
    for (const Footprint& footprint : footprints)
      if (distance(object->position.pair(), footprint.centre) < footprint.radius)
        warnings.push_back(id + ": the beacon stands inside the footprint of " + footprint.building);
  }
  return warnings;
}

std::vector<std::string> placement_warnings(const LevelWorld& world, const PreparedLevel& prepared) {
  std::vector<std::string> warnings;
  if (!prepared.fissures) return warnings;
  for (const auto& record : world.level.objects)
    if (record->kind() == ObjectKind::Debris && prepared.fissures->hit_disk(record->position.pair(), 0.0))
      warnings.push_back(record->object_id() + ": the debris lies in a fissure's open ground");
  return warnings;
}

LoadedLevel load_level_with_warnings(const std::filesystem::path& path) {
  const Json document =
      platform::load_json_file(path, /*skip_bom=*/true, platform::MAX_JSON_DEPTH, MAX_LEVEL_FILE_BYTES);
  LoadedLevel loaded{level_from_dict(document), {}};
  loaded.warnings = level_warnings(document, loaded.level);
  return loaded;
}

}  // namespace levels
