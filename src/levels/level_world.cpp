#include "levels/level_world.hpp"

#include <algorithm>
#include <cmath>

namespace levels {

namespace {

[[noreturn]] void fail(const std::string& message) { throw LevelValidationError(message); }

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Blocking craters are drawn wider than their authored radius; the walkable
// outline follows the drawn artwork, so the world uses the drawn size.
double artwork_width_factor(const CraterObject& crater) {
  const Json& render = crater.render.json();
  if (render.is_null()) return 2.5;
  if (!render.is_object()) fail(crater.object_id() + ".render must be an object");
  if (!render.contains("artwork_width_factor")) return 2.5;
  const Json& factor = render.at("artwork_width_factor");
  if (!factor.is_number()) fail(crater.object_id() + ".render.artwork_width_factor must be a number");
  const double value = factor.get<double>();
  if (!std::isfinite(value) || !(value > 0))
    fail(crater.object_id() + ".render.artwork_width_factor must be positive");
  return value;
}

ObjectRef new_runtime_object(const LevelObject& record) {
  auto object = std::make_shared<RuntimeObject>();
  object->object_id = record.object_id();
  object->label = record.label.str();
  object->kind = record.object_type();
  object->position = record.position.pair();
  return object;
}

void copy_dialogue(const LevelObject& record, RuntimeObject& object) {
  object.dialogue_node = record.dialogue_node.is_null() ? std::string() : record.dialogue_node.str();
  object.dialogue_once = record.dialogue_once.json().get<bool>();
  object.dialogue_auto = record.dialogue_auto.json().get<bool>();
  object.dialogue_journal = record.dialogue_journal.json();
  // A null effect means the same as an empty one.
  object.dialogue_effect = record.dialogue_effect.is_null() ? Json::object() : record.dialogue_effect.json();
}

ObjectRef build_blocking_crater(const CraterObject& crater) {
  ObjectRef object = new_runtime_object(crater);
  const double visual_radius = crater.size.num() * artwork_width_factor(crater);
  object->kind = "blocked_crater_" + crater.artwork.str();
  object->radius = visual_radius;
  object->anchor = crater.anchor.pair();
  Json outline = Json::object();
  outline["front_width"] = 2.0 * visual_radius;
  outline["back_radius"] = visual_radius;
  outline["back_height"] = 0.8 * visual_radius;
  outline["front_depth_gain"] = 0.9;
  const Json& overrides = crater.hill_collision.json();
  for (auto it = overrides.begin(); it != overrides.end(); ++it) outline[it.key()] = it.value();
  object->hill_collision = std::move(outline);
  return object;
}

}  // namespace

bool RuntimeObject::uses_footprint() const {
  return kind == "debris" || starts_with(kind, "hill_") || starts_with(kind, "blocked_crater_");
}

// ---------------------------------------------------------------- ObjectMap

void ObjectMap::insert(ObjectRef object) {
  ++revision_;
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
  ++revision_;
  const std::size_t at = it->second;
  position_.erase(it);
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(at));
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
    ObjectRef object;
    if (auto fissure = std::dynamic_pointer_cast<const FissureObject>(record)) {
      world.fissure_records.push_back(fissure);
      continue;
    }
    auto crater = std::dynamic_pointer_cast<const CraterObject>(record);
    if (crater && crater->blocking()) {
      object = build_blocking_crater(*crater);
      world.objects.insert(object);
      world.landmarks.push_back(object);
      world.obstacles.push_back(object);
    } else if (auto rock = std::dynamic_pointer_cast<const RockObject>(record)) {
      object = new_runtime_object(*rock);
      object->radius = rock->size.num() / 2.0;
      object->anchor = rock->anchor.pair();
      object->lift_pixels = rock->lift_pixels.num();
      world.objects.insert(object);
      world.landmarks.push_back(object);
      world.rock_records.push_back(rock);
    } else if (auto hill = std::dynamic_pointer_cast<const HillObject>(record)) {
      object = new_runtime_object(*hill);
      object->radius = hill->size.num() / 2.0;
      object->anchor = hill->anchor.pair();
      object->hill_collision = hill->hill_collision.json();
      world.objects.insert(object);
      world.landmarks.push_back(object);
      world.obstacles.push_back(object);
      world.hill_records.push_back(hill);
    } else {
      object = new_runtime_object(*record);
      if (crater) {
        object->radius = crater->size.num();
        object->anchor = crater->anchor.pair();
        object->artwork = crater->artwork.str();
      } else if (auto* base = record->as<BaseObject>()) {
        object->radius = base->size.num();
        object->collision_radius = base->collision_radius.num();
        object->collision_offset = base->collision_offset.pair();
        object->anchor = base->anchor.pair();
        object->artwork = base->artwork.str();
      } else if (auto* beacon = record->as<BeaconObject>()) {
        object->radius = beacon->size.num();
        object->collision_radius = beacon->collision_radius.num();
        object->collision_offset = beacon->collision_offset.pair();
        object->anchor = {0.5, 0.5};
        object->beacon_state = beacon->state.str();
      } else if (auto* station = record->as<StationObject>()) {
        object->radius = station->width.num() / 2.0;
        object->collision_radius = station->collision_radius.num();
        object->collision_offset = station->collision_offset.pair();
        object->anchor = station->anchor.pair();
      } else if (auto* debris = record->as<DebrisObject>()) {
        object->radius = debris->size.num() / 2.0;
        object->collision_radius = debris->collision_radius.num();
        object->collision_offset = debris->collision_offset.pair();
        object->anchor = debris->anchor.pair();
      }
      world.objects.insert(object);
      world.landmarks.push_back(object);
      if (object->collision_radius > 0) world.obstacles.push_back(object);
      if (object->can_interact()) world.interactive_objects.push_back(object);
      if (crater) world.crater_records.push_back(crater);
    }
    copy_dialogue(*record, *object);
  }
  return world;
}

// ---------------------------------------------------------------- reference points

void validate_reference_points(const LevelWorld& world, double player_radius, const HazardDiskQuery& hazard) {
  const double r = player_radius;
  if (!std::isfinite(r) || !(r > 0)) fail("Invalid player radius");
  if (!world.fissure_records.empty() && !hazard) fail("Fissure masks are required to validate reference safety");

  const std::pair<const char*, Vec2> points[] = {
      {"spawn", world.spawn}, {"navigation_fix", world.navigation_fix_position}, {"return", world.return_position}};
  const PlayableBounds& b = world.playable_bounds;
  for (const auto& [name, p] : points) {
    const std::string prefix = std::string(name) + ": ";
    if (!(b.left + r <= p.x && p.x <= b.right - r && b.top + r <= p.y && p.y <= b.bottom - r))
      fail(prefix + "player disk is outside playable bounds");
    for (const auto& obstacle : world.obstacles) {
      bool overlaps = false;
      if (obstacle->uses_footprint()) {
        if (!obstacle->hill_shape) fail(prefix + "footprint collision geometry is not loaded");
        overlaps = obstacle->hill_shape->hits_disk(p, r);
      } else {
        overlaps = distance(p, obstacle->position + obstacle->collision_offset) < r + obstacle->collision_radius;
      }
      if (overlaps) fail(prefix + "overlaps obstacle " + obstacle->object_id);
    }
    if (hazard && hazard(p, r)) fail(prefix + "overlaps fissure mask");
  }
}

// ---------------------------------------------------------------- debris

double interaction_distance(const RuntimeObject& object, Vec2 position, double player_radius) {
  if (object.kind != "debris") return distance(position, object.position);
  const auto& shape = object.debris_shape ? object.debris_shape : object.hill_shape;
  // Debris is reached at its edge, not its centre: big wrecks are as easy to
  // touch as small ones.
  const double gap = shape ? shape->distance_to_solid(position) - player_radius
                           : distance(position, object.position + object.collision_offset) -
                                 object.collision_radius - player_radius;
  return std::max(0.0, gap);
}

bool collect_debris(LevelWorld& world, const RuntimeObject& object) {
  if (object.kind != "debris") return false;
  ObjectRef held = world.objects.find(object.object_id);
  if (held.get() != &object) return false;
  world.objects.erase(object.object_id);
  auto drop = [&](std::vector<ObjectRef>& list) {
    std::erase_if(list, [&](const ObjectRef& o) { return o.get() == &object; });
  };
  drop(world.landmarks);
  drop(world.obstacles);
  drop(world.interactive_objects);
  world.collected_debris_count += 1;
  return true;
}

}  // namespace levels
