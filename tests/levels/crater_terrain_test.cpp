// Crater terrain: the ring nesting proof and its messages, the height at the
// floor, rim and outside, containment, ring outlines and the mesh.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include "levels/crater_terrain.hpp"
#include "levels/level_world.hpp"
#include "platform/json.hpp"

using levels::Ellipse;
using levels::Terrain;
using levels::TerrainError;

namespace {

using Rings = std::map<std::string, Ellipse>;

// Off-centre rings, so a mix-up of crater position and ring centre shows.
Rings offset_rings() {
  // All three centres differ, yet the rings stay nested: the floor spans y from -1.5 to 2.5 inside
  // the rim's -4 to 4, and the outer ring spans x from -7.5 to 8.5 around the rim's -5 to 5. The
  // expected heights and edges below are worked out from these numbers, so a change here moves
  // them too.
  return {{"inner", Ellipse(0.0, 0.5, 3.0, 2.0)}, {"rim", Ellipse(0.0, 0.0, 5.0, 4.0)}, {"outer", Ellipse(0.5, 0.0, 8.0, 6.0)}};
}

// Turns the constructor's outcome into text so that one table can hold both good and bad input: a
// TerrainError gives its message, a finished construction falls through to the last return. An
// exception of another type passes through and fails the test.
std::string construction_error(const Rings& rings, double rim_height = 0.7, double bowl_depth = 0.4) {
  try {
    Terrain terrain(rings, rim_height, bowl_depth);
  } catch (const TerrainError& e) {
    return e.what();
  }
  return "";
}

std::string ellipse_error(double dx, double dy, double rx, double ry) {
  try {
    Ellipse e(dx, dy, rx, ry);
  } catch (const TerrainError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(TerrainConstruction, RefusesBadRingsWithTheirMessages) {
  // Concentric rings with clear room between them; each refused case below alters one ring or one
  // number, so its message points at a single cause. For example, the floor pushed 2.5 along y
  // with a y radius of 2 reaches 4.5, past the rim's 4.
  const Ellipse inner(0, 0, 3, 2), rim(0, 0, 5, 4), outer(0, 0, 8, 6);
  const char* floor_in_rim = "Дно должно оставаться внутри «Вал» с небольшим зазором";
  const char* rim_in_outer = "Вал должно оставаться внутри «Внешний склон» с небольшим зазором";
  // NaN compares false with everything, so a plain test for a value below zero would let it
  // through; it needs a case of its own.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    Rings rings;
    double rim_height, bowl_depth;
    std::string message;
  } cases[] = {
      {"nested rings", {{"inner", inner}, {"rim", rim}, {"outer", outer}}, 0.7, 0.4, ""},
      {"flat crater", {{"inner", inner}, {"rim", rim}, {"outer", outer}}, 0.0, 0.0, ""},
      {"rim missing", {{"inner", inner}, {"outer", outer}}, 0.7, 0.4, "Нужны три кольца: inner, rim, outer"},
      {"fourth ring", {{"inner", inner}, {"rim", rim}, {"outer", outer}, {"apron", outer}}, 0.7, 0.4,
       "Нужны три кольца: inner, rim, outer"},
      {"negative rim height", {{"inner", inner}, {"rim", rim}, {"outer", outer}}, -0.1, 0.4,
       "Высота и глубина должны быть неотрицательными"},
      {"bowl depth not a number", {{"inner", inner}, {"rim", rim}, {"outer", outer}}, 0.7, nan,
       "Высота и глубина должны быть неотрицательными"},
      {"infinite rim height", {{"inner", inner}, {"rim", rim}, {"outer", outer}}, INFINITY, 0.4,
       "Высота и глубина должны быть неотрицательными"},
      {"floor as wide as the rim", {{"inner", Ellipse(0, 0, 5, 2)}, {"rim", rim}, {"outer", outer}}, 0.7, 0.4,
       floor_in_rim},
      // Touches the rim at (5, 0) only, and is inside everywhere else.
      {"floor touching the rim at one point", {{"inner", Ellipse(1, 0, 4, 2)}, {"rim", rim}, {"outer", outer}}, 0.7,
       0.4, floor_in_rim},
      // Inside by less than the gap two samples can hide.
      {"floor inside by a hair", {{"inner", Ellipse(0, 0, 4.999, 2)}, {"rim", rim}, {"outer", outer}}, 0.7, 0.4,
       floor_in_rim},
      {"floor inside with a margin", {{"inner", Ellipse(0, 0, 4.9, 2)}, {"rim", rim}, {"outer", outer}}, 0.7, 0.4, ""},
      {"floor pushed through the rim", {{"inner", Ellipse(0, 2.5, 3, 2)}, {"rim", rim}, {"outer", outer}}, 0.7, 0.4,
       floor_in_rim},
      {"rim beyond the outer slope", {{"inner", inner}, {"rim", rim}, {"outer", Ellipse(0, 0, 8, 4)}}, 0.7, 0.4,
       rim_in_outer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(construction_error(c.rings, c.rim_height, c.bowl_depth), c.message);
  }
}

TEST(TerrainConstruction, RingsNeedFiniteValuesAndPositiveRadii) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double dx, dy, rx, ry;
    std::string message;
  } cases[] = {
      {0, 0, 1, 1, ""},
      {nan, 0, 1, 1, "Параметры кольца должны быть конечными числами"},
      {0, INFINITY, 1, 1, "Параметры кольца должны быть конечными числами"},
      {0, 0, INFINITY, 1, "Параметры кольца должны быть конечными числами"},
      {0, 0, 0, 1, "Радиусы кольца должны быть положительными"},
      {0, 0, 1, -2, "Радиусы кольца должны быть положительными"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.rx << " " << c.ry);
    EXPECT_EQ(ellipse_error(c.dx, c.dy, c.rx, c.ry), c.message);
  }
}

TEST(TerrainHeight, FloorRimAndOutside) {
  const Terrain t(offset_rings(), 0.7, 0.4);
  EXPECT_DOUBLE_EQ(t.height(0.0, 0.0), -0.4);  // floor
  // Measured from the floor's own centre at y = 0.5 this is 1.9 / 2 = 0.95 radii out, still on the
  // floor. Measured from the crater position it would be 2.4 / 2 = 1.2 and count as slope.
  EXPECT_DOUBLE_EQ(t.height(0.0, 2.4), -0.4);  // floor, near its offset southern edge
  // Every point of the crest, the floor's edge and the outer ring.
  for (int i = 0; i < 16; ++i) {
    const double a = 2 * std::numbers::pi * i / 16;
    SCOPED_TRACE(i);
    const Vec2 crest = t.rim().point(a), edge = t.inner().point(a), foot = t.outer().point(a);
    EXPECT_NEAR(t.height(crest.x, crest.y), 0.7, 1e-9);
    EXPECT_NEAR(t.height(edge.x, edge.y), -0.4, 1e-9);
    EXPECT_EQ(t.height(foot.x, foot.y), 0.0);
    EXPECT_EQ(t.height(foot.x * 1.5, foot.y * 1.5), 0.0);
  }
  // Between the rings the slopes climb and fall monotonically.
  double previous = -0.4;
  for (double x = 3.0; x <= 5.0; x += 0.25) {
    // y slides from 0.5 to 0 while x goes from 3 to 5, so the walk runs straight from the floor's
    // east end (3, 0.5) to the rim's east end (5, 0); at x = 4 it is at y = 0.25. The step of 0.25
    // is exact in binary, so the loop does reach both ends.
    const double h = t.height(x, 0.5 * (1 - (x - 3) / 2));
    EXPECT_GE(h, previous - 1e-12) << x;
    previous = h;
  }
  previous = 0.7;
  for (double x = 5.0; x <= 8.5; x += 0.25) {
    const double h = t.height(x, 0.0);
    EXPECT_LE(h, previous + 1e-12) << x;
    EXPECT_GE(h, 0.0) << x;
    previous = h;
  }
}

TEST(TerrainHeight, WorldPointsAreTakenRelativeToTheCraterPosition) {
  const Terrain t(offset_rings(), 0.7, 0.4);
  const Vec2 origin{40.0, 30.0};
  EXPECT_DOUBLE_EQ(t.world_height(origin, origin), -0.4);
  EXPECT_NEAR(t.world_height(origin, {45.0, 30.0}), 0.7, 1e-9);
  EXPECT_EQ(t.world_height(origin, {5.0, 0.0}), 0.0);  // the crest's offset, not a world point on the crater
}

TEST(TerrainContains, StrictlyInsideTheOuterRing) {
  const Terrain t(offset_rings(), 0.7, 0.4);
  const Vec2 origin{40.0, 30.0};
  EXPECT_TRUE(t.contains(origin, origin));
  // 8.4 m east of the crater position is 7.9 m from the ring's centre, 7.9 / 8 = 0.9875 radii; 8.5
  // m gives exactly 1, which no longer counts as inside.
  EXPECT_TRUE(t.contains(origin, {48.4, 30.0}));
  EXPECT_FALSE(t.contains(origin, {48.5, 30.0}));  // on the outer ring (its centre is 0.5 east)
  EXPECT_FALSE(t.contains(origin, {40.5, 36.0}));  // on it, southwards
  EXPECT_FALSE(t.contains(origin, {49.0, 30.0}));
  EXPECT_FALSE(t.contains(origin, {8.0, 0.0}));
}

TEST(TerrainPoints, RingOutlinesInWorldMetresAtTheRingHeights) {
  const Terrain t(offset_rings(), 0.7, 0.4);
  const Vec2 origin{40.0, 30.0};
  const struct {
    const char* ring;
    double z;
  } cases[] = {{"inner", -0.4}, {"rim", 0.7}, {"outer", 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ring);
    const auto points = t.points(origin, c.ring);
    ASSERT_EQ(points.size(), 96u);
    const Ellipse& e = t.ring(c.ring);
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Sample i sits at i/96 of a full turn, so the outline ends one step before its start and
      // does not repeat the first point.
      const Vec2 expected = e.point(2 * std::numbers::pi * static_cast<double>(i) / 96);
      EXPECT_NEAR(points[i].x, origin.x + expected.x, 1e-12);
      EXPECT_NEAR(points[i].y, origin.y + expected.y, 1e-12);
      EXPECT_EQ(points[i].z, c.z);
    }
  }
  EXPECT_EQ(t.points(origin, "rim", 7).size(), 7u);
}

TEST(TerrainMesh, RingsOfVerticesFromTheFloorCentreOutAndClosedStrips) {
  const Terrain t(offset_rings(), 0.7, 0.4);
  const Vec2 origin{40.0, 30.0};
  // Below the minimum resolution: built with 24 segments and 3 steps.
  const auto mesh = t.mesh(origin, 10, 2);
  // One ring for the floor's edge, then 3 steps up to the rim and 3 down to the outer ring, 7 in
  // all. With the centre that makes 1 + 7 × 24 = 169 vertices, and 24 + 6 × 48 = 312 triangles.
  const int segments = 24, rings = 1 + 2 * 3;
  ASSERT_EQ(mesh.vertices.size(), static_cast<std::size_t>(1 + rings * segments));
  EXPECT_EQ(mesh.triangles.size(), static_cast<std::size_t>(segments + (rings - 1) * 2 * segments));

  EXPECT_DOUBLE_EQ(mesh.vertices[0].x, 40.0);  // floor centre
  EXPECT_DOUBLE_EQ(mesh.vertices[0].y, 30.5);
  EXPECT_DOUBLE_EQ(mesh.vertices[0].z, -0.4);
  for (int i = 0; i < segments; ++i) {
    SCOPED_TRACE(i);
    const auto& first = mesh.vertices[static_cast<std::size_t>(1 + i)];
    // Vertex 0 is the centre and each ring takes 24 slots, so ring k starts at 1 + 24k: the crest
    // is ring 3 from 73 on, the last is ring 6 from 145 on.
    const auto& crest = mesh.vertices[static_cast<std::size_t>(1 + 3 * segments + i)];
    const auto& last = mesh.vertices[static_cast<std::size_t>(1 + (rings - 1) * segments + i)];
    EXPECT_NEAR(t.inner().norm(first.x - origin.x, first.y - origin.y), 1.0, 1e-9);
    EXPECT_NEAR(first.z, -0.4, 1e-9);
    EXPECT_NEAR(t.rim().norm(crest.x - origin.x, crest.y - origin.y), 1.0, 1e-9);
    EXPECT_NEAR(crest.z, 0.7, 1e-9);
    EXPECT_NEAR(t.outer().norm(last.x - origin.x, last.y - origin.y), 1.0, 1e-9);
    EXPECT_EQ(last.z, 0.0);
  }
  // Each triangle joins the centre to the first ring or two neighbouring
  // rings, and every edge between rings is shared by exactly two triangles
  // except on the outer boundary, so the surface has no holes.
  std::map<std::pair<int, int>, int> edges;
  for (const auto& tri : mesh.triangles) {
    std::set<int> distinct(tri.begin(), tri.end());
    ASSERT_EQ(distinct.size(), 3u);
    for (int v : tri) ASSERT_LT(v, static_cast<int>(mesh.vertices.size()));
    for (int e = 0; e < 3; ++e) {
      const int a = tri[static_cast<std::size_t>(e)], b = tri[static_cast<std::size_t>((e + 1) % 3)];
      // The smaller index comes first in the key, so an edge walked one way by a triangle and the
      // other way by its neighbour lands in the same counter.
      ++edges[{std::min(a, b), std::max(a, b)}];
    }
  }
  int boundary = 0;
  for (const auto& [edge, count] : edges) {
    EXPECT_LE(count, 2);
    if (count == 1) {
      ++boundary;
      // edge.first is the smaller index, so once it reaches 145 both ends lie on the outermost
      // ring.
      EXPECT_GE(edge.first, 1 + (rings - 1) * segments) << "open edge inside the mesh";
    }
  }
  EXPECT_EQ(boundary, segments);
}

TEST(TerrainMesh, ToDictListsTheRingsInOrder) {
  const Terrain t(offset_rings(), 0.7, 0.4);
  const auto dict = t.to_dict();
  std::vector<std::string> keys;
  // Alphabetical order would be inner, outer, rim, which is also how the Rings map iterates, so
  // the expected order can't come from sorted keys.
  for (const auto& [key, value] : dict.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"inner", "rim", "outer"}));
  EXPECT_EQ(dict["inner"], (platform::Json{{"dx", 0.0}, {"dy", 0.5}, {"rx", 3.0}, {"ry", 2.0}}));
}

TEST(TerrainCampaign, WalkableCratersOfTheCampaignNestProperly) {
  const auto level = levels::load_level("maps/campaign.level.json");
  const auto world = levels::build_level_world(level);
  // Without this the loop would pass on a level that yields no craters.
  ASSERT_FALSE(world.crater_records.empty());
  for (const auto& crater : world.crater_records) {
    SCOPED_TRACE(crater->object_id());
    // The ring proof runs while the terrain is built, so a crater with badly nested rings throws
    // here.
    EXPECT_NO_THROW(Terrain::from_crater(*crater));
  }
}
