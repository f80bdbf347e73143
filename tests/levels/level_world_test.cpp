/*
 * Checks how a parsed level becomes a runtime world, and how debris collection, interaction
 * distance and reference point validation then work on that world. Most tests build a small level
 * from fixtures, pass it through build_level_world and compare the resulting collections, in
 * order, with literal lists. The object map is also exercised on its own, without a level. Tests
 * that need collision outlines attach a DiskShape by hand after the build, because the validation
 * refuses footprint obstacles whose shape is not set. Expected refusals are compared by their full
 * message text.
 */
#include "levels/level_world.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "support/level_fixtures.hpp"

using fixtures::Json;
using levels::LevelValidationError;
using levels::LevelWorld;
using levels::ObjectKind;

namespace {

// A round footprint, enough to stand in for artwork-derived shapes.
class DiskShape : public levels::FootprintShape {
 public:
  // The solid part is the whole disk. Tests choose centre and radius so that the expected
  // distances can be worked out along one axis.
  DiskShape(Vec2 centre, double radius) : centre_(centre), radius_(radius) {}
  // The comparison is strict, so two disks that merely touch do not count as a hit. A player of
  // radius 0.5 at distance 1.5 from a disk of radius 1 is still clear.
  bool hits_disk(Vec2 point, double radius) const override { return distance(point, centre_) < radius_ + radius; }
  // Reports no push-out position; the tests here ask for overlap and distance, so this override
  // exists to make the class concrete.
  std::optional<Vec2> resolve(Vec2, double) const override { return std::nullopt; }
  // Clamped at zero, so a point inside the disk gets 0 rather than a negative depth.
  double distance_to_solid(Vec2 point) const override { return std::max(0.0, distance(point, centre_) - radius_); }

 private:
  Vec2 centre_;
  double radius_;
};

// Flattens a collection to its ids in iteration order, so one comparison checks membership, order
// and the absence of duplicates together. The overload below does the same for the map.
std::vector<std::string> ids(const std::vector<levels::ObjectRef>& list) {
  std::vector<std::string> out;
  for (const auto& o : list) out.push_back(o->object_id);
  return out;
}

std::vector<std::string> ids(const levels::ObjectMap& map) {
  std::vector<std::string> out;
  for (const auto& o : map) out.push_back(o->object_id);
  return out;
}

// Runs the action and hands back the text of a LevelValidationError. Another exception type passes
// through and fails the test, and an action that succeeds gives a marker text that matches no
// expected message, so a refusal that stops happening cannot go unnoticed.
template <class F>
std::string validation_message(F&& action) {
  try {
    action();
  } catch (const LevelValidationError& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace

// ---------------------------------------------------------------- building

TEST(LevelWorld, SortsEveryKindIntoItsCollections) {
  // One object of each kind, with two craters because the artwork decides whether a crater is
  // walked through or blocks. The differing positions keep the objects apart, and the list order
  // is the order expected from the collections below.
  LevelWorld world = levels::build_level_world(fixtures::make_level({
      fixtures::crater("walkable", 20, 20, "crater_big", 3.0),
      fixtures::crater("blocking", 30, 20, "crater_test", 2.0),
      fixtures::object("beacon", "beacon", 40, 20),
      fixtures::object("base", "base", 50, 20, {{"artwork", "base2"}}),
      fixtures::object("station", "station", 60, 20),
      fixtures::object("fissure", "crack", 70, 20),
      fixtures::object("debris", "wreck", 80, 20),
      fixtures::object("rock_small", "rock", 20, 30),
      fixtures::hill("hill", 30, 30),
  }));

  // The fissure "crack" is absent here: fissures go to their own records and do not become map
  // objects. The walkable crater appears both in this list and in crater_records, but like the
  // rock it is no obstacle.
  const std::vector<std::string> all = {"walkable", "blocking", "beacon", "base", "station", "wreck", "rock", "hill"};
  EXPECT_EQ(ids(world.objects), all);
  EXPECT_EQ(ids(world.obstacles), (std::vector<std::string>{"blocking", "beacon", "base", "station", "wreck", "hill"}));
  EXPECT_EQ(ids(world.interactive_objects), (std::vector<std::string>{"beacon", "wreck"}));
  ASSERT_EQ(world.crater_records.size(), 1u);
  EXPECT_EQ(world.crater_records[0]->object_id(), "walkable");
  ASSERT_EQ(world.fissure_records.size(), 1u);
  EXPECT_EQ(world.fissure_records[0]->object_id(), "crack");
  EXPECT_EQ(world.collected_debris_count, 0);

  // One row holds what the build must derive for one object. The artwork is "base" wherever the
  // fixture gave no other value that reaches the runtime object, as the blocking crater's row
  // shows: its "crater_test" ends up in kind_name instead.
  struct Expected {
    const char* id;
    ObjectKind kind;
    const char* kind_name;
    double radius;
    double collision_radius;
    Vec2 collision_offset;
    Vec2 anchor;
    const char* artwork;
  };
  const Expected table[] = {
      {"walkable", ObjectKind::Crater, "crater", 3.0, 0.0, {0, 0}, {0.5, 1.0}, "crater_big"},
      {"blocking", ObjectKind::BlockedCrater, "blocked_crater_crater_test", 5.0, 0.0, {0, 0}, {0.5, 1.0}, "base"},
      {"beacon", ObjectKind::Beacon, "beacon", 2.0, 0.5, {0, 0}, {0.5, 0.5}, "base"},
      {"base", ObjectKind::Base, "base", 18.0, 5.0, {0, 0}, {0.5, 0.8}, "base2"},
      {"station", ObjectKind::Station, "station", 4.0, 1.6, {0.0, -0.6}, {0.5, 0.86}, "base"},
      {"wreck", ObjectKind::Debris, "debris", 1.75, 1.75, {0, 0}, {0.5, 0.75}, "base"},
      {"rock", ObjectKind::Rock, "rock_small", 0.9, 0.0, {0, 0}, {0.5, 1.0}, "base"},
      {"hill", ObjectKind::Hill, "hill_small", 3.0, 0.0, {0, 0}, {0.5, 1.0}, "base"},
  };
  // The trace puts the object id into a failure message, since the assertions are shared by all
  // rows. The ASSERT on the lookup stops the test before a null result would be dereferenced.
  for (const auto& e : table) {
    SCOPED_TRACE(e.id);
    auto o = world.objects.find(e.id);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, e.kind);
    EXPECT_EQ(o->kind_name, e.kind_name);
    EXPECT_DOUBLE_EQ(o->radius, e.radius);
    EXPECT_DOUBLE_EQ(o->collision_radius, e.collision_radius);
    EXPECT_EQ(o->collision_offset, e.collision_offset);
    EXPECT_EQ(o->anchor, e.anchor);
    EXPECT_EQ(o->artwork, e.artwork);
    EXPECT_EQ(o->label, std::string("Label ") + e.id);
  }
  // The last outline field stays empty for a hill, while the blocking craters tested further down
  // carry 0.9 there.
  EXPECT_EQ(world.objects.find("hill")->hill_collision, (levels::HillOutline{4.0, 2.0, 1.5, std::nullopt}));
}

// Numbers are written partly as integers and partly as decimals to show that both are accepted for
// coordinates and radii. Spawn, navigation fix and return point get different positions, so mixing
// up two of them would be noticed; base_position() must follow the navigation fix.
TEST(LevelWorld, CarriesTheLevelFrame) {
  Json doc = fixtures::level_document();
  doc["player"]["spawn"] = {20, 30};
  doc["player"]["navigation_fix"] = {{"position", {25.0, 35.0}}, {"radius", 3}};
  doc["player"]["return_to_base"] = {{"position", {26.0, 36.0}}, {"radius", 4.5}};
  doc["bounds"]["playable"] = {5, 6, 95, 75};
  LevelWorld world = levels::build_level_world(levels::level_from_dict(doc));

  EXPECT_EQ(world.size(), (Vec2{100.0, 80.0}));
  EXPECT_EQ(world.spawn, (Vec2{20.0, 30.0}));
  EXPECT_EQ(world.base_position(), (Vec2{25.0, 35.0}));
  EXPECT_DOUBLE_EQ(world.navigation_fix_radius, 3.0);
  EXPECT_EQ(world.return_position, (Vec2{26.0, 36.0}));
  EXPECT_EQ(world.playable_bounds.left, 5.0);
  EXPECT_EQ(world.playable_bounds.top, 6.0);
  EXPECT_EQ(world.playable_bounds.right, 95.0);
  EXPECT_EQ(world.playable_bounds.bottom, 75.0);
  // The bounds went in as the integers 5, 6, 95 and 75, yet the level holds them as floating-point
  // JSON, so the numbers are normalised while the level is read and not just when the world copies
  // them.
  EXPECT_TRUE(world.level.bounds.playable.json()[0].is_number_float());
}

// Fissures live in fissure_records alone, so a level can have content and still leave the object
// map and obstacle list empty. Records keep the document's order, which is why index 1 must be
// "crack_b".
TEST(LevelWorld, LevelOfOnlyFissuresHasNoObjects) {
  LevelWorld world = levels::build_level_world(fixtures::make_level({
      fixtures::object("fissure", "crack_a", 30, 30),
      fixtures::object("fissure", "crack_b", 60, 30, {{"artwork", "fissure2"}}),
  }));
  EXPECT_TRUE(world.objects.empty());
  EXPECT_TRUE(world.obstacles.empty());
  ASSERT_EQ(world.fissure_records.size(), 2u);
  EXPECT_EQ(world.fissure_records[1]->object_id(), "crack_b");
}

// The outline is derived from the crater's size and a width factor. For "narrow", size 2 times
// factor 2 gives radius 4, and the front width is twice that, 8. The other two craters give no
// factor and get radius 5 and width 10, which corresponds to a factor of 2.5.
TEST(LevelWorld, BlockingCraterOutlineFollowsItsDrawnSize) {
  LevelWorld world = levels::build_level_world(fixtures::make_level({
      fixtures::crater("plain", 20, 20, "crater_mini", 2),
      fixtures::crater("low", 40, 20, "crater_mini", 2, {{"hill_collision", {{"back_height", 1.5}}}}),
      fixtures::crater("narrow", 60, 20, "crater_test", 2, {{"render", {{"artwork_width_factor", 2}}}}),
  }));

  auto plain = world.objects.find("plain");
  EXPECT_EQ(plain->kind, ObjectKind::BlockedCrater);
  EXPECT_EQ(plain->kind_name, "blocked_crater_crater_mini");
  EXPECT_DOUBLE_EQ(plain->radius, 5.0);
  EXPECT_EQ(plain->collision_radius, 0.0);
  EXPECT_EQ(plain->hill_collision, (levels::HillOutline{10.0, 5.0, 4.0, 0.9}));
  // An authored back_height replaces just the third outline value, 4.0 becoming 1.5; the other
  // values still come from the drawn size.
  EXPECT_EQ(world.objects.find("low")->hill_collision, (levels::HillOutline{10.0, 5.0, 1.5, 0.9}));
  auto narrow = world.objects.find("narrow");
  EXPECT_DOUBLE_EQ(narrow->radius, 4.0);
  EXPECT_DOUBLE_EQ(*narrow->hill_collision.front_width, 8.0);

  EXPECT_EQ(ids(world.obstacles), (std::vector<std::string>{"plain", "low", "narrow"}));
  EXPECT_TRUE(world.crater_records.empty());
  EXPECT_TRUE(world.interactive_objects.empty());
}

TEST(LevelWorld, BlockingCraterWithUnreadableWidthFactorFails) {
  // The level is made outside the checked action, so making it must succeed with the text value in
  // place. The refusal has to come from build_level_world, with a message that leads to the field
  // through the object id.
  levels::Level level = fixtures::make_level(
      {fixtures::crater("odd", 20, 20, "crater_mini", 2, {{"render", {{"artwork_width_factor", "wide"}}}})});
  EXPECT_EQ(validation_message([&] { levels::build_level_world(level); }),
            "odd.render.artwork_width_factor must be a number");
}

// The crater_ice artwork belongs to the walkable group, like crater_big above, whereas crater_test
// and crater_mini block. A walkable crater keeps its given size 6 as radius, without the width
// factor applied to blocking ones.
TEST(LevelWorld, IceCraterIsWalkableTerrain) {
  LevelWorld world = levels::build_level_world(fixtures::make_level({fixtures::crater("ice", 20, 20, "crater_ice", 6)}));
  auto ice = world.objects.find("ice");
  EXPECT_EQ(ice->kind, ObjectKind::Crater);
  EXPECT_EQ(ice->artwork, "crater_ice");
  EXPECT_DOUBLE_EQ(ice->radius, 6.0);
  EXPECT_TRUE(world.obstacles.empty());
  EXPECT_TRUE(world.interactive_objects.empty());
  ASSERT_EQ(world.crater_records.size(), 1u);
  EXPECT_EQ(world.crater_records[0]->object_id(), "ice");
}

TEST(LevelWorld, BeaconAndDebrisRecords) {
  LevelWorld world = levels::build_level_world(fixtures::make_level({
      fixtures::object("beacon", "b", 20, 20,
                       {{"state", "off"}, {"size", 1.5}, {"collision_radius", 0.7}, {"collision_offset", {0.2, -0.1}}}),
      fixtures::object("debris", "d", 30, 20, {{"size", 3.5}}),
  }));
  auto beacon = world.objects.find("b");
  EXPECT_EQ(beacon->beacon_state, levels::BeaconState::Off);
  EXPECT_EQ(beacon->anchor, (Vec2{0.5, 0.5}));
  EXPECT_DOUBLE_EQ(beacon->radius, 1.5);
  EXPECT_DOUBLE_EQ(beacon->collision_radius, 0.7);
  EXPECT_EQ(beacon->collision_offset, (Vec2{0.2, -0.1}));
  EXPECT_TRUE(beacon->can_interact());
  EXPECT_DOUBLE_EQ(world.objects.find("d")->radius, 1.75);
  // The state field exists on objects of other kinds too and rests at On there, so code reading it
  // has to check the kind first.
  EXPECT_EQ(world.objects.find("d")->beacon_state, levels::BeaconState::On);
  EXPECT_EQ(ids(world.obstacles), (std::vector<std::string>{"b", "d"}));
  EXPECT_EQ(ids(world.interactive_objects), (std::vector<std::string>{"b", "d"}));
}

// Covers four ways to write the optional dialogue fields: all given, none given, an effect that is
// null, and an effect whose beacon_state is null. The last three must all lead to an effect
// without a beacon state.
TEST(LevelWorld, ReadsDialogueFields) {
  LevelWorld world = levels::build_level_world(fixtures::make_level({
      fixtures::object("beacon", "talker", 20, 20,
                       {{"dialogue_node", "Beacon_Intro"},
                        {"dialogue_once", true},
                        {"dialogue_auto", true},
                        {"dialogue_journal", {{"id", "j1"}, {"text", "Маяк найден"}, {"status", nullptr}}},
                        {"dialogue_effect", {{"beacon_state", "off"}}}}),
      fixtures::object("debris", "silent", 30, 20),
      fixtures::object("station", "nulled", 40, 20,
                       {{"dialogue_effect", nullptr}, {"dialogue_journal", {{"title", {{"ru", "Станция"}}}}}}),
      fixtures::object("beacon", "unset", 50, 20, {{"dialogue_effect", {{"beacon_state", nullptr}}}}),
  }));
  auto talker = world.objects.find("talker");
  EXPECT_EQ(talker->dialogue_node, "Beacon_Intro");
  EXPECT_TRUE(talker->dialogue_once);
  EXPECT_TRUE(talker->dialogue_auto);
  // Completion is runtime progress, not level data, so it starts false even for a dialogue marked
  // once and auto.
  EXPECT_FALSE(talker->dialogue_completed);
  ASSERT_TRUE(talker->dialogue_journal);
  EXPECT_EQ(talker->dialogue_journal->id, "j1");
  EXPECT_EQ(talker->dialogue_journal->text, "Маяк найден");
  // An explicit null for status and a category that was left out read the same, as no value. The
  // title differs: it is kept as JSON, so its absence shows up as a JSON null.
  EXPECT_EQ(talker->dialogue_journal->status, std::nullopt);
  EXPECT_EQ(talker->dialogue_journal->category, std::nullopt);
  EXPECT_TRUE(talker->dialogue_journal->title.is_null());
  EXPECT_EQ(talker->dialogue_effect.beacon_state, levels::BeaconState::Off);

  auto silent = world.objects.find("silent");
  EXPECT_EQ(silent->dialogue_node, "");
  EXPECT_FALSE(silent->dialogue_once);
  EXPECT_FALSE(silent->dialogue_auto);
  EXPECT_FALSE(silent->dialogue_journal);
  EXPECT_EQ(silent->dialogue_effect.beacon_state, std::nullopt);

  // A title may be any value; it is kept as given, but only text is shown.
  auto nulled = world.objects.find("nulled");
  ASSERT_TRUE(nulled->dialogue_journal);
  EXPECT_EQ(nulled->dialogue_journal->title, (Json{{"ru", "Станция"}}));
  EXPECT_EQ(nulled->dialogue_journal->title_text(), std::nullopt);
  EXPECT_EQ(nulled->dialogue_effect.beacon_state, std::nullopt);
  EXPECT_EQ(world.objects.find("unset")->dialogue_effect.beacon_state, std::nullopt);
}

// The world must stay usable after the caller edits or discards the level it was built from.
// Renaming the level and clearing its objects afterwards leaves the world's copy with its old name
// and one object.
TEST(LevelWorld, ValidatesAndKeepsItsOwnCopyOfTheLevel) {
  levels::Level level = fixtures::make_level({fixtures::object("beacon", "b", 20, 20)});
  LevelWorld world = levels::build_level_world(level);
  level.name = Json("Changed");
  level.objects.clear();
  EXPECT_EQ(world.level.name.str(), "Fixture");
  EXPECT_EQ(world.level.objects.size(), 1u);

  // Spaces alone count as empty. The name is set on an already parsed level, so this also shows
  // that the build validates again instead of relying on the checks made during parsing.
  level.name = Json("   ");
  EXPECT_EQ(validation_message([&] { levels::build_level_world(level); }), "Level name must be a non-empty string");
}

// The answer depends on the kind alone: these objects have no shape attached, yet Debris, Hill and
// BlockedCrater still say true. That is what lets the reference point validation tell a footprint
// not loaded yet from an object that uses a plain circle.
TEST(LevelWorld, FootprintKinds) {
  const std::pair<ObjectKind, bool> table[] = {
      {ObjectKind::Debris, true},  {ObjectKind::Hill, true},    {ObjectKind::BlockedCrater, true},
      {ObjectKind::Beacon, false}, {ObjectKind::Crater, false}, {ObjectKind::Rock, false},
      {ObjectKind::Station, false}, {ObjectKind::Base, false},
  };
  for (auto [kind, expected] : table) {
    levels::RuntimeObject o;
    o.kind = kind;
    EXPECT_EQ(o.uses_footprint(), expected) << static_cast<int>(kind);
  }
}

// Inserting an id that is already present swaps the object but keeps its slot, so "a" stays second
// with its new label. Erasing reports whether something was removed, which makes a second erase of
// "c" return false and leave the order alone.
TEST(LevelWorld, ObjectMapKeepsInsertionOrder) {
  auto make = [](const char* id, const char* label) {
    auto o = std::make_shared<levels::RuntimeObject>();
    o->object_id = id;
    o->label = label;
    return o;
  };
  levels::ObjectMap map;
  map.insert(make("c", "1"));
  map.insert(make("a", "2"));
  map.insert(make("b", "3"));
  map.insert(make("a", "replaced"));
  EXPECT_EQ(ids(map), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(map.find("a")->label, "replaced");
  EXPECT_EQ(map.find("missing"), nullptr);
  EXPECT_TRUE(map.erase("c"));
  EXPECT_FALSE(map.erase("c"));
  EXPECT_EQ(ids(map), (std::vector<std::string>{"a", "b"}));
}

// Repeats the small test at a size where a faulty lookup position would show after many removals.
// The expected order is tracked in plain vectors beside the map and compared at the end.
TEST(LevelWorld, ObjectMapStaysConsistentWithManyObjects) {
  auto make = [](const std::string& id, const std::string& label) {
    auto o = std::make_shared<levels::RuntimeObject>();
    o->object_id = id;
    o->label = label;
    return o;
  };
  constexpr int count = 10000;
  // Ids in a scrambled order, so insertion order is not the ids' sort order.
  std::vector<std::string> expected;
  levels::ObjectMap map;
  for (int i = 0; i < count; ++i) {
    // 7919 shares no factor with 10000, so the products modulo 10000 hit each number from 0 to
    // 9999 exactly once and no id repeats. The sequence starts 0, 7919, 5838. The largest product
    // is about 79 million, which fits an int.
    const std::string id = "obj-" + std::to_string(i * 7919 % count);
    map.insert(make(id, "first"));
    expected.push_back(id);
  }
  // Every tenth is replaced in place, every third removed, then a few removed
  // ids come back at the end.
  for (int i = 0; i < count; i += 10) map.insert(make(expected[i], "replaced " + expected[i]));
  std::vector<std::string> kept, removed;
  // Indices divisible by 3 go, which is 3334 ids, and 6666 stay in their relative order. Indices
  // divisible by 30 were replaced just before and are removed as well, so erasing is also tried on
  // replaced entries.
  for (int i = 0; i < count; ++i) (i % 3 == 0 ? removed : kept).push_back(expected[i]);
  // The first pass must find each id; the second must find none of them, which would fail if an
  // erase left a stale lookup entry behind.
  for (const auto& id : removed) ASSERT_TRUE(map.erase(id)) << id;
  for (const auto& id : removed) EXPECT_FALSE(map.erase(id)) << id;
  // Takes removed ids 0, 100, 200, 300 and 400, which are indices 0, 300, 600, 900 and 1200 of the
  // original order. Since their old slots are gone, they must be appended, so kept grows at its
  // end too.
  for (int i = 0; i < 5; ++i) {
    map.insert(make(removed[i * 100], "back"));
    kept.push_back(removed[i * 100]);
  }

  EXPECT_EQ(ids(map), kept);
  EXPECT_EQ(map.size(), kept.size());
  for (int i = 0; i < count; ++i) {
    const std::string& id = expected[i];
    const auto found = map.find(id);
    // The five restored ids are exactly the last five of kept, so a search of that tail tells
    // whether an id came back.
    const bool back = std::find(kept.end() - 5, kept.end(), id) != kept.end();
    if (i % 3 == 0 && !back) {
      EXPECT_EQ(found, nullptr) << id;
      continue;
    }
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(found->object_id, id);
    // The order of the choices matters: the restored indices, such as 300, are also divisible by
    // 10, but their newest label is "back" and not the replaced one.
    EXPECT_EQ(found->label, back ? "back" : i % 10 == 0 ? "replaced " + id : "first") << id;
  }
  // The highest generated number is 9999, so "obj-10000" was at no time in the map.
  EXPECT_EQ(map.find("obj-" + std::to_string(count)), nullptr);
}

// ---------------------------------------------------------------- debris

TEST(LevelWorld, CollectingDebrisRemovesItOnce) {
  LevelWorld world = levels::build_level_world(fixtures::make_level({
      fixtures::object("debris", "wreck", 30, 20),
      fixtures::object("beacon", "b", 40, 20),
  }));
  auto wreck = world.objects.find("wreck");
  auto beacon = world.objects.find("b");

  // A beacon is in the world and interactive, but it is not debris, so the call must refuse it and
  // leave both objects in place.
  EXPECT_FALSE(levels::collect_debris(world, *beacon));
  EXPECT_EQ(world.objects.size(), 2u);

  levels::RuntimeObject lookalike = *wreck;  // same id, not the world's object
  EXPECT_FALSE(levels::collect_debris(world, lookalike));
  EXPECT_EQ(world.collected_debris_count, 0);

  // The first call removes the wreck from the map, the obstacles and the interactive list together
  // and counts it. The repeated call finds it gone, returns false and must not raise the count to
  // 2.
  EXPECT_TRUE(levels::collect_debris(world, *wreck));
  EXPECT_FALSE(levels::collect_debris(world, *wreck));
  EXPECT_EQ(world.collected_debris_count, 1);
  EXPECT_EQ(ids(world.objects), (std::vector<std::string>{"b"}));
  EXPECT_EQ(ids(world.obstacles), (std::vector<std::string>{"b"}));
  EXPECT_EQ(ids(world.interactive_objects), (std::vector<std::string>{"b"}));
}

TEST(LevelWorld, InteractionDistance) {
  LevelWorld world = levels::build_level_world(fixtures::make_level({
      fixtures::object("beacon", "b", 20, 20),
      fixtures::object("debris", "d", 40, 20, {{"collision_radius", 1.5}, {"collision_offset", {1.0, 0.0}}}),
  }));
  const auto& beacon = *world.objects.find("b");
  auto debris = world.objects.find("d");

  // For a beacon the distance is measured to its position. Passing a player radius of 0.45 leaves
  // the result at 2.0, unlike for debris.
  EXPECT_DOUBLE_EQ(levels::interaction_distance(beacon, {22, 20}), 2.0);
  EXPECT_DOUBLE_EQ(levels::interaction_distance(beacon, {22, 20}, 0.45), 2.0);

  // Without a shape: from the offset circle's edge, less the player's radius.
  EXPECT_DOUBLE_EQ(levels::interaction_distance(*debris, {45, 20}, 0.5), 2.0);
  EXPECT_DOUBLE_EQ(levels::interaction_distance(*debris, {41.5, 20}, 0.5), 0.0);

  // With a shape: from its nearest solid part.
  debris->hill_shape = std::make_shared<DiskShape>(Vec2{40, 20}, 1.0);
  // The offset circle no longer counts: 5 - 1 - 0.5 = 3.5, measured from the disk at x = 40.
  EXPECT_DOUBLE_EQ(levels::interaction_distance(*debris, {45, 20}, 0.5), 3.5);
  // With both shapes set, debris_shape takes precedence: 5 - 3 - 0.5 = 1.5, where hill_shape would
  // still give 3.5. At x = 43 the point lies on the disk's edge, and subtracting the player radius
  // is clamped to 0.
  debris->debris_shape = std::make_shared<DiskShape>(Vec2{40, 20}, 3.0);
  EXPECT_DOUBLE_EQ(levels::interaction_distance(*debris, {45, 20}, 0.5), 1.5);
  EXPECT_DOUBLE_EQ(levels::interaction_distance(*debris, {43, 20}, 0.5), 0.0);
}

// ---------------------------------------------------------------- reference points

namespace {

// Reference points at the playable rectangle's west edge (10, 40) for r = 0.5.
LevelWorld world_with(Json objects, Vec2 spawn = {50, 40}, Vec2 fix = {50, 40}, Vec2 back = {50, 40}) {
  // By default all three points share (50, 40), so a test moves just the ones it cares about. The
  // positions are written into the document before parsing, so they pass the normal level checks;
  // the radii of the two zones stay as the fixture has them.
  Json doc = fixtures::level_document(std::move(objects));
  doc["player"]["spawn"] = {spawn.x, spawn.y};
  doc["player"]["navigation_fix"]["position"] = {fix.x, fix.y};
  doc["player"]["return_to_base"]["position"] = {back.x, back.y};
  return levels::build_level_world(levels::level_from_dict(doc));
}

}  // namespace

// Reaching the edge exactly is allowed: 10.5 - 0.5 = 10, 89.5 + 0.5 = 90 and 69.5 + 0.5 = 70. The
// refused cases go slightly over, for example 10.4 - 0.5 = 9.9, and the message must name the
// point concerned.
TEST(ReferencePoints, DiskMustFitInsidePlayableBounds) {
  EXPECT_NO_THROW(levels::validate_reference_points(world_with({}, {10.5, 40}, {89.5, 10.5}, {50, 69.5}), 0.5));

  struct Case {
    Vec2 spawn, fix, back;
    const char* message;
  };
  const Case cases[] = {
      {{10.4, 40}, {50, 40}, {50, 40}, "spawn: player disk is outside playable bounds"},
      {{50, 40}, {50, 10.2}, {50, 40}, "navigation_fix: player disk is outside playable bounds"},
      {{50, 40}, {50, 40}, {89.9, 40}, "return: player disk is outside playable bounds"},
      {{50, 69.6}, {50, 40}, {50, 40}, "spawn: player disk is outside playable bounds"},
  };
  for (const auto& c : cases) {
    LevelWorld world = world_with({}, c.spawn, c.fix, c.back);
    EXPECT_EQ(validation_message([&] { levels::validate_reference_points(world, 0.5); }), c.message);
  }
}

TEST(ReferencePoints, CircleObstaclesMustNotOverlap) {
  // Beacon circle of radius 0.5 centred 1 m east of the return point.
  LevelWorld touching = world_with({fixtures::object("beacon", "b1", 51, 40)}, {30, 40}, {30, 40}, {50, 40});
  EXPECT_NO_THROW(levels::validate_reference_points(touching, 0.5));
  EXPECT_EQ(validation_message([&] { levels::validate_reference_points(touching, 0.6); }),
            "return: overlaps obstacle b1");

  // The circle sits at position + collision_offset.
  LevelWorld offset = world_with({fixtures::object("station", "st", 50, 45, {{"collision_offset", {0.0, -4.5}}})});
  EXPECT_EQ(validation_message([&] { levels::validate_reference_points(offset, 0.5); }),
            "spawn: overlaps obstacle st");
}

TEST(ReferencePoints, FootprintObstaclesNeedTheirShape) {
  // The wreck sits right on the spawn, yet the expected message is about geometry that is not
  // loaded: a footprint object without a shape is refused and not judged by its circle.
  LevelWorld world = world_with({fixtures::hill("far_hill", 80, 60), fixtures::object("debris", "wreck", 50, 40)});
  EXPECT_EQ(validation_message([&] { levels::validate_reference_points(world, 0.5); }),
            "spawn: footprint collision geometry is not loaded");

  // Once loaded, the shape alone decides: the debris' fallback circle covers
  // the spawn but its outline does not.
  world.objects.find("far_hill")->hill_shape = std::make_shared<DiskShape>(Vec2{80, 60}, 2.0);
  // Debris may carry its outline in hill_shape. The disk at x = 53 is 3 m away, more than 1 + 0.5,
  // so the spawn is clear; moved to x = 51 it is 1 m away and overlaps.
  world.objects.find("wreck")->hill_shape = std::make_shared<DiskShape>(Vec2{53, 40}, 1.0);
  EXPECT_NO_THROW(levels::validate_reference_points(world, 0.5));

  world.objects.find("wreck")->hill_shape = std::make_shared<DiskShape>(Vec2{51, 40}, 1.0);
  EXPECT_EQ(validation_message([&] { levels::validate_reference_points(world, 0.5); }),
            "spawn: overlaps obstacle wreck");
}

TEST(ReferencePoints, FissureMasks) {
  // The crack is far from the three points, but a level with a fissure cannot be validated without
  // a mask query, wherever the fissure lies.
  LevelWorld world =
      world_with({fixtures::object("fissure", "crack", 80, 60)}, {50, 40}, {30, 40}, {60, 40});
  EXPECT_EQ(validation_message([&] { levels::validate_reference_points(world, 0.5); }),
            "Fissure masks are required to validate reference safety");

  std::vector<std::pair<Vec2, double>> asked;
  // Answers "no fissure here" and records each question, which shows that spawn, navigation fix
  // and return are asked once each, in that order, with the player's radius passed on.
  auto clear = [&](Vec2 p, double r) {
    asked.emplace_back(p, r);
    return false;
  };
  EXPECT_NO_THROW(levels::validate_reference_points(world, 0.5, clear));
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].first, (Vec2{50, 40}));
  EXPECT_EQ(asked[2].first, (Vec2{60, 40}));
  EXPECT_EQ(asked[1].second, 0.5);

  // When all three points would fail, the first one checked is reported. The query after it hits
  // just beyond x = 55, where the return point at 60 lies, so the earlier two pass.
  auto always = [](Vec2, double) { return true; };
  EXPECT_EQ(validation_message([&] { levels::validate_reference_points(world, 0.5, always); }),
            "spawn: overlaps fissure mask");
  auto near_return = [](Vec2 p, double) { return p.x > 55; };
  EXPECT_EQ(validation_message([&] { levels::validate_reference_points(world, 0.5, near_return); }),
            "return: overlaps fissure mask");
}

// NaN needs its own row because comparisons with it are false, so a plain test for r <= 0 would
// let it through. Infinity is positive and must be refused by the finiteness check.
TEST(ReferencePoints, RadiusMustBePositiveAndFinite) {
  LevelWorld world = world_with({});
  for (double r : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(validation_message([&] { levels::validate_reference_points(world, r); }), "Invalid player radius") << r;
}
