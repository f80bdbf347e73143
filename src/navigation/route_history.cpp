/*
 * Keeps the route as polylines thinned by distance and converts it to and from JSON. The code
 * reads the last point of the last segment without checking, so there must be at least one segment
 * and none may be empty; the constructor, start_new_segment and from_data all keep to this.
 * point_count_ follows the stored points, which lets the save limit be tested without walking the
 * segments. The current estimate may lie past the last stored point, so drawing and saving append
 * it without storing it.
 */
#include "navigation/route_history.hpp"

#include <cmath>
#include <stdexcept>

#include "progress/section_fields.hpp"

namespace navigation {

namespace {

// How far the saved route's end may lie from the saved estimate.
constexpr double END_TOLERANCE_M = 1e-06;

double checked_sample_distance(double sample_distance) {
  // NaN would pass the comparison with zero, so the finite test is needed as well.
  if (!std::isfinite(sample_distance) || sample_distance <= 0.0)
    throw std::invalid_argument("Sample distance must be positive");
  return sample_distance;
}

}  // namespace

RouteHistory::RouteHistory(Vec2 initial_position, double sample_distance)
    : sample_distance_(checked_sample_distance(sample_distance)), segments_(1), point_count_(1) {
  segments_.back().push_back(initial_position);
}

void RouteHistory::record(Vec2 position) {
  // Measured from the last stored point, not the last call, so short steps add up: at a sample
  // distance of 0.75, steps of 0.5 m along a line store a point on every second call.
  if (distance(segments_.back().back(), position) < sample_distance_) return;
  segments_.back().push_back(position);
  ++point_count_;
}

// The sample distance is not applied here, so the old segment ends exactly where the estimate
// stood. The comparison avoids storing that point twice when it was already recorded.
void RouteHistory::start_new_segment(Vec2 previous_position, Vec2 new_position) {
  if (!(segments_.back().back() == previous_position)) {
    segments_.back().push_back(previous_position);
    ++point_count_;
  }
  segments_.emplace_back().push_back(new_position);
  ++point_count_;
}

std::vector<std::vector<Vec2>> RouteHistory::get_display_segments(Vec2 current_position) const {
  std::vector<std::vector<Vec2>> out;
  out.reserve(segments_.size());
  visit_display_segments(current_position, [&](const RouteSegment& points, const Vec2* extra) {
    auto& copy = out.emplace_back(points.begin(), points.end());
    if (extra) copy.push_back(*extra);
  });
  return out;
}

platform::Json RouteHistory::to_data(Vec2 current_position) const {
  // The same condition as in visit_display_segments, so the count tested is the number of points
  // written. With 200000 points stored, a save passes only if the estimate equals the last of
  // them.
  const bool extend = !(segments_.back().back() == current_position);
  if (point_count_ + (extend ? 1 : 0) > MAX_SAVED_POINTS)
    throw progress::SectionError("История маршрута слишком велика для текущего формата сохранения.");
  platform::Json segments = platform::Json::array();
  visit_display_segments(current_position, [&](const RouteSegment& points, const Vec2* extra) {
    platform::Json segment = platform::Json::array();
    for (const Vec2& p : points) segment.push_back(platform::Json::array({p.x, p.y}));
    if (extra) segment.push_back(platform::Json::array({extra->x, extra->y}));
    segments.push_back(std::move(segment));
  });
  platform::Json out = platform::Json::object();
  out["segments"] = std::move(segments);
  return out;
}

RouteHistory RouteHistory::from_data(const platform::Json& data, Vec2 current_position, double sample_distance) {
  // Built first, so a bad sample distance throws std::invalid_argument before the data is looked
  // at. Its single initial point is replaced once the whole document has passed.
  RouteHistory out(current_position, sample_distance);
  if (!data.is_object()) throw progress::SectionError("Некорректный раздел истории маршрута.");
  const auto found = data.find("segments");
  if (found == data.end() || !found->is_array() || found->empty())
    throw progress::SectionError("История маршрута должна содержать сегменты.");
  std::vector<RouteSegment> segments;
  std::size_t total = 0;
  for (const auto& segment : *found) {
    if (!segment.is_array() || segment.empty()) throw progress::SectionError("Сегмент маршрута не может быть пустым.");
    // Counted before the points are read, so a huge document is refused early.
    total += segment.size();
    if (total > MAX_SAVED_POINTS) throw progress::SectionError("В истории маршрута слишком много точек.");
    RouteSegment& points = segments.emplace_back();
    for (const auto& point : segment) {
      if (!point.is_array() || point.size() != 2) throw progress::SectionError("Некорректная точка маршрута.");
      for (const auto& coordinate : point)
        if (!coordinate.is_number() || !std::isfinite(coordinate.get<double>()))
          throw progress::SectionError("Координаты маршрута должны быть конечными числами.");
      points.push_back({point[0].get<double>(), point[1].get<double>()});
    }
  }
  // The checks above guarantee a last segment with a last point. A saved route ends at the
  // estimate it was saved with, so the tolerance only has to cover tiny differences between the
  // two stored values.
  if (distance(segments.back().back(), current_position) > END_TOLERANCE_M)
    throw progress::SectionError("Конец маршрута не совпадает с сохранённой оценкой положения.");
  out.segments_ = std::move(segments);
  out.point_count_ = total;
  return out;
}

}  // namespace navigation
