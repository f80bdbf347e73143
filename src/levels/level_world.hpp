#pragma once
// The runtime world built from a validated level: one RuntimeObject per
// authored object (fissures excepted), sorted into the collections that
// movement, interaction, drawing and saving read.
//
// Collections share the objects (shared_ptr): removal from the world is by
// identity, and anything that must remember an object across frames keeps
// its id, never a pointer, because a restore replaces the whole world.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/geometry.hpp"
#include "levels/hazards.hpp"
#include "levels/level_format.hpp"
#include "levels/object_kind.hpp"

namespace levels {

struct RuntimeObject {
  std::string object_id;
  std::string label;
  ObjectKind kind = ObjectKind::Crater;
  // The kind as text: the type name, or "blocked_crater_" and the artwork.
  // Artwork is looked up by it and messages name it.
  std::string kind_name;
  Vec2 position;
  double radius = 0.0;
  double collision_radius = 0.0;
  Vec2 collision_offset{0.0, 0.0};
  Vec2 anchor{0.5, 0.5};
  BeaconState beacon_state = BeaconState::On;
  HillOutline hill_collision;
  std::string artwork = "base";
  std::string dialogue_node;  // empty when none
  bool dialogue_once = false;
  bool dialogue_auto = false;
  bool dialogue_completed = false;
  std::optional<JournalReward> dialogue_journal;
  DialogueEffect dialogue_effect;

  // Attached by the artwork loaders; hills, blocking craters and debris.
  std::shared_ptr<const FootprintShape> hill_shape;
  std::shared_ptr<const FootprintShape> debris_shape;
  // Set on beacons the player placed; they live in the progress, not the level.
  bool player_placed = false;

  double x() const { return position.x; }
  double y() const { return position.y; }
  bool can_interact() const { return kind == ObjectKind::Beacon || kind == ObjectKind::Debris; }
  // Kinds whose blocking outline comes from artwork.
  bool uses_footprint() const {
    return kind == ObjectKind::Debris || kind == ObjectKind::Hill || kind == ObjectKind::BlockedCrater;
  }
};

using ObjectRef = std::shared_ptr<RuntimeObject>;

// Objects by id, in insertion order. A level may hold thousands of objects,
// so lookups go through an index of positions; erasing is rare and renumbers.
class ObjectMap {
 public:
  void insert(ObjectRef object);
  ObjectRef find(const std::string& id) const;
  bool erase(const std::string& id);
  std::size_t size() const { return order_.size(); }
  bool empty() const { return order_.empty(); }
  auto begin() const { return order_.begin(); }
  auto end() const { return order_.end(); }
  // Changes with every insertion and erasure, so a view that keeps something
  // derived from the objects can tell when to derive it again.
  std::uint64_t revision() const { return revision_; }

 private:
  std::uint64_t revision_ = 0;
  std::vector<ObjectRef> order_;
  std::unordered_map<std::string, std::size_t> position_;  // id -> index in order_
};

struct PlayableBounds {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct LevelWorld {
  Level level;  // private copy
  double width = 0, height = 0;
  Vec2 spawn;
  Vec2 navigation_fix_position;
  double navigation_fix_radius = 0;
  Vec2 return_position;
  double return_radius = 0;  // where the campaign counts the player back at the base
  PlayableBounds playable_bounds;
  ObjectMap objects;
  std::vector<ObjectRef> obstacles;
  std::vector<ObjectRef> interactive_objects;
  std::vector<std::shared_ptr<const CraterObject>> crater_records;  // walkable craters
  std::vector<std::shared_ptr<const FissureObject>> fissure_records;
  int collected_debris_count = 0;
  // The player's own beacons in placement order; each is also in objects,
  // obstacles and interactive_objects.
  std::vector<ObjectRef> player_beacons;

  Vec2 size() const { return {width, height}; }
  Vec2 base_position() const { return navigation_fix_position; }
};

// Validates the level and builds the world from a private copy of it.
LevelWorld build_level_world(const Level& level);

using HazardDiskQuery = std::function<bool(Vec2 point, double radius)>;

// Proves that the player's disk fits at the spawn, the navigation fix and the
// return point. Call after the footprint shapes have been attached.
void validate_reference_points(const LevelWorld& world, double player_radius, const HazardDiskQuery& hazard = nullptr);
// Why the player's disk cannot stand at `point` (outside the playable
// bounds, on an obstacle, on a fissure), or nothing when it can.
std::optional<std::string> disk_problem(const LevelWorld& world, Vec2 point, double player_radius,
                                        const HazardDiskQuery& hazard = nullptr);

double interaction_distance(const RuntimeObject& object, Vec2 position, double player_radius = 0.0);

// Removes a debris object from the world; false when it is not (or no longer) there.
bool collect_debris(LevelWorld& world, const RuntimeObject& object);

}  // namespace levels
