/*
 * Records estimated positions as a route of segments and checks what is stored, shown, saved and
 * loaded. A new estimate is stored once it lies far enough from the last stored point, while a
 * position fix closes the current segment and opens another. Display and saving add the current
 * estimate to the end of a copy, so the stored route stays as it was. Loading takes the same
 * estimate again and demands that the route ends there.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "navigation/route_history.hpp"
#include "progress/section_fields.hpp"

using navigation::RouteHistory;
using platform::Json;
using Segments = std::vector<std::vector<Vec2>>;

namespace {

Segments stored(const RouteHistory& route) {
  Segments out;
  // Each segment is copied into a plain vector so that a route can be compared with a literal, and
  // so that a copy taken earlier doesn't follow later changes.
  for (const auto& segment : route.segments()) out.emplace_back(segment.begin(), segment.end());
  return out;
}

// A straight eastward route of `points` stored points.
RouteHistory eastward(std::size_t points) {
  RouteHistory route({0.0, 0.0});
  // The constructor already stores the point at 0, so counting starts at 1. Neighbours lie 1.0
  // apart, more than the sample distance of 0.75, and none is dropped.
  for (std::size_t i = 1; i < points; ++i) route.record({static_cast<double>(i), 0.0});
  return route;
}

std::string refusal(const Json& data, Vec2 current) {
  try {
    RouteHistory::from_data(data, current);
  } catch (const progress::SectionError& error) {
    return error.what();
  }
  // A word instead of an empty string lets accepted documents sit in the same table as refused
  // ones.
  return "accepted";
}

}  // namespace

TEST(RouteHistory, StoresOnlyEstimatesAtTheSampleDistanceFromTheLastStoredPoint) {
  RouteHistory route({10.0, 10.0});
  // A hundred tiny steps end 0.74 from the start. The distance is measured from the last stored
  // point, not from the previous estimate, or slow movement would never be recorded.
  for (int i = 1; i <= 100; ++i) route.record({10.0 + 0.0074 * i, 10.0});  // creeps to 10.74
  EXPECT_EQ(route.point_count(), 1u);
  // Exactly 0.75 from the stored point is enough: the limit is inclusive.
  route.record({10.75, 10.0});
  route.record({11.0, 10.0});  // only 0.25 from the new last point
  EXPECT_EQ(stored(route), (Segments{{{10.0, 10.0}, {10.75, 10.0}}}));
  // A sample distance of zero is refused, and so is NaN, with which every distance comparison
  // would be false.
  EXPECT_THROW(RouteHistory({0, 0}, 0.0), std::invalid_argument);
  EXPECT_THROW(RouteHistory({0, 0}, std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);
}

TEST(RouteHistory, FixesBreakTheRouteWithoutDuplicatePoints) {
  RouteHistory route({0.0, 0.0});
  route.record({1.0, 0.0});
  route.record({1.5, 0.0});                       // too close: not stored
  route.start_new_segment({1.5, 0.0}, {0.0, 0.0});  // closes the old segment where the estimate stood
  route.start_new_segment({0.0, 0.0}, {0.0, 0.0});  // again without moving: no duplicate
  route.record({0.0, 1.0});
  // The middle segment has a single point: the second fix had nothing to close, since the estimate
  // already stood on the last point, but it still opened a new segment. That makes 3 + 1 + 2 = 6
  // points.
  EXPECT_EQ(stored(route), (Segments{{{0, 0}, {1, 0}, {1.5, 0}}, {{0, 0}}, {{0, 0}, {0, 1}}}));
  EXPECT_EQ(route.point_count(), 6u);
}

TEST(RouteHistory, DisplaySegmentsEndAtTheEstimateWithoutChangingTheHistory) {
  RouteHistory route({0.0, 0.0});
  route.record({1.0, 0.0});
  const Segments before = stored(route);
  // The estimate is only 0.2 from the last stored point, too near to be recorded, yet the
  // displayed line must reach it.
  EXPECT_EQ(route.get_display_segments({1.2, 0.0}), (Segments{{{0, 0}, {1, 0}, {1.2, 0}}}));
  EXPECT_EQ(route.get_display_segments({1.0, 0.0}), before);  // already there: not repeated
  EXPECT_EQ(stored(route), before);
}

TEST(RouteHistory, SaveLimitCountsTheAppendedEstimate) {
  const RouteHistory full = eastward(RouteHistory::MAX_SAVED_POINTS - 1);
  // The points are numbered from 0, so the last of MAX_SAVED_POINTS - 1 points has x =
  // MAX_SAVED_POINTS - 2. Saving there adds nothing; saving 0.1 further on adds one point and
  // lands exactly on the limit, which is still allowed.
  const Vec2 last{static_cast<double>(RouteHistory::MAX_SAVED_POINTS - 2), 0.0};
  EXPECT_EQ(full.to_data(last)["segments"][0].size(), RouteHistory::MAX_SAVED_POINTS - 1);
  EXPECT_EQ(full.to_data(last + Vec2{0.1, 0.0})["segments"][0].size(), RouteHistory::MAX_SAVED_POINTS);

  const RouteHistory over = eastward(RouteHistory::MAX_SAVED_POINTS);
  try {
    // The stored points alone would fit, but the estimate lies away from the last of them and
    // becomes the one too many.
    over.to_data({0.0, 5.0});
    ADD_FAILURE() << "a route of 200001 points saved";
  } catch (const progress::SectionError& error) {
    EXPECT_STREQ(error.what(), "История маршрута слишком велика для текущего формата сохранения.");
  }
}

TEST(RouteHistory, SaveAndLoadEndAtTheSavedEstimate) {
  RouteHistory route({0.0, 0.0});
  route.record({1.0, 0.0});
  route.start_new_segment({1.0, 0.5}, {0.0, 0.0});
  route.record({0.0, 0.8});
  const Vec2 estimate{0.1, 1.2};
  const Json saved = Json::parse(route.to_data(estimate).dump());
  const RouteHistory loaded = RouteHistory::from_data(saved, estimate);
  // The loaded route equals the displayed one, not the stored one: the estimate is now a stored
  // point. The six are (0, 0), (1, 0), (1, 0.5), then (0, 0), (0, 0.8), (0.1, 1.2).
  EXPECT_EQ(stored(loaded), route.get_display_segments(estimate));
  EXPECT_EQ(loaded.segments().back().back(), estimate);
  EXPECT_EQ(loaded.point_count(), 6u);
  // Integers are taken as reals.
  const RouteHistory integers = RouteHistory::from_data(Json::parse(R"({"segments": [[[3, 4]]]})"), {3.0, 4.0});
  EXPECT_EQ(stored(integers), (Segments{{{3.0, 4.0}}}));
}

TEST(RouteHistory, LoadRefusesEachFaultWithItsMessageInOrder) {
  struct Case {
    const char* document;
    const char* message;
  };
  const Vec2 end{1.0, 2.0};
  // The last two rows bracket the tolerance for the route's end: 0.000002 off is refused and
  // 0.0000009 off is accepted.
  for (const Case& c : std::vector<Case>{
           {R"([])", "Некорректный раздел истории маршрута."},
           {R"({})", "История маршрута должна содержать сегменты."},
           {R"({"segments": {}})", "История маршрута должна содержать сегменты."},
           {R"({"segments": []})", "История маршрута должна содержать сегменты."},
           {R"({"segments": [[[1, 2]], []]})", "Сегмент маршрута не может быть пустым."},
           {R"({"segments": [[1, 2], "x"]})", "Некорректная точка маршрута."},
           {R"({"segments": [[[1, 2, 3]]]})", "Некорректная точка маршрута."},
           {R"({"segments": [[[true, 2]]]})", "Координаты маршрута должны быть конечными числами."},
           {R"({"segments": [[[1, null]]]})", "Координаты маршрута должны быть конечными числами."},
           // A bad point comes before a bad segment further on.
           {R"({"segments": [[[1]], []]})", "Некорректная точка маршрута."},
           {R"({"segments": [[[1, 2.000002]]]})", "Конец маршрута не совпадает с сохранённой оценкой положения."},
           {R"({"segments": [[[1, 2.0000009]]]})", "accepted"},
       })
    EXPECT_EQ(refusal(Json::parse(c.document), end), c.message) << c.document;

  // The count is checked before a segment's points are read.
  Json big = Json::array();
  // Exactly the permitted number of points, all equal to the expected end. Loading accepts such
  // repeats, so the spacing kept while recording isn't demanded of a saved route.
  for (std::size_t i = 0; i < RouteHistory::MAX_SAVED_POINTS; ++i) big.push_back(Json::array({1.0, 2.0}));
  Json over = Json::array();
  // Read as a point, this text would give the message about a bad point. The expected message
  // about too many points proves that the count was checked first.
  over.push_back("not a point");
  EXPECT_EQ(refusal(Json{{"segments", Json::array({big})}}, end), "accepted");
  EXPECT_EQ(refusal(Json{{"segments", Json::array({big, over})}}, end), "В истории маршрута слишком много точек.");
}
