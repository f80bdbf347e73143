#pragma once
// Shortest walks over a level, as a careful player walks them: the whole
// disk kept inside the playable area, off every obstacle and off the
// fissures' danger. Used to lay out the campaign map, whose days are
// rationed by the distance walked, and to keep its routes honest.

#include <functional>
#include <vector>

#include "levels/hazards.hpp"
#include "levels/level_world.hpp"

namespace levels {

// A place of a route: the player has reached it when this holds at their centre.
using ReachTest = std::function<bool(Vec2 point)>;

struct WalkedRoute {
  double length = 0.0;      // metres; infinite when some stop cannot be reached
  std::vector<Vec2> path;   // cell centres from the start to the finish
};

class WalkingGrid {
 public:
  // Cells of `cell` metres; each is walkable when the player's disk fits at its centre.
  WalkingGrid(const LevelWorld& world, const HazardField* hazards, double player_radius, double cell = 0.25);

  bool walkable(Vec2 point) const;
  double cell() const { return cell_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // The shortest walk from `start` that reaches each stop in order and ends
  // at `finish`. Moves go to any cell up to three columns and rows away, so
  // a straight walk is overestimated by at most about half a per cent.
  WalkedRoute route(Vec2 start, const std::vector<ReachTest>& stops, Vec2 finish) const;

 private:
  int index_of(Vec2 point) const;
  Vec2 centre(int index) const;

  double cell_;
  int columns_ = 0, rows_ = 0;
  std::vector<unsigned char> free_;
};

}  // namespace levels
