/*
 * Moves player-placed beacons between JSON items and live objects, and answers the geometric
 * questions around setting one down. Saved items are decoded, built into objects, tested against
 * their surroundings and attached, in that order; a new beacon is built through the same range
 * checks and the same make_beacon_object. The space tests rest on disk_free: path_free covers a
 * segment with such disks, and find_exit combines both to move the player off a beacon. An
 * attached beacon is one shared object held by several collections of the world.
 */
#include "levels/player_beacons.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/translation.hpp"

namespace levels {

namespace {

[[noreturn]] void refuse(const char* message) { throw BeaconError(message); }

// The exact key set of a saved item. decode_beacons compares the item's size with this array's, so
// adding a name here makes items saved without it unreadable, and encode_beacon must write the
// same names.
const char* const ITEM_KEYS[] = {"id", "position", "state", "size", "collision_radius", "collision_offset", "anchor"};

bool finite_number(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

std::optional<Vec2> finite_pair(const Json& value) {
  if (!value.is_array() || value.size() != 2 || !finite_number(value[0]) || !finite_number(value[1]))
    return std::nullopt;
  return Vec2{value[0].get<double>(), value[1].get<double>()};
}

// Characters, not bytes: an id may hold any text after its prefix.
std::size_t code_points(const std::string& text) {
  // In UTF-8 a continuation byte has 10 as its top bits; counting the other bytes counts
  // characters. "é" is the bytes C3 A9 and counts as one.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool well_formed_id(const Json& id) {
  if (!id.is_string()) return false;
  const auto& text = id.get_ref<const std::string&>();
  // rfind limited to position 0 can match only at the start. make_beacon_object later cuts off
  // this many characters to get the number for the label, so the prefix has to be there.
  return text.rfind(PLAYER_BEACON_PREFIX, 0) == 0 && code_points(text) <= MAX_PLAYER_BEACON_ID;
}

Json pair_json(Vec2 v) { return Json::array({v.x, v.y}); }

// The ranges every beacon keeps, whether read from a save or made from the
// presets at the player's feet.
void check_ranges(const BeaconItem& item) {
  const Vec2 a = item.anchor;
  // Written as a negated "inside" test so that NaN, for which every comparison is false, is
  // refused too. The ends 0 and 1 are allowed.
  if (!(0.0 <= a.x && a.x <= 1.0 && 0.0 <= a.y && a.y <= 1.0)) refuse("Некорректный якорь маяка");
  if (!std::isfinite(item.size) || !std::isfinite(item.collision_radius) || !(item.size > 0) ||
      !(item.collision_radius > 0))
    refuse("Маяк должен иметь положительный размер и коллизию");
}

bool blocks(const RuntimeObject& obstacle, Vec2 point, double radius) {
  // A footprint replaces the circle test when there is one; prepare_level files debris footprints
  // under hill shapes too, so debris also comes this way. In the circle test touching is free:
  // radii 0.5 and 1.0 at a distance of exactly 1.5 do not block.
  if (obstacle.hill_shape) return obstacle.hill_shape->hits_disk(point, radius);
  return distance(point, obstacle.position + obstacle.collision_offset) < radius + obstacle.collision_radius;
}

}  // namespace

// ---------------------------------------------------------------- persisted form

std::vector<BeaconItem> decode_beacons(const Json& items, std::set<std::string> taken) {
  std::vector<BeaconItem> out;
  if (items.is_null()) return out;
  if (!items.is_array()) refuse("Некорректный список маяков");
  for (const Json& item : items) {
    // Keys of an object are unique, so the right count plus the presence of each known key leaves
    // no room for an unknown one.
    if (!item.is_object() || item.size() != std::size(ITEM_KEYS) ||
        !std::all_of(std::begin(ITEM_KEYS), std::end(ITEM_KEYS), [&](const char* key) { return item.contains(key); }))
      refuse("Некорректная запись маяка");
    const Json& id = item["id"];
    if (!well_formed_id(id) || taken.count(id.get<std::string>())) refuse("Повторный или некорректный ID маяка");
    const Json& state = item["state"];
    const auto parsed = state.is_string() ? parse_beacon_state(state.get_ref<const std::string&>()) : std::nullopt;
    if (!parsed) refuse("Некорректное состояние маяка");
    const auto position = finite_pair(item["position"]);
    const auto offset = finite_pair(item["collision_offset"]);
    const auto anchor = finite_pair(item["anchor"]);
    if (!position || !offset || !anchor) refuse("Некорректная геометрия маяка");
    const Json& size = item["size"];
    const Json& collision = item["collision_radius"];
    // A size that is no finite number fails the range check after the anchor's.
    const auto number = [](const Json& v) { return finite_number(v) ? v.get<double>() : std::nan(""); };
    BeaconItem checked{id.get<std::string>(), *position, *parsed, number(size), number(collision), *offset, *anchor};
    check_ranges(checked);
    // The id has to be copied into the set before the move on the next step empties the item.
    taken.insert(checked.id);
    out.push_back(std::move(checked));
  }
  return out;
}

Json encode_beacon(const BeaconItem& item) {
  Json out = Json::object();
  out["id"] = item.id;
  out["position"] = pair_json(item.position);
  out["state"] = beacon_state_name(item.state);
  out["size"] = item.size;
  out["collision_radius"] = item.collision_radius;
  out["collision_offset"] = pair_json(item.collision_offset);
  out["anchor"] = pair_json(item.anchor);
  return out;
}

Json serialize_beacons(const LevelWorld& world) {
  Json out = Json::array();
  // The braces fill BeaconItem by field order. Its size comes from the object's radius, which is
  // where make_beacon_object put it.
  for (const auto& beacon : world.player_beacons)
    out.push_back(encode_beacon({beacon->object_id, beacon->position, beacon->beacon_state, beacon->radius,
                                 beacon->collision_radius, beacon->collision_offset, beacon->anchor}));
  return out;
}

ObjectRef make_player_beacon(const std::string& id, Vec2 position, const BeaconPreset& preset) {
  const auto offset = finite_pair(preset.collision_offset);
  const auto anchor = finite_pair(preset.anchor);
  // check_ranges does not look at the position, so it is tested here; for saved items finite_pair
  // does that.
  if (!offset || !anchor || !std::isfinite(position.x) || !std::isfinite(position.y))
    refuse("Некорректная геометрия маяка");
  const BeaconItem item{id, position, BeaconState::On, preset.size, preset.collision_radius, *offset, *anchor};
  check_ranges(item);
  return make_beacon_object(item);
}

ObjectRef make_beacon_object(const BeaconItem& item) {
  auto beacon = std::make_shared<RuntimeObject>();
  beacon->object_id = item.id;
  // "player_beacon_7" gives the number 7. An id shorter than the prefix would make substr throw.
  beacon->label = text::fill(text::tr("Маяк {number}"), {{"number", item.id.substr(std::string_view(PLAYER_BEACON_PREFIX).size())}});
  beacon->kind = ObjectKind::Beacon;
  beacon->kind_name = "beacon";
  beacon->position = item.position;
  beacon->radius = item.size;
  beacon->collision_radius = item.collision_radius;
  beacon->collision_offset = item.collision_offset;
  beacon->anchor = item.anchor;
  beacon->beacon_state = item.state;
  beacon->player_placed = true;
  return beacon;
}

void attach_beacon(LevelWorld& world, const ObjectRef& beacon) {
  // Refusing before the first insertion leaves the collections as they were.
  if (world.objects.find(beacon->object_id)) refuse("ID маяка уже занят");
  world.objects.insert(beacon);
  world.obstacles.push_back(beacon);
  world.interactive_objects.push_back(beacon);
  world.player_beacons.push_back(beacon);
}

void check_beacon_location(const LevelWorld& world, const RuntimeObject& beacon, const HazardDiskQuery& hazard) {
  if (!disk_free(beacon.position + beacon.collision_offset, beacon.collision_radius, world.playable_bounds,
                 world.obstacles, hazard))
    refuse(BEACON_LOCATION_BLOCKED);
}

void restore_beacons(LevelWorld& world, const Json& items, const HazardDiskQuery& hazard) {
  // Empties this list alone. The world must not still hold earlier player beacons among its
  // objects: their ids would count as taken and the same items would be refused.
  world.player_beacons.clear();
  // The whole list is decoded before the first beacon is attached, so a malformed item anywhere
  // attaches none; only a blocked location can stop the work halfway.
  for (const BeaconItem& item : decode_beacons(items, taken_object_ids(world))) {
    ObjectRef beacon = make_beacon_object(item);
    // Must come before attaching: once among the obstacles, a beacon would be blocked by its own
    // circle at distance 0. Each item is thus also tested against the beacons restored before it.
    check_beacon_location(world, *beacon, hazard);
    attach_beacon(world, beacon);
  }
}

std::set<std::string> taken_object_ids(const LevelWorld& world) {
  std::set<std::string> ids;
  for (const auto& record : world.level.objects) ids.insert(record->object_id());
  for (const auto& object : world.objects) ids.insert(object->object_id);
  return ids;
}

std::string next_beacon_id(const LevelWorld& world) {
  const std::set<std::string> taken = taken_object_ids(world);
  // Ends because the taken set is finite. Gaps are filled: with 1 and 3 taken the answer is 2.
  for (long long n = 1;; ++n) {
    std::string id = PLAYER_BEACON_PREFIX + std::to_string(n);
    if (!taken.count(id)) return id;
  }
}

// ---------------------------------------------------------------- free space

bool disk_free(Vec2 point, double radius, const PlayableBounds& bounds, const std::vector<ObjectRef>& obstacles,
               const HazardDiskQuery& hazard) {
  // The whole disk must fit, edges included: with bounds 0 to 10 and radius 1 the centre may lie
  // from 1 to 9.
  if (!(bounds.left + radius <= point.x && point.x <= bounds.right - radius && bounds.top + radius <= point.y &&
        point.y <= bounds.bottom - radius))
    return false;
  if (hazard && hazard(point, radius)) return false;
  return std::none_of(obstacles.begin(), obstacles.end(),
                      [&](const ObjectRef& obstacle) { return blocks(*obstacle, point, radius); });
}

bool path_free(Vec2 start, Vec2 end, double radius, const PlayableBounds& bounds,
               const std::vector<ObjectRef>& obstacles, const HazardDiskQuery& hazard) {
  const double length = distance(start, end);
  if (length < 1e-12) return disk_free(start, radius, bounds, obstacles, hazard);
  // For a length of 0.1 this gives 3 stretches, with disks centred at 1/6, 1/2 and 5/6 of the way
  // and widened by 0.1 / 6, about 0.017. The widening makes the test strict: a gap that barely
  // fits the walker may be refused.
  const int steps = std::max(1, static_cast<int>(std::ceil(length / PATH_STEP)));
  // Each disk covers its stretch of the path with the walker's disk at both
  // of its ends, so together they hold every disk along the segment.
  const double cover = radius + length / (2.0 * steps) + 1e-06;
  for (int i = 0; i < steps; ++i) {
    const double t = (i + 0.5) / steps;
    if (!disk_free(start + (end - start) * t, cover, bounds, obstacles, hazard)) return false;
  }
  return true;
}

std::optional<Vec2> find_exit(Vec2 start, double player_radius, const RuntimeObject& beacon,
                              const PlayableBounds& bounds, const std::vector<ObjectRef>& obstacles,
                              const HazardDiskQuery& hazard, double max_shift) {
  const Vec2 centre = beacon.position + beacon.collision_offset;
  const double exclusion = player_radius + beacon.collision_radius + EXIT_CLEARANCE;
  // Already clear of the beacon: the player is not moved, and a start blocked by something else
  // yields nothing rather than a search.
  if (distance(start, centre) >= exclusion) {
    if (disk_free(start, player_radius, bounds, obstacles, hazard)) return start;
    return std::nullopt;
  }

  // Only obstacles within reach of some tested disk can refuse a candidate:
  // the search never looks farther than the shift plus the widest covering
  // disk. The rest of the level is dropped once here, not at every test.
  const double reach = max_shift + player_radius + PATH_STEP + 1e-3;
  std::vector<ObjectRef> near;
  for (const auto& obstacle : obstacles) {
    // Distance from the start to the obstacle's edge; for a circle it is negative when the start
    // lies inside.
    const double gap = obstacle->hill_shape ? obstacle->hill_shape->distance_to_solid(start)
                                            : distance(start, obstacle->position + obstacle->collision_offset) -
                                                  obstacle->collision_radius;
    if (gap < reach) near.push_back(obstacle);
  }
  // The two lists differ on purpose. The end point must be clear of the beacon, but the path
  // starts within its exclusion circle and is tested without it. Callers must therefore leave this
  // beacon out of `obstacles`.
  std::vector<ObjectRef> with_beacon = near;
  with_beacon.push_back(std::make_shared<RuntimeObject>(beacon));

  struct Candidate {
    double shift;
    int direction;
    Vec2 point;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(EXIT_DIRECTIONS);
  const Vec2 o = start - centre;
  for (int i = 0; i < EXIT_DIRECTIONS; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / EXIT_DIRECTIONS;
    const Vec2 n{std::cos(angle), std::sin(angle)};
    // The shift solves |o + n * shift| = exclusion, taking the root that leads out of the circle.
    // With exclusion 1 and o = (0.5, 0), going along +x needs 0.5 and along -x needs 1.5. The
    // start is inside the circle here, so the root is real; max() only absorbs rounding.
    const double along = o.x * n.x + o.y * n.y;
    const double shift =
        -along + std::sqrt(std::max(0.0, along * along + exclusion * exclusion - (o.x * o.x + o.y * o.y)));
    if (shift > max_shift) continue;
    candidates.push_back({shift, i, start + n * shift});
  }
  // Shortest first, so the first candidate that passes is the answer. Ties go to the lower
  // direction index, which keeps the result repeatable: from the exact centre all shifts are equal
  // and +x is tried first.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.shift != b.shift ? a.shift < b.shift : a.direction < b.direction;
  });
  for (const Candidate& c : candidates) {
    if (disk_free(c.point, player_radius, bounds, with_beacon, hazard) &&
        path_free(start, c.point, player_radius, bounds, near, hazard))
      return c.point;
  }
  return std::nullopt;
}

}  // namespace levels
