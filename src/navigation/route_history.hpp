#pragma once
// The track of the navigation estimate (never of the true position), as
// polylines. Every fix opens a new segment, so the estimate's jump at a fix
// shows as a break in the drawn route rather than a line across the map.
// The route never shrinks during play; its size is limited only when it is
// saved or loaded.

#include <cstddef>
#include <deque>
#include <vector>

#include "core/geometry.hpp"
#include "platform/json.hpp"

namespace navigation {

// A chunked list: appending never moves the points already stored, so a long
// route costs the same to extend as a short one.
using RouteSegment = std::deque<Vec2>;

class RouteHistory {
 public:
  // Most points, summed over all segments, a save may hold.
  static constexpr std::size_t MAX_SAVED_POINTS = 200000;
  static constexpr double DEFAULT_SAMPLE_DISTANCE = 0.75;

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
  std::vector<RouteSegment> segments_;
  std::size_t point_count_ = 0;
};

}  // namespace navigation
