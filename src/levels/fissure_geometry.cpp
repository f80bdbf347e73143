/*
 * Places fissure pictures on the ground, cuts them into drawable quads and answers hit tests
 * against their masks of dangerous cells. GroundTransform links world points and texture
 * coordinates: the quads use the forward mapping, the queries of MaskHazard the inverse one. A
 * segment is cut to the mask and walked cell by cell in pixel space, while a disk is measured row
 * by row in the fissure's own metres. Any dilation has to happen before a MaskHazard is built,
 * because its constructor derives the runs from the finished mask and the queries read both.
 */
#include "levels/fissure_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/numbers.hpp"

namespace levels {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

int sign(double v) { return (v > 0.0) - (v < 0.0); }

// floor(v) as a cell index, clamped to [0, count - 1] before the cast so that
// far-away points cannot overflow the conversion.
int clamped_cell(double v, int count) {
  const double f = std::floor(v);
  if (!(f > 0.0)) return 0;  // NaN too
  return static_cast<int>(std::min(f, static_cast<double>(count - 1)));
}

}  // namespace

// ---------------------------------------------------------------------------
// GroundTransform

GroundTransform::GroundTransform(Vec2 position, Vec2 size, Vec2 anchor, double rotation_degrees, bool flip_x,
                                 bool flip_y)
    : position_(position),
      size_(size),
      anchor_(anchor),
      rotation_degrees_(rotation_degrees),
      flip_x_(flip_x),
      flip_y_(flip_y) {
  if (!finite(position) || !finite(size) || !finite(anchor) || !std::isfinite(rotation_degrees))
    throw FissureError("Non-finite ground transform");
  // world_to_uv divides by both sizes, so zero must be refused here. The negated comparison is
  // also how the other size checks in these functions treat NaN as invalid.
  if (!(size.x > 0.0) || !(size.y > 0.0)) throw FissureError("Ground size must be positive");
  if (anchor.x < 0.0 || anchor.x > 1.0 || anchor.y < 0.0 || anchor.y > 1.0) throw FissureError("Invalid anchor");
  const double theta = rotation_degrees * (std::numbers::pi / 180.0);
  cos_ = std::cos(theta);
  sin_ = std::sin(theta);
}

// Undoes packed_quad's placement: shift to the anchor, turn back by the transposed rotation, scale
// to texture units, then mirror. With position (10, 0), size (4, 2), a centred anchor and 90
// degrees, the point (10, 1) has dx = 0 and dy = 1, giving u = 1 / 4 + 0.5 = 0.75 and v = 0.5;
// flip_x would turn u into 0.25.
Vec2 GroundTransform::world_to_uv(Vec2 point) const {
  const double dx = point.x - position_.x;
  const double dy = point.y - position_.y;
  double u = (dx * cos_ + dy * sin_) / size_.x + anchor_.x;
  double v = (-dx * sin_ + dy * cos_) / size_.y + anchor_.y;
  if (flip_x_) u = 1.0 - u;
  if (flip_y_) v = 1.0 - v;
  return {u, v};
}

// Mirroring changes the texture coordinates and leaves the corners where they are. That keeps the
// quad in agreement with world_to_uv, so the drawn picture and the hazard cells coincide.
GroundQuad GroundTransform::packed_quad() const {
  static constexpr std::array<Vec2, 4> corners{{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}};
  GroundQuad quad;
  quad.vertices.reserve(4);
  for (const Vec2 corner : corners) {
    const double x = (corner.x - anchor_.x) * size_.x;
    const double y = (corner.y - anchor_.y) * size_.y;
    const double u = flip_x_ ? 1.0 - corner.x : corner.x;
    const double v = flip_y_ ? 1.0 - corner.y : corner.y;
    quad.vertices.push_back(
        {position_.x + (x * cos_ - y * sin_), position_.y + (x * sin_ + y * cos_), 0.0, u, v});
  }
  quad.faces = {{0, 1, 2}, {0, 2, 3}};
  return quad;
}

// ---------------------------------------------------------------------------
// Clipping (Sutherland–Hodgman on all five components)

GroundQuad clipped_ground_quad(const GroundTransform& transform, Vec2 world_size) {
  struct Boundary {
    int axis;
    double bound;
    bool keep_above;
  };
  const std::array<Boundary, 4> boundaries{
      {{0, 0.0, true}, {0, world_size.x, false}, {1, 0.0, true}, {1, world_size.y, false}}};

  std::vector<GroundVertex> polygon = transform.packed_quad().vertices;
  // Each pass cuts the polygon left by the previous one against one side of the world, and points
  // exactly on a side count as inside. Once nothing is left the loop stops, because back() on an
  // empty polygon would be undefined.
  for (const Boundary& b : boundaries) {
    if (polygon.empty()) break;
    auto inside = [&b](const GroundVertex& p) { return b.keep_above ? p[b.axis] >= b.bound : p[b.axis] <= b.bound; };
    std::vector<GroundVertex> out;
    out.reserve(polygon.size() + 2);
    // Starting from the last vertex makes the first step test the closing edge.
    GroundVertex previous = polygon.back();
    for (const GroundVertex& current : polygon) {
      const bool current_in = inside(current);
      if (current_in != inside(previous)) {
        // The endpoints lie on different sides of the bound, so the divisor cannot be zero. For an
        // edge from x = -1 to x = 3 cut at 0, t = 0.25; u running from 0 to 1 along it becomes
        // 0.25, so the texture stays in place after the cut.
        const double t = (b.bound - previous[b.axis]) / (current[b.axis] - previous[b.axis]);
        GroundVertex crossing;
        for (std::size_t k = 0; k < crossing.size(); ++k)
          crossing[k] = previous[k] + (current[k] - previous[k]) * t;
        out.push_back(crossing);
      }
      if (current_in) out.push_back(current);
      previous = current;
    }
    polygon = std::move(out);
  }

  GroundQuad quad;
  quad.vertices = std::move(polygon);
  // A rectangle cut by straight sides stays convex, so a fan from vertex 0 covers it: five
  // vertices give three triangles. Fewer than three vertices give no faces.
  for (int i = 1; i + 1 < static_cast<int>(quad.vertices.size()); ++i) quad.faces.push_back({0, i, i + 1});
  return quad;
}

// ---------------------------------------------------------------------------
// Dilation

HazardMask dilate_world(const HazardMask& mask, Vec2 ground_size, double distance) {
  // A zero, negative or NaN distance returns a plain copy, before the ground size is looked at.
  if (!(distance > 0.0) || mask.empty()) return mask;
  if (!(ground_size.x > 0.0) || !(ground_size.y > 0.0)) throw FissureError("Ground size must be positive");
  const int columns = mask.width, rows = mask.height;
  const double sx = ground_size.x / columns;
  const double sy = ground_size.y / rows;
  // Offsets as far as the mask itself reach every cell; more would only
  // overflow the cast for tiny cells or huge distances.
  const int rx = numbers::checked_int(std::min(std::ceil(distance / sx), static_cast<double>(columns)), "Fissure reach in columns");
  const int ry = numbers::checked_int(std::min(std::ceil(distance / sy), static_cast<double>(rows)), "Fissure reach in rows");
  // The small slack keeps cells at exactly the given distance from dropping out through rounding.
  const double limit = distance * distance + 1e-12;

  // The allowed offsets form, per row offset dy, a symmetric run |dx| ≤ reach;
  // -1 when no dx qualifies for that dy.
  std::vector<int> reach(static_cast<std::size_t>(2 * ry + 1), -1);
  // The largest dx that passes overwrites the smaller ones. With cells 1 m wide and 2 m high and a
  // distance of 2 m, dy = 0 gives reach 2, while dy = 1 already uses up the 2 m and gives reach 0.
  for (int dy = -ry; dy <= ry; ++dy) {
    const double oy = dy * sy;
    for (int dx = 0; dx <= rx; ++dx) {
      const double ox = dx * sx;
      if (ox * ox + oy * oy <= limit) reach[static_cast<std::size_t>(dy + ry)] = dx;
    }
  }

  HazardMask out(columns, rows, 0);
  std::vector<int> prefix(static_cast<std::size_t>(columns) + 1);
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* source = mask.row(y);
    prefix[0] = 0;
    // prefix[x + 1] counts the dangerous cells in columns 0 to x. A window lo..hi then needs one
    // subtraction, however wide the reach is.
    for (int x = 0; x < columns; ++x) prefix[x + 1] = prefix[x] + (source[x] ? 1 : 0);
    if (prefix[columns] == 0) continue;
    for (int dy = -ry; dy <= ry; ++dy) {
      const int k = reach[static_cast<std::size_t>(dy + ry)];
      const int target_y = y + dy;
      if (k < 0 || target_y < 0 || target_y >= rows) continue;
      std::uint8_t* target = out.row(target_y);
      for (int x = 0; x < columns; ++x) {
        const int lo = std::max(0, x - k);
        const int hi = std::min(columns - 1, x + k);
        // Cells are set and not cleared here, so the contributions of several source rows to one
        // target row add up as a union.
        if (prefix[hi + 1] - prefix[lo] > 0) target[x] = 1;
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Segment queries

std::optional<std::pair<double, double>> segment_box(Vec2 a, Vec2 b, double width, double height) {
  // The range starts as the whole segment and each axis narrows it. From x = -1 to x = 3 with
  // width 2, lo = 0.25 and hi = 0.75, so the segment is inside for the middle half, if y allows
  // it.
  double t0 = 0.0, t1 = 1.0;
  const std::array<std::array<double, 3>, 2> axes{{{a.x, b.x - a.x, width}, {a.y, b.y - a.y, height}}};
  for (const auto& [s, d, limit] : axes) {
    // An axis with practically no movement would divide by almost zero. It either rules the
    // segment out by its start coordinate or sets no limit at all.
    if (std::fabs(d) < 1e-15) {
      if (s < 0.0 || s > limit) return std::nullopt;
      continue;
    }
    double lo = (0.0 - s) / d;
    double hi = (limit - s) / d;
    if (lo > hi) std::swap(lo, hi);
    t0 = std::max(t0, lo);
    t1 = std::min(t1, hi);
    // Equal ends are kept: a segment that just touches an edge or corner yields a range of zero
    // length.
    if (t0 > t1) return std::nullopt;
  }
  return std::pair{t0, t1};
}

MaskHazard::MaskHazard(GroundTransform transform, std::shared_ptr<const HazardMask> mask, std::string label)
    : transform_(transform), mask_(std::move(mask)), label_(std::move(label)) {
  if (!mask_ || mask_->empty()) throw FissureError("Empty mask dimensions");
  // The runs must describe the same cells as mask_, since the disk query reads both. Copies of the
  // hazard share the two objects.
  runs_ = std::make_shared<const MaskRuns>(*mask_);
}

// A walk through the cells the segment crosses, in pixel space, so the
// answer is exact and costs at most w + h + 4 cells.
std::optional<double> MaskHazard::hit_parameter(Vec2 start, Vec2 end) const {
  const HazardMask& mask = *mask_;
  const int w = mask.width, h = mask.height;
  const Vec2 uv_a = transform_.world_to_uv(start);
  const Vec2 uv_b = transform_.world_to_uv(end);
  // The mapping from world to pixels is affine, so a parameter t found on the pixel segment marks
  // the same point on start→end.
  const Vec2 a{uv_a.x * w, uv_a.y * h};
  const Vec2 b{uv_b.x * w, uv_b.y * h};
  if (!finite(a) || !finite(b)) throw FissureError("Non-finite hazard segment");

  const auto box = segment_box(a, b, w, h);
  if (!box) return std::nullopt;
  double t = box->first;
  const double last = box->second;

  const double dx = b.x - a.x, dy = b.y - a.y;
  // The entry point may lie exactly on the far edge: coming from the right into a mask 4 cells
  // wide, x is 4 there and the clamp picks column 3.
  int x = clamped_cell(a.x + dx * t, w);
  int y = clamped_cell(a.y + dy * t, h);
  const int sx = sign(dx), sy = sign(dy);
  auto dangerous = [&mask](int cx, int cy) { return mask.contains(cx, cy) && mask.at(cx, cy) != 0; };

  const long repeats = static_cast<long>(w) + h + 4;
  for (long i = 0; i < repeats; ++i) {
    // The entry cell is tested before any step, so a start that is already in danger returns 0.
    if (dangerous(x, y)) return t;
    // The parameter at which the segment leaves the current column: by its right edge when moving
    // right, by its left edge otherwise. With a.x = 0.5, dx = 4 and x = 0 it is (0 + 1 - 0.5) / 4
    // = 0.125. An axis that stands still gets INF, so the other one decides the step.
    const double tx = sx != 0 ? (x + (sx > 0 ? 1 : 0) - a.x) / dx : INF;
    const double ty = sy != 0 ? (y + (sy > 0 ? 1 : 0) - a.y) / dy : INF;
    const double next = std::min(tx, ty);
    // Ends the walk when the next edge lies past the clipped range. A segment of zero length has
    // INF on both axes and ends here once its single cell has been tested.
    if (next > last + 1e-12 || !std::isfinite(next)) return std::nullopt;
    if (std::fabs(tx - ty) <= 1e-12) {
      // Through a cell corner: a dangerous side cell is touched at the corner
      // itself, so the diagonal step must not slip between two cells.
      if (dangerous(x + sx, y) || dangerous(x, y + sy)) return std::max(t, next);
      x += sx;
      y += sy;
    } else if (tx < ty) {
      x += sx;
    } else {
      y += sy;
    }
    // Rounding may place an edge slightly before the current t; the maximum keeps the reported
    // parameter from running backwards.
    t = std::max(t, next);
    if (!mask.contains(x, y)) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<HazardHit> MaskHazard::hit_segment(Vec2 start, Vec2 end) const {
  const auto t = hit_parameter(start, end);
  if (!t) return std::nullopt;
  return HazardHit{*t, start + (end - start) * *t, label_};
}

bool MaskHazard::hits_disk(Vec2 point, double radius) const {
  return mask_hits_disk(*mask_, *runs_, transform_.world_to_uv(point), transform_.size(), radius);
}

std::optional<HazardHit> first_hit(std::span<const MaskHazard> hazards, Vec2 start, Vec2 end) {
  // The loop keeps a pointer and a parameter, so the label string is copied once, for the final
  // hit. The strict comparison below leaves a tie with the earlier hazard.
  const MaskHazard* best = nullptr;
  double best_t = 0.0;
  for (const MaskHazard& hazard : hazards) {
    const auto t = hazard.hit_parameter(start, end);
    if (t && (best == nullptr || *t < best_t)) {
      best = &hazard;
      best_t = *t;
    }
  }
  if (best == nullptr) return std::nullopt;
  return HazardHit{best_t, start + (end - start) * best_t, best->label()};
}

// ---------------------------------------------------------------------------
// Disk query

namespace {

// The disk test over the rows under the disk; `row_hit` answers for one row
// given its gap in y, the centre x and the column range [first, end).
template <class RowHit>
bool disk_over_rows(const HazardMask& mask, Vec2 uv, Vec2 ground_size, double radius, RowHit&& row_hit) {
  // Radius 0 is valid and asks about the point itself, within the tolerance.
  if (!std::isfinite(radius) || radius < 0.0) throw FissureError("Invalid disk radius");
  if (mask.empty() || !(ground_size.x > 0.0) || !(ground_size.y > 0.0)) throw FissureError("Invalid mask dimensions");
  const int columns = mask.width, rows = mask.height;
  // Rotation, translation and mirroring keep distances, so local metres are
  // world metres.
  const double x = uv.x * ground_size.x;
  const double y = uv.y * ground_size.y;
  if (!std::isfinite(x) || !std::isfinite(y)) throw FissureError("Invalid disk point");
  const double sx = ground_size.x / columns;
  const double sy = ground_size.y / rows;

  // Candidate cells: the disk's bounding box with one spare cell on each
  // side, so that cells within the 1e-12 tolerance are never cut off (with
  // only the cell under x + r, a point 1e-7 m left of a dangerous cell would
  // miss it). Bounds stay doubles until they are known to lie inside the mask.
  const double i0 = std::max(0.0, std::floor((x - radius) / sx) - 1.0);
  // The end is exclusive, hence + 2: one for the cell under x + r and one spare. With x = 1,
  // radius 0.5 and cells of 0.25 m, i0 = 1 and i1 = 8, so columns 1 to 7 are candidates.
  const double i1 = std::min(static_cast<double>(columns), std::floor((x + radius) / sx) + 2.0);
  const double j0 = std::max(0.0, std::floor((y - radius) / sy) - 1.0);
  const double j1 = std::min(static_cast<double>(rows), std::floor((y + radius) / sy) + 2.0);
  // A disk wholly off the mask leaves an empty range. Returning here also means the casts below
  // see values between 0 and the mask size.
  if (!(i0 < i1) || !(j0 < j1)) return false;

  const double limit = radius * radius + 1e-12;
  const int first_column = static_cast<int>(i0), end_column = static_cast<int>(i1);
  for (int j = static_cast<int>(j0), end_row = static_cast<int>(j1); j < end_row; ++j) {
    // Distance from the centre to the row's strip, 0 when the centre is within it. For rows of 0.5
    // m, row 4 spans 2.0 to 2.5, so y = 1.7 has a gap of 0.3.
    const double gap_y = std::max({j * sy - y, y - (j + 1) * sy, 0.0});
    if (gap_y * gap_y > limit) continue;
    if (row_hit(j, gap_y, x, sx, first_column, end_column, limit)) return true;
  }
  return false;
}

double gap_x_of(int i, double x, double sx) { return std::max({i * sx - x, x - (i + 1) * sx, 0.0}); }

}  // namespace

// Measures the dangerous candidate cells one by one and needs no prepared runs.
bool mask_hits_disk(const HazardMask& mask, Vec2 uv, Vec2 ground_size, double radius) {
  return disk_over_rows(mask, uv, ground_size, radius,
                        [&](int j, double gap_y, double x, double sx, int first, int end, double limit) {
                          const std::uint8_t* row = mask.row(j);
                          for (int i = first; i < end; ++i) {
                            if (!row[i]) continue;
                            const double gap_x = gap_x_of(i, x, sx);
                            if (gap_x * gap_x + gap_y * gap_y <= limit) return true;
                          }
                          return false;
                        });
}

// A row 0 1 1 0 1 becomes the runs [1, 3) and [4, 5). Within a row the runs are sorted and
// separated by at least one clear cell, which the binary searches of the disk test depend on.
MaskRuns::MaskRuns(const HazardMask& mask) {
  row_first.reserve(static_cast<std::size_t>(mask.height) + 1);
  for (int j = 0; j < mask.height; ++j) {
    row_first.push_back(static_cast<std::uint32_t>(runs.size()));
    const std::uint8_t* row = mask.row(j);
    for (int i = 0; i < mask.width;) {
      if (!row[i]) {
        ++i;
        continue;
      }
      const int first = i;
      while (i < mask.width && row[i]) ++i;
      runs.emplace_back(first, i);
    }
  }
  // The closing entry gives the last row an end, so row_first[j + 1] is valid for it as well.
  row_first.push_back(static_cast<std::uint32_t>(runs.size()));
}

bool mask_hits_disk(const HazardMask& mask, const MaskRuns& runs, Vec2 uv, Vec2 ground_size, double radius) {
  return disk_over_rows(
      mask, uv, ground_size, radius, [&](int j, double gap_y, double x, double sx, int first, int end, double limit) {
        // `runs` has to be built from this same mask; otherwise these indices point at other rows
        // or past the end.
        const auto begin = runs.runs.begin() + runs.row_first[j];
        const auto stop = runs.runs.begin() + runs.row_first[j + 1];
        if (begin == stop) return false;
        // The gap in x shrinks towards the centre's column from either side,
        // so the nearest dangerous cell on each side within [first, end)
        // decides the row.
        const double centre = std::floor(x / sx);
        auto hits = [&](int i) {
          const double gap_x = gap_x_of(i, x, sx);
          return gap_x * gap_x + gap_y * gap_y <= limit;
        };
        // Nearest at or left of the centre's column.
        const int left_limit = static_cast<int>(std::clamp(centre, static_cast<double>(first) - 1.0, end - 1.0));
        // When the centre lies left of the candidates, the clamp yields first - 1 and this side is
        // skipped.
        if (left_limit >= first) {
          // Finds the first run that starts beyond left_limit; the run before it is the last one
          // starting at or left of it.
          auto after = std::upper_bound(begin, stop, left_limit,
                                        [](int column, const std::pair<int, int>& run) { return column < run.first; });
          if (after != begin) {
            // The run may end before left_limit or reach across it: for [2, 5), a limit of 7 gives
            // column 4 and a limit of 3 gives column 3.
            const int i = std::min(std::prev(after)->second - 1, left_limit);
            if (i >= first && hits(i)) return true;
          }
        }
        // Nearest right of the centre's column.
        const int right_limit = static_cast<int>(std::clamp(centre + 1.0, static_cast<double>(first), end + 0.0));
        if (right_limit < end) {
          // Finds the first run whose exclusive end lies beyond right_limit, so it either covers
          // that column or starts to the right of it.
          auto run = std::lower_bound(begin, stop, right_limit,
                                      [](const std::pair<int, int>& r, int column) { return r.second <= column; });
          if (run != stop) {
            // With right_limit 5, the run [2, 9) gives column 5 and the run [8, 9) gives column 8.
            const int i = std::max(run->first, right_limit);
            if (i < end && hits(i)) return true;
          }
        }
        return false;
      });
}

}  // namespace levels
