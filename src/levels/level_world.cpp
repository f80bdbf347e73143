/*
 * Turns a level into the runtime world and answers placement, reach and collection questions about
 * it. Building validates a private copy, then passes over its objects once: a fissure is kept only
 * as its record, while other objects become one shared runtime object that goes into the id map
 * and, where it applies, into the obstacle and interactive lists. Footprint shapes are not set
 * here, so they must be attached before the reference points are checked. Collecting debris
 * reverses the build for one object, taking it out of the map and both lists together.
 */
#include "levels/level_world.hpp"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {


// Blocking craters are drawn wider than their authored radius; the walkable
// outline follows the drawn artwork, so the world uses the drawn size.
double artwork_width_factor(const CraterObject& crater) {
  // A missing render block and a block without the key both mean the default of 2.5; a value of
  // the wrong type is refused rather than defaulted.
  const Json& render = crater.render.json();
  if (render.is_null()) return 2.5;
  if (!render.is_object()) refuse_level(crater.object_id() + ".render must be an object");
  if (!render.contains("artwork_width_factor")) return 2.5;
  const Json& factor = render.at("artwork_width_factor");
  if (!factor.is_number()) refuse_level(crater.object_id() + ".render.artwork_width_factor must be a number");
  const double value = factor.get<double>();
  // The factor multiplies the crater's size, so zero or a negative number would leave an outline
  // with no extent or an inverted one.
  if (!std::isfinite(value) || !(value > 0))
    refuse_level(crater.object_id() + ".render.artwork_width_factor must be positive");
  return value;
}

// Fills only what every kind has. Radius, anchor and collision values keep their defaults until
// the switch in build_level_world sets them.
ObjectRef new_runtime_object(const LevelObject& record) {
  auto object = std::make_shared<RuntimeObject>();
  object->object_id = record.object_id();
  object->label = record.label.str();
  object->kind = record.kind();
  object->kind_name = record.type.str();
  object->position = record.position.pair();
  return object;
}

void copy_dialogue(const LevelObject& record, RuntimeObject& object) {
  object.dialogue_node = record.dialogue_node.is_null() ? std::string() : record.dialogue_node.str();
  object.dialogue_once = record.dialogue_once.json().get<bool>();
  object.dialogue_auto = record.dialogue_auto.json().get<bool>();
  object.dialogue_journal = read_journal_reward(record.dialogue_journal.json(), record.object_id());
  object.dialogue_effect = read_dialogue_effect(record.dialogue_effect.json(), record.object_id());
}

// The drawn size and anchor of an object that blocks with a circle, and the circle.
template <class Record>
void set_circle_body(RuntimeObject& object, const Record& record, double radius, Vec2 anchor) {
  object.radius = radius;
  object.anchor = anchor;
  object.collision_radius = record.collision_radius.num();
  object.collision_offset = record.collision_offset.pair();
}

void make_blocking_crater(const CraterObject& crater, RuntimeObject& object) {
  // The outline's defaults derive from the drawn radius: size 40 with factor 2.5 gives 100, hence
  // a front width of 200, a back radius of 100 and a back height of 80. Each authored outline
  // value replaces its own default alone.
  const double visual_radius = crater.size.num() * artwork_width_factor(crater);
  object.kind = ObjectKind::BlockedCrater;
  object.kind_name = std::string(BLOCKED_CRATER_PREFIX) + crater.artwork.str();
  object.radius = visual_radius;
  object.anchor = crater.anchor.pair();
  const HillOutline given = read_hill_outline(crater.hill_collision.json(), crater.object_id());
  object.hill_collision = {given.front_width.value_or(2.0 * visual_radius), given.back_radius.value_or(visual_radius),
                           given.back_height.value_or(0.8 * visual_radius), given.front_depth_gain.value_or(0.9)};
}

}  // namespace

// ---------------------------------------------------------------- ObjectMap

void ObjectMap::insert(ObjectRef object) {
  // Counts replacements too, since a view derived from the old object is then just as stale.
  ++revision_;
  // The size before appending is the index the object gets if its id is new. The id is read here,
  // before the pointer is moved away below.
  const auto [it, added] = position_.try_emplace(object->object_id, order_.size());
  // Re-inserting an id replaces the object but keeps its place in the order.
  if (!added) {
    order_[it->second] = std::move(object);
    return;
  }
  order_.push_back(std::move(object));
}

ObjectRef ObjectMap::find(const std::string& id) const {
  const auto it = position_.find(id);
  return it == position_.end() ? nullptr : order_[it->second];
}

bool ObjectMap::erase(const std::string& id) {
  const auto it = position_.find(id);
  if (it == position_.end()) return false;
  // Bumped only once the id is known to exist, so a failed erase does not make views derive again.
  ++revision_;
  const std::size_t at = it->second;
  position_.erase(it);
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(at));
  // Objects behind the gap have moved down by one: erasing index 1 of four turns indexes 2 and 3
  // into 1 and 2. This looks entries up by the object's own id, so an id must not change while the
  // object is in the map.
  for (std::size_t i = at; i < order_.size(); ++i) position_[order_[i]->object_id] = i;
  return true;
}

// ---------------------------------------------------------------- building

LevelWorld build_level_world(const Level& level) {
  LevelWorld world;
  // Validation normalises the playable values, so it runs on our own copy.
  world.level = level;
  world.level.validate();
  const Level& source = world.level;

  world.width = source.world.width.num();
  world.height = source.world.height.num();
  world.spawn = source.player.spawn.pair();
  world.navigation_fix_position = source.player.navigation_fix.position.pair();
  world.navigation_fix_radius = source.player.navigation_fix.radius.num();
  world.return_position = source.player.return_to_base.position.pair();
  world.return_radius = source.player.return_to_base.radius.num();
  world.playable_bounds = {source.bounds.left(), source.bounds.top(), source.bounds.right(), source.bounds.bottom()};

  for (const auto& record : source.objects) {
    // Each record class is made for its kind alone, so the casts hold.
    const ObjectKind kind = record->kind();
    // A fissure gets no runtime object and so never enters the obstacles; it blocks a disk only
    // through the hazard query.
    if (kind == ObjectKind::Fissure) {
      world.fissure_records.push_back(std::static_pointer_cast<const FissureObject>(record));
      continue;
    }
    ObjectRef object = new_runtime_object(*record);
    switch (kind) {
      case ObjectKind::Crater: {
        auto crater = std::static_pointer_cast<const CraterObject>(record);
        // A blocking crater takes an outline and stays out of crater_records. A walkable one keeps
        // a collision radius of 0, which keeps it out of the obstacles.
        if (crater->blocking()) {
          make_blocking_crater(*crater, *object);
          break;
        }
        object->radius = crater->size.num();
        object->anchor = crater->anchor.pair();
        object->artwork = crater->artwork.str();
        world.crater_records.push_back(std::move(crater));
        break;
      }
      case ObjectKind::Rock: {
        const auto& rock = static_cast<const RockObject&>(*record);
        // Here size is a full width: 30 gives a radius of 15, whereas a crater of size 30 has a
        // radius of 30.
        object->radius = rock.size.num() / 2.0;
        object->anchor = rock.anchor.pair();
        break;
      }
      case ObjectKind::Hill: {
        const auto& hill = static_cast<const HillObject&>(*record);
        object->radius = hill.size.num() / 2.0;
        object->anchor = hill.anchor.pair();
        object->hill_collision = read_hill_outline(hill.hill_collision.json(), hill.object_id());
        break;
      }
      case ObjectKind::Base: {
        const auto& base = static_cast<const BaseObject&>(*record);
        set_circle_body(*object, base, base.size.num(), base.anchor.pair());
        object->artwork = base.artwork.str();
        break;
      }
      case ObjectKind::Beacon: {
        const auto& beacon = static_cast<const BeaconObject&>(*record);
        set_circle_body(*object, beacon, beacon.size.num(), {0.5, 0.5});
        object->beacon_state = *parse_beacon_state(beacon.state.str());  // validated
        break;
      }
      case ObjectKind::Station: {
        const auto& station = static_cast<const StationObject&>(*record);
        set_circle_body(*object, station, station.width.num() / 2.0, station.anchor.pair());
        break;
      }
      case ObjectKind::Debris: {
        const auto& debris = static_cast<const DebrisObject&>(*record);
        set_circle_body(*object, debris, debris.size.num() / 2.0, debris.anchor.pair());
        break;
      }
      case ObjectKind::Fissure:
      case ObjectKind::BlockedCrater: break;
    }
    copy_dialogue(*record, *object);
    world.objects.insert(object);
    // Hills and blocking craters block along their outline, rocks never block.
    const bool outlined = object->kind == ObjectKind::Hill || object->kind == ObjectKind::BlockedCrater;
    // The test reads the object's kind, not the record's, because make_blocking_crater may have
    // changed it.
    if (outlined || object->collision_radius > 0) world.obstacles.push_back(object);
    if (object->can_interact()) world.interactive_objects.push_back(object);
  }
  return world;
}

// ---------------------------------------------------------------- reference points

void validate_reference_points(const LevelWorld& world, double player_radius, const HazardDiskQuery& hazard) {
  const double r = player_radius;
  if (!std::isfinite(r) || !(r > 0)) refuse_level("Invalid player radius");
  // disk_problem skips the fissure test when it has no query, so without this refusal a point
  // inside a fissure would pass.
  if (!world.fissure_records.empty() && !hazard) refuse_level("Fissure masks are required to validate reference safety");

  const std::pair<const char*, Vec2> points[] = {
      {"spawn", world.spawn}, {"navigation_fix", world.navigation_fix_position}, {"return", world.return_position}};
  for (const auto& [name, p] : points)
    if (auto problem = disk_problem(world, p, r, hazard)) refuse_level(std::string(name) + ": " + *problem);
}

std::optional<std::string> disk_problem(const LevelWorld& world, Vec2 p, double r, const HazardDiskQuery& hazard) {
  const PlayableBounds& b = world.playable_bounds;
  // With bounds from 0 to 1000 and r = 20, x may run from 20 to 980 inclusive. Negating the whole
  // condition also rejects NaN coordinates, which fail every comparison.
  if (!(b.left + r <= p.x && p.x <= b.right - r && b.top + r <= p.y && p.y <= b.bottom - r))
    return "player disk is outside playable bounds";
  for (const auto& obstacle : world.obstacles) {
    bool overlaps = false;
    if (obstacle->uses_footprint()) {
      // A missing shape counts as a problem, not as free ground, so a check made too early fails
      // visibly.
      if (!obstacle->hill_shape) return "footprint collision geometry is not loaded";
      overlaps = obstacle->hill_shape->hits_disk(p, r);
    } else {
      // Touching is allowed: with r = 10 and a collision radius of 30, a distance of 40 passes and
      // 39 overlaps.
      overlaps = distance(p, obstacle->position + obstacle->collision_offset) < r + obstacle->collision_radius;
    }
    if (overlaps) return "overlaps obstacle " + obstacle->object_id;
  }
  if (hazard && hazard(p, r)) return "overlaps fissure mask";
  return std::nullopt;
}

// ---------------------------------------------------------------- debris

double interaction_distance(const RuntimeObject& object, Vec2 position, double player_radius) {
  // Other kinds are measured to their centre, ignoring both the player's radius and the collision
  // offset.
  if (object.kind != ObjectKind::Debris) return distance(position, object.position);
  const auto& shape = object.debris_shape ? object.debris_shape : object.hill_shape;
  // Debris is reached at its edge, not its centre: big wrecks are as easy to
  // touch as small ones.
  const double gap = shape ? shape->distance_to_solid(position) - player_radius
                           : distance(position, object.position + object.collision_offset) -
                                 object.collision_radius - player_radius;
  // Overlap counts as distance 0. In the circle case, with collision radius 12 and player radius
  // 10, a centre distance of 50 gives 28, and 20 gives -2, returned as 0.
  return std::max(0.0, gap);
}

bool collect_debris(LevelWorld& world, const RuntimeObject& object) {
  if (object.kind != ObjectKind::Debris) return false;
  // This reference also keeps the object alive while the map and lists let go of it; the
  // comparisons in drop still need its address.
  ObjectRef held = world.objects.find(object.object_id);
  // Compares identity, not just the id, so an object already collected, or replaced under the same
  // id, is neither removed nor counted again.
  if (held.get() != &object) return false;
  world.objects.erase(object.object_id);
  auto drop = [&](std::vector<ObjectRef>& list) {
    std::erase_if(list, [&](const ObjectRef& o) { return o.get() == &object; });
  };
  drop(world.obstacles);
  drop(world.interactive_objects);
  world.collected_debris_count += 1;
  return true;
}

}  // namespace levels
