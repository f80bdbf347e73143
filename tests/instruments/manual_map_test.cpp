/*
 * Checks how the hand-drawn map ties marks to the world and what it accepts from saved data. Marks
 * are stored as uv fractions of the map's bounds. Version 1 data has no bounds and uses an older
 * chart, so its marks have no place in the world until bind() moves them through a
 * LegacyProjection; from then on the map saves as version 2. The tests follow that path from
 * projection to binding, then cover placing marks by hand, and end with a table of refused and
 * accepted JSON.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instruments/manual_map.hpp"
#include "progress/section_fields.hpp"
#include "support/level_fixtures.hpp"

using instruments::LegacyProjection;
using instruments::MagnetometerSample;
using instruments::ManualMap;
using instruments::MapBounds;
using platform::Json;

namespace {

// Loading checks a mark against this list by id and name together: id 7 is unknown, and id 1 under
// another name is refused just the same.
const std::vector<MagnetometerSample> SAMPLES{{1, "Аномалия 1", std::vector<double>(20, 1.0), std::nullopt},
                                              {2, "Аномалия 2", std::vector<double>(20, 1.0), std::nullopt}};

// The fixture world (playable 10..90 x 10..70) with a base2 at (30, 60) and a
// plain base nearer the spawn, which does not count.
levels::LevelWorld world_with_base() {
  return levels::build_level_world(fixtures::make_level(Json::array(
      {fixtures::object("base", "far_base", 30.0, 60.0, {{"artwork", "base2"}}),
       fixtures::object("base", "near_base", 48.0, 40.0, {{"artwork", "base"}})})));
}

std::string map_refusal(const Json& data, const std::vector<MagnetometerSample>& samples = SAMPLES) {
  try {
    ManualMap::from_data(data, samples);
  } catch (const progress::SectionError& e) {
    return e.what();
  }
  return "accepted";
}

// Takes Json for all three parts so that the cases can put wrong types in, such as true for the id
// or text for a coordinate.
Json mark(Json id, Json name, Json uv) { return {{"sample_id", id}, {"name", name}, {"uv", uv}}; }

}  // namespace

TEST(ManualMapRegistration, WorldPointsSurviveTheRoundTrip) {
  const MapBounds b{10, 10, 90, 70};
  for (Vec2 p : {Vec2{10, 10}, Vec2{90, 10}, Vec2{10, 70}, Vec2{90, 70}, Vec2{50, 40}}) {
    const Vec2 back = instruments::uv_to_world(instruments::world_to_uv(p, b), b);
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
  }
  const Vec2 corner = instruments::world_to_uv({90, 70}, b);
  EXPECT_EQ(corner.x, 1.0);
  EXPECT_EQ(corner.y, 1.0);
}

TEST(ManualMapRegistration, ProjectionsOfALevel) {
  const auto world = world_with_base();
  const Vec2 anchor = instruments::base_anchor(world);
  EXPECT_EQ(anchor.x, 30.0);
  EXPECT_EQ(anchor.y, 60.0);
  const auto projection = instruments::map_projection(world);
  EXPECT_EQ(projection.bounds, (MapBounds{10, 10, 90, 70}));
  EXPECT_EQ(projection.grid_step, 20.0);
  // The old chart kept the base at (1/3, 0.866): the widest demand here is
  // the 60 m east of the base over two thirds of the chart.
  const LegacyProjection legacy = instruments::legacy_projection(world);
  const double a = 64.0 / 31.0;
  // The base is 20 m from the west edge, 60 m from the east one, and 50 m and 10 m from the two y
  // edges. The four demands come to 60, 90, about 119.2 and about 154.1; the largest, from the 10
  // m side, is scaled by 1.04 to a span of about 160.2 m.
  const double expected = 1.04 * std::max({20.0 * 3, 60.0 / (2.0 / 3.0), 50.0 * a / 0.866, 10.0 * a / 0.134});
  EXPECT_NEAR(legacy.span_x, expected, 1e-9);

  // Without a base2 the spawn anchors both.
  const auto plain = levels::build_level_world(fixtures::make_level());
  EXPECT_EQ(instruments::base_anchor(plain).x, 50.0);
}

TEST(ManualMapRegistration, OldMarksMoveThroughTheOldChart) {
  const auto world = world_with_base();
  const LegacyProjection legacy = instruments::legacy_projection(world);
  ManualMap map = ManualMap::from_data(
      {{"version", 1}, {"marks", {mark(1, "Аномалия 1", {1.0 / 3.0, 0.866}), mark(2, "Аномалия 2", {0.5, 0.5})}}},
      SAMPLES);
  // Loading alone converts nothing: until bind() supplies bounds, the map goes on saving as
  // version 1.
  EXPECT_FALSE(map.bounds().has_value());
  EXPECT_EQ(map.to_data()["version"], 1);
  // Taken from the old chart before binding, as the reference that both the first bind and the
  // later change of bounds must preserve.
  const Vec2 second_world = instruments::old_uv_to_world({0.5, 0.5}, legacy);
  map.bind({10, 10, 90, 70}, legacy);
  // The base's old place is the base anchor.
  const Vec2 base = instruments::uv_to_world(map.marks()[0].uv, *map.bounds());
  EXPECT_NEAR(base.x, 30.0, 1e-9);
  EXPECT_NEAR(base.y, 60.0, 1e-9);
  const Vec2 second = instruments::uv_to_world(map.marks()[1].uv, *map.bounds());
  EXPECT_NEAR(second.x, second_world.x, 1e-9);
  EXPECT_NEAR(second.y, second_world.y, 1e-9);

  // The same bounds again change nothing; new bounds keep the world points.
  const auto before = map.marks();
  // Exact equality, not nearness: a second bind must not run the marks through the old chart
  // again, though it is handed the same legacy projection.
  map.bind({10, 10, 90, 70}, legacy);
  EXPECT_EQ(map.marks(), before);
  map.bind({0, 0, 200, 100}, legacy);
  const Vec2 moved = instruments::uv_to_world(map.marks()[1].uv, *map.bounds());
  EXPECT_NEAR(moved.x, second_world.x, 1e-9);
  EXPECT_NEAR(moved.y, second_world.y, 1e-9);
  EXPECT_EQ(map.to_data()["version"], 2);
}

TEST(ManualMapMarks, OneMarkPerSampleAndTheLatestLast) {
  ManualMap map;
  map.add_anomaly(1, "Аномалия 1", 0.1, 0.2);
  map.add_anomaly(2, "Аномалия 2", 0.3, 0.4);
  // Placing sample 1 again removes its older mark and appends the new one, so the order goes from
  // 1, 2 to 2, 1.
  map.add_anomaly(1, "Аномалия 1", 0.9, 0.8);
  ASSERT_EQ(map.marks().size(), 2u);
  EXPECT_EQ(map.marks()[0].sample_id, 2);
  EXPECT_EQ(map.marks()[1].uv.x, 0.9);
  // Placing off the map or with a bad label is refused and changes nothing.
  EXPECT_THROW(map.add_anomaly(2, "Аномалия 2", 1.01, 0.5), progress::SectionError);
  EXPECT_THROW(map.add_anomaly(2, "   ", 0.5, 0.5), progress::SectionError);
  EXPECT_EQ(map.marks()[0].uv.x, 0.3);
}

TEST(ManualMapPersisted, RoundTripAndEveryRefusal) {
  ManualMap map;
  map.bind({10, 10, 90, 70}, {});
  map.add_anomaly(2, "Аномалия 2", 0.25, 0.75);
  const Json saved = map.to_data();
  // The whole text is compared, so key order counts as well, and the integer bounds given to
  // bind() come out as 10.0.
  EXPECT_EQ(saved.dump(), R"({"version":2,"marks":[{"sample_id":2,"name":"Аномалия 2","uv":[0.25,0.75]}],"bounds":[10.0,10.0,90.0,70.0]})");
  const ManualMap loaded = ManualMap::from_data(saved, SAMPLES);
  EXPECT_EQ(loaded.marks(), map.marks());
  EXPECT_EQ(loaded.bounds(), map.bounds());
  EXPECT_TRUE(ManualMap::from_data(nullptr, SAMPLES).marks().empty());

  const Json bounds = {10, 10, 90, 70};
  const Json good = mark(1, "Аномалия 1", {0.5, 0.5});
  auto v2 = [&](Json marks, Json b = nullptr) {
    return Json{{"version", 2}, {"marks", std::move(marks)}, {"bounds", b.is_null() ? bounds : b}};
  };
  auto v1 = [](Json marks) { return Json{{"version", 1}, {"marks", std::move(marks)}}; };
  const std::string long_name(101, 'a');
  struct Case {
    const char* what;
    Json data;
    std::string message;
  };
  // Bounds are required in version 2 and refused in version 1, and an unknown key is refused. A uv
  // of 1.2 is refused in version 1 but loads in version 2, because a change of bounds keeps world
  // points and can leave a mark outside the new area. An id of 1.0 or true isn't taken for 1.
  const std::vector<Case> cases{
      {"not an object", Json::array(), "Неизвестный формат ручной карты"},
      {"version 3", {{"version", 3}, {"marks", Json::array()}}, "Неизвестный формат ручной карты"},
      {"version as text", {{"version", "2"}, {"marks", Json::array()}}, "Неизвестный формат ручной карты"},
      {"version true", {{"version", true}, {"marks", Json::array()}}, "Неизвестный формат ручной карты"},
      {"bounds in version 1", {{"version", 1}, {"marks", Json::array()}, {"bounds", bounds}}, "Некорректный раздел ручной карты"},
      {"no bounds in version 2", {{"version", 2}, {"marks", Json::array()}}, "Некорректный раздел ручной карты"},
      {"extra key", {{"version", 1}, {"marks", Json::array()}, {"x", 1}}, "Некорректный раздел ручной карты"},
      {"marks not a list", {{"version", 1}, {"marks", Json::object()}}, "Некорректный список отметок"},
      {"three bounds", v2(Json::array(), {1, 2, 3}), "Некорректные границы ручной карты"},
      {"boolean bound", v2(Json::array(), {true, 0, 5, 5}), "Некорректные границы ручной карты"},
      {"empty width", v2(Json::array(), {5, 0, 5, 10}), "Пустая область ручной карты"},
      {"mark with extra key", v1({{{"sample_id", 1}, {"name", "Аномалия 1"}, {"uv", {0.5, 0.5}}, {"x", 0}}}),
       "Некорректная отметка ручной карты"},
      {"mark not an object", v1({1}), "Некорректная отметка ручной карты"},
      {"sample id 0", v1({mark(0, "Аномалия 1", {0.5, 0.5})}), "Некорректный образец отметки"},
      {"sample id 1.0", v1({mark(1.0, "Аномалия 1", {0.5, 0.5})}), "Некорректный образец отметки"},
      {"sample id true", v1({mark(true, "Аномалия 1", {0.5, 0.5})}), "Некорректный образец отметки"},
      {"blank name", v1({mark(1, " ", {0.5, 0.5})}), "Некорректная подпись отметки"},
      {"long name", v1({mark(1, long_name, {0.5, 0.5})}), "Некорректная подпись отметки"},
      {"name not text", v1({mark(1, 5, {0.5, 0.5})}), "Некорректная подпись отметки"},
      {"one coordinate", v1({mark(1, "Аномалия 1", {0.5})}), "Некорректное положение отметки"},
      {"coordinate as text", v1({mark(1, "Аномалия 1", {"0.5", 0.5})}), "Некорректное положение отметки"},
      {"off the old chart", v1({mark(1, "Аномалия 1", {1.2, 0.5})}), "Отметка вне карты"},
      {"unknown sample", v1({mark(7, "Аномалия 7", {0.5, 0.5})}), "Отметка ссылается на отсутствующий образец"},
      {"renamed sample", v2({mark(1, "Другая", {0.5, 0.5})}), "Отметка ссылается на отсутствующий образец"},
      {"good version 2", v2({good}), "accepted"},
      {"off the map in version 2", v2({mark(1, "Аномалия 1", {1.2, 0.5})}), "accepted"},
  };
  for (const auto& c : cases) EXPECT_EQ(map_refusal(c.data), c.message) << c.what;

  // A later mark of the same sample wins.
  const ManualMap twice = ManualMap::from_data(v2({good, mark(1, "Аномалия 1", {0.1, 0.2})}), SAMPLES);
  // Both entries name sample 1; the first, at 0.5, is dropped and not reported as an error.
  ASSERT_EQ(twice.marks().size(), 1u);
  EXPECT_EQ(twice.marks()[0].uv.x, 0.1);
}
