#pragma once
// The track of the navigation estimate (never of the true position), as
// polylines. Every fix opens a new segment, so the estimate's jump at a fix
// shows as a break in the drawn route rather than a line across the map.
// The route never shrinks during play; its size is limited only when it is
// saved or loaded.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

#include "core/geometry.hpp"
#include "platform/json.hpp"

namespace navigation {

// A chunked list: appending never moves the points already stored, so a long
// route costs the same to extend as a short one.
using RouteSegment = std::deque<Vec2>;

// A box around route points, in metres.
struct RouteBounds {
  double left = 0, top = 0, right = 0, bottom = 0;

  void include(Vec2 p) {
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
  }
};

class RouteHistory {
 public:
  // Most points, summed over all segments, a save may hold.
  static constexpr std::size_t MAX_SAVED_POINTS = 200000;
  static constexpr double DEFAULT_SAMPLE_DISTANCE = 0.75;
  // Stored points are boxed in runs of this many, so a map can pass over the
  // parts of a long route that lie outside its view without reading them.
  static constexpr std::size_t BOUNDS_RUN = 256;

  // One segment holding the initial point. A sample distance that is not a
  // positive finite number is refused ("Sample distance must be positive").
  explicit RouteHistory(Vec2 initial_position = {}, double sample_distance = DEFAULT_SAMPLE_DISTANCE);

  // Stores the estimate when it is at least the sample distance from the last
  // stored point; only that one point is compared.
  void record(Vec2 position);
  // Closes the current segment where the estimate stood before a fix and
  // opens a new one at the estimate after it.
  void start_new_segment(Vec2 previous_position, Vec2 new_position);

  // A copy for drawing, ending at the current estimate; the history is unchanged.
  std::vector<std::vector<Vec2>> get_display_segments(Vec2 current_position) const;
  // The display segments without copying: each segment's points, then the
  // current estimate when the last stored point is not exactly it.
  template <class Visit>  // Visit(const RouteSegment& points, const Vec2* extra_last_point)
  void visit_display_segments(Vec2 current_position, Visit&& visit) const {
    for (std::size_t i = 0; i < segments_.size(); ++i) {
      const bool last = i + 1 == segments_.size();
      const bool extend = last && !(segments_[i].back() == current_position);
      visit(segments_[i], extend ? &current_position : nullptr);
    }
  }

  const std::vector<RouteSegment>& segments() const { return segments_; }
  // The boxes of segment `index`: box k holds its stored points from
  // k·BOUNDS_RUN up to the next run and the point before them, so every edge
  // that ends in the run lies inside it.
  const std::vector<RouteBounds>& run_bounds(std::size_t index) const { return bounds_[index]; }
  double sample_distance() const { return sample_distance_; }
  std::size_t point_count() const { return point_count_; }

  // The persisted form for the current estimate; a route beyond the limit is
  // refused with the player-facing message (progress::SectionError).
  platform::Json to_data(Vec2 current_position) const;
  // Checks everything and refuses with the player-facing message
  // (progress::SectionError); the loaded route must end at the restored estimate.
  static RouteHistory from_data(const platform::Json& data, Vec2 current_position,
                                double sample_distance = DEFAULT_SAMPLE_DISTANCE);

 private:
  double sample_distance_;
  // Appends to the last segment and keeps its boxes.
  void append(Vec2 position);
  void start_segment(Vec2 position);

  std::vector<RouteSegment> segments_;
  std::vector<std::vector<RouteBounds>> bounds_;  // one list per segment
  std::size_t point_count_ = 0;
};

}  // namespace navigation
