/*
 * Checks how level documents are validated, loaded and written back, by sending JSON through
 * levels::level_from_dict and files through levels::load_level. Most cases start from
 * base_document(), change it with a Mutation and pass it to load_error(), which turns the outcome
 * into a string that can be compared with the exact message expected. Mutations joined by both()
 * run in order on the same document, so the second can address an object the first appended. The
 * canonical-form tests go on to to_dict() and mostly compare dumped text, so key order and number
 * form count as well as values. The file tests add what lies before parsing: missing, oversized,
 * badly encoded or malformed input.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "levels/level_format.hpp"
#include "platform/files.hpp"
#include "platform/json.hpp"
#include "support/process_runner.hpp"

namespace {

using levels::Json;
using testing::HasSubstr;
using testing::MatchesRegex;
using Mutation = std::function<void(Json&)>;

// JSON text has no spelling for infinity or NaN, so these two are placed straight into Json values
// by the mutations instead of being parsed from a string.
const double INF = std::numeric_limits<double>::infinity();
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// Smallest valid level: every optional section left to its defaults, no objects.
Json base_document() {
  // The numbers here are the reference for the limits tested below: the world is 100 by 80 and the
  // playable area runs from 10 to 90 across and 10 to 70 down. The camera and fall sections are
  // empty but must be present, since leaving either out is an error. There is no "objects" key,
  // and a test below depends on that.
  return Json::parse(R"({
    "schema": "hollowmere.level", "version": 3, "id": "test_level", "name": "Test level",
    "world": {"width": 100, "height": 80},
    "camera": {},
    "player": {"spawn": [50, 40],
               "navigation_fix": {"position": [48, 40], "radius": 3},
               "return_to_base": {"position": [52, 40]}},
    "bounds": {"playable": [10, 10, 90, 70]},
    "fall": {}
  })");
}

// The rings have to nest, or a crater with walkable artwork would be refused: horizontally inner
// spans -1 to 1, rim -2 to 2 and outer, shifted by 0.5, -2.5 to 3.5; the vertical radii grow 1,
// 1.5, 2.5.
Json crater_rings() {
  return Json::parse(R"({"inner": {"dx": 0, "dy": 0, "rx": 1, "ry": 1},
                         "rim": {"dx": 0, "dy": 0, "rx": 2, "ry": 1.5},
                         "outer": {"dx": 0.5, "dy": 0, "rx": 3, "ry": 2.5}})");
}

// Holds the three keys a hill must have and leaves out the optional front_depth_gain, so a minimal
// hill also shows that the gain may be absent. Integers and fractions are mixed because canonical
// output is compared as text.
Json hill_collision() { return Json::parse(R"({"front_width": 2, "back_radius": 1.5, "back_height": 1})"); }

// An object of `type` holding only what the format requires of it.
Json minimal_object(const std::string& type, const std::string& id = "o1") {
  // The label is built from the id, so objects with different ids also get different labels and do
  // not trip the duplicate label check. Position (20, 20) lies inside both the world and the
  // playable area of base_document().
  Json o = Json::object();
  o["id"] = id;
  o["label"] = "Label " + id;
  o["type"] = type;
  o["position"] = Json::array({20, 20});
  // Craters are refused without rings and hills without a collision outline, so these two cannot
  // be left to defaults. A new type with a required field of its own needs a line here, or the
  // tests that loop over OBJECT_TYPES will fail to load it.
  if (type == "crater") o["rings"] = crater_rings();
  if (type == "hill_small" || type == "hill_large") o["hill_collision"] = hill_collision();
  return o;
}

// Builds a change that overwrites the value at a JSON pointer. A number in the pointer picks a
// list element, so "/bounds/playable/0" replaces only the left edge and keeps the other three
// values.
Mutation set(const std::string& pointer, Json value) {
  // The captures are copies, because the Mutation is stored in a case list and run after the
  // arguments are gone. Indexing a non-const Json by pointer creates a missing member, which is
  // how optional keys such as "/world/ground_z" and unknown ones such as "/world/depth" get added.
  return [=](Json& d) { d[Json::json_pointer(pointer)] = value; };
}

// Builds a change that removes a key, for testing required keys.
Mutation drop(const std::string& pointer) {
  return [=](Json& d) {
    Json::json_pointer p(pointer);
    // The key is erased from its container, since Json erases by key and not by pointer:
    // "/rings/rim/ry" becomes parent "/rings/rim" and key "ry". For a top-level key the parent is
    // the document itself. Erasing a key that is not there does nothing, so a mistyped last part
    // would leave the document whole.
    d[p.parent_pointer()].erase(p.back());
  };
}

// Appends the minimal object of `type`; with a pointer, changes it first
// (the pointer is relative to the object).
Mutation add(const std::string& type) {
  // On a document without "objects", the index creates a null member and push_back turns it into a
  // list. The id is the default "o1" each time, so two plain adds on one document would collide as
  // duplicates; cases that need a second object append it with another id.
  return [=](Json& d) { d["objects"].push_back(minimal_object(type)); };
}
// The object is changed before it is appended, so a case can write "/size" where set() would need
// "/objects/0/size".
Mutation add(const std::string& type, const std::string& pointer, Json value) {
  return [=](Json& d) {
    Json o = minimal_object(type);
    o[Json::json_pointer(pointer)] = value;
    d["objects"].push_back(o);
  };
}
// Appends a minimal object with one of its required parts taken out. The key is dropped from the
// copy of the object, so the pointer is relative to the object here too.
Mutation add_without(const std::string& type, const std::string& pointer) {
  return [=](Json& d) {
    Json o = minimal_object(type);
    drop(pointer)(o);
    d["objects"].push_back(o);
  };
}

// Runs two changes on one document, the first before the second. The order matters when the second
// reaches into objects[0]: the add that creates that object has to come first. Giving a document
// two faults this way also shows which check runs earlier, as only one message comes out.
Mutation both(Mutation first, Mutation second) {
  return [=](Json& d) {
    first(d);
    second(d);
  };
}

// Each call starts from a newly parsed base document, so no case sees the changes of another.
Json mutated(const Mutation& mutation) {
  Json d = base_document();
  mutation(d);
  return d;
}

// The validation message, or a marker naming what happened instead.
std::string load_error(const Json& document) {
  // The specific exception is caught before the general one, so an error that escapes from
  // elsewhere, such as the JSON library, shows up as "<other error: ...>" and cannot pass for a
  // validation message. Both markers start with "<", which none of the expected messages do.
  try {
    levels::level_from_dict(document);
    return "<loaded>";
  } catch (const levels::LevelValidationError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("<other error: ") + e.what() + ">";
  }
}

// One row of a test table. The text in what is printed on failure to identify the row, and message
// is the complete expected text, not a fragment. AcceptedDocuments leaves message empty because it
// compares every result with "<loaded>".
struct Case {
  const char* what;
  Mutation mutate;
  std::string message;
};

// Uses EXPECT and not ASSERT, so one wrong message does not hide the results of the rows after it.
void expect_messages(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(load_error(mutated(c.mutate)), c.message) << c.what;
}

// ------------------------------------------------------------ level-wide messages

TEST(LevelValidation, HeaderAndLevelWideMessages) {
  // Rows made with both() break two rules at once and fix the order of checks: schema before
  // version, id before name, navigation points before spawn. The offending version is printed in
  // its own number form, so 2.0 stays "2.0". The limits come from base_document(): 100.5 passes
  // width 100, 81 passes height 80, and 9.9, 70.1 and 90.01 lie just outside the playable area.
  // The colour limits must be true integers, so 48.0 and true are refused, although version 3.0 is
  // accepted further down.
  expect_messages({
      {"schema", set("/schema", "hollowmere.map"), "Unsupported level schema: hollowmere.map"},
      {"schema before version", both(set("/schema", "x"), set("/version", 2)), "Unsupported level schema: x"},
      {"version 2", set("/version", 2), "Unsupported level version: 2"},
      {"version as text", set("/version", "3"), "Unsupported level version: 3"},
      {"version 3.5", set("/version", 3.5), "Unsupported level version: 3.5"},
      {"version 2.0", set("/version", 2.0), "Unsupported level version: 2.0"},
      {"empty id", set("/id", ""), "Level id must be a non-empty string"},
      {"blank id", set("/id", "  \t"), "Level id must be a non-empty string"},
      {"numeric id", set("/id", 7), "Level id must be a non-empty string"},
      {"empty name", set("/name", ""), "Level name must be a non-empty string"},
      {"null name", set("/name", nullptr), "Level name must be a non-empty string"},
      {"id before name", both(set("/id", ""), set("/name", "")), "Level id must be a non-empty string"},
      {"playable length", set("/bounds/playable", Json::array({10, 10, 90})), "bounds.playable must contain four values"},
      {"playable not a list", set("/bounds/playable", "all"), "bounds.playable must contain four values"},
      {"left == right", set("/bounds/playable", Json::array({50, 10, 50, 70})), "Invalid horizontal playable bounds"},
      {"left < 0", set("/bounds/playable/0", -1), "Invalid horizontal playable bounds"},
      {"right > width", set("/bounds/playable/2", 100.5), "Invalid horizontal playable bounds"},
      {"top > bottom", set("/bounds/playable", Json::array({10, 70, 90, 10})), "Invalid vertical playable bounds"},
      {"top == bottom", set("/bounds/playable/3", 10), "Invalid vertical playable bounds"},
      {"bottom > height", set("/bounds/playable/3", 81), "Invalid vertical playable bounds"},
      {"collision mode", set("/bounds/collision", "bounce"), "Unsupported bounds collision mode"},
      {"service zone length", set("/bounds/service_zone", Json::array({1, 2, 3})), "bounds.service_zone must contain four values"},
      {"service zone not a list", set("/bounds/service_zone", 5), "bounds.service_zone must contain four values"},
      {"navigation fix outside", set("/player/navigation_fix/position", Json::array({9.9, 40})), "Navigation point is outside playable bounds"},
      {"return point outside", set("/player/return_to_base/position", Json::array({52, 70.1})), "Navigation point is outside playable bounds"},
      {"spawn outside", set("/player/spawn", Json::array({90.01, 40})), "player.spawn is outside playable bounds"},
      {"navigation points before spawn",
       both(set("/player/spawn", Json::array({95, 40})), set("/player/return_to_base/position", Json::array({95, 40}))),
       "Navigation point is outside playable bounds"},
      {"fall mode", set("/fall/mode", "instant"), "Unsupported fall response mode"},
      {"rgb_max above", set("/fall/rgb_max", 256), "fall.rgb_max must be an integer from 0 to 255"},
      {"rgb_max below", set("/fall/rgb_max", -1), "fall.rgb_max must be an integer from 0 to 255"},
      {"rgb_max fraction", set("/fall/rgb_max", 48.5), "fall.rgb_max must be an integer from 0 to 255"},
      {"rgb_max whole float", set("/fall/rgb_max", 48.0), "fall.rgb_max must be an integer from 0 to 255"},
      {"rgb_max boolean", set("/fall/rgb_max", true), "fall.rgb_max must be an integer from 0 to 255"},
      {"rgb_max text", set("/fall/rgb_max", "48"), "fall.rgb_max must be an integer from 0 to 255"},
      {"alpha_min above", set("/fall/alpha_min", 300), "fall.alpha_min must be an integer from 0 to 255"},
      {"alpha_min boolean", set("/fall/alpha_min", false), "fall.alpha_min must be an integer from 0 to 255"},
  });
}

// ------------------------------------------------------------ object messages

TEST(LevelValidation, CommonObjectMessages) {
  // Most rows add a single object with id "o1", which is why the messages start with "o1"; faults
  // in the type, id or label are worded without it. The position is compared with the world and
  // not with the playable area, and the message prints its numbers as floating point, so 20
  // appears as 20.0. Dialogue flags must be real booleans: 1 and 0 are refused as well as text.
  // For the journal, null is refused as a whole, while null inside it is allowed for keys such as
  // id.
  expect_messages({
      {"type unknown", add("beacon", "/type", "tree"), "Unsupported object type: tree"},
      {"type number", add("beacon", "/type", 7), "Unsupported object type: 7"},
      {"unknown keys sorted by code point",
       [](Json& d) {
         // The keys are inserted as zeta, alpha, Beta and expected as Beta, alpha, zeta, so
         // neither insertion order nor an order that ignores case would pass: upper-case "B" has a
         // lower code point than "a".
         Json o = minimal_object("beacon");
         o["zeta"] = 1;
         o["alpha"] = 2;
         o["Beta"] = 3;
         d["objects"].push_back(o);
       },
       "Unknown beacon fields: Beta, alpha, zeta"},
      {"key of another record", add("beacon", "/rings", crater_rings()), "Unknown beacon fields: rings"},
      {"rock key on a hill", add("hill_small", "/lift_pixels", 4), "Unknown hill_small fields: lift_pixels"},
      {"empty id", add("beacon", "/id", ""), "Object id must be a non-empty string"},
      {"blank id", add("beacon", "/id", " "), "Object id must be a non-empty string"},
      {"numeric id", add("beacon", "/id", 12), "Object id must be a non-empty string"},
      {"empty label", add("beacon", "/label", ""), "Object label must be a non-empty string"},
      {"label before dialogue node", both(add("beacon", "/label", 3), [](Json& d) { d["objects"][0]["dialogue_node"] = ""; }),
       "Object label must be a non-empty string"},
      {"dialogue node empty", add("debris", "/dialogue_node", ""), "o1.dialogue_node must be a non-empty string or null"},
      {"dialogue node number", add("debris", "/dialogue_node", 5), "o1.dialogue_node must be a non-empty string or null"},
      {"dialogue once text", add("debris", "/dialogue_once", "yes"), "o1.dialogue_once must be a boolean"},
      {"dialogue once number", add("debris", "/dialogue_once", 1), "o1.dialogue_once must be a boolean"},
      {"dialogue auto number", add("debris", "/dialogue_auto", 0), "o1.dialogue_auto must be a boolean"},
      {"journal text", add("debris", "/dialogue_journal", "entry"), "o1.dialogue_journal must be an object"},
      {"journal list", add("debris", "/dialogue_journal", Json::array({1})), "o1.dialogue_journal must be an object"},
      {"journal null", add("debris", "/dialogue_journal", nullptr), "o1.dialogue_journal must be an object"},
      {"journal unknown keys",
       add("debris", "/dialogue_journal", Json::parse(R"({"zz": 1, "id": "j1", "note": "x"})")),
       "o1.dialogue_journal contains unknown fields: note, zz"},
      {"journal id", add("debris", "/dialogue_journal", Json{{"id", ""}}), "o1.dialogue_journal.id must be a non-empty string or null"},
      {"journal text", add("debris", "/dialogue_journal", Json{{"text", 3}}), "o1.dialogue_journal.text must be a non-empty string or null"},
      {"journal status", add("debris", "/dialogue_journal", Json{{"status", " "}}), "o1.dialogue_journal.status must be a non-empty string or null"},
      {"journal category", add("debris", "/dialogue_journal", Json{{"category", false}}), "o1.dialogue_journal.category must be a non-empty string or null"},
      {"effect text", add("beacon", "/dialogue_effect", "on"), "o1.dialogue_effect must be an object"},
      {"effect unknown keys", add("beacon", "/dialogue_effect", Json{{"state", "on"}}), "o1.dialogue_effect contains unknown fields: state"},
      {"effect beacon state", add("beacon", "/dialogue_effect", Json{{"beacon_state", "blink"}}), "o1.dialogue_effect.beacon_state must be on or off"},
      {"position beyond width", add("rock_small", "/position", Json::array({100.001, 20})), "o1 is outside world bounds: position [100.001, 20.0], world 100.0 x 80.0 m"},
      {"position negative", add("rock_small", "/position/1", -0.5), "o1 is outside world bounds: position [20.0, -0.5], world 100.0 x 80.0 m"},
      {"position beyond height", add("rock_small", "/position/1", 80.5), "o1 is outside world bounds: position [20.0, 80.5], world 100.0 x 80.0 m"},
      {"duplicate id",
       [](Json& d) {
         // Both objects get id "b1", and so at first the same label. The second is relabelled to
         // leave the id as the only clash; otherwise the row would depend on which duplicate is
         // looked for first. The differing types show that ids are shared across types.
         d["objects"].push_back(minimal_object("beacon", "b1"));
         d["objects"].push_back(minimal_object("rock_small", "b1"));
         d["objects"][1]["label"] = "Other";
       },
       "Duplicate object id: b1"},
      {"duplicate label",
       [](Json& d) {
         // The reverse of the row before: the ids differ, and only the label is made equal.
         d["objects"].push_back(minimal_object("beacon", "b1"));
         d["objects"].push_back(minimal_object("beacon", "b2"));
         d["objects"][1]["label"] = "Label b1";
       },
       "Duplicate object label: Label b1"},
      {"objects checked in order",
       [](Json& d) {
         // Both beacons are faulty, the first in its state and the second in its size. Only the
         // first may be reported, so checking the objects in another order would give a message
         // starting with "second".
         d["objects"].push_back(minimal_object("beacon", "first"));
         d["objects"][0]["state"] = "dim";
         d["objects"].push_back(minimal_object("beacon", "second"));
         d["objects"][1]["size"] = 0;
       },
       "first.state must be on or off"},
  });
}

TEST(LevelValidation, RecordMessages) {
  // Ring nesting is checked for walkable craters only, and the default artwork is a walled one, so
  // the nesting rows need this switch to "crater_big". It reaches into objects[0] and so must run
  // after the add.
  const Mutation walkable = [](Json& d) { d["objects"][0]["artwork"] = "crater_big"; };
  // Lists of missing and unknown keys are sorted by name, and missing ones come before unknown
  // ones, as in "missing rx; unknown rxx". The same hill_collision key follows two rules: on a
  // crater each part is optional and an empty object is fine, while a hill needs three of the four
  // keys. Beacon radius 2.01 fails against the default size of 2.0. For the nesting rows, an inner
  // rx of 100 exceeds the rim's 2, and an outer ry of 0.01 falls below the rim's 1.5.
  expect_messages({
      {"crater artwork", add("crater", "/artwork", "crater_huge"), "Unknown crater artwork: crater_huge (object o1; allowed: crater_big, crater_ice, crater_mini, crater_test)"},
      {"crater size before artwork", both(add("crater", "/size", 0), [](Json& d) { d["objects"][0]["artwork"] = "x"; }),
       "o1.size must be positive"},
      {"crater hill collision list", add("crater", "/hill_collision", Json::array()), "o1.hill_collision must be a dictionary"},
      {"crater hill collision key", add("crater", "/hill_collision", Json{{"width", 1}}), "o1.hill_collision contains unknown fields: width"},
      {"crater hill collision bool", add("crater", "/hill_collision", Json{{"back_height", true}}), "o1.hill_collision.back_height must be a number"},
      {"crater hill collision before rim",
       both(add("crater", "/hill_collision", Json{{"back_radius", 0}}), [](Json& d) { d["objects"][0]["rim_height"] = -1; }),
       "o1.hill_collision.back_radius must be positive"},
      {"crater without rings", add_without("crater", "/rings"), "o1 must define inner, rim and outer rings (missing inner, outer, rim)"},
      {"crater ring missing", add_without("crater", "/rings/outer"), "o1 must define inner, rim and outer rings (missing outer)"},
      {"crater extra ring", add("crater", "/rings/halo", crater_rings()["rim"]), "o1 must define inner, rim and outer rings (unknown halo)"},
      {"ring key missing", add_without("crater", "/rings/rim/ry"), "o1.rim must define dx, dy, rx and ry (missing ry)"},
      {"ring extra key", add("crater", "/rings/outer/rz", 1), "o1.outer must define dx, dy, rx and ry (unknown rz)"},
      {"misspelt ring key", both(add_without("crater", "/rings/rim/rx"), [](Json& d) { d["objects"][0]["rings"]["rim"]["rxx"] = 4; }),
       "o1.rim must define dx, dy, rx and ry (missing rx; unknown rxx)"},
      {"floor wider than the rim", both(add("crater", "/rings/inner/rx", 100.0), walkable),
       "o1.inner must lie inside o1.rim with a small gap: crater rings must nest (inner inside rim, rim inside outer)"},
      {"rim wider than the outer slope", both(add("crater", "/rings/outer/ry", 0.01), walkable),
       "o1.rim must lie inside o1.outer with a small gap: crater rings must nest (inner inside rim, rim inside outer)"},
      // A walled crater blocks by its picture; its rings shape no ground.
      {"walled crater rings", add("crater", "/rings/inner/rx", 100.0), "<loaded>"},
      {"beacon state", add("beacon", "/state", "dim"), "o1.state must be on or off"},
      {"beacon radius over size", add("beacon", "/collision_radius", 2.01), "o1.collision_radius cannot exceed visual size"},
      {"base artwork", add("base", "/artwork", "base3"), "Unknown base artwork: base3 (object o1; allowed: base, base2)"},
      {"fissure artwork", add("fissure", "/artwork", "fissure9"), "Unknown fissure artwork: fissure9 (object o1; allowed: fissure, fissure2, fissure3)"},
      {"fissure size number", add("fissure", "/size", 90), "o1.size must be [width, height]"},
      {"fissure size three", add("fissure", "/size", Json::array({90, 16, 1})), "o1.size must be [width, height]"},
      {"hill without collision", add_without("hill_small", "/hill_collision"),
       "o1.hill_collision must define front_width, back_radius and back_height; front_depth_gain is optional (missing back_height, back_radius, front_width)"},
      {"hill without back height", add_without("hill_large", "/hill_collision/back_height"),
       "o1.hill_collision must define front_width, back_radius and back_height; front_depth_gain is optional (missing back_height)"},
      {"hill extra key", add("hill_small", "/hill_collision/slope", 1),
       "o1.hill_collision must define front_width, back_radius and back_height; front_depth_gain is optional (unknown slope)"},
      {"hill collision list", add("hill_small", "/hill_collision", Json::array()),
       "o1.hill_collision must define front_width, back_radius and back_height; front_depth_gain is optional"},
      {"hill gain bool", add("hill_small", "/hill_collision/front_depth_gain", true),
       "o1.hill_collision.front_depth_gain must be a number, not bool"},
  });
}

// Rock and hill records are chosen by their type, so a document cannot give a
// rock record a hill type; records built in code can.
template <class Record>
std::shared_ptr<Record> record_of_type(const char* type) {
  // The id, label and position are valid and fit the base world, so the type is the fault left to
  // find. Fields specific to the record keep the defaults of its class.
  auto record = std::make_shared<Record>();
  record->id = Json("r1");
  record->label = Json("Record");
  record->type = Json(type);
  record->position = Json::array({20, 20});
  return record;
}

TEST(LevelValidation, RecordTypeMismatchesBuiltInCode) {
  // The outline is filled in so that a missing one cannot be the error reported. "rock_small" is a
  // known type in the wrong kind of record, and "tree" is not a type at all; the two give
  // different messages.
  auto hill_as_rock = record_of_type<levels::HillObject>("rock_small");
  hill_as_rock->hill_collision = hill_collision();
  auto hill_as_tree = record_of_type<levels::HillObject>("tree");
  hill_as_tree->hill_collision = hill_collision();
  // The rows share a pointer to the common base, so one table can hold rock and hill records side
  // by side.
  const struct {
    std::shared_ptr<const levels::LevelObject> record;
    std::string message;
  } cases[] = {
      {record_of_type<levels::RockObject>("hill_small"), "Unsupported rock type: hill_small"},
      {hill_as_rock, "Unsupported hill type: rock_small"},
      {hill_as_tree, "Unsupported object type: tree"},
  };
  for (const auto& c : cases) {
    // Each row gets a new level without objects, so a record left from the row before cannot cause
    // the error and the repeated id "r1" cannot clash.
    levels::Level level = levels::level_from_dict(base_document());
    level.objects.push_back(c.record);
    try {
      // Loading has already validated the level once; the second call is what sees the record
      // pushed in afterwards.
      level.validate();
      // Reached only when validate() returns normally. Without this line a record that is wrongly
      // accepted would let the test pass.
      ADD_FAILURE() << "validated: " << c.message;
    } catch (const levels::LevelValidationError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Every value-check form, on every field path the format names.
TEST(LevelValidation, ValueChecksNameTheirField) {
  // The message shows which check came first. Text and booleans fail as "must be a number",
  // infinity and NaN as "must be finite", and only then do sign and range count: a horizon of -INF
  // is "not finite", not out of range, and a focal length of -1 is "not positive", while 10000.5
  // breaks the range. A pair of the wrong length or kind is reported under the field's own name, a
  // bad element with its index, as in "o1.position[1]". Values of the playable area and the
  // service zone are reported without an index.
  expect_messages({
      {"world.width zero", set("/world/width", 0), "world.width must be positive"},
      {"world.width negative", set("/world/width", -5), "world.width must be positive"},
      {"world.width text", set("/world/width", "100"), "world.width must be a number"},
      {"world.width boolean", set("/world/width", true), "world.width must be a number"},
      {"world.height infinite", set("/world/height", INF), "world.height must be finite"},
      {"world.ground_z nan", set("/world/ground_z", NOT_A_NUMBER), "world.ground_z must be finite"},
      {"world.ground_z boolean", set("/world/ground_z", false), "world.ground_z must be a number"},
      {"camera.height", set("/camera/height", 0), "camera.height must be positive"},
      {"camera.horizon_y", set("/camera/horizon_y", "130"), "camera.horizon_y must be a number"},
      {"camera.horizon_y infinite", set("/camera/horizon_y", -INF), "camera.horizon_y must be finite"},
      {"camera.focal_length", set("/camera/focal_length", -1), "camera.focal_length must be positive"},
      // Values that become pixel counts are refused past a range, a finite but huge one too.
      {"camera.horizon_y huge", set("/camera/horizon_y", 1e300), "camera.horizon_y must be within [-1440, 1440]"},
      {"camera.horizon_y far above", set("/camera/horizon_y", -1440.5), "camera.horizon_y must be within [-1440, 1440]"},
      {"camera.focal_length huge", set("/camera/focal_length", 10000.5), "camera.focal_length must be within (0, 10000]"},
      {"camera.follow_distance", set("/camera/follow_distance", 0.0), "camera.follow_distance must be positive"},
      {"camera.near_distance", set("/camera/near_distance", true), "camera.near_distance must be a number"},
      {"playable text", set("/bounds/playable/1", "10"), "bounds value must be a number"},
      {"playable infinite", set("/bounds/playable/2", INF), "bounds value must be finite"},
      {"service zone boolean", set("/bounds/service_zone", Json::array({1, 2, 3, false})), "service zone value must be a number"},
      {"service zone nan", set("/bounds/service_zone", Json::array({1, NOT_A_NUMBER, 3, 4})), "service zone value must be finite"},
      {"navigation position shape", set("/player/navigation_fix/position", Json::array({48})), "navigation point position must be [x, y]"},
      {"navigation position element", set("/player/return_to_base/position/1", "x"), "navigation point position[1] must be a number"},
      {"navigation radius negative", set("/player/return_to_base/radius", -1), "navigation point radius must not be negative"},
      {"navigation radius boolean", set("/player/navigation_fix/radius", true), "navigation point radius must be a number"},
      {"spawn shape", set("/player/spawn", Json::array({50})), "player.spawn must be [x, y]"},
      {"spawn not a list", set("/player/spawn", "50,40"), "player.spawn must be [x, y]"},
      {"spawn nan", set("/player/spawn/0", NOT_A_NUMBER), "player.spawn[0] must be finite"},
      {"fall.fade_seconds", set("/fall/fade_seconds", 0), "fall.fade_seconds must be positive"},
      {"fall.fade_seconds boolean", set("/fall/fade_seconds", true), "fall.fade_seconds must be a number"},
      {"fall.mask_dilation_m", set("/fall/mask_dilation_m", -0.1), "fall.mask_dilation_m must not be negative"},
      {"position shape", add("debris", "/position", Json::array({20})), "o1.position must be [x, y]"},
      {"position boolean", add("debris", "/position/1", true), "o1.position[1] must be a number"},
      {"position infinite", add("debris", "/position/0", INF), "o1.position[0] must be finite"},
      {"crater size", add("crater", "/size", -4), "o1.size must be positive"},
      {"crater anchor range", add("crater", "/anchor", Json::array({0.5, 1.5})), "o1.anchor must be within [0, 1]"},
      {"crater anchor shape", add("crater", "/anchor", Json::array({0.5})), "o1.anchor must be [x, y]"},
      {"crater rim_height", add("crater", "/rim_height", -0.1), "o1.rim_height must not be negative"},
      {"crater bowl_depth", add("crater", "/bowl_depth", "deep"), "o1.bowl_depth must be a number"},
      {"ring dx", add("crater", "/rings/inner/dx", "a"), "o1.inner.dx must be a number"},
      {"ring dy", add("crater", "/rings/outer/dy", INF), "o1.outer.dy must be finite"},
      {"ring rx", add("crater", "/rings/rim/rx", 0), "o1.rim.rx must be positive"},
      {"ring ry", add("crater", "/rings/inner/ry", -1), "o1.inner.ry must be positive"},
      {"crater hill collision", add("crater", "/hill_collision", Json{{"front_depth_gain", -0.1}}), "o1.hill_collision.front_depth_gain must not be negative"},
      {"crater hill collision text", add("crater", "/hill_collision", Json{{"front_width", "2"}}), "o1.hill_collision.front_width must be a number"},
      {"beacon size", add("beacon", "/size", 0), "o1.size must be positive"},
      {"beacon radius", add("beacon", "/collision_radius", 0), "o1.collision_radius must be positive"},
      {"beacon offset shape", add("beacon", "/collision_offset", Json::array({1})), "o1.collision_offset must be [x, y]"},
      {"beacon offset element", add("beacon", "/collision_offset", Json::array({1, "x"})), "o1.collision_offset[1] must be a number"},
      {"base size", add("base", "/size", -1), "o1.size must be positive"},
      {"base anchor", add("base", "/anchor", Json::array({1.1, 0})), "o1.anchor must be within [0, 1]"},
      {"base radius", add("base", "/collision_radius", 0), "o1.collision_radius must be positive"},
      {"base offset", add("base", "/collision_offset", "x"), "o1.collision_offset must be [x, y]"},
      {"station width", add("station", "/width", 0), "o1.width must be positive"},
      {"station anchor", add("station", "/anchor", Json::array({-0.1, 0.5})), "o1.anchor must be within [0, 1]"},
      {"station radius", add("station", "/collision_radius", -1), "o1.collision_radius must be positive"},
      {"station offset", add("station", "/collision_offset", Json::array({0, INF})), "o1.collision_offset[1] must be finite"},
      {"fissure width", add("fissure", "/size", Json::array({0, 16})), "o1.size[0] must be positive"},
      {"fissure height", add("fissure", "/size", Json::array({90, "16"})), "o1.size[1] must be a number"},
      {"fissure rotation", add("fissure", "/rotation_degrees", INF), "o1.rotation_degrees must be finite"},
      {"fissure rotation text", add("fissure", "/rotation_degrees", "90"), "o1.rotation_degrees must be a number"},
      {"rock size", add("rock_large", "/size", 0), "o1.size must be positive"},
      {"rock anchor", add("rock_cluster", "/anchor", Json::array({2, 0})), "o1.anchor must be within [0, 1]"},
      {"rock lift", add("rock_flat", "/lift_pixels", -1), "o1.lift_pixels must not be negative"},
      {"hill size", add("hill_small", "/size", 0), "o1.size must be positive"},
      {"hill anchor", add("hill_large", "/anchor", Json::array({0.5, 1.01})), "o1.anchor must be within [0, 1]"},
      {"hill front width", add("hill_small", "/hill_collision/front_width", 0), "o1.hill_collision.front_width must be positive"},
      {"hill back radius", add("hill_small", "/hill_collision/back_radius", -2), "o1.hill_collision.back_radius must be positive"},
      {"hill back height", add("hill_small", "/hill_collision/back_height", "tall"), "o1.hill_collision.back_height must be a number"},
      {"hill gain", add("hill_small", "/hill_collision/front_depth_gain", -1), "o1.hill_collision.front_depth_gain must not be negative"},
      {"debris size", add("debris", "/size", 0), "o1.size must be positive"},
      {"debris anchor", add("debris", "/anchor", Json::array({0.5, 0.75, 0})), "o1.anchor must be [x, y]"},
      {"debris radius", add("debris", "/collision_radius", 0), "o1.collision_radius must be positive"},
      {"debris offset", add("debris", "/collision_offset", Json::array({0, false})), "o1.collision_offset[1] must be a number"},
  });
}

// True when `key` appears in `message` as a whole name, not inside a longer one.
bool names_key(const std::string& message, const std::string& key) {
  // isalnum() is undefined for negative values, and a plain char may be negative for non-ASCII
  // bytes, hence the cast. The underscore counts as part of a name, so "fix" is not found inside
  // "navigation_fix".
  auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // Searching goes on one character after each hit, because the first hit may be part of a longer
  // word. For "id" in "invalid: id", the hit at 5 follows the letter "l" and is rejected; the next
  // one at 9 follows a space and ends at 11, the length of the message, so the result is true.
  for (auto pos = message.find(key); pos != std::string::npos; pos = message.find(key, pos + 1)) {
    const auto end = pos + key.size();
    if ((pos == 0 || !name_char(message[pos - 1])) && (end == message.size() || !name_char(message[end]))) return true;
  }
  return false;
}

// The wording for these is ours; the error must still say which key is at fault.
TEST(LevelValidation, StructuralFaultsNameTheKey) {
  // Only the presence of the key is checked, so the wording of these messages can change without
  // touching the table. Sections that may be empty, such as camera, must still exist, and null
  // does not count as an object. For a bad list element the expected name includes its index,
  // "objects[0]".
  const struct {
    const char* what;
    Mutation mutate;
    const char* key;
  } cases[] = {
      {"missing schema", drop("/schema"), "schema"},
      {"missing version", drop("/version"), "version"},
      {"missing id", drop("/id"), "id"},
      {"missing name", drop("/name"), "name"},
      {"missing world", drop("/world"), "world"},
      {"missing camera", drop("/camera"), "camera"},
      {"missing player", drop("/player"), "player"},
      {"missing spawn", drop("/player/spawn"), "spawn"},
      {"missing navigation fix", drop("/player/navigation_fix"), "navigation_fix"},
      {"missing return point", drop("/player/return_to_base"), "return_to_base"},
      {"missing navigation position", drop("/player/return_to_base/position"), "position"},
      {"missing bounds", drop("/bounds"), "bounds"},
      {"missing playable", drop("/bounds/playable"), "playable"},
      {"missing fall", drop("/fall"), "fall"},
      {"missing object id", add_without("beacon", "/id"), "id"},
      {"missing object label", add_without("beacon", "/label"), "label"},
      {"missing object type", add_without("beacon", "/type"), "type"},
      {"missing object position", add_without("beacon", "/position"), "position"},
      {"unknown world key", set("/world/depth", 5), "depth"},
      {"unknown camera key", set("/camera/tilt", 5), "tilt"},
      {"unknown fall key", set("/fall/slow_motion", true), "slow_motion"},
      {"unknown navigation point key", set("/player/navigation_fix/label", "base"), "label"},
      {"world not an object", set("/world", Json::array()), "world"},
      {"camera not an object", set("/camera", nullptr), "camera"},
      {"player not an object", set("/player", "here"), "player"},
      {"bounds not an object", set("/bounds", Json::array({10, 10, 90, 70})), "bounds"},
      {"fall not an object", set("/fall", 1), "fall"},
      {"navigation point not an object", set("/player/navigation_fix", Json::array({48, 40})), "navigation_fix"},
      {"objects not a list", set("/objects", Json{{"a", 1}}), "objects"},
      {"object not an object", set("/objects", Json::array({"crater"})), "objects[0]"},
  };
  for (const auto& c : cases) {
    const std::string message = load_error(mutated(c.mutate));
    // A document that loads by mistake fails here too, since the marker "<loaded>" contains none
    // of the keys.
    EXPECT_TRUE(names_key(message, c.key)) << c.what << ": " << message;
    // rfind with start 0 can match only at the very beginning, so it returns 0 exactly when the
    // text starts with the marker. This check is needed beside the one above because an exception
    // from the JSON library may also mention the key and would otherwise pass.
    EXPECT_NE(message.rfind("<other error", 0), 0u) << c.what << ": " << message;
  }
  // With a list at the top there is no key to name, so only the kind of exception is checked.
  EXPECT_THROW(levels::level_from_dict(Json::array({1})), levels::LevelValidationError);
}

// ------------------------------------------------------------ what loads

TEST(LevelValidation, AcceptedDocuments) {
  // The counterpart of the refusals above. Limits are inclusive: (100, 80) is still in the world,
  // (90, 70) and (10, 10) are still in the playable area, and a radius may equal the size. An
  // object may stand at (2, 75), outside the playable area. The service zone is checked for shape
  // and finite numbers but not for order, so [500, -3, 0, 0] loads. Unknown keys are tolerated at
  // the top level and in player and bounds, unlike in world, camera and fall.
  const Case cases[] = {
      {"version 3.0", set("/version", 3.0), ""},
      {"one of each record",
       [](Json& d) {
         // Looping over the table of types brings in new ones without a change here. The type name
         // goes into the id, and through it into the label, so the objects do not clash.
         for (const auto& type : levels::OBJECT_TYPES) {
           const std::string name(type.name);
           d["objects"].push_back(minimal_object(name, "id_" + name));
         }
       },
       ""},
      {"object on the world's right edge", add("rock_small", "/position", Json::array({100, 80})), ""},
      {"object outside playable but inside world", add("rock_small", "/position", Json::array({2, 75})), ""},
      {"beacon radius equal to size", both(add("beacon", "/size", 1.5), [](Json& d) { d["objects"][0]["collision_radius"] = 1.5; }), ""},
      {"spawn on the playable corner", set("/player/spawn", Json::array({90, 70})), ""},
      {"navigation point on the edge", set("/player/navigation_fix/position", Json::array({10, 10})), ""},
      {"playable as large as the world", set("/bounds/playable", Json::array({0, 0, 100, 80})), ""},
      {"service zone not compared", set("/bounds/service_zone", Json::array({500, -3, 0, 0})), ""},
      {"collision none", set("/bounds/collision", "none"), ""},
      {"byte limits", both(set("/fall/rgb_max", 0), set("/fall/alpha_min", 255)), ""},
      {"negative horizon", set("/camera/horizon_y", -40), ""},
      {"camera at its limits", both(set("/camera/horizon_y", 1440), set("/camera/focal_length", 10000)), ""},
      {"horizon at its upper limit", set("/camera/horizon_y", -1440), ""},
      {"unknown top-level key", set("/editor", Json{{"zoom", 2}}), ""},
      {"unknown player key", set("/player/notes", "x"), ""},
      {"unknown bounds key", set("/bounds/margin", 3), ""},
      {"null effect and beacon state", both(add("beacon", "/dialogue_effect", nullptr), [](Json& d) {
         // The first beacon has id "o1", so this one needs an id of its own. Together they cover
         // both forms of null: the whole effect, and the state inside an effect.
         d["objects"].push_back(minimal_object("beacon", "b2"));
         d["objects"][1]["dialogue_effect"] = Json{{"beacon_state", nullptr}};
       }), ""},
      {"journal title is not checked", add("debris", "/dialogue_journal", Json{{"title", 5}, {"id", nullptr}}), ""},
      {"fissure flags are not type checked", add("fissure", "/flip_x", "yes"), ""},
      {"crater gain may be zero", add("crater", "/hill_collision", Json{{"front_depth_gain", 0}}), ""},
      {"hill gain may be zero", add("hill_small", "/hill_collision/front_depth_gain", 0), ""},
      {"dialogue node", add("debris", "/dialogue_node", "Intro"), ""},
  };
  // The message column is ignored; the result must be the marker for a successful load.
  for (const auto& c : cases) EXPECT_EQ(load_error(mutated(c.mutate)), "<loaded>") << c.what;
}

TEST(LevelFormatEdges, DocumentWithoutObjectsIsAnEmptyLevel) {
  Json document = base_document();
  // Guards the premise: if base_document() ever gained an object list, even an empty one, the rest
  // would no longer test a document that lacks the key.
  ASSERT_FALSE(document.contains("objects"));
  const levels::Level level = levels::level_from_dict(document);
  EXPECT_TRUE(level.objects.empty());
  // The list is written out even though the input did not have one, so a reader of the canonical
  // form need not handle its absence.
  EXPECT_EQ(level.to_dict()["objects"], Json::array());
}

TEST(LevelFormatEdges, RecordsKeepDocumentOrderAndDefaults) {
  // The two hills differ in that h2 gives a gain of 0 and h1 gives none. The checks below need
  // both to show that an absent gain and a gain of zero stay distinct after loading.
  Json document = mutated([](Json& d) {
    d["objects"].push_back(minimal_object("hill_small", "h1"));
    d["objects"].push_back(minimal_object("hill_large", "h2"));
    d["objects"][1]["hill_collision"]["front_depth_gain"] = 0;
    d["objects"].push_back(minimal_object("crater", "c1"));
  });
  const levels::Level level = levels::level_from_dict(document);
  // ASSERT stops the test on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(level.objects.size(), 3u);
  EXPECT_EQ(level.objects[0]->object_id(), "h1");
  EXPECT_EQ(level.objects[1]->object_id(), "h2");
  EXPECT_EQ(level.objects[2]->object_id(), "c1");
  // as<>() gives a pointer, so it is checked for null with ASSERT before the lines below
  // dereference it.
  ASSERT_NE(level.objects[0]->as<levels::HillObject>(), nullptr);
  EXPECT_EQ(level.objects[0]->kind(), levels::ObjectKind::Hill);
  // The omitted gain is not filled in with a default; it stays absent from the stored outline.
  EXPECT_FALSE(level.objects[0]->as<levels::HillObject>()->hill_collision.json().contains("front_depth_gain"));
  EXPECT_EQ(level.objects[1]->as<levels::HillObject>()->hill_collision.json()["front_depth_gain"], 0);
  ASSERT_NE(level.objects[2]->as<levels::CraterObject>(), nullptr);
  // The minimal crater names no artwork, and the default one blocks. The ring nesting tests rely
  // on the same fact.
  EXPECT_TRUE(level.objects[2]->as<levels::CraterObject>()->blocking());
  EXPECT_DOUBLE_EQ(level.bounds.right(), 90.0);
  // The point (10, 70) is a corner of the playable area, so this covers the left and bottom edges
  // as inclusive, and the next line shows that 0.001 beyond the bottom is outside.
  EXPECT_TRUE(level.bounds.contains(10, 70));
  EXPECT_FALSE(level.bounds.contains(10, 70.001));
}

TEST(LevelFormatEdges, LegacyRespawnLoadsAndStaysOutOfCanonicalForm) {
  // The values cover null, a number, text, a list and an object, because the old key is kept
  // whatever it contains and is never checked for shape.
  const Json values[] = {nullptr, 5, "base", Json::array({1, 2}), Json{{"position", Json::array({30, 40})}}};
  for (const auto& value : values) {
    const levels::Level level = levels::level_from_dict(mutated(set("/player/respawn", value)));
    // The null value makes this check matter: a respawn of null has to give an optional that holds
    // null, which differs from an empty optional. ASSERT also protects the dereference on the next
    // line.
    ASSERT_TRUE(level.legacy_respawn.has_value()) << value.dump();
    EXPECT_EQ(*level.legacy_respawn, value);
    EXPECT_FALSE(level.to_dict()["player"].contains("respawn")) << value.dump();
  }
  // Without the key the optional stays empty, so a caller can tell that the document had no such
  // entry.
  EXPECT_FALSE(levels::level_from_dict(base_document()).legacy_respawn.has_value());
}

// ------------------------------------------------------------ canonical form

TEST(LevelCanonical, LevelWritesEveryDefaultInOrder) {
  // base_document() leaves out every optional value, so what appears in the output beyond it is a
  // default. The two navigation points show both cases: the first keeps its radius of 3 as read,
  // and the second, which has none, is written with 0.0.
  const levels::Level level = levels::level_from_dict(base_document());
  // Integers read stay integers; the playable values become floating point.
  const Json expected = Json::parse(R"({
    "schema": "hollowmere.level", "version": 3, "id": "test_level", "name": "Test level",
    "world": {"width": 100, "height": 80, "ground_z": 0.0},
    "camera": {"height": 10.0, "horizon_y": 130.0, "focal_length": 500.0, "follow_distance": 12.0, "near_distance": 1.0},
    "player": {"spawn": [50, 40],
               "navigation_fix": {"position": [48, 40], "radius": 3},
               "return_to_base": {"position": [52, 40], "radius": 0.0}},
    "bounds": {"playable": [10.0, 10.0, 90.0, 70.0], "service_zone": null,
               "collision": "clamp_player_circle_inside_playable_bounds"},
    "fall": {"mode": "short_fade_and_respawn", "fade_seconds": 0.35, "rgb_max": 48, "alpha_min": 32,
             "mask_dilation_m": 0.12, "test_entire_movement_segment": true},
    "objects": []
  })");
  // dump() tells 90 from 90.0 and shows key order.
  EXPECT_EQ(level.to_dict().dump(), expected.dump());
}

TEST(LevelCanonical, NumbersKeepTheFormTheyWereReadIn) {
  // The fall section is replaced as a whole with rgb_max first, while the expected text below has
  // fade_seconds before it: the output order is fixed and does not follow the input.
  Json document = mutated(both(set("/fall", Json{{"rgb_max", 48}, {"fade_seconds", 1}, {"mask_dilation_m", 0}}),
                               set("/bounds/service_zone", Json::array({1, 2.5, 3, 4}))));
  // A version of 3.0 passes validation but is written as the integer 3, unlike the other numbers
  // read here.
  document["version"] = 3.0;
  document["objects"].push_back(minimal_object("beacon"));
  document["objects"][0]["position"] = Json::array({3, 4});
  document["objects"][0]["size"] = 2;
  // One integer and one fraction in the same pair must each keep their own form. This contrasts
  // with the service zone, where the integers 1, 3 and 4 come back as 1.0, 3.0 and 4.0.
  document["objects"][0]["collision_offset"] = Json::array({1, -2.5});
  const Json canonical = levels::level_from_dict(document).to_dict();
  EXPECT_EQ(canonical["version"].dump(), "3");
  EXPECT_EQ(canonical["fall"].dump(),
            R"({"mode":"short_fade_and_respawn","fade_seconds":1,"rgb_max":48,"alpha_min":32,"mask_dilation_m":0,"test_entire_movement_segment":true})");
  EXPECT_EQ(canonical["bounds"]["service_zone"].dump(), "[1.0,2.5,3.0,4.0]");
  EXPECT_EQ(canonical["objects"][0]["position"].dump(), "[3,4]");
  EXPECT_EQ(canonical["objects"][0]["size"].dump(), "2");
  EXPECT_EQ(canonical["objects"][0]["collision_offset"].dump(), "[1,-2.5]");
}

TEST(LevelCanonical, EachRecordWritesCommonFieldsThenItsOwnDefaults) {
  // Each own_fields text is the tail of the expected output and must list the fields in the order
  // they are written. Where the format requires a value, as for the rings and the hill outline,
  // the tail repeats what minimal_object() supplied; the rest are defaults. Changing a default or
  // adding a field to a record means changing its row here.
  const struct {
    const char* type;
    std::string own_fields;
  } cases[] = {
      {"crater", R"("size":4.0,"artwork":"crater_test","rim_height":0.7,"bowl_depth":0.4,"rings":)" + crater_rings().dump() +
                     R"(,"render":{},"anchor":[0.5,1.0],"hill_collision":{})"},
      {"beacon", R"("state":"on","size":2.0,"collision_radius":0.5,"collision_offset":[0.0,0.0])"},
      {"base", R"("artwork":"base","size":18.0,"anchor":[0.5,0.8],"collision_radius":5.0,"collision_offset":[0.0,0.0])"},
      {"station", R"("width":8.0,"anchor":[0.5,0.86],"collision_radius":1.6,"collision_offset":[0.0,-0.6])"},
      {"fissure", R"("artwork":"fissure","size":[90.0,16.0],"rotation_degrees":0.0,"flip_x":false,"flip_y":false,"crop_transparent":true,"clip_to_world":true)"},
      {"debris", R"("size":3.5,"anchor":[0.5,0.75],"collision_radius":1.75,"collision_offset":[0.0,0.0])"},
      {"rock_medium", R"("size":1.8,"anchor":[0.5,1.0],"lift_pixels":4.0)"},
      {"hill_large", R"("size":6.0,"anchor":[0.5,1.0],"hill_collision":)" + hill_collision().dump()},
  };
  for (const auto& c : cases) {
    const levels::Level level = levels::level_from_dict(mutated(add(c.type)));
    // The common part opens the object and ends in a comma, so that appending own_fields and a
    // closing brace gives one complete JSON text. The position stays [20,20] because it was read
    // as integers.
    const std::string common = std::string(R"({"id":"o1","label":"Label o1","type":")") + c.type +
                               R"(","position":[20,20],"dialogue_node":null,"dialogue_once":false,"dialogue_auto":false,)"
                               R"("dialogue_journal":{},"dialogue_effect":{},)";
    // Comparing text and not values catches a field written in the wrong place and a 4.0 that
    // turned into 4.
    EXPECT_EQ(level.objects.at(0)->to_dict().dump(), common + c.own_fields + "}") << c.type;
  }
}

TEST(LevelCanonical, CanonicalFormLoadsBackToItself) {
  Json document = mutated([](Json& d) {
    // One object of each type, so the round trip covers each kind of record and not just the
    // common fields.
    for (const auto& type : levels::OBJECT_TYPES) {
      const std::string name(type.name);
      d["objects"].push_back(minimal_object(name, "id_" + name));
    }
    d["objects"][1]["dialogue_journal"] = Json{{"id", "j1"}, {"title", "Found"}};
    d["objects"][1]["dialogue_effect"] = Json{{"beacon_state", "off"}};
    // The old respawn entry is read but not written, so the level cannot be compared with the
    // input document. The test compares one canonical form with the next.
    d["player"]["respawn"] = Json::array({1, 2});
    d["bounds"]["service_zone"] = Json::array({0, 0, 5, 5});
  });
  levels::Level level = levels::level_from_dict(document);
  const Json canonical = level.to_dict();
  // Loading the canonical form must also succeed, which shows that the defaults written out pass
  // validation themselves, including the null service zone added by a plain level.
  EXPECT_EQ(levels::level_from_dict(canonical).to_dict(), canonical);
  // World building validates a loaded level again; that must change nothing.
  level.validate();
  // The dump is stricter than the comparison above, since Json treats 10 and 10.0 as equal while
  // their texts differ.
  EXPECT_EQ(level.to_dict().dump(), canonical.dump());
}

// Every key of every record given a value other than its default: what is
// read must be written back, and nothing is written that was not read.
TEST(LevelCanonical, EveryKeyWithItsOwnValueComesBackUnchanged) {
  // Fields shared by the records, all different from the defaults. The title is a number because
  // titles are not type checked, and it has to come back as the number it was.
  const Json common = Json::parse(R"({"dialogue_node": "Node", "dialogue_once": true, "dialogue_auto": true,
                                      "dialogue_journal": {"id": "j", "title": 3}, "dialogue_effect": {"beacon_state": "off"}})");
  // The keys of each row are in the order the record writes them, because the result is compared
  // as text. The crater uses "crater_big", for which the rings must nest, and crater_rings()
  // satisfies that. Its hill_collision has a single key, which a crater allows and a hill would
  // not.
  const std::pair<const char*, Json> records[] = {
      {"crater", Json::parse(R"({"size": 5, "artwork": "crater_big", "rim_height": 0.9, "bowl_depth": 0.6, "rings": )" +
                             crater_rings().dump() +
                             R"(, "render": {"splits": 3}, "anchor": [0.4, 0.9], "hill_collision": {"back_height": 2}})")},
      {"beacon", Json::parse(R"({"state": "off", "size": 2.5, "collision_radius": 0.8, "collision_offset": [0.1, 0.2]})")},
      {"base", Json::parse(R"({"artwork": "base2", "size": 15, "anchor": [0.5, 0.7], "collision_radius": 4,
                               "collision_offset": [1, 0]})")},
      {"station", Json::parse(R"({"width": 7, "anchor": [0.4, 0.8], "collision_radius": 1.2, "collision_offset": [0, -0.5]})")},
      {"fissure", Json::parse(R"({"artwork": "fissure2", "size": [80, 12], "rotation_degrees": 30, "flip_x": true,
                                  "flip_y": true, "crop_transparent": false, "clip_to_world": false})")},
      {"debris", Json::parse(R"({"size": 3, "anchor": [0.5, 0.7], "collision_radius": 1.2, "collision_offset": [0.3, 0]})")},
      {"rock_large", Json::parse(R"({"size": 2.2, "anchor": [0.5, 0.9], "lift_pixels": 6})")},
      {"hill_large", Json::parse(R"({"size": 8, "anchor": [0.5, 0.95], "hill_collision": {"front_width": 5,
                                     "back_radius": 2.5, "back_height": 2, "front_depth_gain": 0.5}})")},
  };
  // Written in canonical form from the start: keys in output order and the playable area and
  // service zone as floating point. An entry such as 5 in place of 5.0 there would come back
  // changed and fail the comparison, while other numbers may be integers.
  Json document = Json::parse(R"({
    "schema": "hollowmere.level", "version": 3, "id": "every_key", "name": "Every key",
    "world": {"width": 120, "height": 90.5, "ground_z": -1.5},
    "camera": {"height": 8, "horizon_y": 100, "focal_length": 450, "follow_distance": 10, "near_distance": 0.5},
    "player": {"spawn": [60, 45],
               "navigation_fix": {"position": [58, 45], "radius": 2},
               "return_to_base": {"position": [62, 45], "radius": 1.5}},
    "bounds": {"playable": [5.0, 5.0, 110.0, 85.0], "service_zone": [1.0, 2.0, 3.0, 4.0], "collision": "none"},
    "fall": {"mode": "short_fade_and_respawn", "fade_seconds": 0.5, "rgb_max": 40, "alpha_min": 20,
             "mask_dilation_m": 0.2, "test_entire_movement_segment": false},
    "objects": []
  })");
  for (const auto& [type, own] : records) {
    // The header fields are placed first, then the common ones, then those of the record, which is
    // the order of the canonical output.
    Json object{{"id", std::string("id_") + type}, {"label", std::string("Label ") + type}, {"type", type},
                {"position", Json::array({20, 30})}};
    // update() adds the keys that are not there yet after the existing ones. Swapping this line
    // with the next would put the record's own fields before the dialogue fields and break the
    // text comparison.
    object.update(common);
    object.update(own);
    document["objects"].push_back(object);
  }
  // Equal text proves both directions at once: a key that was lost and a key that was added would
  // each change the dump.
  EXPECT_EQ(levels::level_from_dict(document).to_dict().dump(), document.dump());
}

TEST(LevelCanonical, NonFiniteValueMakesTheFormFail) {
  // render is carried without inspection, so only the canonical form sees this.
  const levels::Level level =
      levels::level_from_dict(mutated(add("crater", "/render", Json{{"artwork_width_factor", NOT_A_NUMBER}})));
  // The record on its own must refuse as well as the whole level, so neither way of writing can
  // let the value through. JSON cannot express NaN, and the library's dump() would quietly write
  // null in its place.
  EXPECT_THROW(level.objects.at(0)->to_dict(), levels::LevelValidationError);
  EXPECT_THROW(level.to_dict(), levels::LevelValidationError);
}

// ------------------------------------------------------------ files

class LevelFile : public testing::Test {
 protected:
  // Returns the path so that a call can be nested directly in load_level(). The content is passed
  // as raw bytes, which lets tests write a byte order mark or invalid UTF-8.
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    test_support::write_text(path, bytes);
    return path;
  }
  // GoogleTest creates a new fixture object for each test, so every test works with its own
  // TempDir object.
  test_support::TempDir dir_;
};

TEST_F(LevelFile, LoadsWithOrWithoutByteOrderMark) {
  const std::string text = base_document().dump(2);
  // The expected form comes from the same document loaded without a file, so the test isolates
  // what reading from disk adds.
  const Json expected = levels::level_from_dict(base_document()).to_dict();
  EXPECT_EQ(levels::load_level(write("plain.level.json", text)).to_dict(), expected);
  // These three bytes are the UTF-8 byte order mark. A JSON parser could stumble over them, so the
  // loader has to accept them in front of the text.
  EXPECT_EQ(levels::load_level(write("bom.level.json", "\xEF\xBB\xBF" + text)).to_dict(), expected);
}

TEST_F(LevelFile, FileFaultsNameThePath) {
  // The path is only composed, never written, so the file does not exist.
  const auto missing = dir_ / "absent.level.json";
  try {
    levels::load_level(missing);
    ADD_FAILURE() << "missing file loaded";
  } catch (const platform::FileError& e) {
    EXPECT_THAT(e.what(), HasSubstr(missing.string()));
  }
  try {
    // The directory exists, so this is a different case from the missing file: a check for
    // existence alone would not catch it.
    levels::load_level(dir_.path());
    ADD_FAILURE() << "directory loaded";
  } catch (const platform::FileError& e) {
    EXPECT_THAT(e.what(), HasSubstr(dir_.path().string()));
  }
  // One byte over the limit is the smallest file that must be refused. It holds nothing but
  // spaces, which would be a JSON error if it were parsed, so getting "File too large" shows that
  // the size is checked first.
  const auto huge = write("huge.level.json", std::string(levels::MAX_LEVEL_FILE_BYTES + 1, ' '));
  try {
    levels::load_level(huge);
    ADD_FAILURE() << "oversized file loaded";
  } catch (const platform::FileError& e) {
    EXPECT_THAT(e.what(), HasSubstr("File too large: " + huge.string()));
  }
}

TEST_F(LevelFile, TextFaultsAreJsonErrors) {
  Json document = base_document();
  document["name"] = "Lunar";
  std::string bad_utf8 = document.dump();
  // The bytes are patched in after dump(), because the library's dump() itself throws on invalid
  // UTF-8. FF and FE cannot occur in UTF-8 at all. The replacement is five bytes like "Lunar", and
  // the letter "r" is no hex digit, so it ends the escape before it.
  bad_utf8.replace(bad_utf8.find("Lunar"), 5, "Lu\xFF\xFEr");
  EXPECT_THROW(levels::load_level(write("latin.level.json", bad_utf8)), platform::JsonError);

  // The second comma after the version is the fault, and it stands on the third line of the text.
  const auto syntax = write("syntax.level.json", "{\n  \"schema\": \"hollowmere.level\",\n  \"version\": 3,,\n}\n");
  try {
    levels::load_level(syntax);
    ADD_FAILURE() << "syntax error loaded";
  } catch (const platform::JsonError& e) {
    // MatchesRegex has to match the whole message, hence the ".*" at both ends. The line is fixed
    // at 3, while the column may be any number, so the test does not depend on which character the
    // parser blames.
    EXPECT_THAT(e.what(), MatchesRegex(".*line 3, column [0-9]+.*"));
  }
}

TEST_F(LevelFile, TopLevelMustBeAnObject) {
  // Both texts are valid JSON, so the parser accepts them and the refusal has to come from
  // validation, with its own kind of exception.
  EXPECT_THROW(levels::load_level(write("list.level.json", "[1, 2]")), levels::LevelValidationError);
  EXPECT_THROW(levels::load_level(write("text.level.json", "\"level\"")), levels::LevelValidationError);
}

}  // namespace

// ------------------------------------------------------------ journal rewards

// A reward is checked as the entry it grants, defaults filled in: a level
// whose entry a saved journal could not hold would make every later save fail.
TEST(LevelValidation, JournalRewardsMustFitASavedJournal) {
  // Builds text whose byte count is twice its character count. With 20000 letters it is 40000
  // bytes long and must still load, which shows that the limit counts characters and not bytes.
  const auto text = [](std::size_t letters) {
    std::string out;
    for (std::size_t i = 0; i < letters; ++i) out += "ж";  // two bytes, one character
    return out;
  };
  // The reward sits on a debris object with id "o1" and label "Label o1", which supply the id and
  // title when the journal entry has none.
  const auto reward = [](Json journal) { return add("debris", "/dialogue_journal", std::move(journal)); };
  // The label is changed after the object is appended. The inner lambda copies what it needs,
  // because it runs after labelled() has returned.
  const auto labelled = [&](std::size_t letters, Json journal) {
    return both(reward(std::move(journal)), [=](Json& d) { d["objects"][0]["label"] = text(letters); });
  };
  // The number in the message follows the constant, but the lengths in the rows below are written
  // out for a limit of 20000 and have to be changed along with it.
  const std::string limit = std::to_string(levels::JOURNAL_TEXT_LIMIT);
  const auto longer = [&](const char* key) {
    return "o1.dialogue_journal gives a journal " + std::string(key) + " longer than " + limit + " characters";
  };
  // The id is stored with the prefix "dialogue:", which is 9 characters: 19991 + 9 = 20000 fits,
  // and 19992 + 9 = 20001 does not. An id that already has the prefix does not get it twice, or
  // the third id row would reach 20009. Without an id the object's id is used, and without a
  // usable title, whether absent, blank or not text, the label is. An empty journal grants
  // nothing, so there even an overlong label loads.
  expect_messages({
      {"text at the limit", reward({{"text", text(20000)}}), "<loaded>"},
      {"text over it", reward({{"text", text(20001)}}), longer("text")},
      {"status over it", reward({{"status", text(20001)}}), longer("status")},
      {"category over it", reward({{"category", text(20001)}}), longer("category")},
      {"title over it", reward({{"title", text(20001)}}), longer("title")},
      {"id filling the limit with its prefix", reward({{"id", text(19991)}}), "<loaded>"},
      {"id over the limit once prefixed", reward({{"id", text(19992)}}), longer("id")},
      {"prefixed id at the limit", reward({{"id", "dialogue:" + text(19991)}}), "<loaded>"},
      {"object id over the limit once prefixed", both(reward({{"status", "x"}}), set("/objects/0/id", text(19992))),
       text(19992) + ".dialogue_journal gives a journal id longer than " + limit + " characters"},
      {"long label under a title of its own", labelled(20001, {{"title", "Маяк"}}), "<loaded>"},
      {"long label as the title", labelled(20001, {{"text", "x"}}), longer("title")},
      {"long label behind a blank title", labelled(20001, {{"title", ""}}), longer("title")},
      {"long label behind a title that is no text", labelled(20001, {{"title", 7}}), longer("title")},
      {"long label without a reward", labelled(20001, Json::object()), "<loaded>"},
  });
}

// The outline is read once at load; what it cannot hold is refused there.
TEST(LevelFormatEdges, HillOutlineIsReadIntoNumbers) {
  // Keys that are absent become nullopt and not zero, so a later step can tell "not given" from a
  // value of 0. The integer 2 is read as 2.0.
  EXPECT_EQ(levels::read_hill_outline(Json::parse(R"({"back_height": 2, "front_depth_gain": 0.5})"), "h"),
            (levels::HillOutline{std::nullopt, std::nullopt, 2.0, 0.5}));
  EXPECT_EQ(levels::read_hill_outline(Json::object(), "h"), levels::HillOutline{});
  // The second argument "h" becomes the start of each message. A null is refused and not treated
  // as an absent key. A boolean gain gets the short wording here, while the check of a hill record
  // words it as "must be a number, not bool".
  const struct {
    const char* outline;
    const char* message;
  } refused[] = {
      {R"({"front_depth_gain": "deep"})", "h.hill_collision.front_depth_gain must be a number"},
      {R"({"front_depth_gain": true})", "h.hill_collision.front_depth_gain must be a number"},
      {R"({"back_height": null})", "h.hill_collision.back_height must be a number"},
      {R"({"back_height": 1, "width": 2})", "h.hill_collision contains unknown fields: width"},
      {R"([1, 2])", "h.hill_collision must be a dictionary"},
  };
  for (const auto& c : refused) {
    try {
      levels::read_hill_outline(Json::parse(c.outline), "h");
      // Runs only if the outline was accepted, so a missing refusal counts as a failure.
      ADD_FAILURE() << c.outline << " was taken";
    } catch (const levels::LevelValidationError& e) {
      // STREQ compares the characters; a plain EXPECT_EQ on two C strings would compare their
      // addresses.
      EXPECT_STREQ(e.what(), c.message) << c.outline;
    }
  }
}
