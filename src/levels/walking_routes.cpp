/*
 * Divides a level into square cells, marks those where the player's disk fits at the centre, and
 * finds shortest walks over them through an ordered list of stops. The constructor fills the free
 * flags and no other method changes them, so a grid describes the world as it stood at
 * construction. A route runs one Dijkstra search per leg, seeds the next leg with the distances at
 * which the stop was reached, and finally follows the predecessor tables backwards to recover the
 * path.
 */
#include "levels/walking_routes.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <queue>
#include <stdexcept>

namespace levels {

namespace {

constexpr double UNREACHED = std::numeric_limits<double>::infinity();

// One move of the grid walk: the offset, its length in cells and the cells
// it passes over, all of which must be free.
struct Move {
  int dx, dy;
  double length;
  std::vector<std::pair<int, int>> cells;
};

// The gcd test drops offsets that only repeat a shorter one: (2, 2) is two (1, 1) moves, while (2,
// 1) is a direction of its own.
std::vector<Move> moves() {
  std::vector<Move> out;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      if ((dx == 0 && dy == 0) || std::gcd(std::abs(dx), std::abs(dy)) != 1) continue;
      Move m{dx, dy, std::hypot(dx, dy), {}};
      // Sample the segment between the two centres finely enough to see every cell it crosses.
      const int steps = 16 * (std::abs(dx) + std::abs(dy));
      for (int s = 1; s <= steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        // Cells are relative to the one the move starts from, whose centre is (0.5, 0.5). The
        // offset (2, 1) yields (0, 0), (1, 0), (1, 1), (2, 1). A plain cast would truncate -0.3 to
        // cell 0 instead of -1, hence the floor.
        const std::pair<int, int> c{static_cast<int>(std::floor(0.5 + dx * t)), static_cast<int>(std::floor(0.5 + dy * t))};
        if (std::find(m.cells.begin(), m.cells.end(), c) == m.cells.end()) m.cells.push_back(c);
      }
      out.push_back(std::move(m));
    }
  return out;
}

// Touching does not count as blocked for round obstacles, as the comparison is strict. An object
// that uses a footprint but has no hill_shape blocks nothing.
bool blocked_by(const RuntimeObject& object, Vec2 p, double r) {
  if (object.uses_footprint()) {
    // Footprints lie within the picture, which spans at most a few radii around the position.
    if (distance(p, object.position) > 4.0 * object.radius + r + 4.0) return false;
    return object.hill_shape && object.hill_shape->hits_disk(p, r);
  }
  return object.collision_radius > 0.0 && distance(p, object.position + object.collision_offset) < r + object.collision_radius;
}

}  // namespace

WalkingGrid::WalkingGrid(const LevelWorld& world, const HazardField* hazards, double player_radius, double cell)
    : cell_(cell) {
  // Written as negated comparisons so that NaN is refused too.
  if (!(cell > 0.0) || !(player_radius >= 0.0)) throw std::invalid_argument("Invalid walking grid");
  // Rounded up so that a partial cell at the far edge still gets a column: a width of 10.1 with
  // cells of 0.25 gives 41.
  columns_ = static_cast<int>(std::ceil(world.width / cell));
  rows_ = static_cast<int>(std::ceil(world.height / cell));
  free_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
  const PlayableBounds& b = world.playable_bounds;
  const double r = player_radius;
  for (int i = 0; i < columns_ * rows_; ++i) {
    const Vec2 p = centre(i);
    // The bounds shrink by the radius because the whole disk must fit, not just its centre.
    if (p.x < b.left + r || p.x > b.right - r || p.y < b.top + r || p.y > b.bottom - r) continue;
    if (std::any_of(world.obstacles.begin(), world.obstacles.end(),
                    [&](const ObjectRef& o) { return blocked_by(*o, p, r); }))
      continue;
    if (hazards && hazards->hit_disk(p, r)) continue;
    free_[static_cast<std::size_t>(i)] = 1;
  }
}

// Cells are numbered row by row, and -1 means outside the grid. Flooring matters here, since
// truncation would put x = -0.1 into column 0.
int WalkingGrid::index_of(Vec2 p) const {
  const int c = static_cast<int>(std::floor(p.x / cell_)), r = static_cast<int>(std::floor(p.y / cell_));
  if (c < 0 || r < 0 || c >= columns_ || r >= rows_) return -1;
  return r * columns_ + c;
}

// With 4 columns of 0.25 m cells, index 6 is column 2, row 1, so its centre is (0.625, 0.375).
Vec2 WalkingGrid::centre(int index) const {
  return {(index % columns_ + 0.5) * cell_, (index / columns_ + 0.5) * cell_};
}

bool WalkingGrid::walkable(Vec2 p) const {
  const int i = index_of(p);
  return i >= 0 && free_[static_cast<std::size_t>(i)];
}

// Unwalkable ends throw, but an unreachable stop or finish returns an infinite length and an empty
// path. Both ends are taken as their cells, so the length runs between cell centres and not
// between the exact points given.
WalkedRoute WalkingGrid::route(Vec2 start, const std::vector<ReachTest>& stops, Vec2 finish) const {
  const int from = index_of(start), to = index_of(finish);
  if (from < 0 || to < 0 || !free_[static_cast<std::size_t>(from)] || !free_[static_cast<std::size_t>(to)])
    throw std::invalid_argument("Route ends must be walkable");
  // Offsets and lengths are in cells, so one table serves grids of different cell sizes; the
  // length is scaled by cell_ when used.
  static const std::vector<Move> kMoves = moves();
  const std::size_t n = free_.size();
  // One Dijkstra run per leg; each leg starts from every cell of its stop,
  // carrying the distance walked so far, so the best point of each stop is chosen.
  std::vector<std::vector<double>> dist;
  std::vector<std::vector<int>> previous;  // -1: the leg began here
  std::vector<double> seed(n, UNREACHED);
  seed[static_cast<std::size_t>(from)] = 0.0;
  for (std::size_t leg = 0; leg <= stops.size(); ++leg) {
    std::vector<double> d = seed;
    std::vector<int> prev(n, -1);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    for (std::size_t i = 0; i < n; ++i)
      if (d[i] < UNREACHED) open.push({d[i], static_cast<int>(i)});
    while (!open.empty()) {
      const auto [du, u] = open.top();
      open.pop();
      // A cell is pushed again when a shorter way to it is found, and its older entries stay in
      // the queue. They are recognised here by their larger distance.
      if (du > d[static_cast<std::size_t>(u)]) continue;
      // The last leg only needs the finish; earlier legs need every cell of their stop.
      if (leg == stops.size() && u == to) break;
      const int ux = u % columns_, uy = u / columns_;
      for (const Move& m : kMoves) {
        const int vx = ux + m.dx, vy = uy + m.dy;
        if (vx < 0 || vy < 0 || vx >= columns_ || vy >= rows_) continue;
        bool clear = true;
        // These cells need no bounds check: they lie between the move's two end cells, which are
        // both inside the grid.
        for (const auto& [cx, cy] : m.cells)
          if (!free_[static_cast<std::size_t>((uy + cy) * columns_ + ux + cx)]) {
            clear = false;
            break;
          }
        if (!clear) continue;
        const int v = vy * columns_ + vx;
        const double dv = du + m.length * cell_;
        if (dv < d[static_cast<std::size_t>(v)]) {
          d[static_cast<std::size_t>(v)] = dv;
          prev[static_cast<std::size_t>(v)] = u;
          open.push({dv, v});
        }
      }
    }
    if (leg < stops.size()) {
      // Only cells of this stop stay open, each with the distance already walked. If two of them
      // were reached at 3.0 and 3.4 m, both seed the next leg, and the farther one may still win.
      // A stop that no reached cell satisfies leaves the seed infinite, so the later legs find
      // nothing.
      seed.assign(n, UNREACHED);
      for (std::size_t i = 0; i < n; ++i)
        if (d[i] < UNREACHED && stops[leg](centre(static_cast<int>(i)))) seed[i] = d[i];
    }
    dist.push_back(std::move(d));
    previous.push_back(std::move(prev));
  }
  WalkedRoute out;
  out.length = dist.back()[static_cast<std::size_t>(to)];
  if (!std::isfinite(out.length)) return out;
  int at = to;
  // Within a leg the walk back ends at a cell without a predecessor, where that leg was seeded.
  // That cell is not added here, because the leg before continues from it; this way the joint
  // between two legs appears once in the path. The start cell has no leg before it and is added
  // after the loop.
  for (std::size_t leg = dist.size(); leg-- > 0;) {
    for (; previous[leg][static_cast<std::size_t>(at)] >= 0; at = previous[leg][static_cast<std::size_t>(at)])
      out.path.push_back(centre(at));
  }
  out.path.push_back(centre(at));
  std::reverse(out.path.begin(), out.path.end());
  return out;
}

}  // namespace levels
