/*
 * Checks the solid footprints of hills, blocking craters and debris, and the heights read off rock
 * pictures. Tests paint small images or masks in memory, build a shape from them directly or
 * through the loaders, then ask it about disks with hits_disk, resolve and distance_to_solid.
 * Expected values are worked out by hand, or come from the slow plain_distance and plain_hits,
 * which go over the whole mask. Loader tests first write PNG files to a TempDir and then look at
 * the objects they put in the world, since loading attaches shapes to those objects. Y grows
 * southward throughout, so pushing a disk out to the south raises its y.
 */
#include "levels/collision_shapes.hpp"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdlib.h>

#include "core/asset_paths.hpp"
#include "levels/rock_surfaces.hpp"
#include "support/error_text.hpp"
#include "support/image_files.hpp"
#include "support/level_fixtures.hpp"

using levels::CollisionShapeError;
using levels::DebrisMaskShape;
using levels::HillShape;
using levels::Json;
using levels::SolidMask;
using platform::Image;
using fixtures::save_png;
using test_support::error_of;

namespace {

// Clearance that hill resolve leaves beyond the radius. Several tests compare to 1e-12, far finer
// than this gap, so it has to match the gap in the hill code exactly. Debris uses a gap of its own
// that grows with the pixel size.
constexpr double MARGIN = 1e-06;

// A private folder for artwork files written by a test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hollowmere-shapes-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so it needs the string's own writable
    // buffer, and path_ is set only after it has succeeded. A throw here leaves no object behind,
    // so the destructor does not run on an empty path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing. A filesystem exception leaving a
    // destructor would end the whole test run.
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Alpha is what the tests vary, as it decides whether a pixel is solid; the grey is arbitrary. A
// second call on the same pixel replaces the first, which some tests use to turn one pixel of a
// filled picture solid.
void paint(Image& image, int x, int y, std::uint8_t alpha) {
  auto* p = image.pixel(x, y);
  p[0] = p[1] = p[2] = 180;
  p[3] = alpha;
}

// Columns [0, cols) solid from the top down to bottom(x); rows tall enough for every column.
Image silhouette(int cols, int rows, const std::function<int(int)>& bottom) {
  // The row from bottom(x) is painted too, so it must stay below rows: 3 gives a column four
  // pixels tall.
  Image image(cols, rows);
  for (int x = 0; x < cols; ++x)
    for (int y = 0; y <= bottom(x); ++y) paint(image, x, y, 255);
  return image;
}

Image block(int cols, int rows) {
  return silhouette(cols, rows, [rows](int) { return rows - 1; });
}

// Radius is half the object's width in metres, so a picture of N columns with radius N / 2 comes
// out at one metre per pixel. The default anchor puts position at the middle of the picture's
// bottom edge, which is where the lowest point of a hill front lands.
levels::RuntimeObject object_of(const std::string& kind, const std::string& id, Vec2 position, double radius,
                                Vec2 anchor = {0.5, 1.0}, levels::HillOutline hill_collision = {}) {
  levels::RuntimeObject object;
  object.object_id = id;
  object.label = id;
  fixtures::set_kind(object, kind);
  object.position = position;
  object.radius = radius;
  object.anchor = anchor;
  object.hill_collision = std::move(hill_collision);
  return object;
}

// The returned reference shares the object with the world, so a test can see what a loader later
// attaches to it.
levels::ObjectRef add(levels::LevelWorld& world, levels::RuntimeObject object) {
  auto ref = std::make_shared<levels::RuntimeObject>(std::move(object));
  world.objects.insert(ref);
  return ref;
}

// Row 0 is the northernmost. The width is taken from the first string, so there must be at least
// one row and the others must be as long as the first.
SolidMask mask_of(const std::vector<std::string>& rows) {
  SolidMask mask(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  for (int r = 0; r < mask.height; ++r)
    for (int c = 0; c < mask.width; ++c) mask.at(c, r) = rows[r][c] == '#';
  return mask;
}

// A mask with one pixel a metre wide and its top-left corner at the origin.
DebrisMaskShape unit_shape(const SolidMask& mask) { return DebrisMaskShape(mask, mask.width, {0, 0}, {0, 0}, {0, 0}); }



// ---- The footprint checks written out plainly, as the meaning of the fast ones.
double square_distance_sq(const DebrisMaskShape& shape, int r, int c, Vec2 p) {
  // The distance on an axis is zero while the point lies within the square's span there, and
  // otherwise the gap to the nearer side. For the square [1, 2] × [1, 2] and the point (2.75, 3)
  // that gives 0.75² + 1² = 1.5625, which is 1.25². Results are compared with the fast code for
  // exact equality, so reordering this arithmetic can fail the tests through rounding alone.
  const double l = shape.left() + c * shape.unit(), rr = shape.left() + (c + 1) * shape.unit();
  const double t = shape.top() + r * shape.unit(), b = shape.top() + (r + 1) * shape.unit();
  const double dx = std::max({l - p.x, 0.0, p.x - rr});
  const double dy = std::max({t - p.y, 0.0, p.y - b});
  return dx * dx + dy * dy;
}

double plain_distance(const DebrisMaskShape& shape, Vec2 p) {
  // A point in a solid pixel is settled first. For the others the nearest of all solid squares
  // wins; the infinite start value cannot survive, because a shape without solid pixels is refused
  // at construction.
  if (shape.inside(p)) return 0.0;
  double best = std::numeric_limits<double>::infinity();
  for (int r = 0; r < shape.rows(); ++r)
    for (int c = 0; c < shape.cols(); ++c)
      if (shape.mask().at(c, r)) best = std::min(best, square_distance_sq(shape, r, c, p));
  return std::sqrt(best);
}

// Only the squares in the columns and rows under the disk's bounding box
// count; at a tangency rounding may put a square just outside it.
bool plain_hits(const DebrisMaskShape& shape, Vec2 p, double radius) {
  // Needed ahead of the loop for radius 0: a point inside a solid square has distance 0, and 0 < 0
  // would report a miss.
  if (shape.inside(p)) return true;
  const double u = shape.unit();
  // The bounds stay doubles, so a disk far off the grid gives large or negative numbers that
  // simply match no column or row, with no conversion to int that could overflow.
  const double c0 = std::floor((p.x - radius - shape.left()) / u), c1 = std::floor((p.x + radius - shape.left()) / u);
  const double r0 = std::floor((p.y - radius - shape.top()) / u), r1 = std::floor((p.y + radius - shape.top()) / u);
  for (int r = 0; r < shape.rows(); ++r)
    for (int c = 0; c < shape.cols(); ++c)
      if (c >= c0 && c <= c1 && r >= r0 && r <= r1 && shape.mask().at(c, r) &&
          square_distance_sq(shape, r, c, p) < radius * radius)
        return true;
  return false;
}

}  // namespace

// ================================================================ hills

TEST(HillShape, FrontIsThinnedToAboutNinetySixColumnsAndClosedByRearArc) {
  struct Case {
    int columns;
    std::size_t front_points;
    int second_column;  // image column of the second front point
  };
  // The numbers fit a stride of columns / 96 rounded down, at least 1, with the last column added
  // if the stride misses it. 200 columns: stride 2 gives 0, 2, ..., 198, that is 100 points, plus
  // column 199 makes 101. 193 columns: stride 2 lands on 192, the last, so 97 with nothing added.
  // 288 columns: stride 3 gives 96 points up to 285, plus 287.
  const Case cases[] = {{200, 101, 2}, {95, 95, 1}, {193, 97, 2}, {288, 97, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    // One pixel per metre: the object is as wide as the picture has columns.
    const auto object = object_of("hill_small", "h", {500, 40}, c.columns / 2.0, {0.5, 1.0}, {.back_height = 4.0});
    const HillShape shape = levels::build_hill_shape(block(c.columns, 6), object);
    const double left = 500 - c.columns / 2.0;

    ASSERT_EQ(shape.front().size(), c.front_points);
    // The rear arc has 49 points, 48 equal steps, so its index 24 is the northernmost one. With
    // this flat front its two ends fall on the ends of the front, so those places appear twice in
    // the outline.
    ASSERT_EQ(shape.vertices().size(), c.front_points + 49);
    // Front points sit at pixel centres, hence the half metre in from the picture's edge at one
    // metre per pixel.
    EXPECT_EQ(shape.front()[0], (Vec2{left + 0.5, 40}));
    EXPECT_EQ(shape.front()[1].x, left + c.second_column + 0.5);
    EXPECT_EQ(shape.front().back(), (Vec2{left + c.columns - 0.5, 40}));
    for (std::size_t i = 0; i < c.front_points; ++i) EXPECT_EQ(shape.vertices()[i], shape.front()[i]);

    // The arc runs from the right end over the north side to the left end.
    const Vec2 right = shape.vertices()[c.front_points];
    const Vec2 top = shape.vertices()[c.front_points + 24];
    const Vec2 left_end = shape.vertices().back();
    EXPECT_NEAR(right.x, left + c.columns - 0.5, 1e-9);
    EXPECT_NEAR(right.y, 40, 1e-9);
    EXPECT_NEAR(top.x, 500, 1e-9);
    EXPECT_NEAR(top.y, 36, 1e-9);
    EXPECT_NEAR(left_end.x, left + 0.5, 1e-9);
    EXPECT_NEAR(left_end.y, 40, 1e-9);
  }
}

TEST(HillShape, FrontFollowsLowestSolidPixelsScaledByDepthGain) {
  // Columns 2..11 reach down to rows 5,5,6,6,...,9,9. A faint pixel widens
  // the crop (so the scale) without becoming part of the silhouette.
  Image image(14, 12);
  for (int x = 2; x < 12; ++x)
    for (int y = 1; y <= 5 + (x - 2) / 2; ++y) paint(image, x, y, 255);
  // Column 4 is solid down to row 6. Were this pixel counted, the front would drop to row 9 there
  // and ys[2] would be 50 instead of 48.5.
  paint(image, 4, 9, 127);   // below a column's foot but not solid
  paint(image, 12, 11, 40);  // widens the crop to 11 columns
  const auto object =
      object_of("hill_large", "h", {100, 50}, 5.5, {0.5, 1.0}, {.back_height = 3.0, .front_depth_gain = 0.5});
  const HillShape shape = levels::build_hill_shape(image, object);

  // Measured up from the lowest solid row, 9, which lies on the object's y of 50; the faint pixel
  // in row 11 does not shift it. Row 5 is four rows higher, and 4 × 1 m × 0.5 puts it at 48. The
  // crop starts at column 2 and the object's left edge is 100 - 5.5 = 94.5, so the first pixel
  // centre is at x = 95.
  const double ys[] = {48, 48, 48.5, 48.5, 49, 49, 49.5, 49.5, 50, 50};
  ASSERT_EQ(shape.front().size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_DOUBLE_EQ(shape.front()[i].x, 95 + i) << i;
    EXPECT_DOUBLE_EQ(shape.front()[i].y, ys[i]) << i;
  }
  // The rear arc sits on the northernmost front point, back_height deep.
  const Vec2 north = shape.vertices()[10 + 24];
  EXPECT_NEAR(north.x, 99.5, 1e-9);
  EXPECT_NEAR(north.y, 45, 1e-9);
  // Both arc ends lie at the height of the northernmost front point, not of the front's own end.
  // Here the front ends at (104, 50) and the arc starts at (104, 48), so a straight two-metre edge
  // joins them.
  EXPECT_NEAR(shape.vertices()[10].x, 104, 1e-9);
  EXPECT_NEAR(shape.vertices()[10].y, 48, 1e-9);
}

TEST(HillShape, DefaultsWhenOutlineParametersAreAbsent) {
  // Gain 0.9 and a rear arc 0.4 × width deep.
  const Image image = silhouette(10, 8, [](int x) { return x < 5 ? 3 : 7; });
  const HillShape shape = levels::build_hill_shape(image, object_of("hill_small", "h", {0, 0}, 5.0));
  // The left half ends four rows above the right half, so it lies 4 × 0.9 = 3.6 m north of the
  // object's y. The arc's depth of 4 m is 0.4 of the object's full width of 10, not of the 9 m
  // between the outer pixel centres.
  EXPECT_DOUBLE_EQ(shape.front()[0].y, -4 * 0.9);
  EXPECT_DOUBLE_EQ(shape.front()[9].y, 0);
  EXPECT_NEAR(shape.vertices()[10 + 24].y, -3.6 - 4.0, 1e-9);
}

TEST(HillShape, PointOnFrontLineHitsAndIsPushedOutAlongEdgeNormal) {
  const HillShape flat = levels::build_hill_shape(block(20, 4), object_of("hill_small", "h", {10, 30}, 10.0));
  // A sloped front: rows 4,4,5,5,... as above, gain 0.5, one pixel per metre.
  Image image(10, 10);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y <= 4 + x / 2; ++y) paint(image, x, y, 255);
  const HillShape sloped = levels::build_hill_shape(
      image, object_of("hill_small", "s", {100, 50}, 5.0, {0.5, 1.0}, {.front_depth_gain = 0.5}));
  // Between front points (96.5, 48) and (97.5, 48.5); outward is south-west.
  const Vec2 slope_point{97.0, 48.25};
  // The edge runs along (1, 0.5); turned a quarter towards the south that is (-0.5, 1), of length
  // √1.25.
  const Vec2 slope_normal = Vec2{-0.5, 1.0} * (1.0 / std::sqrt(1.25));

  for (const double r : {1e-3, 0.45, 2.0}) {
    SCOPED_TRACE(r);
    // The point lies on the outline itself, so its distance is zero and there is no direction from
    // the nearest point to push along. The edge's normal has to supply it, and the small margin
    // keeps the freed disk from hitting again through rounding.
    EXPECT_TRUE(flat.hits_disk({7.3, 30}, r));
    const auto freed = flat.resolve({7.3, 30}, r);
    ASSERT_TRUE(freed);
    EXPECT_NEAR(freed->x, 7.3, 1e-12);
    EXPECT_NEAR(freed->y, 30 + r + MARGIN, 1e-12);
    EXPECT_FALSE(flat.hits_disk(*freed, r));

    EXPECT_TRUE(sloped.hits_disk(slope_point, r));
    const auto slid = sloped.resolve(slope_point, r);
    ASSERT_TRUE(slid);
    EXPECT_NEAR(slid->x, slope_point.x + slope_normal.x * (r + MARGIN), 1e-9);
    EXPECT_NEAR(slid->y, slope_point.y + slope_normal.y * (r + MARGIN), 1e-9);
  }
}

TEST(HillShape, DiskInsideIsPushedAcrossNearestEdgeWhateverTheWinding) {
  // A 10 × 2 box, once counter-clockwise and once clockwise on screen.
  const std::vector<Vec2> box{{0, 0}, {10, 0}, {10, 2}, {0, 2}};
  // Which side of an edge is outward depends on the order of the vertices, so both orders of the
  // same box must give the same pushes.
  const std::vector<Vec2> reversed{{0, 2}, {10, 2}, {10, 0}, {0, 0}};
  const double r = 0.5;
  struct Case {
    Vec2 point;
    Vec2 freed;
  };
  // The push goes through the nearest edge and ends radius plus margin beyond it. From (5, 1.7)
  // the south edge is 0.3 away and the north edge 1.7, so the centre moves to y = 2 + 0.5 +
  // 0.000001; the coordinate along the edge stays as it was.
  const Case cases[] = {
      {{5, 1.7}, {5, 2 + r + MARGIN}},   // nearest the south edge
      {{5, 0.3}, {5, -r - MARGIN}},      // nearest the north edge, even when walking south into it
      {{0.2, 1.0}, {-r - MARGIN, 1.0}},  // nearest the west edge
      {{9.9, 1.2}, {10 + r + MARGIN, 1.2}},
  };
  for (const auto& vertices : {box, reversed}) {
    const HillShape shape(vertices);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " orientation " << shape.orientation());
      EXPECT_TRUE(shape.hits_disk(c.point, r));
      // The distance is zero for the whole interior; it does not tell how deep the point lies.
      EXPECT_EQ(shape.distance_to_solid(c.point), 0.0);
      const auto freed = shape.resolve(c.point, r);
      ASSERT_TRUE(freed);
      EXPECT_NEAR(freed->x, c.freed.x, 1e-12);
      EXPECT_NEAR(freed->y, c.freed.y, 1e-12);
    }
  }
}

TEST(HillShape, OutsideDiskIsPushedStraightAwayFromNearestPoint) {
  const HillShape shape({{0, 0}, {10, 0}, {10, 2}, {0, 2}});
  // Off the south-east corner: straight away from the corner.
  const auto freed = shape.resolve({10.3, 2.4}, 1.0);
  ASSERT_TRUE(freed);
  // From the corner (10, 2) to the point is (0.3, 0.4), of length 0.5, so the direction is (0.6,
  // 0.8). The freed centre lies one radius plus margin from the corner along it, not from where
  // the disk started.
  EXPECT_NEAR(freed->x, 10 + 0.6 * (1 + MARGIN), 1e-12);
  EXPECT_NEAR(freed->y, 2 + 0.8 * (1 + MARGIN), 1e-12);
  EXPECT_NEAR(shape.distance_to_solid({10.3, 2.4}), 0.5, 1e-12);

  // A disk that only touches the outline is already free.
  EXPECT_FALSE(shape.hits_disk({5, 3.5}, 1.5));
  // The centre is exactly 1.5 from the south edge at y = 2, and these numbers are exact in binary,
  // so this tells a strict comparison from a non-strict one. resolve returns nothing when there is
  // no hit, rather than the unchanged point.
  EXPECT_FALSE(shape.resolve({5, 3.5}, 1.5));
  EXPECT_TRUE(shape.hits_disk({5, 3.5}, 1.5000001));
}

TEST(HillShape, InsidePolygonUsesEvenOddRule) {
  // A U open to the north: the notch is outside.
  const std::vector<Vec2> u{{0, 0}, {1, 0}, {1, 2}, {2, 2}, {2, 0}, {3, 0}, {3, 3}, {0, 3}};
  struct Case {
    Vec2 point;
    bool inside;
  };
  // A ray going east from (1.5, 1) in the notch crosses the walls at x = 2 and x = 3, an even
  // count, so it is outside. From (0.5, 1) it crosses x = 1, 2 and 3, an odd count, so inside.
  // From (1.5, 2.5), below the notch, it crosses x = 3 alone.
  const Case cases[] = {{{0.5, 1}, true}, {{1.5, 1}, false}, {{2.5, 1}, true}, {{1.5, 2.5}, true},
                        {{-0.5, 1}, false}, {{3.5, 1}, false}, {{1.5, 3.5}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(levels::inside_polygon(c.point, u), c.inside) << c.point.x << "," << c.point.y;
}

TEST(HillShape, FrontYAtInterpolatesAndIsUndefinedBeyondTheFront) {
  const std::vector<Vec2> box{{-1, 0}, {5, 0}, {5, 20}, {-1, 20}};
  // The front is handed over apart from the outline and need not follow it. It starts with a
  // vertical step at x = 0, a segment without width to interpolate over; the southern end, 13, is
  // the expected answer there. At x = 1 the value is halfway between 13 and 11, at x = 3 halfway
  // between 11 and 12.
  const HillShape shape(box, {{0, 10}, {0, 13}, {2, 11}, {4, 12}});
  struct Case {
    double x;
    std::optional<double> y;
  };
  const Case cases[] = {{-0.001, std::nullopt}, {4.001, std::nullopt}, {0, 13.0}, {1, 12.0}, {3, 11.5}, {4, 12.0}};
  for (const Case& c : cases) EXPECT_EQ(shape.front_y_at(c.x), c.y) << c.x;

  // A shape built without a front has no front line at any x, even within its outline, while a
  // front of a single point still answers at its own x.
  EXPECT_EQ(HillShape(box).front_y_at(1.0), std::nullopt);
  EXPECT_EQ(HillShape(box, {{3, 7}}).front_y_at(3.0), 7.0);
}

TEST(HillShape, ConstructionErrors) {
  // These pixels are not fully transparent, so the picture does not count as empty, but none of
  // them is solid. That separates the empty-image error from the too-narrow one.
  Image faint(6, 6);
  for (int x = 0; x < 6; ++x) paint(faint, x, 5, 127);
  const Image one_column = silhouette(1, 5, [](int) { return 4; });
  struct Case {
    const char* name;
    Image image;
    std::string kind;
    double radius;
    levels::HillOutline outline;
    std::string message;
  };
  // At least two solid columns are needed to form a front. With radius 0 the picture has no scale
  // and the points fall on one vertical line, which encloses no area. Zero gain merely flattens
  // the front, and the rear arc still gives the footprint its area, so it is accepted.
  const Case cases[] = {
      {"transparent", Image(5, 5), "hill_small", 3, {}, "Empty hill image: hill_small"},
      {"only faint pixels", faint, "hill_large", 3, {}, "Hill silhouette is too narrow: hill_large"},
      {"one column", one_column, "blocked_crater_crater_mini", 3, {},
       "Hill silhouette is too narrow: blocked_crater_crater_mini"},
      {"negative gain", block(4, 4), "hill_small", 3, {.front_depth_gain = -0.1},
       "hill_collision.front_depth_gain must be finite and non-negative"},
      {"endless gain", block(4, 4), "hill_small", 3, {.front_depth_gain = std::numeric_limits<double>::infinity()},
       "hill_collision.front_depth_gain must be finite and non-negative"},
      {"zero back", block(4, 4), "hill_small", 3, {.back_height = 0}, "hill_collision.back_height must be positive"},
      {"negative back", block(4, 4), "hill_small", 3, {.back_height = -2.0},
       "hill_collision.back_height must be positive"},
      {"no width", block(4, 4), "hill_small", 0, {.back_height = 1.0}, "Degenerate hill footprint"},
      {"two columns and zero gain are enough", block(2, 4), "hill_small", 3, {.front_depth_gain = 0}, "<no error>"},
  };
  for (const Case& c : cases) {
    const auto object = object_of(c.kind, "h", {10, 10}, c.radius, {0.5, 1.0}, c.outline);
    EXPECT_EQ(error_of([&] { levels::build_hill_shape(c.image, object); }), c.message) << c.name;
  }
  // Two points cannot enclose an area, and neither can three on one line, so the constructor has
  // to look at the area as well as the count.
  EXPECT_EQ(error_of([] { HillShape({{0, 0}, {1, 1}}); }), "Degenerate hill footprint");
  EXPECT_EQ(error_of([] { HillShape({{0, 0}, {1, 1}, {2, 2}}); }), "Degenerate hill footprint");
  EXPECT_THROW(HillShape({{0, 0}, {1, 1}}), CollisionShapeError);
}

TEST(HillShape, LoaderAttachesShapesToHillsAndBlockingCratersOnly) {
  TempDir dir;
  save_png(block(8, 4), dir / "hill.png");
  save_png(silhouette(12, 6, [](int x) { return 2 + x % 3; }), dir / "crater.png");
  levels::LevelWorld world;
  const auto hill_a = add(world, object_of("hill_small", "a", {10, 10}, 4));
  // Its picture path names a file that does not exist, so loading would fail if the hill loader
  // tried to read artwork for rocks.
  const auto rock = add(world, object_of("rock_small", "rock", {20, 10}, 1));
  const auto crater = add(world, object_of("blocked_crater_crater_test", "c", {30, 10}, 6, {0.5, 1.0},
                                           {.front_width = 99, .back_height = 2.0}));
  const auto hill_b = add(world, object_of("hill_small", "b", {50, 10}, 4));
  const levels::ArtworkPaths paths{{"hill_small", dir / "hill.png"},
                                   {"blocked_crater_crater_test", dir / "crater.png"},
                                   {"rock_small", dir / "missing.png"}};

  const auto shapes = levels::load_hill_shapes(world, paths);
  ASSERT_EQ(shapes.size(), 3u);
  // The map and the object must refer to the same shape. The two small hills use one picture but
  // get separate shapes, as the vertices are in world coordinates.
  EXPECT_EQ(hill_a->hill_shape, shapes.at("a"));
  EXPECT_EQ(hill_b->hill_shape, shapes.at("b"));
  EXPECT_EQ(crater->hill_shape, shapes.at("c"));
  EXPECT_FALSE(rock->hill_shape);
  EXPECT_FALSE(hill_a->debris_shape);
  // Each hill stands where its object does.
  EXPECT_TRUE(hill_a->hill_shape->hits_disk({10, 9.5}, 0.1));
  EXPECT_FALSE(hill_a->hill_shape->hits_disk({50, 9.5}, 0.1));
  EXPECT_TRUE(hill_b->hill_shape->hits_disk({50, 9.5}, 0.1));
  EXPECT_EQ(shapes.at("c")->front().size(), 12u);

  levels::LevelWorld unknown;
  add(unknown, object_of("hill_large", "x", {0, 0}, 3));
  // A kind without an entry in the paths and an entry whose file is missing fail with different
  // exception types.
  EXPECT_THROW(levels::load_hill_shapes(unknown, paths), CollisionShapeError);
  EXPECT_THROW(levels::load_hill_shapes(unknown, {{"hill_large", dir / "missing.png"}}), platform::ImageError);
}

// ================================================================ debris

TEST(DebrisMask, PlacesPixelsAndListsOutwardEdgesSideBySide) {
  // .#.
  // ##.   two-metre pixels, the anchor point on position + offset
  const DebrisMaskShape shape(mask_of({".#.", "##."}), 6.0, {10, 20}, {0.5, 0.75}, {1, -2});
  // Three columns over 6 m make 2 m pixels, so the mask is 4 m tall. Position plus offset is (11,
  // 18): left = 11 - 0.5 × 6 = 8 and top = 18 - 0.75 × 4 = 15.
  EXPECT_EQ(shape.unit(), 2.0);
  EXPECT_EQ(shape.left(), 8.0);
  EXPECT_EQ(shape.top(), 15.0);
  EXPECT_EQ(shape.solid_count(), 3u);

  // The order matters to the loop below: tops, bottoms, lefts, rights, and row by row within each
  // group. Three pixels have twelve sides, and the two sides shared by neighbours drop out on both
  // pixels, leaving eight. Edges in one line are not merged, so both bottoms stay one pixel long.
  // Walking from the first end to the second keeps the solid on the right-hand side on screen.
  const std::vector<levels::MaskEdge> expected{
      {10, 15, 12, 15, 0, -1}, {8, 17, 10, 17, 0, -1},  // tops
      {10, 19, 8, 19, 0, 1},   {12, 19, 10, 19, 0, 1},  // bottoms
      {10, 17, 10, 15, -1, 0}, {8, 19, 8, 17, -1, 0},   // lefts
      {12, 15, 12, 17, 1, 0},  {12, 17, 12, 19, 1, 0},  // rights
  };
  ASSERT_EQ(shape.edges().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& e = shape.edges()[i];
    const auto& x = expected[i];
    EXPECT_TRUE(e.x0 == x.x0 && e.y0 == x.y0 && e.x1 == x.x1 && e.y1 == x.y1 && e.nx == x.nx && e.ny == x.ny)
        << "edge " << i << ": " << e.x0 << "," << e.y0 << " -> " << e.x1 << "," << e.y1 << " n " << e.nx << ","
        << e.ny;
  }

  struct Case {
    Vec2 point;
    bool inside;
  };
  // A pixel owns its left and top sides but not its right and bottom ones: (8, 17) is inside,
  // while (12, 16) and (11, 19) are not.
  const Case cases[] = {{{11, 16}, true}, {{9, 16}, false}, {{8, 17}, true},   {{12, 16}, false},
                        {{9, 18.9}, true}, {{7.9, 18}, false}, {{11, 19}, false}};
  for (const Case& c : cases) EXPECT_EQ(shape.inside(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST(DebrisMask, TouchingDiskDoesNotHit) {
  // One solid square [1, 2] × [1, 2].
  const DebrisMaskShape shape = unit_shape(mask_of({"...", ".#.", "..."}));
  struct Case {
    Vec2 point;
    double radius;
    bool hits;
  };
  // Each touching radius is exact in binary and is paired with one slightly larger that must hit.
  // In the last row the square is 6 m from the centre, so radius 5.5 falls short and 6.01 reaches
  // it.
  const Case cases[] = {
      {{0.5, 1.5}, 0.5, false},     {{0.5, 1.5}, 0.5000001, true},  // from the west
      {{1.5, 2.75}, 0.75, false},   {{1.5, 2.75}, 0.7500001, true},  // from the south
      {{2.75, 3.0}, 1.25, false},   {{2.75, 3.0}, 1.2500001, true},  // off a corner, 0.75-1-1.25
      {{1.5, 1.5}, 0.0, true},      {{0.5, 0.5}, 0.0, false},        // a point: inside or not
      {{-5, 1.5}, 5.5, false},      {{-5, 1.5}, 6.01, true},         // from far outside the grid
  };
  for (const Case& c : cases)
    EXPECT_EQ(shape.hits_disk(c.point, c.radius), c.hits) << c.point.x << "," << c.point.y << " r " << c.radius;
}

TEST(DebrisMask, DiskInsideHoleTouchingNothingIsFree) {
  // A ring one pixel thick around a 5 × 5 hole, [1, 6] × [1, 6].
  const DebrisMaskShape shape =
      unit_shape(mask_of({"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#.....#", "#######"}));
  EXPECT_FALSE(shape.inside({3.5, 3.5}));
  // The walls are 2.5 from the centre of the hole, so 2.4 is clear, 2.5 just touches and 2.6 hits.
  // The empty middle must count as free even though the outer outline surrounds it.
  EXPECT_FALSE(shape.hits_disk({3.5, 3.5}, 2.4));
  EXPECT_FALSE(shape.hits_disk({3.5, 3.5}, 2.5));
  EXPECT_TRUE(shape.hits_disk({3.5, 3.5}, 2.6));
  EXPECT_FALSE(shape.hits_disk({2.0, 3.5}, 0.9));
  EXPECT_TRUE(shape.hits_disk({2.0, 3.5}, 1.1));
  EXPECT_DOUBLE_EQ(shape.distance_to_solid({3.5, 3.5}), 2.5);
  EXPECT_EQ(shape.distance_to_solid({0.5, 4}), 0.0);
  EXPECT_DOUBLE_EQ(shape.distance_to_solid({10, 11}), 5.0);  // 3-4-5 off the corner (7, 7)
}

TEST(DebrisMask, DiskTestAndDistanceAgreeWithEverySquareChecked) {
  // A fixed seed makes a failure repeatable with the same standard library; the distributions may
  // give other numbers on another one.
  std::mt19937 random(20261215);
  // Blobs, specks and gaps, including a solid border pixel.
  SolidMask mask(31, 23);
  std::bernoulli_distribution solid(0.3);
  for (int r = 0; r < mask.height; ++r)
    for (int c = 0; c < mask.width; ++c) mask.at(c, r) = (r > 4 && r < 12 && c > 6 && c < 20) || solid(random);
  mask.at(0, 0) = 1;
  // The first width gives pixels of exactly 0.5 m, so tangencies on the lattice are exact. The
  // second gives 0.37 m, which has no exact binary form, so the same tangencies are subject to
  // rounding and both implementations must still agree.
  for (const double width : {15.5, 31 * 0.37}) {
    const DebrisMaskShape shape(mask, width, {3, 4}, {0.5, 0.75}, {0.25, -0.5});
    const double u = shape.unit();
    std::uniform_real_distribution<double> along(-3, 3 + 31 * u), down(-3, 3 + 23 * u);
    std::uniform_int_distribution<int> steps(0, 4 * 31);
    for (int i = 0; i < 4000; ++i) {
      Vec2 p{shape.left() + along(random), shape.top() + down(random)};
      double r = std::uniform_real_distribution<double>(0, 3)(random);
      if (i % 2 == 0) {
        // Points and radii on the quarter-pixel lattice: exact tangencies.
        p = {shape.left() + (steps(random) - 12) * u / 4, shape.top() + (steps(random) - 12) * u / 4};
        // Runs through 0 to 11 quarter pixels, so radius 0 is covered too.
        r = (i / 2 % 12) * u / 4;
      }
      ASSERT_EQ(shape.hits_disk(p, r), plain_hits(shape, p, r)) << p.x << "," << p.y << " r " << r << " w " << width;
      // Compared for equality, not closeness: the fast search has to reach the same nearest square
      // with the same arithmetic as the plain one.
      ASSERT_EQ(shape.distance_to_solid(p), plain_distance(shape, p)) << p.x << "," << p.y;
    }
  }
}

TEST(DebrisMask, ResolveFromInsideSolidPixelUsesNormalCandidatesOnly) {
  // #..
  // ..#
  // .#.   the centre (1.7, 2.2) lies in the bottom-middle pixel
  // ...
  const DebrisMaskShape shape = unit_shape(mask_of({"#..", "..#", ".#.", "..."}));
  const Vec2 p{1.7, 2.2};
  ASSERT_TRUE(shape.inside(p));
  const auto freed = shape.resolve(p, 0.5);
  ASSERT_TRUE(freed);
  // Out through the west side of its own pixel. A push straight away from the
  // corner (2, 1) of the pixel above would be nearer, (1.25, 1.43), and free,
  // but from inside a pixel only the edge normals count.
  EXPECT_NEAR(freed->x, 1 - 0.50001, 1e-12);
  EXPECT_NEAR(freed->y, 2.2, 1e-12);
  EXPECT_FALSE(shape.hits_disk(*freed, 0.5));
}

TEST(DebrisMask, ResolveFromOutsidePushesStraightAwayFromNearestPoint) {
  const DebrisMaskShape shape = unit_shape(mask_of({"...", ".#.", "..."}));
  EXPECT_FALSE(shape.resolve({2.6, 1.5}, 0.5));
  // Off the south-east corner: diagonally away from it, radius + 1e-05 of a pixel.
  const auto freed = shape.resolve({2.1, 2.1}, 0.5);
  ASSERT_TRUE(freed);
  EXPECT_NEAR(freed->x, 2 + 0.50001 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(freed->y, 2 + 0.50001 / std::sqrt(2.0), 1e-12);
  // Tiny pixels: the clearance never falls below 1e-06.
  const DebrisMaskShape tiny(mask_of({"...", ".#.", "..."}), 3e-3, {0, 0}, {0, 0}, {0, 0});
  const auto small = tiny.resolve({0.0015, 0.0021}, 0.5);
  ASSERT_TRUE(small);
  // Pixels are 1 mm here, so 1e-05 of a pixel would be 1e-08 and the floor of 1e-06 applies. The
  // centre is straight south of the solid square [0.001, 0.002], so x does not change.
  EXPECT_NEAR(small->x, 0.0015, 1e-12);
  EXPECT_NEAR(small->y, 0.002 + 0.500001, 1e-12);
}

TEST(DebrisMask, ResolveAlwaysFreesTheDisk) {
  std::mt19937 random(7);
  SolidMask mask(16, 12);
  std::bernoulli_distribution solid(0.45);
  for (std::size_t i = 0; i < mask.data.size(); ++i) mask.data[i] = solid(random);
  const DebrisMaskShape shape(mask, 4.0, {0, 0}, {0, 0}, {0, 0});
  std::uniform_real_distribution<double> x(-0.5, 4.5), y(-0.5, 3.5), radius(0.05, 1.0);
  int pushed = 0;
  for (int i = 0; i < 500; ++i) {
    const Vec2 p{x(random), y(random)};
    const double r = radius(random);
    const auto freed = shape.resolve(p, r);
    // resolve must return a position exactly when the disk hits.
    ASSERT_EQ(freed.has_value(), shape.hits_disk(p, r));
    if (!freed) continue;
    ++pushed;
    ASSERT_FALSE(shape.hits_disk(*freed, r)) << p.x << "," << p.y << " r " << r;
  }
  // Guards against a test that passes without testing: more than half of the 500 disks must have
  // needed a push.
  EXPECT_GT(pushed, 250);
}

TEST(DebrisMask, ResolveFindsTheNearestFreeingCandidateOnLargeMasks) {
  // Many pixels under the disk: resolve looks at the outline near the disk
  // first; it must still pick the nearest of all freeing candidates.
  std::mt19937 random(11);
  SolidMask mask(60, 40);
  std::uniform_real_distribution<double> wobble(-0.15, 0.15);
  for (int r = 0; r < mask.height; ++r)
    for (int c = 0; c < mask.width; ++c) {
      // A ragged ellipse with half axes of 24 and 15 pixels, plus lone pixels on a grid. The lone
      // ones put outline edges both inside the blob's surroundings and far from it, so the nearest
      // freeing push is often not on the nearest edge.
      const double x = (c - 30) / 24.0, y = (r - 20) / 15.0;
      mask.at(c, r) = x * x + y * y < 1 + wobble(random) || (r % 9 == 0 && c % 7 == 0);
    }
  const DebrisMaskShape shape(mask, 3.0, {10, 10}, {0.5, 0.5}, {0, 0});
  // Tries the candidates of the whole outline and keeps the shortest move that frees the disk. It
  // relies on hits_disk, which is checked against the plain version in a test of its own.
  auto nearest_free = [&](Vec2 p, double radius) {
    const double safe = radius + std::max(1e-06, shape.unit() * 1e-05);
    double best = std::numeric_limits<double>::infinity();
    for (const auto& e : shape.edges()) {
      const double ex = e.x1 - e.x0, ey = e.y1 - e.y0;
      // Projects the point onto the edge and clamps to its ends. The divisor cannot be zero, since
      // an edge is one pixel long.
      const double t = std::clamp(((p.x - e.x0) * ex + (p.y - e.y0) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
      const Vec2 q{e.x0 + t * ex, e.y0 + t * ey};
      std::vector<Vec2> tries{{q.x + e.nx * safe, q.y + e.ny * safe}};
      // From outside, the push straight away from the nearest point on the edge counts as well.
      // The 1e-12 floor avoids dividing by zero when the centre lies on the edge.
      if (!shape.inside(p)) tries.push_back(q + (p - q) * (safe / std::max((p - q).length(), 1e-12)));
      for (const Vec2 c : tries)
        if (!shape.hits_disk(c, radius)) best = std::min(best, distance(c, p));
    }
    return best;
  };
  std::uniform_real_distribution<double> x(8, 12), y(8.5, 11.5);
  int checked = 0;
  for (int i = 0; i < 300; ++i) {
    const Vec2 p{x(random), y(random)};
    // With 0.05 m pixels these radii are 9 and 4 pixels, so the disk covers many outline edges at
    // once.
    const double radius = i % 3 == 0 ? 0.45 : 0.2;
    const auto freed = shape.resolve(p, radius);
    if (!freed) continue;
    ++checked;
    // Compares how far the disk moved, not where it went, because two candidates may be equally
    // near.
    ASSERT_NEAR(distance(*freed, p), nearest_free(p, radius), 1e-12) << p.x << "," << p.y << " r " << radius;
  }
  EXPECT_GT(checked, 150);
}

TEST(DebrisMask, ConstructionAndQueryErrors) {
  const SolidMask one = mask_of({".#"});
  struct Case {
    const char* name;
    SolidMask mask;
    double width;
    std::string message;
  };
  // NaN makes every ordered comparison false, so a plain check for a width or radius below zero
  // would let it pass.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"no solid pixel", mask_of({"..", ".."}), 2, "Debris mask must contain solid pixels"},
      {"empty", SolidMask(0, 0), 2, "Debris mask must contain solid pixels"},
      {"zero width", one, 0, "Invalid debris width"},
      {"negative width", one, -2, "Invalid debris width"},
      {"NaN width", one, nan, "Invalid debris width"},
      {"infinite width", one, inf, "Invalid debris width"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of([&] { DebrisMaskShape(c.mask, c.width, {0, 0}, {0.5, 0.5}, {0, 0}); }), c.message) << c.name;

  const DebrisMaskShape shape(one, 2, {0, 0}, {0.5, 0.5}, {0, 0});
  for (const double r : {-0.1, nan, inf}) {
    // The point is far from the shape, so the radius has to be checked before any shortcut that
    // answers by distance.
    EXPECT_EQ(error_of([&] { shape.hits_disk({5, 5}, r); }), "Invalid player radius") << r;
    EXPECT_EQ(error_of([&] { shape.resolve({5, 5}, r); }), "Invalid player radius") << r;
  }
}

TEST(DebrisMask, LoaderSharesOneShapePerDebrisAsHillAndDebrisShape) {
  TempDir dir;
  Image image(4, 4);
  // Alpha 128 and 127 sit on either side of the default threshold. The picture is not cropped to
  // its painted part: four columns over a width of 4 m give the one-metre pixels checked below.
  paint(image, 1, 1, 255);
  paint(image, 2, 1, 128);
  paint(image, 2, 2, 127);  // shadow: drawn, not solid
  save_png(image, dir / "debris.png");

  levels::LevelWorld world;
  auto first = object_of("debris", "d1", {10, 10}, 2.0, {0.5, 0.75});
  first.collision_offset = {0.5, 0};
  const auto d1 = add(world, first);
  const auto hill = add(world, object_of("hill_small", "h", {40, 10}, 3));
  const auto d2 = add(world, object_of("debris", "d2", {30, 10}, 1.0, {0.5, 0.75}));

  const auto shapes = levels::load_debris_shapes(world, dir / "debris.png");
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(d1->hill_shape, shapes.at("d1"));
  EXPECT_EQ(d1->debris_shape, shapes.at("d1"));
  EXPECT_EQ(d2->debris_shape, shapes.at("d2"));
  // The debris loader must leave other kinds alone.
  EXPECT_FALSE(hill->hill_shape);
  // d1: a metre per pixel, left 10.5 - 2 = 8.5, top 10 - 3 = 7.
  const auto& s1 = *shapes.at("d1");
  EXPECT_EQ(s1.unit(), 1.0);
  EXPECT_EQ(s1.left(), 8.5);
  EXPECT_EQ(s1.top(), 7.0);
  EXPECT_EQ(s1.solid_count(), 2u);
  // Column (10 - 8.5) / 1 rounds down to 1 and row (8.5 - 7) / 1 to 1, the opaque pixel. The next
  // two points fall on the half-opaque pixel and the shadow.
  EXPECT_TRUE(s1.inside({10.0, 8.5}));
  EXPECT_TRUE(s1.inside({11.0, 8.5}));
  EXPECT_FALSE(s1.inside({11.0, 9.5}));
  EXPECT_EQ(shapes.at("d2")->unit(), 0.5);

  // With a stricter threshold the half-opaque pixel no longer blocks.
  levels::LevelWorld strict;
  add(strict, object_of("debris", "d", {10, 10}, 2.0));
  EXPECT_EQ(levels::load_debris_shapes(strict, dir / "debris.png", 200).at("d")->solid_count(), 1u);
}

TEST(DebrisMask, LoaderErrorsAndWorldsWithoutDebris) {
  TempDir dir;
  levels::LevelWorld none;
  add(none, object_of("hill_small", "h", {40, 10}, 3));
  // Nothing to load: not even a missing file is an error.
  EXPECT_TRUE(levels::load_debris_shapes(none, dir / "absent.png").empty());

  Image no_background(3, 3);
  // Even alpha 1 in the whole background is not transparent enough: the contour check wants real
  // transparency somewhere, not just pixels below the solid threshold.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) paint(no_background, x, y, 1);
  paint(no_background, 1, 1, 255);
  save_png(no_background, dir / "opaque.png");
  Image shadow_only(3, 3);
  paint(shadow_only, 1, 1, 127);
  save_png(shadow_only, dir / "shadow.png");

  levels::LevelWorld world;
  add(world, object_of("debris", "d", {10, 10}, 2.0));
  EXPECT_EQ(error_of([&] { levels::load_debris_shapes(world, dir / "opaque.png"); }),
            "debris.png needs a transparent background for contour collision");
  EXPECT_EQ(error_of([&] { levels::load_debris_shapes(world, dir / "shadow.png"); }),
            "Debris mask must contain solid pixels");
  EXPECT_THROW(levels::load_debris_shapes(world, dir / "absent.png"), platform::ImageError);
  world.objects.find("d")->radius = 0;
  // The picture gets a solid pixel so that loading passes the mask check and the zero width, from
  // radius 0, is what fails.
  paint(shadow_only, 0, 0, 255);
  save_png(shadow_only, dir / "solid.png");
  EXPECT_EQ(error_of([&] { levels::load_debris_shapes(world, dir / "solid.png"); }), "Invalid debris width");
}

// ================================================================ rocks

TEST(RockSurfaces, ProfilesKeepEightConnectedComponentsOfEnoughPixels) {
  Image image(30, 12);
  // Two 4 × 4 squares touching only at a corner: one component of 32 pixels.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) paint(image, x, y, 255), paint(image, x + 4, y + 4, 255);
  // A 23-pixel speck is dropped; a faint halo is neither solid nor joins anything.
  for (int i = 0; i < 23; ++i) paint(image, i % 12, 10 + i / 12, 255);
  // Touches the corner of the second square at (7, 7). If it were solid, that component's box
  // would grow from 8 × 8 to 9 × 9.
  paint(image, 8, 8, 100);
  // A ramp: column c is c + 1 pixels tall, standing on row 9.
  for (int c = 0; c < 7; ++c)
    for (int y = 9 - c; y <= 9; ++y) paint(image, 20 + c, y, 255);

  const levels::RockProfiles rock = levels::build_rock_profiles(image);
  EXPECT_EQ(rock.width, 27);  // cropped to the ramp's last column
  // The dropped speck reaches row 11 and still counts for the crop, so the height stays 12
  // although the ramp ends at row 9.
  EXPECT_EQ(rock.height, 12);
  ASSERT_EQ(rock.profiles.size(), 2u);
  const auto& squares = rock.profiles[0];
  EXPECT_EQ(squares.rect.x, 0);
  // A box of 8 columns shows the squares were joined. Taken apart they would have 16 pixels each,
  // fewer than the speck that is dropped.
  EXPECT_EQ(squares.rect.w, 8);
  EXPECT_EQ(squares.rect.h, 8);
  for (const double h : squares.heights) EXPECT_EQ(h, 4.0);

  const auto& ramp = rock.profiles[1];
  EXPECT_EQ(ramp.rect.x, 20);
  EXPECT_EQ(ramp.rect.y, 3);
  EXPECT_EQ(ramp.rect.w, 7);
  EXPECT_EQ(ramp.rect.h, 7);
  // Raw 1..7, averaged over up to five neighbouring columns.
  const std::vector<double> smoothed{2, 2.5, 3, 4, 5, 5.5, 6};
  // The window of two columns to either side shrinks at the ends instead of being padded: the
  // first value is (1 + 2 + 3) / 3 = 2, the second (1 + 2 + 3 + 4) / 4 = 2.5, and the last (5 + 6
  // + 7) / 3 = 6.
  EXPECT_EQ(ramp.heights, smoothed);

  EXPECT_TRUE(levels::build_rock_profiles(Image(5, 5)).profiles.empty());
}

TEST(RockSurfaces, HeightPeaksAtComponentCentreAndVanishesAtItsEdge) {
  TempDir dir;
  // 20 × 12 picture (faint corner pixels keep the crop), one blob in
  // columns 4..13 standing on row 10, column c of it 2 + c pixels tall.
  Image image(20, 12);
  paint(image, 0, 0, 10);
  paint(image, 19, 11, 10);
  for (int c = 0; c < 10; ++c)
    for (int y = 10 - (1 + c); y <= 10; ++y) paint(image, 4 + c, y, 255);
  save_png(image, dir / "rock.png");
  save_png(Image(6, 6), dir / "clear.png");

  levels::LevelWorld world;
  // Ten metres wide: half a metre per pixel, the image's left at 45.
  add(world, object_of("rock_small", "r", {50, 40}, 5.0, {0.5, 1.0}));
  // This and the next two objects stand on the same spot and must add nothing: a rock with a fully
  // transparent picture, a rock of no size, and a hill, whose kind has no path in the map below.
  add(world, object_of("rock_flat", "clear", {50, 40}, 5.0));
  add(world, object_of("rock_small", "flat", {50, 40}, 0.0));
  add(world, object_of("hill_small", "h", {50, 40}, 5.0));
  levels::RockSurfaces rocks(world, {{"rock_small", dir / "rock.png"}, {"rock_flat", dir / "clear.png"}});

  // Ellipse centre (45 + 9 × 0.5, 40 + (11 - 12) × 0.5), rx 2.5, ry 1.375.
  const Vec2 centre{49.5, 39.5};
  // The blob is 11 rows tall, 5.5 m, and the ellipse's ry is a quarter of that. Smoothed heights
  // over its ten columns are 3, 3.5, 4, 5, 6, 7, 8, 9, 9.5, 10; the centre falls at 4.5 on the
  // scale 0 to 9, between 6 and 7.
  const double per_pixel = 0.5;
  // Middle of the smoothed profile (…, 6, 7, …) is 6.5 pixels.
  EXPECT_NEAR(rocks.height_at(centre), 6.5 * per_pixel * 0.65, 1e-12);
  // 60 % of the way east: sampled at 7.2 of 9 → 9 + 0.2 × (9.5 − 9), falling off by (1 − 0.36)².
  EXPECT_NEAR(rocks.height_at({49.5 + 1.5, 39.5}), 9.1 * per_pixel * 0.65 * 0.64 * 0.64, 1e-12);
  // The four ends of the ellipse's axes. The height must be exactly zero on the rim, so that the
  // surface meets the ground without a step.
  for (const Vec2 edge : {Vec2{52.0, 39.5}, Vec2{47.0, 39.5}, Vec2{49.5, 40.875}, Vec2{49.5, 38.125}})
    EXPECT_EQ(rocks.height_at(edge), 0.0) << edge.x << "," << edge.y;
  EXPECT_GT(rocks.height_at({51.99, 39.5}), 0.0);
  EXPECT_EQ(rocks.height_at({10, 10}), 0.0);

  levels::LevelWorld clear_only;
  add(clear_only, object_of("rock_flat", "clear", {50, 40}, 5.0));
  EXPECT_EQ(levels::RockSurfaces(clear_only, {{"rock_flat", dir / "clear.png"}}).height_at({50, 39.9}), 0.0);

  levels::LevelWorld unknown;
  add(unknown, object_of("rock_large", "x", {50, 40}, 5.0));
  levels::RockSurfaces missing(unknown, {});
  // Constructing with no paths is fine; the missing entry comes up when the artwork is asked for,
  // so callers wanting early errors have to call preload.
  EXPECT_THROW(missing.preload(), CollisionShapeError);
}

// ================================================================ real artwork

TEST(CollisionShapes, RealArtworkGivesUsableFootprints) {
  const levels::ArtworkPaths paths = levels::collision_artwork_paths();
  for (const char* kind : {"hill_small", "hill_large", "blocked_crater_crater_test", "blocked_crater_crater_mini",
                           "debris", "rock_small"})
    if (!std::filesystem::is_regular_file(paths.at(kind))) GTEST_SKIP() << "no generated artwork at " << paths.at(kind);

  levels::LevelWorld world;
  const auto hill = add(world, object_of("hill_small", "h", {20, 20}, 3.0, {0.5, 1.0}, {.back_height = 2.0}));
  add(world, object_of("hill_large", "H", {60, 20}, 5.0, {0.5, 1.0}, {.back_height = 3.0}));
  add(world, object_of("blocked_crater_crater_test", "c", {20, 60}, 10.0, {0.5, 1.0}, {.back_height = 8.0}));
  add(world, object_of("blocked_crater_crater_mini", "m", {60, 60}, 5.0, {0.5, 1.0}, {.back_height = 4.0}));
  const auto debris = add(world, object_of("debris", "d", {90, 90}, 1.75, {0.5, 0.75}));
  add(world, object_of("rock_small", "r", {90, 20}, 0.9));

  const auto hills = levels::load_hill_shapes(world, paths);
  ASSERT_EQ(hills.size(), 4u);
  for (const auto& [id, shape] : hills) {
    // The number of columns depends on the generated pictures, so this checks an upper bound
    // instead of an exact count.
    EXPECT_LE(shape->front().size(), 193u) << id;
    EXPECT_EQ(shape->vertices().size(), shape->front().size() + 49) << id;
  }
  // Just north of the front's middle is blocked, well south of it is free.
  const auto& small = *hills.at("h");
  const double front_y = *small.front_y_at(20.0);
  EXPECT_TRUE(small.hits_disk({20.0, front_y - 0.3}, 0.1));
  // The front's southernmost point is at the object's y of 20, so a disk of radius 0.45 centred at
  // 20.5 keeps 0.05 clear whatever the picture looks like.
  EXPECT_FALSE(small.hits_disk({20.0, 20.5}, 0.45));  // the front never reaches south of y
  EXPECT_EQ(hill->hill_shape, hills.at("h"));

  const auto debris_shapes = levels::load_debris_shapes(world, paths.at("debris"));
  ASSERT_EQ(debris_shapes.size(), 1u);
  EXPECT_EQ(debris->hill_shape, debris->debris_shape);
  // A single solid pixel already has four edges, so more than four means a real contour was read.
  EXPECT_GT(debris_shapes.at("d")->edges().size(), 4u);

  levels::RockSurfaces rocks(world, paths);
  rocks.preload();
  EXPECT_EQ(rocks.height_at({0, 0}), 0.0);
}
