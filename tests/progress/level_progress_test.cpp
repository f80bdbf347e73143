/*
 * Checks which saved progress documents are accepted and with what message the others are refused.
 * valid_document builds a passing save for the fixture level, the tests damage it in small ways,
 * and fault_of turns the outcome into a message, empty for a pass. The order of the checks is
 * tested as well as their presence, since a save with several faults must report the earliest.
 * OwnerChecks stands in for the sections that other code judges. The second half tests the saved
 * position against a built world: playable bounds, then obstacles, then fissures.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "levels/level_world.hpp"
#include "progress/level_progress.hpp"
#include "support/level_fixtures.hpp"

namespace {

using platform::Json;
using progress::MagneticSourceRow;

// valid_document hashes these rows and fault_of passes the same ones to the validator. If the two
// differed, documents would stop at the fingerprint check and the later rules would never be
// reached.
const std::vector<MagneticSourceRow> SOURCES = {{60.0, 30.0, 120.0, 1.5}, {20.0, 50.0, 80.0, 2.0}};

// A beacon, two debris objects and a hill in the fixture world.
levels::Level fixture_level() {
  // The tests rely on these ids and types: d1 and d2 may be collected, while b1 exists but is no
  // debris, which separates an unknown id from one of the wrong type.
  return fixtures::make_level(Json::array({fixtures::object("beacon", "b1", 30.0, 30.0),
                                           fixtures::object("debris", "d1", 20.0, 60.0),
                                           fixtures::object("debris", "d2", 80.0, 60.0),
                                           fixtures::hill("h1", 70.0, 50.0)}));
}

// An entry has exactly these five text fields, and one more or one fewer makes it invalid. The id
// names a level object or starts with "dialogue:".
Json journal_entry(const std::string& object_id) {
  return Json{{"object_id", object_id}, {"category", "Маяки"}, {"title", "Маяк"}, {"status", "осмотрен"}, {"text", "Стоит."}};
}

// A document that passes: the player at the base, the estimate a little off,
// the route ending at the estimate.
Json valid_document(const levels::Level& level) {
  // The fingerprint comes from the level passed in, so the document is valid for that level and no
  // other. Integers stand among the floats on purpose, such as the route point {50, 40} and the
  // sensor distance 10: coordinates and distances may be either, while the version must be an
  // integer.
  return Json{
      {"schema", "hollowmere.level_progress"},
      {"version", 1},
      {"level_id", "fixture"},
      {"player_beacons", Json::array()},
      {"level_fingerprint", progress::fingerprint(level, SOURCES)},
      {"player_position", {50.0, 40.0}},
      {"navigation", {{"estimated_position", {51.0, 41.0}}, {"distance_since_fix", 3.5}, {"sensor_distance", 10}}},
      {"route_history", {{"segments", Json::array({Json::array({{50, 40}, {51.0, 41.0}})})}}},
      {"magnetometer", {{"version", 2}, {"selected_id", 1}, {"samples", Json::array({{{"id", 1}}})}}},
      {"manual_map", {{"version", 2}}},
      {"scanner_enabled", false},
      {"collected_debris", {"d1"}},
      {"inspected_objects", {"b1", "h1"}},
      {"journal", Json::array({journal_entry("b1"), journal_entry("dialogue:intro")})},
      // Left to their owners: not looked at here.
      {"vitals", "anything"},
      {"briefing", 17},
      {"dialogue", nullptr},
  };
}

// Stand-ins for the manual map's and the beacons' own checks: each records
// what it was given and refuses a section marked bad.
struct OwnerChecks {
  // Grows over the whole life of the object, while the fields below keep what the latest call was
  // given.
  std::vector<std::string> calls;
  Json samples;
  std::set<std::string> level_ids;
  Json beacons;

  // The returned functions hold a pointer to this object, so it must outlive them.
  progress::SectionChecks checks() {
    return {[this](const Json& map, const Json& given_samples) {
              calls.push_back("manual_map");
              samples = given_samples;
              // fault_of catches ProgressError alone, so a test passes only if the owner's text
              // reaches it as one, word for word.
              if (map.is_object() && map.contains("bad")) throw progress::SectionError("Метка не найдена");
            },
            [this](const Json& given_beacons, const std::set<std::string>& ids) {
              calls.push_back("player_beacons");
              beacons = given_beacons;
              level_ids = ids;
              // valid_document has an empty beacon list, so any entry at all is enough to trigger
              // this refusal.
              if (given_beacons.is_array() && !given_beacons.empty()) throw progress::SectionError("Маяк на разломе");
            }};
  }
};

// The message validate_payload raises, or "" when the document passes.
std::string fault_of(const Json& document, const levels::Level& level, OwnerChecks& owners) {
  // Exceptions of other kinds are not caught and fail the test, so a crash on odd input cannot
  // pass for a refusal.
  try {
    progress::validate_payload(document, level, SOURCES, owners.checks());
    return "";
  } catch (const progress::ProgressError& e) {
    return e.what();
  }
}

// std::string(count, char) repeats a single byte, and a Cyrillic letter takes two in UTF-8.
std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

struct Fault {
  // Edits the document in place, so several faults can be laid over one another.
  std::function<void(Json&)> change;
  // An empty message means the changed document must still pass.
  std::string message;
};

// One fault per check, in the order the checks run.
std::vector<Fault> faults_in_order() {
  // The helpers return closures that copy the value. The key stays a bare pointer, which holds
  // because the callers pass string literals.
  auto nav = [](const char* key, Json value) { return [=](Json& d) { d["navigation"][key] = value; }; };
  auto set = [](const char* key, Json value) { return [=](Json& d) { d[key] = value; }; };
  auto segments = [](Json value) { return [=](Json& d) { d["route_history"]["segments"] = value; }; };
  // Edits the second entry, the dialogue one, and leaves the entry for b1 as it was.
  auto entry = [](const char* key, Json value) { return [=](Json& d) { d["journal"][1][key] = value; }; };
  // A new check needs its fault at the matching place here. Within a section, the fault that
  // replaces it whole stands before those that edit its fields: the list is applied from the end,
  // so the fields are edited while "navigation" is still an object and only then does it become a
  // string. The wrong-type fault for debris follows both id lists, since that check runs after
  // them. The route end 41.000002 misses the estimate 41.0 by two micrometres, just over what is
  // allowed.
  return {
      {set("version", true), "Неизвестный формат прогресса"},
      {set("level_id", "другой"), "Сохранение относится к другому уровню"},
      {set("level_fingerprint", std::string(64, '0')), "Карта или магнитные источники изменились. Старый прогресс не загружен."},
      {set("player_position", {50.0}), "Положение игрока: нужны две координаты"},
      {set("navigation", "north"), "Нет данных навигации"},
      {nav("estimated_position", {true, 41.0}), "Положение на планшете: координаты должны быть конечными числами"},
      {nav("distance_since_fix", -0.5), "Путь после привязки: некорректное расстояние"},
      {nav("sensor_distance", false), "Путь датчика: некорректное расстояние"},
      {set("scanner_enabled", 0), "Некорректное состояние сканера"},
      {set("collected_debris", "d1"), "Некорректный список: collected_debris"},
      {set("collected_debris", {"d1", "d1"}), "Повторы в списке: collected_debris"},
      {set("collected_debris", {"d1", "d9"}), "Неизвестные объекты в списке: collected_debris"},
      {set("inspected_objects", {"b1", 7}), "Некорректный список: inspected_objects"},
      {set("inspected_objects", {"h1", "h1"}), "Повторы в списке: inspected_objects"},
      {set("inspected_objects", {"nobody"}), "Неизвестные объекты в списке: inspected_objects"},
      {set("collected_debris", {"d2", "b1"}), "В собранных обломках указан другой тип объекта"},
      {set("route_history", Json::array()), "Нет истории маршрута"},
      {segments(Json::array()), "Нет истории маршрута"},
      {segments(Json::array({Json::array(), Json::array({{51.0, 41.0}})})), "Пустой сегмент маршрута"},
      {segments(Json::array({Json::array({{1, 2, 3}, {51.0, 41.0}})})), "Точка маршрута: нужны две координаты"},
      {segments(Json::array({Json::array({{51.0, 41.000002}})})), "Конец маршрута не совпадает с положением на планшете"},
      {set("journal", Json::object()), "Некорректный журнал"},
      {[](Json& d) { d["journal"][1].erase("text"); }, "Некорректная запись журнала"},
      {entry("status", 5), "Некорректный текст журнала"},
      {entry("object_id", "nobody"), "Неизвестный или повторный объект журнала"},
      {set("magnetometer", Json::array()), "Нет библиотеки магнитометра"},
      {set("manual_map", {{"bad", true}}), "Метка не найдена"},
      {set("player_beacons", Json::array({Json::object()})), "Маяк на разломе"},
  };
}

TEST(ValidatePayload, AValidDocumentPassesWithItsOwnersAsked) {
  const levels::Level level = fixture_level();
  const Json document = valid_document(level);
  OwnerChecks owners;
  // Comparing addresses shows that the validator hands back the caller's own document and not a
  // copy.
  EXPECT_EQ(&progress::validate_payload(document, level, SOURCES, owners.checks()), &document);
  EXPECT_EQ(owners.calls, (std::vector<std::string>{"manual_map", "player_beacons"}));
  EXPECT_EQ(owners.samples, document["magnetometer"]["samples"]);
  // The beacon check gets the ids of all object types, the hill included, not just those of
  // beacons.
  EXPECT_EQ(owners.level_ids, (std::set<std::string>{"b1", "d1", "d2", "h1"}));
  EXPECT_EQ(owners.beacons, Json::array());
}

TEST(ValidatePayload, EachFaultIsFoundBeforeEveryLaterOne) {
  // Faults are added from the last check back to the first; each time the
  // newest, earliest one must be the one reported.
  const levels::Level level = fixture_level();
  const std::vector<Fault> faults = faults_in_order();
  // Shared by the whole loop below: after each step it holds the newest fault and every later one
  // in the list.
  Json document = valid_document(level);
  OwnerChecks owners;
  for (auto fault = faults.rbegin(); fault != faults.rend(); ++fault) {
    fault->change(document);
    EXPECT_EQ(fault_of(document, level, owners), fault->message);
  }
  // The document now has every fault, yet wrapping it in an array must win, because its type is
  // checked before its contents.
  EXPECT_EQ(fault_of(Json::array({document}), level, owners), "Некорректный документ прогресса");
  // Each fault alone in a valid document is reported too.
  for (const Fault& fault : faults) {
    // A fresh document shows that the message comes from this fault and not from others left
    // beneath it.
    Json alone = valid_document(level);
    fault.change(alone);
    EXPECT_EQ(fault_of(alone, level, owners), fault.message);
  }
}

TEST(ValidatePayload, VariantsOfEachRule) {
  const levels::Level level = fixture_level();
  const std::string format = "Неизвестный формат прогресса";
  const std::string route_end = "Конец маршрута не совпадает с положением на планшете";
  const std::string journal_id = "Неизвестный или повторный объект журнала";
  // Moves just the x of the route's last point away from the estimate at 51.0, in metres.
  auto route_ending = [](double dx) {
    return [=](Json& d) { d["route_history"]["segments"] = Json::array({Json::array({{51.0 + dx, 41.0}})}); };
  };
  // Pairs on both sides of a limit. The version must be the integer 1, so 1.0 and "1" are refused.
  // "dialogue:" with nothing after the colon is a valid id, "dialogue" is not, and a repeated id
  // is refused for dialogues as for objects. A text of 20,000 Cyrillic letters passes although it
  // takes 40,000 bytes, and one letter more fails.
  const Fault cases[] = {
      {[](Json& d) { d["version"] = 1.0; }, format},
      {[](Json& d) { d["version"] = "1"; }, format},
      {[](Json& d) { d["version"] = 2; }, format},
      {[](Json& d) { d.erase("version"); }, format},
      {[](Json& d) { d["schema"] = "hollowmere.level"; }, format},
      {[](Json& d) { d.erase("level_id"); }, "Сохранение относится к другому уровню"},
      {[](Json& d) { d["level_fingerprint"] = nullptr; }, "Карта или магнитные источники изменились. Старый прогресс не загружен."},
      {[](Json& d) { d.erase("player_position"); }, "Положение игрока: нужны две координаты"},
      {[](Json& d) { d["player_position"] = {50.0, "40"}; }, "Положение игрока: координаты должны быть конечными числами"},
      {[](Json& d) { d["navigation"].erase("sensor_distance"); }, "Путь датчика: некорректное расстояние"},
      {[](Json& d) { d.erase("inspected_objects"); }, "Некорректный список: inspected_objects"},
      // Repeats are reported before unknown ids.
      {[](Json& d) { d["collected_debris"] = {"zz", "zz"}; }, "Повторы в списке: collected_debris"},
      // The running count is checked segment by segment.
      {[](Json& d) {
         // 100,000 and 100,001 points are each under the limit of 200,000, but together they pass
         // it by one, so the count must carry over from segment to segment.
         Json first = Json::array(), second = Json::array();
         for (int i = 0; i < 100000; ++i) first.push_back({51.0, 41.0});
         for (int i = 0; i < 100001; ++i) second.push_back({51.0, 41.0});
         d["route_history"]["segments"] = Json::array({first, second});
       },
       "Слишком много точек маршрута"},
      {[](Json& d) {
         Json full = Json::array();
         // Exactly 200,000 points are still allowed, even in one segment.
         for (int i = 0; i < 200000; ++i) full.push_back({51.0, 41.0});
         d["route_history"]["segments"] = Json::array({full});
       },
       ""},
      // The route may end within a micrometre of the estimate.
      {route_ending(0.9e-6), ""},
      {route_ending(-0.9e-6), ""},
      {route_ending(2e-6), route_end},
      {[](Json& d) { d["journal"].push_back(journal_entry("dialogue:intro")); }, journal_id},
      {[](Json& d) { d["journal"].push_back(journal_entry("b1")); }, journal_id},
      {[](Json& d) { d["journal"].push_back(journal_entry("dialogue")); }, journal_id},
      {[](Json& d) { d["journal"].push_back(journal_entry("dialogue:")); }, ""},
      {[](Json& d) { d["journal"][0]["extra"] = ""; }, "Некорректная запись журнала"},
      {[](Json& d) { d["journal"][0] = "b1"; }, "Некорректная запись журнала"},
      // Lengths count letters, not bytes.
      {[](Json& d) { d["journal"][0]["text"] = repeat("ж", 20000); }, ""},
      {[](Json& d) { d["journal"][0]["text"] = repeat("ж", 20001); }, "Некорректный текст журнала"},
      {[](Json& d) { d["journal"][0]["title"] = std::string(20001, 'x'); }, "Некорректный текст журнала"},
      {[](Json& d) {
         Json journal = Json::array();
         // Different ids keep the rule on repeats out of the way, so the number of entries alone
         // decides.
         for (int i = 0; i < 10000; ++i) journal.push_back(journal_entry("dialogue:" + std::to_string(i)));
         d["journal"] = journal;
       },
       ""},
      {[](Json& d) {
         Json journal = Json::array();
         // The <= makes 10,001 entries, one over the limit.
         for (int i = 0; i <= 10000; ++i) journal.push_back(journal_entry("dialogue:" + std::to_string(i)));
         d["journal"] = journal;
       },
       "Некорректный журнал"},
      {[](Json& d) { d["collected_debris"] = {"d2", "d1"}; }, ""},
      {[](Json& d) { d["scanner_enabled"] = true; }, ""},
  };
  OwnerChecks owners;
  // Many cases share a message, so the index is what identifies a failing one.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Json document = valid_document(level);
    cases[i].change(document);
    EXPECT_EQ(fault_of(document, level, owners), cases[i].message) << "case " << i;
  }
}

TEST(ValidatePayload, OwnersGetAbsentSectionsAsNullAndNoSamplesAsEmpty) {
  const levels::Level level = fixture_level();
  Json document = valid_document(level);
  document.erase("manual_map");
  document.erase("player_beacons");
  document["magnetometer"].erase("samples");
  // Starts as a string, so finding null afterwards proves that the check was called and was given
  // null.
  Json seen_map = "untouched";
  progress::SectionChecks checks{[&](const Json& map, const Json& samples) {
                                   seen_map = map;
                                   EXPECT_EQ(samples, Json::array());
                                 },
                                 [](const Json& beacons, const std::set<std::string>&) { EXPECT_TRUE(beacons.is_null()); }};
  progress::validate_payload(document, level, SOURCES, checks);
  EXPECT_TRUE(seen_map.is_null());
  // The document passed a moment ago. Checks left empty are a mistake of the caller and raise
  // invalid_argument, not a message about the save.
  EXPECT_THROW(progress::validate_payload(document, level, SOURCES, progress::SectionChecks{}), std::invalid_argument);
}

TEST(ValidatePayload, AnObjectMovedByACentimetreRefusesOldSaves) {
  const levels::Level level = fixture_level();
  const Json document = valid_document(level);
  // Same ids and types, with b1 moved from 30.0 to 30.01. Rules that look at ids cannot notice
  // this; the fingerprint does.
  const levels::Level moved = fixtures::make_level(Json::array({fixtures::object("beacon", "b1", 30.01, 30.0),
                                                                fixtures::object("debris", "d1", 20.0, 60.0),
                                                                fixtures::object("debris", "d2", 80.0, 60.0),
                                                                fixtures::hill("h1", 70.0, 50.0)}));
  OwnerChecks owners;
  EXPECT_EQ(fault_of(document, level, owners), "");
  EXPECT_EQ(fault_of(document, moved, owners), "Карта или магнитные источники изменились. Старый прогресс не загружен.");
  auto other_sources = SOURCES;
  // Changes the peak of the second source from 80.0 to 80.5. fault_of always passes SOURCES, so
  // this case calls the validator itself.
  other_sources[1][2] = 80.5;
  try {
    progress::validate_payload(document, level, other_sources, owners.checks());
    ADD_FAILURE() << "a changed source passed";
  } catch (const progress::ProgressError& e) {
    EXPECT_STREQ(e.what(), "Карта или магнитные источники изменились. Старый прогресс не загружен.");
  }
}

// ---------------------------------------------------------------- positions

// A hill footprint: a disk of radius 3 round the hill.
class RoundFootprint : public levels::FootprintShape {
 public:
  explicit RoundFootprint(Vec2 centre) : centre_(centre) {}
  // Strictly less, so a disk that just touches does not hit. With radius 0.5 the border is 3.5
  // from the centre: 73.4 hits a hill at x = 70 and 73.6 does not.
  bool hits_disk(Vec2 point, double radius) const override { return distance(point, centre_) < 3.0 + radius; }
  // Offers no way out of the footprint; the position tests ask whether a place is blocked, not
  // where to push the player.
  std::optional<Vec2> resolve(Vec2, double) const override { return std::nullopt; }
  // Negative inside the disk, zero on its edge.
  double distance_to_solid(Vec2 point) const override { return distance(point, centre_) - 3.0; }

 private:
  Vec2 centre_;
};

class ValidatePosition : public testing::Test {
 protected:
  ValidatePosition()
      : world_(levels::build_level_world(fixtures::make_level(Json::array({
            fixtures::object("beacon", "b1", 30.0, 30.0),
            fixtures::object("beacon", "b2", 30.0, 50.0, {{"collision_offset", {2.0, 0.0}}}),
            fixtures::hill("h1", 70.0, 50.0),
        })))) {
    // Replaces whatever shape the hill was built with by a plain disk, so the expected results can
    // be worked out by hand.
    world_.objects.find("h1")->hill_shape = std::make_shared<RoundFootprint>(Vec2{70.0, 50.0});
  }

  // Everything right of x = 80 is a fissure.
  std::string fault_at(Vec2 position) const {
    try {
      // The query gets the player's radius too and must count the whole disk: at x = 79.4 its
      // right edge is 79.9 and passes, at 79.6 it is 80.1 and lies on the fissure.
      progress::validate_position(world_, position, RADIUS, [](Vec2 p, double r) { return p.x + r > 80.0; });
      return "";
    } catch (const progress::ProgressError& e) {
      return e.what();
    }
  }

  static constexpr double RADIUS = 0.5;
  levels::LevelWorld world_;
};

TEST_F(ValidatePosition, BoundsObstaclesAndFissuresInOrder) {
  const std::string bounds = "Сохранённое положение за границами доступной области";
  const std::string obstacle = "Сохранённое положение внутри препятствия";
  const std::string fissure = "Сохранённое положение на разломе";
  // The first cases put the playable edges at y = 10 and 70, since a disk of radius 0.5 passes at
  // 10.5 and fails at 10.49. Beacon b1 at (30, 30) blocks up to a distance of 1.0; an overlap of
  // half a micrometre is forgiven, one of a centimetre is not. Beacon b2 stands at x = 30 but its
  // circle is at 32, so 32.5 is blocked and the beacon's own position is free. At x = 89.6 the
  // fissure query would also fail, but bounds are checked first.
  const struct {
    Vec2 position;
    std::string message;
  } cases[] = {
      {{50.0, 40.0}, ""},
      // The disk may reach the playable edge exactly.
      {{10.5, 10.5}, ""},
      {{10.5, 69.5}, ""},
      {{10.49, 40.0}, bounds},
      {{50.0, 69.51}, bounds},
      {{50.0, 10.49}, bounds},
      // Touching a beacon's circle, as the collision push leaves the player, passes.
      {{31.0 - 0.5e-6, 30.0}, ""},
      {{30.0, 31.0 - 0.5e-6}, ""},
      {{31.0 - 0.01, 30.0}, obstacle},
      // The circle sits at the beacon plus its collision offset.
      {{32.5, 50.0}, obstacle},
      {{30.0, 50.0}, ""},
      // Footprint obstacles answer through their shape, not a circle.
      {{73.4, 50.0}, obstacle},
      {{73.6, 50.0}, ""},
      {{79.4, 40.0}, ""},
      {{79.6, 40.0}, fissure},
      // The first failing check names the fault.
      {{89.6, 40.0}, bounds},
      {{76.0, 50.0}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fault_at(c.position), c.message) << c.position.x << ", " << c.position.y;
}

TEST_F(ValidatePosition, ObstacleIsReportedBeforeFissure) {
  // Moves the hill's footprint onto the fissure's edge, so the point fails both checks: it is at
  // the centre of the disk, and its right edge at 80.5 is past 80. The world is built anew for
  // each test, so the change stays here.
  world_.objects.find("h1")->hill_shape = std::make_shared<RoundFootprint>(Vec2{80.0, 40.0});
  EXPECT_EQ(fault_at({80.0, 40.0}), "Сохранённое положение внутри препятствия");
}

TEST_F(ValidatePosition, AWorldWithFissuresNeedsTheHazardQuery) {
  levels::LevelWorld with_fissure = levels::build_level_world(fixtures::make_level(
      Json::array({fixtures::object("fissure", "f1", 50.0, 20.0, {{"size", {10.0, 2.0}}})})));
  // The player stands 20 metres from the fissure and the call still throws: the presence of a
  // fissure in the world makes the query necessary, not its distance. A world without one accepts
  // nullptr.
  EXPECT_THROW(progress::validate_position(with_fissure, {50.0, 40.0}, RADIUS, nullptr), std::invalid_argument);
  EXPECT_NO_THROW(progress::validate_position(world_, {50.0, 40.0}, RADIUS, nullptr));
}

}  // namespace
