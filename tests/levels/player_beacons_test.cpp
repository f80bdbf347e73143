/*
 * Covers beacons the player places: their saved JSON form, the choice of new ids, the search for a
 * spot where the player can step clear of a fresh beacon, and the preset file that supplies beacon
 * defaults. Saved items are decoded strictly and restored into a world, which is serialised again
 * to compare both ends. The exit tests need no level; they hand find_exit hand-built obstacles,
 * bounds and a fissure query, then check its answer with disk_free and path_free.
 */
#include "levels/player_beacons.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "levels/object_presets.hpp"
#include "support/level_fixtures.hpp"

using fixtures::Json;
using levels::BeaconError;
using levels::BeaconItem;
using levels::LevelWorld;

namespace {

// In metres, like the other lengths here. The exclusion distance below it is therefore 0.95 plus
// the clearance, measured between the centres of player and beacon circle.
constexpr double PLAYER_R = 0.45;
// Player radius + beacon circle 0.5 + the clearance.
constexpr double EXCLUSION = PLAYER_R + 0.5 + levels::EXIT_CLEARANCE;

// An axis-aligned block standing in for an artwork footprint (hill, debris).
class BoxShape : public levels::FootprintShape {
 public:
  // The corners must be given in order, low below high on both axes; the distance formula relies
  // on it.
  BoxShape(Vec2 low, Vec2 high) : low_(low), high_(high) {}
  // Strict, so a disk that just touches the block is free.
  bool hits_disk(Vec2 p, double r) const override { return distance_to_solid(p) < r; }
  std::optional<Vec2> resolve(Vec2, double) const override { return std::nullopt; }
  // Each axis contributes nothing while the point lies between the two sides, so inside the block
  // the result is 0 and beside a corner it is the diagonal. For a block starting at (50.6, 40.6),
  // the point (50, 40) has 0.6 on both axes, about 0.85 in all.
  double distance_to_solid(Vec2 p) const override {
    const double dx = std::max({low_.x - p.x, 0.0, p.x - high_.x});
    const double dy = std::max({low_.y - p.y, 0.0, p.y - high_.y});
    return std::hypot(dx, dy);
  }

 private:
  Vec2 low_, high_;
};

// Holds exactly the keys a saved beacon must have, in the order serialisation writes them. Tests
// change one field of a copy, so a refusal can be traced to that field.
Json valid_item(const std::string& id = "player_beacon_1") {
  return Json{{"id", id},
              {"position", {50.0, 40.0}},
              {"state", "on"},
              {"size", 2.0},
              {"collision_radius", 0.5},
              {"collision_offset", {0.0, 0.0}},
              {"anchor", {0.5, 0.5}}};
}

// An empty string means the items were accepted. Errors other than BeaconError are not caught and
// fail the test. The taken set stands for ids already used by the level.
std::string decode_error(const Json& items, std::set<std::string> taken = {}) {
  try {
    levels::decode_beacons(items, std::move(taken));
  } catch (const BeaconError& e) {
    return e.what();
  }
  return "";
}

// Builds the obstacle through make_beacon_object, so the exit tests work with the same kind of
// object that a saved item turns into. The collision radius 0.5 matches the one in EXCLUSION.
levels::ObjectRef beacon_at(Vec2 position, Vec2 offset = {0, 0}) {
  BeaconItem item{"player_beacon_9", position, levels::BeaconState::On, 2.0, 0.5, offset, {0.5, 0.5}};
  return levels::make_beacon_object(item);
}

// The hill kind makes the object use its footprint, so the box decides collisions and no collision
// radius needs to be set. The position is the middle of the box.
levels::ObjectRef footprint(const std::string& id, Vec2 low, Vec2 high) {
  auto object = std::make_shared<levels::RuntimeObject>();
  object->object_id = id;
  fixtures::set_kind(*object, "hill_small");
  object->position = (low + high) * 0.5;
  object->hill_shape = std::make_shared<BoxShape>(low, high);
  return object;
}

// Reuses a beacon because that kind collides as a plain circle; just the id and the radius are
// replaced.
levels::ObjectRef circle(const std::string& id, Vec2 centre, double radius) {
  auto object = beacon_at(centre);
  object->object_id = id;
  object->collision_radius = radius;
  return object;
}

// The wide bounds extend 10 m further on each side, which gives a baseline where a start near the
// edge of the normal bounds is not restricted.
const levels::PlayableBounds BOUNDS{10, 10, 90, 70};
const levels::PlayableBounds BOUNDS_WIDE{0, 0, 100, 80};

}  // namespace

// ---------------------------------------------------------------- persisted form

TEST(PlayerBeaconItems, EveryRefusalHasItsMessage) {
  // Returns a list of one item that is valid except for the given field.
  auto with = [](const char* key, Json value) {
    Json item = valid_item();
    item[key] = std::move(value);
    return Json::array({item});
  };
  // The key set has to match exactly: an additional key and an absent one are both refused, with
  // the same message.
  Json extra = valid_item();
  extra["label"] = "x";
  Json missing = valid_item();
  missing.erase("anchor");
  const std::string long_id = "player_beacon_" + std::string(87, '7');  // 101 characters
  // The rows with booleans guard against JSON true being taken for the number 1, in a position as
  // well as in a size. Rows that share a message are told apart by the name printed on failure.
  const struct {
    const char* name;
    Json items;
    std::string message;
  } cases[] = {
      {"not a list", Json::object(), "Некорректный список маяков"},
      {"item not an object", Json::array({1}), "Некорректная запись маяка"},
      {"extra key", Json::array({extra}), "Некорректная запись маяка"},
      {"missing key", Json::array({missing}), "Некорректная запись маяка"},
      {"id without the prefix", with("id", "beacon_1"), "Повторный или некорректный ID маяка"},
      {"id not a string", with("id", 1), "Повторный или некорректный ID маяка"},
      {"id of 101 characters", with("id", long_id), "Повторный или некорректный ID маяка"},
      {"id of a level object", with("id", "player_beacon_lvl"), "Повторный или некорректный ID маяка"},
      {"id twice", Json::array({valid_item(), valid_item()}), "Повторный или некорректный ID маяка"},
      {"state", with("state", "dim"), "Некорректное состояние маяка"},
      {"state not text", with("state", true), "Некорректное состояние маяка"},
      {"position of three", with("position", {1.0, 2.0, 3.0}), "Некорректная геометрия маяка"},
      {"position with a boolean", with("position", {true, 2.0}), "Некорректная геометрия маяка"},
      {"offset text", with("collision_offset", "0,0"), "Некорректная геометрия маяка"},
      {"anchor outside", with("anchor", {0.5, 1.2}), "Некорректный якорь маяка"},
      {"anchor negative", with("anchor", {-0.1, 0.5}), "Некорректный якорь маяка"},
      {"size zero", with("size", 0.0), "Маяк должен иметь положительный размер и коллизию"},
      {"size boolean", with("size", true), "Маяк должен иметь положительный размер и коллизию"},
      {"collision negative", with("collision_radius", -0.5), "Маяк должен иметь положительный размер и коллизию"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_error(c.items, {"player_beacon_lvl"}), c.message) << c.name;

  // The limits themselves pass.
  EXPECT_EQ(decode_error(with("id", "player_beacon_" + std::string(86, '7'))), "");
  // Both ends of the anchor range from 0 to 1 are included.
  EXPECT_EQ(decode_error(with("anchor", {0.0, 1.0})), "");
  // A null in place of the list means there are no beacons, whereas an object in the same place is
  // refused in the first row of the table.
  EXPECT_TRUE(levels::decode_beacons(Json(), {}).empty());
}

TEST(PlayerBeaconItems, RoundTripKeepsEveryFieldAndTheKeyOrder) {
  LevelWorld world = levels::build_level_world(fixtures::make_level());
  // The second item differs from the first in id, position, state, offset and anchor, so a field
  // that fell back to a default while being restored would break the comparison.
  Json saved = Json::array({valid_item("player_beacon_1"), valid_item("player_beacon_3")});
  saved[1]["position"] = {20.25, 30.5};
  saved[1]["state"] = "off";
  saved[1]["collision_offset"] = {0.1, -0.2};
  saved[1]["anchor"] = {0.25, 1.0};
  levels::restore_beacons(world, saved, nullptr);

  // Comparing with the saved input covers the values. The keys are then held against a literal
  // list, which pins the written order independently of how valid_item builds its object.
  const Json again = levels::serialize_beacons(world);
  EXPECT_EQ(again, saved);
  std::vector<std::string> keys;
  for (auto it = again[0].begin(); it != again[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "position", "state", "size", "collision_radius", "collision_offset",
                                            "anchor"}));

  // The runtime beacon: labelled by its number, blocking, interactive, the player's.
  const auto& beacon = *world.objects.find("player_beacon_3");
  EXPECT_EQ(beacon.label, "Маяк 3");
  EXPECT_TRUE(beacon.player_placed);
  EXPECT_EQ(beacon.beacon_state, levels::BeaconState::Off);
  EXPECT_EQ(world.obstacles.size(), 2u);
  EXPECT_EQ(world.interactive_objects.size(), 2u);
  EXPECT_EQ(world.player_beacons.size(), 2u);
}

TEST(PlayerBeaconItems, RestoreRefusesBeaconsOnFissuresAndTakenIds) {
  LevelWorld world = levels::build_level_world(
      fixtures::make_level(Json::array({fixtures::object("beacon", "player_beacon_5", 30.0, 30.0)})));
  // The beacon's centre at 59.6 lies west of the fissure's edge at 60. It is refused because the
  // query also gets a radius, and any radius of 0.4 or more reaches the edge.
  const levels::HazardDiskQuery fissure_east_of_60 = [](Vec2 p, double r) { return p.x + r >= 60.0; };
  Json on_fissure = valid_item();
  on_fissure["position"] = {59.6, 40.0};
  EXPECT_THROW(
      try {
        // The inner catch checks the text and rethrows, so that the surrounding EXPECT_THROW can
        // confirm the type and also fails if nothing was thrown.
        levels::restore_beacons(world, Json::array({on_fissure}), fissure_east_of_60);
      } catch (const BeaconError& e) {
        EXPECT_STREQ(e.what(), levels::BEACON_LOCATION_BLOCKED);
        throw;
      },
      BeaconError);
  // The level itself already has a beacon with this id, so a saved item repeating it is refused
  // even though the save contains it once.
  EXPECT_THROW(levels::restore_beacons(world, Json::array({valid_item("player_beacon_5")}), nullptr), BeaconError);
}

TEST(PlayerBeaconItems, NextIdTakesTheFirstGapAndNeverALevelId) {
  // Debris named like a beacon and collected: its id is still the level's.
  LevelWorld world = levels::build_level_world(
      fixtures::make_level(Json::array({fixtures::object("debris", "player_beacon_2", 30.0, 30.0, {{"size", 2.0}})})));
  // Collecting takes the debris out of the object map, so a search for free ids that looked at
  // live objects alone would no longer see number 2.
  ASSERT_TRUE(levels::collect_debris(world, *world.objects.find("player_beacon_2")));
  Json saved = Json::array({valid_item("player_beacon_1"), valid_item("player_beacon_4")});
  saved[1]["position"] = {60.0, 40.0};
  levels::restore_beacons(world, saved, nullptr);
  // Number 1 and 4 are restored beacons and 2 belongs to the level, so the first gap is 3.
  EXPECT_EQ(levels::next_beacon_id(world), "player_beacon_3");
  // Without the collected debris in mind 2 would come next, and the save
  // would then be refused for repeating a level id.
}

// ---------------------------------------------------------------- exit search

TEST(BeaconExit, OpenGroundMovesExactlyOntoTheExclusionCircle) {
  const Vec2 start{50, 40};
  // Standing on the centre: every direction is as short; east (index 0) wins.
  auto exit = levels::find_exit(start, PLAYER_R, *beacon_at(start), BOUNDS, {}, nullptr);
  ASSERT_TRUE(exit);
  EXPECT_NEAR(exit->x, 50 + EXCLUSION, 1e-12);
  EXPECT_NEAR(exit->y, 40, 1e-12);
  // A circle offset to the north-east: the shortest way out is south-west,
  // straight away from its centre, ending on the circle.
  const Vec2 offset{0.2, -0.2};
  // The y axis points down, so (0.2, -0.2) is north-east and the way out runs along (-1, 1), an
  // angle of 3/4 pi. The end is measured from the circle's offset centre, not from the start. The
  // angle may be off by pi/48, or 3.75 degrees, which leaves room for a search over fixed
  // directions.
  exit = levels::find_exit(start, PLAYER_R, *beacon_at(start, offset), BOUNDS, {}, nullptr);
  ASSERT_TRUE(exit);
  EXPECT_NEAR(distance(*exit, start + offset), EXCLUSION, 1e-9);
  const double angle = std::atan2(exit->y - start.y, exit->x - start.x);
  EXPECT_NEAR(angle, 3 * std::numbers::pi / 4, std::numbers::pi / 48 + 1e-9);
  // Already clear of the beacon: the player stays.
  exit = levels::find_exit(start, PLAYER_R, *beacon_at({48, 40}), BOUNDS, {}, nullptr);
  // The start comes back unchanged, hence the exact comparison instead of a tolerance.
  EXPECT_EQ(exit, start);
}

TEST(BeaconExit, BlockedDirectionsAreSkippedAndTheResultIsFree) {
  const Vec2 start{50, 40};
  // Each row blocks the eastward exit that open ground would give. With the hill, its face at 51.2
  // stops a player of radius 0.45 beyond x = 50.75, but the exit would lie past 50.95. The corner
  // row does it with the bounds: 89.4 + 0.45 still fits below 90, a step east does not.
  const struct {
    const char* name;
    std::vector<levels::ObjectRef> obstacles;
    levels::HazardDiskQuery hazard;
    levels::PlayableBounds bounds;
    Vec2 start;
  } cases[] = {
      // A footprint wall just east: east is out.
      {"hill east", {footprint("hill", {51.2, 30}, {55, 50})}, nullptr, BOUNDS, start},
      // A debris block to the east and south.
      {"debris south-east",
       {footprint("debris", {50.6, 40.6}, {53, 43}), footprint("d2", {51.2, 36}, {53, 44})},
       nullptr,
       BOUNDS,
       start},
      // A fissure just east.
      {"fissure east", {}, [](Vec2 p, double r) { return p.x + r >= 51.3; }, BOUNDS, start},
      // In the south-east corner of the playable area: east and south are out.
      {"corner", {}, nullptr, BOUNDS, {89.4, 69.4}},
  };
  for (const auto& c : cases) {
    const auto beacon = beacon_at(c.start);
    // The same start without obstacles and with wide bounds gives the unrestricted answer. The
    // real result has to differ from it, which proves that the row's obstacle took part in the
    // choice.
    const auto open = levels::find_exit(c.start, PLAYER_R, *beacon, BOUNDS_WIDE, {}, nullptr);
    const auto exit = levels::find_exit(c.start, PLAYER_R, *beacon, c.bounds, c.obstacles, c.hazard);
    ASSERT_TRUE(exit) << c.name;
    EXPECT_NE(*exit, *open) << c.name;  // the open-ground answer is blocked here
    EXPECT_LE(distance(*exit, c.start), levels::MAX_EXIT_SHIFT) << c.name;
    // The beacon is centred on the start, so the length of the move equals the distance to the
    // beacon and may not be shorter than the exclusion distance.
    EXPECT_GE(distance(*exit, c.start), EXCLUSION - 1e-9) << c.name;
    // The end point must be clear of the new beacon too, so it joins the obstacles for disk_free.
    // It is left out for path_free because the path starts inside the beacon's circle and would
    // always count as blocked.
    auto with_beacon = c.obstacles;
    with_beacon.push_back(beacon);
    EXPECT_TRUE(levels::disk_free(*exit, PLAYER_R, c.bounds, with_beacon, c.hazard)) << c.name;
    EXPECT_TRUE(levels::path_free(c.start, *exit, PLAYER_R, c.bounds, c.obstacles, c.hazard)) << c.name;
  }
}

TEST(BeaconExit, NoExitWhenEveryWayWithinTwoMetresIsBlocked) {
  const Vec2 start{50, 40};
  // A ring of circles 1.6 m out: the exclusion circle lies inside the ring,
  // but the player's disk there touches one of them in every direction.
  std::vector<levels::ObjectRef> ring;
  // The circles stand 15 degrees apart, about 0.42 m between neighbouring centres, so with radius
  // 0.4 they overlap and leave no gap. The start itself is free: 1.6 m is more than 0.4 + 0.45.
  for (int i = 0; i < 24; ++i) {
    const double a = 2 * std::numbers::pi * i / 24;
    ring.push_back(circle("r" + std::to_string(i), start + Vec2{std::cos(a), std::sin(a)} * 1.6, 0.4));
  }
  EXPECT_FALSE(levels::find_exit(start, PLAYER_R, *beacon_at(start), BOUNDS, ring, nullptr));
  // A path through a thin wall counts as blocked even when both ends are
  // free: the wall stands 0.6 m east, the end lies beyond it.
  const auto wall = footprint("wall", {50.6, 0}, {50.62, 80});
  const levels::HazardDiskQuery none;
  // The start is 0.6 m from the wall and the end 0.98 m beyond it, both more than 0.45. The wall
  // is 0.02 m thick, so checking the two ends alone would miss it; points in between have to be
  // examined.
  EXPECT_TRUE(levels::disk_free({51.6, 40}, PLAYER_R, BOUNDS, {wall}, none));
  EXPECT_FALSE(levels::path_free({50, 40}, {51.6, 40}, PLAYER_R, BOUNDS, {wall}, none));
}

// ---------------------------------------------------------------- presets

TEST(ObjectPresets, EveryRefusalHasItsMessage) {
  const Json beacon{{"key", "beacon"}, {"title", "Маяк"}, {"parameters", {{"type", "beacon"}, {"size", 2.0}}}};
  auto with_presets = [](Json presets) { return Json{{"version", 1}, {"presets", std::move(presets)}}; };
  // Sets one entry of the parameters, replacing "type" or "size" and adding keys such as
  // "position" that the base preset does not have.
  auto changed = [&](const char* key, Json value) {
    Json preset = beacon;
    preset["parameters"][key] = std::move(value);
    return with_presets(Json::array({preset}));
  };
  // A new key with an old title is still a duplicate, since titles must be unique as well. The
  // message names the key of the second preset.
  Json same_title = beacon;
  same_title["key"] = "other";
  // Version true is listed because it must not pass as the number 1. The position row shows that
  // values belonging to one placed object are not allowed in a preset.
  const struct {
    const char* name;
    Json document;
    std::string message;
  } cases[] = {
      {"not an object", Json::array(), "Object presets must be an object"},
      {"version 2", Json{{"version", 2}, {"presets", Json::array()}}, "Unsupported object preset version"},
      {"version true", Json{{"version", true}, {"presets", Json::array()}}, "Unsupported object preset version"},
      {"presets not a list", with_presets(Json::object()), "Object presets must be a list"},
      {"repeated key", with_presets(Json::array({beacon, beacon})), "Duplicate preset: beacon"},
      {"repeated title", with_presets(Json::array({beacon, same_title})), "Duplicate preset: other"},
      {"identity", changed("position", {1, 2}), "Preset contains instance identity: beacon"},
      {"type not text", changed("type", 3), "Preset type is missing: beacon"},
  };
  for (const auto& c : cases) {
    try {
      // A document that is read without an error reaches ADD_FAILURE, so an accepted row fails
      // under its own name and the loop goes on.
      levels::read_object_presets(c.document);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const levels::ObjectPresetError& e) {
      EXPECT_EQ(e.what(), c.message) << c.name;
    }
  }
  // A good file gives private copies and the beacon's defaults.
  Json good = changed("collision_radius", 0.5);
  const auto presets = levels::read_object_presets(good);
  // Changes the source after reading; the preset must still say 2.0 below, which shows that it
  // shares no data with the document.
  good["presets"][0]["parameters"]["size"] = 9.0;
  const auto preset = levels::beacon_preset(presets);
  EXPECT_EQ(preset.size, 2.0);
  // The document gives neither an offset nor an anchor, so both values come from the defaults.
  EXPECT_EQ(preset.collision_offset, Json::array({0.0, 0.0}));
  EXPECT_EQ(preset.anchor, Json::array({0.5, 0.5}));
  // Reading and picking the beacon happen in one checked expression, so the test asks that a text
  // size is refused, not at which of the two steps.
  EXPECT_THROW(levels::beacon_preset(levels::read_object_presets(changed("size", "big"))), levels::ObjectPresetError);
}
