/*
 * Turns artwork alpha into blocking footprints and answers whether a disk hits one, where it is
 * pushed to and how far away the solid is. build_hill_shape reduces a hill image to a polygon, and
 * HillShape then works from its edges and winding sign. Debris keeps its pixel mask; the
 * DebrisMaskShape constructor derives outline edges, edge buckets and per-row lookup tables, which
 * the distance and push queries read afterwards. The loaders attach each shape to its object and
 * return the same shape by object id. Faulty geometry throws CollisionShapeError.
 */
#include "levels/collision_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>

#include "core/asset_paths.hpp"

namespace levels {

namespace {

constexpr int SOLID_ALPHA = 127;          // hill silhouettes: alpha above this is solid
constexpr int FRONT_POINT_TARGET = 96;    // the front is thinned to about this many points
constexpr int REAR_ARC_SEGMENTS = 48;     // 49 points over the north side
constexpr double DEFAULT_FRONT_DEPTH_GAIN = 0.9;
constexpr double DEFAULT_BACK_HEIGHT_RATIO = 0.4;
constexpr double PUSH_MARGIN = 1e-06;     // a pushed disk ends just clear of the outline
constexpr double ON_OUTLINE = 1e-10;      // closer than this, the way out is the edge normal
// A squared length: nearest skips edges up to 1e-8 long, which have no usable direction.
constexpr double MIN_EDGE_LENGTH_SQ = 1e-16;
// Compared with the shoelace sum, which is twice the area, so the smallest accepted area is 5e-11.
constexpr double MIN_AREA = 1e-10;

[[noreturn]] void refuse_shape(const std::string& message) { throw CollisionShapeError(message); }

// Floor of a coordinate in cells, kept inside [low, high] before it becomes an
// integer so huge or far-away points cannot overflow.
int clamped_cell(double value, int low, int high) {
  const double f = std::floor(value);
  if (!(f >= low)) return low;  // NaN too
  if (f > high) return high;
  return static_cast<int>(f);
}

}  // namespace

// A crater artwork the catalogue lacks is left out here without an error; load_hill_shapes refuses
// it only when an object of the world needs it.
ArtworkPaths collision_artwork_paths() {
  const auto& catalogue = asset_paths::catalogue();
  ArtworkPaths paths;
  for (const auto& [kind, path] : catalogue.ROCK_PATHS) paths[kind] = path;
  for (const auto& [kind, path] : catalogue.HILL_PATHS) paths[kind] = path;
  for (const char* artwork : {"crater_test", "crater_mini"}) {
    const auto it = catalogue.CRATER_ARTWORKS.find(artwork);
    if (it != catalogue.CRATER_ARTWORKS.end()) paths[std::string(BLOCKED_CRATER_PREFIX) + artwork] = it->second;
  }
  paths["debris"] = catalogue.DEBRIS_PATH;
  return paths;
}

// ---------------------------------------------------------------- polygon

bool inside_polygon(Vec2 point, const std::vector<Vec2>& vertices) {
  // Casts a ray towards larger x and flips the answer at each edge it crosses, so the winding
  // direction does not matter. For the square (0,0) to (2,2) and the point (1,1) only the edge at
  // x = 2 lies ahead: one flip, inside. An empty list gives false.
  bool inside = false;
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = vertices[i];
    const Vec2 b = vertices[(i + 1) % n];
    // A vertex exactly at the ray's height counts as not above it, so an outline passing through
    // that vertex flips the answer once, not twice. Horizontal edges fail the test, which keeps
    // the division below away from zero.
    if ((a.y > point.y) != (b.y > point.y)) {
      const double crossing = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (point.x < crossing) inside = !inside;
    }
  }
  return inside;
}

// Accepts either winding direction and remembers it, because nearest needs it to turn normals
// outward. The front is stored as given; front_y_at expects it ordered by rising x.
HillShape::HillShape(std::vector<Vec2> vertices, std::vector<Vec2> front)
    : vertices_(std::move(vertices)), front_(std::move(front)) {
  double shoelace = 0.0;
  const std::size_t n = vertices_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = vertices_[i];
    const Vec2 b = vertices_[(i + 1) % n];
    shoelace += a.x * b.y - b.x * a.y;
  }
  // The negated comparison also refuses a NaN sum, so NaN vertices do not get through.
  if (n < 3 || !(std::fabs(shoelace) >= MIN_AREA)) refuse_shape("Degenerate hill footprint");
  orientation_ = shoelace > 0 ? 1 : -1;
}

// Projects the point onto each usable edge and keeps the closest result. The comparison is strict,
// so at a corner shared by two edges the earlier edge supplies the normal.
NearestEdgePoint HillShape::nearest(Vec2 point) const {
  NearestEdgePoint best{std::numeric_limits<double>::infinity(), point, {0.0, 0.0}};
  const std::size_t n = vertices_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = vertices_[i];
    const Vec2 b = vertices_[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length_sq = dx * dx + dy * dy;
    if (!(length_sq > MIN_EDGE_LENGTH_SQ)) continue;
    // Clamping keeps the foot on the segment. For the edge (0,0) to (4,0) and the point (6,3), t =
    // 24/16 = 1.5 becomes 1, the foot is (4,0) and the squared distance 4 + 9 = 13.
    const double t = std::clamp(((point.x - a.x) * dx + (point.y - a.y) * dy) / length_sq, 0.0, 1.0);
    const Vec2 q{a.x + t * dx, a.y + t * dy};
    const double ex = point.x - q.x, ey = point.y - q.y;
    const double d2 = ex * ex + ey * ey;
    if (d2 < best.distance_sq) {
      const double length = std::sqrt(length_sq);
      // The edge direction turned a quarter; the winding sign picks the outer side. With a
      // positive shoelace sum the edge direction (1,0) gives the normal (0,-1).
      best = {d2, q, {orientation_ * dy / length, -orientation_ * dx / length}};
    }
  }
  return best;
}

// The inside test is needed because nearest measures to the outline only: the middle of a wide
// hill may be further than the radius from it. Touching exactly is not a hit, in agreement with
// resolve.
bool HillShape::hits_disk(Vec2 point, double radius) const {
  return inside_polygon(point, vertices_) || nearest(point).distance_sq < radius * radius;
}

// Returns nothing when the disk is already free, otherwise a centre just over one radius from the
// nearest outline point. With that point at (0,0), the disk outside at (0,-0.2) and radius 0.5,
// the result is (0,-0.500001).
std::optional<Vec2> HillShape::resolve(Vec2 point, double radius) const {
  const bool inside = inside_polygon(point, vertices_);
  const NearestEdgePoint near = nearest(point);
  if (!inside && near.distance_sq >= radius * radius) return std::nullopt;
  Vec2 direction = near.normal;
  const double gap = std::sqrt(near.distance_sq);
  // From inside, the straight way to the nearest point leads further in; the
  // edge normal always leads out, even against the direction of travel.
  if (!inside && !(gap < ON_OUTLINE)) direction = (point - near.point) * (1.0 / gap);
  return near.point + direction * (radius + PUSH_MARGIN);
}

double HillShape::distance_to_solid(Vec2 point) const {
  if (inside_polygon(point, vertices_)) return 0.0;
  return std::sqrt(nearest(point).distance_sq);
}

// Finds the first front segment whose x range holds x and interpolates along it; this relies on
// the points being ordered by x.
std::optional<double> HillShape::front_y_at(double x) const {
  if (front_.empty() || x < front_.front().x || x > front_.back().x) return std::nullopt;
  for (std::size_t i = 0; i + 1 < front_.size(); ++i) {
    const Vec2 a = front_[i], b = front_[i + 1];
    if (a.x <= x && x <= b.x) {
      // A vertical step has no single y and would divide by zero, so its larger y is taken.
      if (std::fabs(b.x - a.x) < 1e-12) return std::max(a.y, b.y);
      return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
    }
  }
  // A front of one point has no segments and ends up here when x matches it.
  return front_.back().y;
}

// ---------------------------------------------------------------- hill loading

HillShape build_hill_shape(const platform::Image& image, const RuntimeObject& object) {
  const std::string& kind = object.kind_name;
  // Cropping comes first so that the object's width and anchor.x apply to the visible picture and
  // not to transparent margins.
  const auto box = image.alpha_bounds(1);
  if (!box) refuse_shape("Empty hill image: " + kind);
  const platform::Image cropped = image.crop(*box);

  // The lowest solid pixel of each column is where the hill meets the ground.
  std::vector<std::pair<int, int>> bottoms;  // (column, row)
  // Columns without a solid pixel add nothing, so column numbers may have gaps, but they rise
  // strictly from left to right. The front inherits that order.
  for (int x = 0; x < cropped.width(); ++x) {
    for (int y = cropped.height() - 1; y >= 0; --y) {
      if (cropped.alpha(x, y) > SOLID_ALPHA) {
        bottoms.emplace_back(x, y);
        break;
      }
    }
  }
  if (bottoms.size() < 2) refuse_shape("Hill silhouette is too narrow: " + kind);

  const double width = 2.0 * object.radius;
  // Metres per pixel: radius 10 and a cropped width of 200 give 20 / 200 = 0.1.
  const double unit = width / cropped.width();
  const double left = object.x() - width * object.anchor.x;

  const double gain = object.hill_collision.front_depth_gain.value_or(DEFAULT_FRONT_DEPTH_GAIN);
  // A negative gain would turn the front's depth around, and NaN would spread into every vertex.
  if (!std::isfinite(gain) || gain < 0) refuse_shape("hill_collision.front_depth_gain must be finite and non-negative");

  int lowest = 0;
  // Rows grow downwards, so the largest row is the lowest point of the hill; it will stand exactly
  // on object.y().
  for (const auto& [x, bottom] : bottoms) lowest = std::max(lowest, bottom);
  // Integer division: 500 columns give a stride of 5 and 100 points, while up to 191 columns give
  // 1 and keep them all.
  const std::size_t stride = std::max<std::size_t>(1, bottoms.size() / FRONT_POINT_TARGET);
  std::vector<std::size_t> taken;
  for (std::size_t i = 0; i < bottoms.size(); i += stride) taken.push_back(i);
  // The stride may step over the last column; adding it keeps the front as wide as the silhouette.
  // As there are at least two columns, the front has at least two points.
  if (taken.back() != bottoms.size() - 1) taken.push_back(bottoms.size() - 1);

  std::vector<Vec2> front;
  front.reserve(taken.size());
  for (const std::size_t i : taken) {
    const auto [x, bottom] = bottoms[i];
    // x is taken at the pixel's centre. Height in the picture becomes depth on the ground: a
    // bottom 30 pixels above the lowest, at 0.1 metres per pixel and gain 0.9, lies 2.7 metres
    // further north, towards smaller y.
    front.push_back({left + (x + 0.5) * unit, object.y() - (lowest - bottom) * unit * gain});
  }

  const double x_min = front.front().x, x_max = front.back().x;
  const double cx = (x_min + x_max) / 2.0;
  const double rx = (x_max - x_min) / 2.0;
  // The seam is the northernmost y of the front. Starting the rear arc there keeps it from cutting
  // through the front line.
  double seam = front.front().y;
  for (const Vec2& p : front) seam = std::min(seam, p.y);

  const double ry = object.hill_collision.back_height.value_or(width * DEFAULT_BACK_HEIGHT_RATIO);
  if (!std::isfinite(ry) || !(ry > 0)) refuse_shape("hill_collision.back_height must be positive");

  std::vector<Vec2> vertices = front;
  vertices.reserve(front.size() + REAR_ARC_SEGMENTS + 1);
  // The front runs left to right, so the arc must run back from right (angle 0) to left (angle pi)
  // to give one closed loop. Where a front end already lies on the seam, the joint is a
  // zero-length edge that nearest skips.
  for (int i = 0; i <= REAR_ARC_SEGMENTS; ++i) {
    const double angle = std::numbers::pi * i / REAR_ARC_SEGMENTS;
    vertices.push_back({cx + rx * std::cos(angle), seam - ry * std::sin(angle)});
  }
  return HillShape(std::move(vertices), std::move(front));
}

// Each object gets its own shape, as position, radius and collision settings enter the vertices;
// only the decoded image is shared. An object whose kind has no artwork path stops the load.
std::map<std::string, std::shared_ptr<const HillShape>> load_hill_shapes(LevelWorld& world,
                                                                        const ArtworkPaths& paths) {
  std::map<std::string, std::shared_ptr<const HillShape>> shapes;
  std::map<std::filesystem::path, platform::Image> images;  // hills of one kind share their picture
  for (const ObjectRef& object : world.objects) {
    if (object->kind != ObjectKind::Hill && object->kind != ObjectKind::BlockedCrater) continue;
    const auto path = paths.find(object->kind_name);
    if (path == paths.end()) refuse_shape("Missing artwork for " + object->kind_name);
    auto image = images.find(path->second);
    if (image == images.end()) image = images.emplace(path->second, platform::load_image(path->second)).first;
    auto shape = std::make_shared<const HillShape>(build_hill_shape(image->second, *object));
    // The object and the returned map share ownership of one immutable shape.
    object->hill_shape = shape;
    shapes[object->object_id] = std::move(shape);
  }
  return shapes;
}

// ---------------------------------------------------------------- debris mask

SolidMask solid_mask(const platform::Image& image, int threshold) {
  // The comparison stores exactly 1 or 0, and the DebrisMaskShape constructor counts cells equal
  // to 1. At threshold 127, alpha 127 is free and 128 is solid.
  SolidMask mask(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) mask.at(x, y) = image.alpha(x, y) > threshold;
  return mask;
}

// Copies the mask, so the caller's may go away. Everything is computed here once in world
// coordinates, so a moved or resized object needs a new shape.
DebrisMaskShape::DebrisMaskShape(const SolidMask& mask, double width, Vec2 position, Vec2 anchor, Vec2 offset)
    : mask_(mask) {
  // The size check comes before any cell is read, because the loops below index the data by rows
  // and columns.
  const bool well_formed = mask_.height > 0 && mask_.width > 0 &&
                           mask_.data.size() == static_cast<std::size_t>(mask_.height) * mask_.width;
  if (well_formed) solid_count_ = static_cast<std::size_t>(std::count(mask_.data.begin(), mask_.data.end(), 1));
  if (!well_formed || solid_count_ == 0) refuse_shape("Debris mask must contain solid pixels");
  unit_ = width / mask_.width;
  if (!std::isfinite(unit_) || !(unit_ > 0)) refuse_shape("Invalid debris width");
  left_ = position.x + offset.x - width * anchor.x;
  // Height follows from the same unit as width, so pixels stay square whatever the picture's
  // proportions.
  top_ = position.y + offset.y - mask_.height * unit_ * anchor.y;

  const int rows = mask_.height, cols = mask_.width;
  // Cells beyond the grid count as free, so solid pixels on the image border get outline edges
  // too.
  auto solid = [&](int r, int c) { return r >= 0 && r < rows && c >= 0 && c < cols && mask_.at(c, r); };
  auto corner_x = [&](int c) { return left_ + c * unit_; };
  auto corner_y = [&](int r) { return top_ + r * unit_; };
  // Each side of the outline in turn, pixels in row-major order within a side.
  std::vector<std::uint32_t> edge_bucket;
  // Rounded up so that a partial block gets its own bucket: 20 columns make 3.
  bucket_cols_ = (cols + BUCKET - 1) / BUCKET;
  bucket_rows_ = (rows + BUCKET - 1) / BUCKET;
  auto add = [&](int r, int c, MaskEdge edge) {
    edges_.push_back(edge);
    // A pixel at row 9, column 17 of a grid 3 buckets wide goes to bucket 1 * 3 + 2 = 5.
    edge_bucket.push_back(static_cast<std::uint32_t>((r / BUCKET) * bucket_cols_ + c / BUCKET));
  };
  // A side becomes an edge only where the neighbour is free, so sides between two solid pixels add
  // nothing and the normals point into free cells.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (solid(r, c) && !solid(r - 1, c))
        add(r, c, {corner_x(c), corner_y(r), corner_x(c + 1), corner_y(r), 0.0, -1.0});
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (solid(r, c) && !solid(r + 1, c))
        add(r, c, {corner_x(c + 1), corner_y(r + 1), corner_x(c), corner_y(r + 1), 0.0, 1.0});
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (solid(r, c) && !solid(r, c - 1))
        add(r, c, {corner_x(c), corner_y(r + 1), corner_x(c), corner_y(r), -1.0, 0.0});
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      if (solid(r, c) && !solid(r, c + 1))
        add(r, c, {corner_x(c + 1), corner_y(r), corner_x(c + 1), corner_y(r + 1), 1.0, 0.0});

  // Counting sort of the edges by bucket, keeping their order within one.
  bucket_first_.assign(static_cast<std::size_t>(bucket_cols_) * bucket_rows_ + 1, 0);
  // Counts go one slot up so that the running sum turns them into start offsets: counts 2, 0, 3
  // are stored as 0, 2, 0, 3 and become 0, 2, 2, 5.
  for (const std::uint32_t b : edge_bucket) ++bucket_first_[b + 1];
  for (std::size_t b = 1; b < bucket_first_.size(); ++b) bucket_first_[b] += bucket_first_[b - 1];
  bucket_edges_.resize(edges_.size());
  // Write positions are a copy, since bucket_first_ must keep the starts for resolve.
  std::vector<std::uint32_t> fill(bucket_first_.begin(), bucket_first_.end() - 1);
  for (std::uint32_t i = 0; i < edge_bucket.size(); ++i) bucket_edges_[fill[edge_bucket[i]]++] = i;

  // For the row 0 1 0 0 the left table becomes -1 1 1 1 and the right table 1 1 4 4, where 4, the
  // column count, means none.
  solid_left_.assign(mask_.data.size(), -1);
  solid_right_.assign(mask_.data.size(), cols);
  for (int r = 0; r < rows; ++r) {
    const std::size_t row = static_cast<std::size_t>(r) * cols;
    int last = -1;
    for (int c = 0; c < cols; ++c) {
      if (mask_.at(c, r)) last = c;
      solid_left_[row + c] = last;
    }
    int next = cols;
    for (int c = cols - 1; c >= 0; --c) {
      if (mask_.at(c, r)) next = c;
      solid_right_[row + c] = next;
    }
  }
}

// Range checks run on doubles before the casts, so far-away points cannot overflow an int. A cell
// owns its left and top borders but not its right and bottom ones; row and col stay untouched on
// false.
bool DebrisMaskShape::cell_of(Vec2 point, int& row, int& col) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
  const double fc = std::floor((point.x - left_) / unit_);
  const double fr = std::floor((point.y - top_) / unit_);
  if (fc < 0 || fc >= mask_.width || fr < 0 || fr >= mask_.height) return false;
  col = static_cast<int>(fc);
  row = static_cast<int>(fr);
  return true;
}

bool DebrisMaskShape::inside(Vec2 point) const {
  int row = 0, col = 0;
  return cell_of(point, row, col) && mask_.at(col, row);
}

double DebrisMaskShape::nearest_square_sq(Vec2 p, int row0, int row1, int col0, int col1, double stop_below) const {
  const int cols = mask_.width;
  // The point's own column and row, allowed one step outside the grid.
  const int pc = clamped_cell((p.x - left_) / unit_, -1, cols);
  // One step outside the requested rows is enough to tell on which side the point lies.
  const int pr = clamped_cell((p.y - top_) / unit_, row0 - 1, row1 + 1);
  double best = std::numeric_limits<double>::infinity();

  // Horizontal gap to a column's square, 0 when the point is within the column.
  auto square_dx = [&](int c) {
    const double l = left_ + c * unit_, r = left_ + (c + 1) * unit_;
    return std::max(std::max(l - p.x, 0.0), p.x - r);
  };
  // Rows are visited outward from the point's row, so once a row is farther
  // than the best square found, every later row on that side is too.
  auto visit = [&](int r) {
    const double t = top_ + r * unit_, b = top_ + (r + 1) * unit_;
    const double dy = std::max(std::max(t - p.y, 0.0), p.y - b);
    const double dy2 = dy * dy;
    // Returning false ends the walk on this side.
    if (dy2 >= best) return false;
    const std::size_t row = static_cast<std::size_t>(r) * cols;
    // Left of the point's column the nearest square is the rightmost solid
    // one, right of it the leftmost; in its column the distance is dy alone.
    auto consider = [&](int c) {
      const double dx = square_dx(c);
      best = std::min(best, dx * dx + dy2);
    };
    // The table looks at the whole row, so a column it returns may lie outside the requested range
    // and is then ignored.
    if (const int hi = std::min(col1, pc - 1); hi >= col0) {
      const int c = solid_left_[row + hi];
      if (c >= col0) consider(c);
    }
    if (pc >= col0 && pc <= col1 && mask_.at(pc, r)) consider(pc);
    if (const int lo = std::max(col0, pc + 1); lo <= col1) {
      const int c = solid_right_[row + lo];
      if (c <= col1) consider(c);
    }
    return true;
  };
  // Starts at the allowed row closest to the point, goes down first and then up, so a small best
  // distance cuts both walks short.
  const int start = std::clamp(pr, row0, row1);
  for (int r = start; r <= row1; ++r) {
    if (!visit(r)) break;
    // A caller that only asks whether something is nearer than stop_below gets an early answer,
    // which need not be the minimum.
    if (best < stop_below) return best;
  }
  for (int r = start - 1; r >= row0; --r) {
    if (!visit(r)) break;
    if (best < stop_below) return best;
  }
  return best;
}

// A radius of 0 hits only when the point itself is in a solid pixel, because no squared distance
// is below 0.
bool DebrisMaskShape::hits_disk(Vec2 point, double radius) const {
  if (!std::isfinite(radius) || radius < 0) throw std::invalid_argument("Invalid player radius");
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
  if (inside(point)) return true;
  // Only the squares under the disk's bounding box can reach it.
  const double c0 = std::floor((point.x - radius - left_) / unit_);
  const double c1 = std::floor((point.x + radius - left_) / unit_);
  const double r0 = std::floor((point.y - radius - top_) / unit_);
  const double r1 = std::floor((point.y + radius - top_) / unit_);
  // Must come before the clamping, which would pull a box wholly outside the grid onto its border
  // cells.
  if (c1 < 0 || r1 < 0 || c0 >= mask_.width || r0 >= mask_.height) return false;
  const int col0 = clamped_cell(c0, 0, mask_.width - 1), col1 = clamped_cell(c1, 0, mask_.width - 1);
  const int row0 = clamped_cell(r0, 0, mask_.height - 1), row1 = clamped_cell(r1, 0, mask_.height - 1);
  const double r2 = radius * radius;
  return nearest_square_sq(point, row0, row1, col0, col1, r2) < r2;
}

double DebrisMaskShape::distance_to_solid(Vec2 point) const {
  if (inside(point)) return 0.0;
  // A limit of 0 never triggers the early return, so this is the true minimum over the whole mask.
  return std::sqrt(nearest_square_sq(point, 0, mask_.height - 1, 0, mask_.width - 1, 0.0));
}

// Builds candidate centres just off the outline and returns the nearest one that hits_disk
// accepts, so a push out of one pixel cannot end in another.
std::optional<Vec2> DebrisMaskShape::resolve(Vec2 point, double radius) const {
  if (!hits_disk(point, radius)) return std::nullopt;
  // The extra clearance grows with the pixel size but is at least 1e-06, so rounding does not make
  // a candidate hit its own edge.
  const double safe = radius + std::max(1e-06, unit_ * 1e-05);
  const bool from_solid = inside(point);

  // Candidates are tried nearest first. One at distance d or less comes from
  // an edge within d + safe of the point, so the search starts with the
  // outline near the disk and widens only while nothing nearer frees it; a
  // player leaning on a large wreck never looks at its far side.
  thread_local std::vector<Vec2> candidates;
  // Holds squared distance and index into candidates. Both buffers keep their memory between calls
  // on a thread and are cleared in each round.
  thread_local std::vector<std::pair<double, std::uint32_t>> order;
  const double bucket_size = BUCKET * unit_;
  // A free candidate keeps the whole disk off the solid pixels, so it lies at
  // least radius − (gap to the solid) away: no round needs to start nearer.
  const double gap = from_solid ? 0.0 : distance_to_solid(point);
  // With unit 0.02, radius 0.35 and gap 0.30 the first reach is max(0.08, 0.07) = 0.08; from
  // inside a pixel it is 0.37.
  double reach = std::max(4.0 * unit_, radius - gap + unit_);  // candidates considered in a round
  // Negative at first, so that even a candidate at distance 0 is considered.
  double tried_sq = -1.0;  // candidates this close were all tried and blocked
  for (;;) {
    const double window = reach + safe;
    const double bx0 = std::floor((point.x - window - left_) / bucket_size);
    const double bx1 = std::floor((point.x + window - left_) / bucket_size);
    const double by0 = std::floor((point.y - window - top_) / bucket_size);
    const double by1 = std::floor((point.y + window - top_) / bucket_size);
    // Once the window covers all buckets there is nothing left to widen to, so the distance limit
    // is dropped and this round is the last.
    const bool everything = bx0 <= 0 && by0 <= 0 && bx1 >= bucket_cols_ - 1 && by1 >= bucket_rows_ - 1;
    const double reach_sq = reach * reach;

    candidates.clear();
    order.clear();
    auto add = [&](Vec2 c) {
      const double dx = c.x - point.x, dy = c.y - point.y;
      const double d2 = dx * dx + dy * dy;
      // Candidates beyond reach are held back: an edge outside the window might still offer a
      // nearer one.
      if (d2 <= tried_sq || (!everything && d2 > reach_sq)) return;
      order.emplace_back(d2, static_cast<std::uint32_t>(candidates.size()));
      candidates.push_back(c);
    };
    if (!(bx1 < 0 || by1 < 0 || bx0 >= bucket_cols_ || by0 >= bucket_rows_)) {
      const int col0 = clamped_cell(bx0, 0, bucket_cols_ - 1), col1 = clamped_cell(bx1, 0, bucket_cols_ - 1);
      const int row0 = clamped_cell(by0, 0, bucket_rows_ - 1), row1 = clamped_cell(by1, 0, bucket_rows_ - 1);
      for (int br = row0; br <= row1; ++br)
        for (int bc = col0; bc <= col1; ++bc) {
          const std::size_t b = static_cast<std::size_t>(br) * bucket_cols_ + bc;
          for (std::uint32_t k = bucket_first_[b]; k < bucket_first_[b + 1]; ++k) {
            const MaskEdge& e = edges_[bucket_edges_[k]];
            const double ex = e.x1 - e.x0, ey = e.y1 - e.y0;
            const double t =
                std::clamp(((point.x - e.x0) * ex + (point.y - e.y0) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
            const Vec2 q{e.x0 + t * ex, e.y0 + t * ey};
            // Along the normal is the way out that works from inside a pixel as well.
            add({q.x + e.nx * safe, q.y + e.ny * safe});
            if (!from_solid) {
              // From a free point, straight away from the edge is the shortest way out.
              const Vec2 away = point - q;
              // A point on the edge itself has almost no direction away from it. The floor avoids
              // dividing by zero, and the candidate along the normal covers that case.
              const double length = std::max(away.length(), 1e-12);
              add(q + away * (safe / length));
            }
          }
        }
    }
    // Most presses are freed by the first few candidates: a heap beats sorting.
    auto farther = std::greater<>();
    std::make_heap(order.begin(), order.end(), farther);
    // Each pop moves the nearest remaining candidate to end - 1. Equal distances are ordered by
    // index, so the choice is repeatable.
    for (auto end = order.end(); end != order.begin(); --end) {
      std::pop_heap(order.begin(), end, farther);
      const Vec2 c = candidates[(end - 1)->second];
      if (!hits_disk(c, radius)) return c;
    }
    if (everything) break;
    // The next round skips what was just rejected; the reach doubles, so few rounds are needed.
    tried_sq = reach_sq;
    reach *= 2.0;
  }
  // Last resort: left of the whole mask at the same y, with one pixel of clearance between disk
  // and grid.
  return Vec2{left_ - radius - unit_, point.y};
}

std::map<std::string, std::shared_ptr<const DebrisMaskShape>> attach_debris_shapes(LevelWorld& world,
                                                                                    const platform::Image& image,
                                                                                    int threshold) {
  // One fully transparent pixel is enough. An opaque picture would turn its whole rectangle into
  // an obstacle.
  bool transparent = false;
  for (int y = 0; y < image.height() && !transparent; ++y)
    for (int x = 0; x < image.width() && !transparent; ++x) transparent = image.alpha(x, y) == 0;
  if (!transparent) refuse_shape("debris.png needs a transparent background for contour collision");
  const SolidMask mask = solid_mask(image, threshold);

  std::map<std::string, std::shared_ptr<const DebrisMaskShape>> shapes;
  for (const ObjectRef& object : world.objects) {
    if (object->kind != ObjectKind::Debris) continue;
    auto shape = std::make_shared<const DebrisMaskShape>(mask, 2.0 * object->radius, object->position, object->anchor,
                                                         object->collision_offset);
    // Both fields share one shape: hill_shape serves code that handles footprints in general,
    // debris_shape gives access to the mask itself.
    object->hill_shape = shape;
    object->debris_shape = shape;
    shapes[object->object_id] = std::move(shape);
  }
  return shapes;
}

std::map<std::string, std::shared_ptr<const DebrisMaskShape>> load_debris_shapes(
    LevelWorld& world, const std::filesystem::path& debris_path, int threshold) {
  // Checked before loading, so a world without debris does not need the image file at all.
  const bool any = std::any_of(world.objects.begin(), world.objects.end(),
                               [](const ObjectRef& object) { return object->kind == ObjectKind::Debris; });
  if (!any) return {};
  return attach_debris_shapes(world, platform::load_image(debris_path), threshold);
}

}  // namespace levels
