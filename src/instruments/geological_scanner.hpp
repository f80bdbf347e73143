#pragma once
// The geological scanner: a switchable instrument with a fixed range around
// the player. While on, the views draw its range on the ground and every
// geological site that comes within it is discovered. Levels place no sites
// yet, so in play it shows its range and finds nothing.

#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "instruments/scanner_view.hpp"

namespace instruments {

struct GeologicalSite {
  Vec2 position;
  bool discovered = false;
};

class GeologicalScanner {
 public:
  // Refuses a range of 0 or less: "Scanner radius must be positive".
  explicit GeologicalScanner(double radius);

  void toggle() { enabled_ = !enabled_; }
  // Counts the notice down and, while on, discovers every site within range
  // of the player's true position (a site exactly at the range counts).
  void update(double dt, Vec2 position, std::vector<GeologicalSite>& sites);

  double radius() const { return radius_; }
  bool is_enabled() const { return enabled_; }
  // Set by a restore, which also clears the notice.
  void restore(bool enabled);

  const std::string& notice() const { return notice_; }
  double notice_time_left() const { return notice_time_left_; }

  ScannerView view() const { return {enabled_, radius_}; }

 private:
  double radius_;
  bool enabled_ = false;
  std::string notice_;
  double notice_time_left_ = 0.0;
};

}  // namespace instruments
