/*
 * Exercises the fissure code from its geometry up to a whole level. A GroundTransform places a
 * picture on the ground, a HazardMask says which cells of the picture are dangerous, and a
 * MaskHazard joins the two to answer segment and disk queries. Small masks drawn as text and laid
 * on whole metres let the expected answers be worked out by hand. The level tests write PNG files
 * into a temporary data root, add fissure records to a level world and then construct
 * LevelFissures, which needs both in place.
 */
#include "levels/fissure_hazards.hpp"

#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "support/error_text.hpp"
#include "support/image_files.hpp"

using levels::Assets;
using levels::FissureEntry;
using levels::FissureError;
using levels::GroundQuad;
using levels::GroundTransform;
using levels::HazardMask;
using levels::MaskHazard;
using testing::HasSubstr;
using test_support::error_of;

namespace fs = std::filesystem;

namespace {

// Masks drawn as text: '#' dangerous, anything else safe; first string = row 0.
HazardMask mask_of(std::initializer_list<std::string_view> rows) {
  // The first string fixes the width, so there must be at least one and the others must not be
  // shorter than it. The comparison with '#' stores 1 or 0 in the cell.
  HazardMask mask(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()));
  int y = 0;
  for (std::string_view row : rows) {
    for (int x = 0; x < mask.width; ++x) mask.at(x, y) = row[static_cast<std::size_t>(x)] == '#';
    ++y;
  }
  return mask;
}

std::vector<std::string> rows_of(const HazardMask& mask) {
  std::vector<std::string> rows;
  for (int y = 0; y < mask.height; ++y) {
    std::string row;
    for (int x = 0; x < mask.width; ++x) row += mask.at(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// A hazard whose cells are 1 m squares lying exactly on world coordinates:
// cell (i, j) covers [i, i + 1] × [j, j + 1].
MaskHazard unit_hazard(HazardMask mask, const std::string& label = "fissure") {
  // A ground size equal to the cell count makes each cell 1 m, and placing the centre at half that
  // size puts the top-left corner at (0, 0): a 4 × 3 mask is centred on (2, 1.5). The size is
  // taken before the mask is moved away.
  const Vec2 size{double(mask.width), double(mask.height)};
  return MaskHazard(GroundTransform(size * 0.5, size, {0.5, 0.5}, 0.0, false, false),
                    std::make_shared<const HazardMask>(std::move(mask)), label);
}


}  // namespace

// ---------------------------------------------------------------------------
// Ground transform and quads

TEST(GroundTransform, QuadCornersMapBackToTheirTextureCoordinates) {
  struct Case {
    double rotation;
    bool flip_x, flip_y;
    Vec2 anchor;
  };
  const Case cases[] = {{0.0, false, false, {0.5, 0.5}},  {90.0, false, false, {0.5, 0.5}},
                        {33.0, true, false, {0.5, 0.5}},  {-120.0, false, true, {0.2, 0.9}},
                        {250.0, true, true, {0.0, 1.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    const GroundTransform t({40.0, 30.0}, {12.0, 5.0}, c.anchor, c.rotation, c.flip_x, c.flip_y);
    // Each vertex is x, y, z, u, v. Feeding x and y back through world_to_uv must return the
    // stored u and v, so the forward and the inverse mapping are held to each other for every mix
    // of rotation, flip and anchor in the table.
    const GroundQuad quad = t.packed_quad();
    ASSERT_EQ(quad.vertices.size(), 4u);
    for (const auto& v : quad.vertices) {
      EXPECT_EQ(v[2], 0.0);
      const Vec2 uv = t.world_to_uv({v[0], v[1]});
      EXPECT_NEAR(uv.x, v[3], 1e-12);
      EXPECT_NEAR(uv.y, v[4], 1e-12);
    }
    // The anchor point of the picture stands at the position.
    const Vec2 at_position = t.world_to_uv({40.0, 30.0});
    // Flipping mirrors the picture but the anchor keeps its place within the rectangle, so the
    // texture coordinate found there is mirrored: with flip_y an anchor y of 0.9 reads as 1 - 0.9
    // = 0.1.
    EXPECT_NEAR(at_position.x, c.flip_x ? 1.0 - c.anchor.x : c.anchor.x, 1e-12);
    EXPECT_NEAR(at_position.y, c.flip_y ? 1.0 - c.anchor.y : c.anchor.y, 1e-12);
    EXPECT_EQ(quad.faces, (std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 3}}));
  }
}

TEST(GroundTransform, RotationTurnsTheTextureXAxisTowardSouth) {
  // Unflipped corners go (0,0), (1,0), (1,1), (0,1); a quarter turn puts the
  // picture's top-left corner at the north-east of the position.
  const GroundTransform t({100.0, 100.0}, {90.0, 16.0}, {0.5, 0.5}, 90.0, false, false);
  const GroundQuad quad = t.packed_quad();
  // The top-left corner starts 45 m west and 8 m north of the centre, an offset of (-45, -8). A
  // quarter turn takes (x, y) to (-y, x), here (8, -45), which lands at (108, 55). The opposite
  // corner ends at (92, 145). The tolerance is there because the cosine of 90 degrees does not
  // come out as exactly zero in floating point.
  EXPECT_NEAR(quad.vertices[0][0], 108.0, 1e-9);
  EXPECT_NEAR(quad.vertices[0][1], 55.0, 1e-9);
  EXPECT_NEAR(quad.vertices[2][0], 92.0, 1e-9);
  EXPECT_NEAR(quad.vertices[2][1], 145.0, 1e-9);
  const Vec2 east = t.world_to_uv({100.0, 110.0});  // 10 m along the turned x axis
  EXPECT_NEAR(east.x, 0.5 + 10.0 / 90.0, 1e-12);
  EXPECT_NEAR(east.y, 0.5, 1e-12);
}

TEST(GroundTransform, RefusesBadValues) {
  const double nan = std::nan("");
  struct Case {
    Vec2 position, size, anchor;
    double rotation;
    const char* message;
  };
  const Case cases[] = {
      {{nan, 0.0}, {1.0, 1.0}, {0.5, 0.5}, 0.0, "Non-finite ground transform"},
      {{0.0, 0.0}, {1.0, INFINITY}, {0.5, 0.5}, 0.0, "Non-finite ground transform"},
      {{0.0, 0.0}, {1.0, 1.0}, {0.5, 0.5}, nan, "Non-finite ground transform"},
      {{0.0, 0.0}, {0.0, 1.0}, {0.5, 0.5}, 0.0, "Ground size must be positive"},
      {{0.0, 0.0}, {1.0, -2.0}, {0.5, 0.5}, 0.0, "Ground size must be positive"},
      {{0.0, 0.0}, {1.0, 1.0}, {1.01, 0.5}, 0.0, "Invalid anchor"},
      {{0.0, 0.0}, {1.0, 1.0}, {0.5, -0.01}, 0.0, "Invalid anchor"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_of([&] { GroundTransform(c.position, c.size, c.anchor, c.rotation, false, false); }), c.message);
}

TEST(FissureClip, QuadCrossingTheWorldEdgeKeepsOnlyTheInsidePart) {
  // 4 × 2 m picture from x = -1 to 3, cut by the west edge a quarter across.
  const GroundTransform t({1.0, 5.0}, {4.0, 2.0}, {0.5, 0.5}, 0.0, false, false);
  const GroundQuad quad = levels::clipped_ground_quad(t, {10.0, 10.0});
  ASSERT_EQ(quad.vertices.size(), 4u);
  EXPECT_EQ(quad.faces, (std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 3}}));
  double area = 0.0;
  int on_edge = 0;
  for (std::size_t i = 0; i < quad.vertices.size(); ++i) {
    const auto& p = quad.vertices[i];
    const auto& q = quad.vertices[(i + 1) % quad.vertices.size()];
    // Shoelace sum, twice the signed area. Its sign depends on the winding, hence the fabs below;
    // the visible part is 3 × 2 m, so half the sum must be 6.
    area += p[0] * q[1] - q[0] * p[1];
    EXPECT_GE(p[0], 0.0);
    // Texture coordinates are interpolated with the position.
    if (p[0] == 0.0) {
      ++on_edge;
      // The cut lies 1 m into a 4 m wide picture, so u there is 1/4. Leaving u at 0 would squeeze
      // the whole picture into the visible part.
      EXPECT_DOUBLE_EQ(p[3], 0.25);
    }
  }
  EXPECT_EQ(on_edge, 2);
  EXPECT_DOUBLE_EQ(std::fabs(area) / 2.0, 6.0);
}

TEST(FissureClip, RotatedQuadOverACornerBecomesAFanInsideTheWorld) {
  const GroundTransform t({1.0, 1.0}, {6.0, 3.0}, {0.5, 0.5}, 30.0, true, false);
  const GroundQuad quad = levels::clipped_ground_quad(t, {20.0, 20.0});
  ASSERT_GE(quad.vertices.size(), 3u);
  ASSERT_EQ(quad.faces.size(), quad.vertices.size() - 2);
  for (std::size_t i = 0; i < quad.faces.size(); ++i)
    EXPECT_EQ(quad.faces[i], (std::array<int, 3>{0, int(i) + 1, int(i) + 2}));
  for (const auto& v : quad.vertices) {
    EXPECT_GE(v[0], -1e-12);
    EXPECT_GE(v[1], -1e-12);
    const Vec2 uv = t.world_to_uv({v[0], v[1]});
    // New corners made by the cut get interpolated coordinates. As the mapping from ground to
    // picture is affine, these must equal a direct lookup at the same spot, up to rounding.
    EXPECT_NEAR(uv.x, v[3], 1e-9);
    EXPECT_NEAR(uv.y, v[4], 1e-9);
  }
}

TEST(FissureClip, QuadOutsideTheWorldVanishes) {
  const GroundTransform t({-10.0, 5.0}, {4.0, 2.0}, {0.5, 0.5}, 0.0, false, false);
  const GroundQuad quad = levels::clipped_ground_quad(t, {10.0, 10.0});
  EXPECT_TRUE(quad.vertices.empty());
  EXPECT_TRUE(quad.faces.empty());
}

// ---------------------------------------------------------------------------
// Dilation

TEST(FissureDilation, GrowsByWorldDistanceBetweenCellCentres) {
  struct Case {
    const char* name;
    Vec2 ground;  // for the 5 × 5 mask below
    double distance;
    std::vector<std::string> expected;
  };
  // One cell in the middle, so the result shows the shape of the reach. Cell size is ground
  // divided by 5: 0.5 × 1.0 m gives cells of 0.1 × 0.2 m. At 0.2 on square cells two steps
  // straight count, as the limit is inclusive, while one across and two along is 0.224 m away and
  // stays out.
  const HazardMask centre = mask_of({".....", ".....", "..#..", ".....", "....."});
  const Case cases[] = {
      // 0.1 m squares: axis neighbours at 0.1 m, diagonals at 0.141 m and
      // two steps at 0.2 m stay out although the search reaches two cells.
      {"square 0.12", {0.5, 0.5}, 0.12, {".....", "..#..", ".###.", "..#..", "....."}},
      {"square 0.15", {0.5, 0.5}, 0.15, {".....", ".###.", ".###.", ".###.", "....."}},
      {"square 0.2", {0.5, 0.5}, 0.2, {"..#..", ".###.", "#####", ".###.", "..#.."}},
      // 0.1 × 0.2 m cells: the row above is 0.2 m away.
      {"tall 0.12", {0.5, 1.0}, 0.12, {".....", ".....", ".###.", ".....", "....."}},
      {"tall 0.2", {0.5, 1.0}, 0.2, {".....", "..#..", "#####", "..#..", "....."}},
      {"zero", {0.5, 0.5}, 0.0, {".....", ".....", "..#..", ".....", "....."}},
      {"negative", {0.5, 0.5}, -1.0, {".....", ".....", "..#..", ".....", "....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rows_of(levels::dilate_world(centre, c.ground, c.distance)), c.expected);
  }
}

TEST(FissureDilation, StopsAtTheMaskEdgesWithoutWrapping) {
  // Two opposite corners with 0.1 m cells. A neighbour search that wrapped round would also mark
  // (0, 0) and (4, 2), the corners left safe in the expected picture.
  const HazardMask corner = mask_of({"....#", ".....", "#...."});
  EXPECT_EQ(rows_of(levels::dilate_world(corner, {0.5, 0.3}, 0.12)),
            (std::vector<std::string>{"...##", "#...#", "##..."}));
}

// ---------------------------------------------------------------------------
// Segment walk

TEST(MaskHazardSegment, HitsWhereTheSegmentEntersDanger) {
  struct Case {
    const char* name;
    Vec2 start, end;
    std::optional<double> t;
  };
  // Dangerous cells: (2, 0) and (3, 2); the rest is safe.
  const MaskHazard hazard = unit_hazard(mask_of({"..#.", "....", "...#"}), "Rift");
  // t is the fraction of the way from start to end, and each cell is 1 m, so going from x = 0.5 to
  // 2.5 reaches the cell edge at 2 after 1.5 / 2 = 0.75. From outside, -2 to 4 reaches x = 3 after
  // 5 / 6. Starting on danger gives 0, even for a segment of no length.
  const Case cases[] = {
      {"outside the rectangle", {-5.0, -5.0}, {-1.0, 10.0}, std::nullopt},
      {"crosses only safe cells", {0.5, 1.5}, {3.5, 1.5}, std::nullopt},
      {"zero length on a safe cell", {1.5, 0.5}, {1.5, 0.5}, std::nullopt},
      {"zero length on a dangerous cell", {2.5, 0.5}, {2.5, 0.5}, 0.0},
      {"starts in danger", {2.5, 0.5}, {0.5, 0.5}, 0.0},
      {"eastward into (2, 0)", {0.5, 0.5}, {2.5, 0.5}, 0.75},
      {"westward into (2, 0)", {3.5, 0.5}, {1.5, 0.5}, 0.25},
      {"southward into (3, 2)", {3.5, 0.5}, {3.5, 2.5}, 0.75},
      {"from outside the grid", {-2.0, 2.5}, {4.0, 2.5}, 5.0 / 6.0},
      {"stops short of danger", {0.5, 0.5}, {1.9, 0.5}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = hazard.hit_segment(c.start, c.end);
    ASSERT_EQ(hit.has_value(), c.t.has_value());
    if (!hit) continue;
    EXPECT_DOUBLE_EQ(hit->t, *c.t);
    EXPECT_EQ(hit->label, "Rift");
    const Vec2 expected = c.start + (c.end - c.start) * *c.t;
    EXPECT_DOUBLE_EQ(hit->point.x, expected.x);
    EXPECT_DOUBLE_EQ(hit->point.y, expected.y);
  }
}

TEST(MaskHazardSegment, HitPointLiesOnTheDangerousCellBoundaryOfARotatedFissure) {
  // 8 × 4 cells of 0.5 m on a fissure turned by 30° and mirrored; column 5
  // is dangerous, so a segment along the picture's x axis stops on the line
  // u = 5/8 (mirrored: the boundary nearest the start).
  HazardMask mask(8, 4, 0);
  for (int y = 0; y < 4; ++y) mask.at(5, y) = 1;
  const GroundTransform t({20.0, 20.0}, {4.0, 2.0}, {0.5, 0.5}, 30.0, true, false);
  const MaskHazard hazard(t, std::make_shared<const HazardMask>(mask));
  const double c = std::cos(30.0 * M_PI / 180.0), s = std::sin(30.0 * M_PI / 180.0);
  // The picture's x axis in the world, mirrored: moving along -axis raises u.
  const Vec2 start{20.0 + 1.9 * c, 20.0 + 1.9 * s};
  const Vec2 end{20.0 - 1.9 * c, 20.0 - 1.9 * s};
  const auto hit = hazard.hit_segment(start, end);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->label, "fissure");
  EXPECT_NEAR(t.world_to_uv(hit->point).x * 8.0, 5.0, 1e-9);
  EXPECT_GT(hit->t, 0.0);
  EXPECT_LT(hit->t, 1.0);
}

TEST(MaskHazardSegment, CornerPassageTouchesADangerousSideCell) {
  // The segment runs from the centre of (0, 0) to the centre of (1, 1)
  // exactly through their shared corner (1, 1).
  struct Case {
    const char* name;
    HazardMask mask;
    std::optional<double> t;
  };
  // Cells are named by column and row, so the side cells are (1, 0) and (0, 1). The segment has no
  // length inside them, but touching the corner is enough: a walk that stepped straight from (0,
  // 0) to (1, 1) would slip between two dangerous cells.
  const Case cases[] = {
      {"east side cell dangerous", mask_of({".#", ".."}), 0.5},
      {"south side cell dangerous", mask_of({"..", "#."}), 0.5},
      {"both side cells safe", mask_of({"..", ".."}), std::nullopt},
      {"diagonal cell dangerous", mask_of({"..", ".#"}), 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto hit = unit_hazard(c.mask).hit_segment({0.5, 0.5}, {1.5, 1.5});
    ASSERT_EQ(hit.has_value(), c.t.has_value());
    if (!hit) continue;
    EXPECT_DOUBLE_EQ(hit->t, *c.t);
    EXPECT_DOUBLE_EQ(hit->point.x, 1.0);
    EXPECT_DOUBLE_EQ(hit->point.y, 1.0);
  }
}

TEST(MaskHazardSegment, SegmentBoxClipsToTheGrid) {
  struct Case {
    Vec2 a, b;
    std::optional<std::pair<double, double>> range;
  };
  // The box runs from 0 to 2 on both axes and the result is the part of the segment inside it, as
  // fractions. From x = -1 to 3 the box is entered after 1/4 and left after 3/4. A single point
  // has no direction, so inside the box it gives the whole range 0 to 1.
  const Case cases[] = {
      {{-1.0, 1.0}, {3.0, 1.0}, std::pair{0.25, 0.75}},
      {{1.0, 1.0}, {1.0, 1.0}, std::pair{0.0, 1.0}},
      {{1.0, 3.0}, {1.0, 3.0}, std::nullopt},
      {{-1.0, -1.0}, {-0.5, 3.0}, std::nullopt},
      {{2.0, 3.0}, {2.0, -1.0}, std::pair{0.25, 0.75}},
  };
  for (const Case& c : cases) EXPECT_EQ(levels::segment_box(c.a, c.b, 2.0, 2.0), c.range);
}

TEST(MaskHazardSegment, FirstHitOverOverlappingFissuresIsTheEarliest) {
  // Listed first but further along the path.
  const MaskHazard far = unit_hazard(mask_of({"......##.."}), "Far rift");
  const MaskHazard near = unit_hazard(mask_of({"...##....."}), "Near rift");
  const MaskHazard twin = unit_hazard(mask_of({"...##....."}), "Twin rift");

  // A search that returned the first fissure with any hit would answer "Far rift", which is
  // entered at x = 6, after 5.5 / 9; the list has to be scanned to its end to find the smaller 2.5
  // / 9.
  const std::vector<MaskHazard> list{far, near, twin};
  const auto hit = levels::first_hit(list, {0.5, 0.5}, {9.5, 0.5});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->label, "Near rift");  // equal t: the earlier in the list
  EXPECT_DOUBLE_EQ(hit->t, 2.5 / 9.0);
  EXPECT_DOUBLE_EQ(hit->point.x, 3.0);

  const std::vector<MaskHazard> far_only{far};
  EXPECT_EQ(levels::first_hit(far_only, {0.5, 0.5}, {9.5, 0.5})->label, "Far rift");
  EXPECT_FALSE(levels::first_hit(list, {0.5, 0.5}, {2.5, 0.5}));
  EXPECT_FALSE(levels::first_hit({}, {0.5, 0.5}, {9.5, 0.5}));
}

TEST(MaskHazardSegment, EmptyMaskIsRefused) {
  const GroundTransform t({0.0, 0.0}, {1.0, 1.0}, {0.5, 0.5}, 0.0, false, false);
  EXPECT_EQ(error_of([&] { MaskHazard(t, std::make_shared<const HazardMask>(0, 3)); }), "Empty mask dimensions");
  EXPECT_EQ(error_of([&] { MaskHazard(t, nullptr); }), "Empty mask dimensions");
}

// ---------------------------------------------------------------------------
// Disk test

TEST(MaskHazardDisk, TouchingCounts) {
  // The only dangerous cell covers [2, 3] × [1, 2].
  const MaskHazard hazard = unit_hazard(mask_of({"....", "..#.", "....", "...."}));
  struct Case {
    const char* name;
    Vec2 centre;
    double radius;
    bool hits;
  };
  // The corner case is built on a 3-4-5 triangle: from (1.625, 2.5) to the cell corner (2, 2) it
  // is 0.375 across and 0.5 up, exactly 0.625. Contact is allowed a slack of 1e-6 m, far less than
  // the 0.0001 m by which the near misses fall short. At 1e300 squared distances would overflow,
  // and the answer still has to be a miss.
  const Case cases[] = {
      {"radius 0 inside", {2.5, 1.5}, 0.0, true},
      {"radius 0 on the edge", {2.0, 1.5}, 0.0, true},
      {"radius 0 within 1e-6", {2.0 - 0.9e-6, 1.5}, 0.0, true},
      {"radius 0 beyond 1e-6", {2.0 - 1.1e-6, 1.5}, 0.0, false},
      {"tangent from the west", {1.5, 1.5}, 0.5, true},
      {"just short from the west", {1.5, 1.5}, 0.4999, false},
      {"tangent to the corner", {1.625, 2.5}, 0.625, true},
      {"just short of the corner", {1.625, 2.5}, 0.6249, false},
      {"large disk from outside", {-3.0, -3.0}, 10.0, true},
      {"far away", {1e300, -1e300}, 1.0, false},
      {"safe cell far from danger", {0.5, 3.5}, 1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hazard.hits_disk(c.centre, c.radius), c.hits);
  }
}

TEST(MaskHazardDisk, RefusesBadArguments) {
  const HazardMask mask = mask_of({"#"});
  for (double radius : {-0.1, std::nan(""), HUGE_VAL})
    EXPECT_EQ(error_of([&] { levels::mask_hits_disk(mask, {0.5, 0.5}, {1.0, 1.0}, radius); }), "Invalid disk radius");
  EXPECT_EQ(error_of([&] { levels::mask_hits_disk(HazardMask(0, 2), {0.5, 0.5}, {1.0, 1.0}, 1.0); }),
            "Invalid mask dimensions");
  EXPECT_EQ(error_of([&] { levels::mask_hits_disk(mask, {0.5, 0.5}, {0.0, 1.0}, 1.0); }), "Invalid mask dimensions");
}

TEST(MaskHazardDisk, RowRunsGiveTheSameAnswerAsEveryCell) {
  // Ragged random masks with non-square cells; disks of every size from
  // inside, beside and outside the mask, centres on cell edges included.
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    const int w = 1 + static_cast<int>(random() % 23), h = 1 + static_cast<int>(random() % 17);
    HazardMask mask(w, h);
    // density is 1 to 4 and a cell is dangerous when a draw from 0 to 4 falls below it, so the
    // share of danger runs from about 20 to 80 percent and rows break into runs of many lengths.
    const unsigned density = 1 + random() % 4;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) mask.at(i, j) = random() % 5 < density;
    const levels::MaskRuns runs(mask);
    const Vec2 ground{0.5 + (random() % 100) / 10.0, 0.5 + (random() % 100) / 10.0};
    std::uniform_real_distribution<double> uv(-0.3, 1.3), radius(0.0, 3.0);
    for (int k = 0; k < 300; ++k) {
      Vec2 at{uv(random), uv(random)};
      // The draw from 0 to w includes both borders of the mask. On an edge two columns are equally
      // near, where rounding could make the two versions choose differently.
      if (k % 7 == 0) at.x = static_cast<double>(random() % (w + 1)) / w;  // on a cell edge
      const double r = k % 11 == 0 ? 0.0 : radius(random);
      ASSERT_EQ(levels::mask_hits_disk(mask, runs, at, ground, r), levels::mask_hits_disk(mask, at, ground, r))
          << "round " << round << " disk " << k;
    }
  }
}

TEST(MaskHazardDisk, QuarterTurnAndMirrorMoveTheDanger) {
  // Fully dangerous 90 × 16 m picture turned by 90°: 16 m wide, 90 m tall.
  HazardMask full(9, 2, 1);
  const MaskHazard turned(GroundTransform({100.0, 100.0}, {90.0, 16.0}, {0.5, 0.5}, 90.0, false, false),
                          std::make_shared<const HazardMask>(full));
  // Turned, the picture covers x from 92 to 108 and y from 55 to 145, so the probes sit 0.1 m
  // either side of its edges. Without the turn it would reach 45 m east and 8 m south, and (108.1,
  // 100) would be a hit.
  EXPECT_TRUE(turned.hits_disk({107.9, 100.0}, 0.0));
  EXPECT_FALSE(turned.hits_disk({108.1, 100.0}, 0.0));
  EXPECT_TRUE(turned.hits_disk({100.0, 144.9}, 0.0));
  EXPECT_FALSE(turned.hits_disk({100.0, 145.1}, 0.0));
  EXPECT_TRUE(turned.hits_disk({100.0, 55.1}, 0.0));

  // Danger in the picture's left quarter; mirrored it is the right quarter.
  const auto left = std::make_shared<const HazardMask>(mask_of({"#..."}));
  const Vec2 centre{2.0, 0.5}, size{4.0, 1.0};
  const MaskHazard plain(GroundTransform(centre, size, {0.5, 0.5}, 0.0, false, false), left);
  // Both hazards share one mask; the flip lives in the transform, so the mask data needs no
  // mirrored copy. The dangerous cell moves from x 0..1 to 3..4.
  const MaskHazard mirrored(GroundTransform(centre, size, {0.5, 0.5}, 0.0, true, false), left);
  EXPECT_TRUE(plain.hits_disk({0.5, 0.5}, 0.0));
  EXPECT_FALSE(plain.hits_disk({3.5, 0.5}, 0.0));
  EXPECT_FALSE(mirrored.hits_disk({0.5, 0.5}, 0.0));
  EXPECT_TRUE(mirrored.hits_disk({3.5, 0.5}, 0.0));
  const auto hit = mirrored.hit_segment({1.5, 0.5}, {3.5, 0.5});
  ASSERT_TRUE(hit);
  EXPECT_DOUBLE_EQ(hit->point.x, 3.0);
}

// ---------------------------------------------------------------------------
// Assets, layer and level

namespace {

using fixtures::picture;
using fixtures::save_png;
using fixtures::set_pixel;

// Red, green, blue, alpha. DUST is opaque and too bright to be dangerous, CRACK is opaque and
// dark, and CLEAR is fully transparent for the cropping and empty picture tests.
constexpr std::array<std::uint8_t, 4> DUST{150, 140, 130, 255};
constexpr std::array<std::uint8_t, 4> CRACK{20, 20, 30, 255};
constexpr std::array<std::uint8_t, 4> CLEAR{0, 0, 0, 0};

// A fresh data root per test with a catalogue over it.
class FissureLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes running side by side apart. Whatever
    // an earlier run with the same name left behind is deleted before the directory is made again.
    root = fs::temp_directory_path() /
           ("hollowmere-fissure-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    catalogue = std::make_unique<asset_paths::Catalogue>(root);
    world.width = 100.0;
    world.height = 80.0;
  }
  void TearDown() override { fs::remove_all(root); }

  void artwork(const std::string& key, const platform::Image& image) {
    save_png(image, catalogue->FISSURE_ARTWORKS.at(key));
  }

  void fissure(const std::string& label, Vec2 position, levels::Json extra = levels::Json::object()) {
    auto record = std::make_shared<levels::FissureObject>();
    record->id = levels::Json("id-" + label);
    record->label = levels::Json(label);
    record->type = levels::Json("fissure");
    record->position = levels::Json::array({position.x, position.y});
    // Keys left out keep the defaults of FissureObject. A key that is not in this list is dropped
    // without a word, so a new option needs its own line here.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
      if (it.key() == "artwork") record->artwork = it.value();
      if (it.key() == "size") record->size = it.value();
      if (it.key() == "rotation_degrees") record->rotation_degrees = it.value();
      if (it.key() == "flip_x") record->flip_x = it.value();
      if (it.key() == "crop_transparent") record->crop_transparent = it.value();
      if (it.key() == "clip_to_world") record->clip_to_world = it.value();
    }
    world.fissure_records.push_back(record);
  }

  fs::path root;
  std::unique_ptr<asset_paths::Catalogue> catalogue;
  levels::LevelWorld world;
};

}  // namespace

TEST_F(FissureLevelTest, OverlappingFissuresReportTheFirstHitAlongTheMovement) {
  // 10 × 1 pixels on 10 × 1 m with one dark pixel, column 3.
  platform::Image image = picture(10, 1, DUST);
  set_pixel(image, 3, 0, CRACK);
  artwork("fissure", image);
  // Growth by some distance would widen the cracks and shift the hit points, so it is switched off
  // to keep them one pixel, here 1 m, wide.
  world.level.fall.mask_dilation_m = levels::Json(0.0);
  // West covers x 15..25 with its crack on 18..19; East covers 18..28 with
  // its crack on 21..22, inside West's picture.
  fissure("West", {20.0, 40.0}, {{"size", {10.0, 1.0}}});
  fissure("East", {23.0, 40.0}, {{"size", {10.0, 1.0}}});
  testing::internal::CaptureStdout();
  const levels::LevelFissures fissures(world, *catalogue);
  testing::internal::GetCapturedStdout();
  const levels::HazardField& field = fissures;

  const auto eastward = field.hit_segment({15.5, 40.0}, {27.5, 40.0});
  ASSERT_TRUE(eastward);
  EXPECT_EQ(eastward->label, "West");
  EXPECT_DOUBLE_EQ(eastward->point.x, 18.0);
  EXPECT_DOUBLE_EQ(eastward->t, 2.5 / 12.0);
  const auto westward = field.hit_segment({27.5, 40.0}, {15.5, 40.0});
  ASSERT_TRUE(westward);
  EXPECT_EQ(westward->label, "East");
  EXPECT_DOUBLE_EQ(westward->point.x, 22.0);
  EXPECT_FALSE(field.hit_segment({19.5, 40.0}, {20.5, 40.0}));

  EXPECT_TRUE(field.hit_disk({18.5, 40.0}, 0.0));
  EXPECT_TRUE(field.hit_disk({21.5, 40.0}, 0.0));
  // The cracks end at 19 and begin at 21, each 1 m from this centre.
  EXPECT_FALSE(field.hit_disk({20.0, 40.0}, 0.9));
  EXPECT_TRUE(field.hit_disk({20.0, 40.0}, 1.0));  // tangent to both cracks
}

TEST_F(FissureLevelTest, LayerSharesMasksAndTexturesAndLogsEachFissure) {
  platform::Image image = picture(6, 4, CLEAR);  // cropped to the 4 × 2 block
  // The opaque block covers columns 1 to 4 and rows 1 to 2, so cropping shifts coordinates by one
  // on both axes: the crack at (2, 1) becomes (1, 0) in the mask and texture below, and the faint
  // pixel at (3, 2) becomes (2, 1).
  for (int x = 1; x < 5; ++x)
    for (int y = 1; y < 3; ++y) set_pixel(image, x, y, DUST);
  set_pixel(image, 2, 1, CRACK);
  set_pixel(image, 3, 2, {200, 100, 50, 51});
  artwork("fissure", image);
  world.level.fall.mask_dilation_m = levels::Json(0.0);
  fissure("A", {30.0, 30.0}, {{"size", {8.0, 4.0}}});
  fissure("B", {60.0, 30.0}, {{"size", {8.0, 4.0}}, {"rotation_degrees", 45.0}});
  fissure("C", {30.0, 60.0}, {{"size", {4.0, 4.0}}});
  fissure("D", {60.0, 60.0}, {{"size", {8.0, 4.0}}, {"crop_transparent", false}});

  testing::internal::CaptureStdout();
  const levels::LevelFissures fissures(world, *catalogue);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_THAT(log, HasSubstr("[START ZONE] A: image=(4, 2), dangerous pixels=1\n"));
  EXPECT_THAT(log, HasSubstr("[START ZONE] C: image=(4, 2), dangerous pixels=1\n"));
  EXPECT_THAT(log, HasSubstr("[START ZONE] D: image=(6, 4), dangerous pixels=1\n"));
  EXPECT_THAT(log, testing::Not(HasSubstr("WARNING")));

  const auto& layer = fissures.layer;
  ASSERT_EQ(layer.hazards.size(), 4u);
  ASSERT_EQ(layer.items.size(), 4u);
  EXPECT_EQ(layer.hazards[0].label(), "A");
  EXPECT_EQ(rows_of(layer.hazards[0].mask()), (std::vector<std::string>{".#..", "...."}));
  EXPECT_EQ(layer.hazards[0].shared_mask(), layer.hazards[1].shared_mask());  // same image, size and options
  EXPECT_NE(layer.hazards[0].shared_mask(), layer.hazards[2].shared_mask());  // other ground size
  EXPECT_EQ(layer.items[0].danger, layer.items[1].danger);
  EXPECT_EQ(layer.items[0].texture, layer.items[2].texture);
  EXPECT_NE(layer.items[0].texture, layer.items[3].texture);  // uncropped picture

  const auto& texture = *layer.items[0].texture;
  ASSERT_EQ(texture.width, 4);
  ASSERT_EQ(texture.height, 2);
  EXPECT_EQ(texture.at(1, 0), (std::array<float, 4>{20.0f, 20.0f, 30.0f, 1.0f}));
  const float a = 51.0f / 255.0f;
  // Colours are stored multiplied by alpha: 51 / 255 is 0.2, so 200, 100, 50 become 40, 20, 10.
  EXPECT_EQ(texture.at(2, 1), (std::array<float, 4>{200.0f * a, 100.0f * a, 50.0f * a, a}));
  const auto& danger = *layer.items[0].danger;
  EXPECT_EQ(danger.at(1, 0), (std::array<float, 4>{255.0f * 0.6f, 40.0f * 0.6f, 30.0f * 0.6f, 0.6f}));
  EXPECT_EQ(danger.at(0, 0), (std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST(FissureMask, DarkOpaquePixelsAreDangerousAtTheLimitsToo) {
  platform::Image image(6, 1);
  const std::array<std::array<std::uint8_t, 4>, 6> pixels{{
      {48, 0, 0, 32},      // both limits met exactly
      {0, 49, 0, 255},     // one channel too bright
      {0, 0, 48, 31},      // too transparent
      {48, 48, 48, 255},   // grey at the limit
      {0, 0, 0, 0},        // invisible
      {10, 200, 10, 255},  // the brightest channel decides
  }};
  for (int x = 0; x < 6; ++x) set_pixel(image, x, 0, pixels[static_cast<std::size_t>(x)]);
  // Brightness up to the limit and alpha from the limit upwards both count, so pixels 0 and 3
  // pass. With the limits moved by one, 49 and 31, the next call also lets in pixels 1 and 2,
  // which each missed by one.
  EXPECT_EQ(rows_of(levels::dark_pixel_mask(image, 48, 32)), std::vector<std::string>{"#..#.."});
  EXPECT_EQ(rows_of(levels::dark_pixel_mask(image, 49, 31)), std::vector<std::string>{"####.."});
}

TEST_F(FissureLevelTest, QuadIsClippedToTheWorldOnlyWhenAsked) {
  artwork("fissure", picture(2, 2, CRACK));
  // No clip_to_world here, so this record shows the default. Both pictures span x from -5 to 5 and
  // hang over the west edge of the world.
  fissure("Clipped", {0.0, 40.0}, {{"size", {10.0, 4.0}}});
  fissure("Whole", {0.0, 50.0}, {{"size", {10.0, 4.0}}, {"clip_to_world", false}});
  testing::internal::CaptureStdout();
  const levels::LevelFissures fissures(world, *catalogue);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_THAT(log, HasSubstr("[START ZONE] WARNING: fissure PNG has no transparent pixels; "
                             "no background removal is performed.\n"));

  double clipped_min_x = 1e9, whole_min_x = 1e9;
  for (const auto& v : fissures.layer.items[0].geometry.vertices) clipped_min_x = std::min(clipped_min_x, v[0]);
  for (const auto& v : fissures.layer.items[1].geometry.vertices) whole_min_x = std::min(whole_min_x, v[0]);
  EXPECT_DOUBLE_EQ(clipped_min_x, 0.0);
  EXPECT_DOUBLE_EQ(whole_min_x, -5.0);
  // The hazard itself is never clipped.
  EXPECT_TRUE(fissures.hit_disk({-4.0, 50.0}, 0.0));
}

TEST_F(FissureLevelTest, ConstructionFaultsNameTheirCause) {
  {
    SCOPED_TRACE("no dark pixels");
    artwork("fissure", picture(3, 3, DUST));
    fissure("Pale rift", {50.0, 40.0});
    EXPECT_EQ(error_of([&] { levels::LevelFissures(world, *catalogue); }), "No dangerous pixels found in Pale rift");
  }
  {
    SCOPED_TRACE("fully transparent");
    artwork("fissure2", picture(3, 3, CLEAR));
    // The faulty record of the previous block would otherwise be built as well and raise its own
    // message first.
    world.fissure_records.clear();
    fissure("Ghost", {50.0, 40.0}, {{"artwork", "fissure2"}});
    EXPECT_EQ(error_of([&] { levels::LevelFissures(world, *catalogue); }), "Transparent asset: fissure2");
  }
  {
    SCOPED_TRACE("artwork file outside the root");
    // Next to the root, not in it, and so out of reach of TearDown; the block removes the file
    // itself at the end.
    const fs::path outside = root.parent_path() / (root.filename().string() + "-outside.png");
    save_png(picture(2, 2, CRACK), outside);
    const fs::path link = catalogue->FISSURE_ARTWORKS.at("fissure3");
    fs::create_directories(link.parent_path());
    // The link's own path lies inside the root, so comparing the catalogue path as text would
    // accept it. The refusal requires following the link to its target.
    fs::create_symlink(outside, link);
    world.fissure_records.clear();
    fissure("Linked", {50.0, 40.0}, {{"artwork", "fissure3"}});
    EXPECT_EQ(error_of([&] { levels::LevelFissures(world, *catalogue); }), "Fissure image outside asset root");
    fs::remove(outside);
  }
}

TEST_F(FissureLevelTest, AssetSourceRefusesPathsLeavingItsRoot) {
  const fs::path inner = root / "inner";
  // Both refused keys point at this existing picture, so the error comes from the path check and
  // not from a missing file. It is inside the temporary root but outside inner, the root given to
  // Assets.
  save_png(picture(2, 2, CRACK), root / "beside.png");
  save_png(picture(2, 2, CRACK), inner / "ok.png");
  Assets assets(inner, {{"escape", "../beside.png"}, {"absolute", root / "beside.png"}, {"ok", "ok.png"}});
  EXPECT_EQ(error_of([&] { assets.image("escape", true); }), "Asset path leaves project root");
  EXPECT_EQ(error_of([&] { assets.image("absolute", false); }), "Asset path leaves project root");
  const auto first = assets.image("ok", true);
  EXPECT_EQ(first->width(), 2);
  EXPECT_EQ(assets.image("ok", true), first);   // cached per key and crop flag
  EXPECT_NE(assets.image("ok", false), first);
}

TEST(FissureArtwork, ShippedPicturesHaveDangerousPixels) {
  const auto& catalogue = asset_paths::catalogue();
  std::map<std::string, fs::path> present;
  for (const auto& [key, path] : catalogue.FISSURE_ARTWORKS)
    if (fs::exists(path)) present[key] = path;
  // Checkouts without the artwork skip the test instead of failing; the loop above keeps just the
  // files that are present.
  if (present.empty()) GTEST_SKIP() << "no fissure artwork under " << catalogue.PROJECT_ROOT;
  Assets assets(catalogue.PROJECT_ROOT, present, {200.0, 150.0});
  std::vector<FissureEntry> entries;
  for (const auto& [key, path] : present) {
    FissureEntry entry;
    entry.label = key;
    entry.artwork = key;
    entry.position = {100.0, 75.0};
    entries.push_back(entry);
  }
  testing::internal::CaptureStdout();
  const levels::FissureLayer layer(assets, entries);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(layer.hazards.size(), present.size());
  for (const auto& hazard : layer.hazards) {
    SCOPED_TRACE(hazard.label());
    // Mostly safe ground with a dangerous crack somewhere inside.
    const auto dangerous = std::count(hazard.mask().data.begin(), hazard.mask().data.end(), 1);
    EXPECT_GT(dangerous, 0);
    EXPECT_LT(dangerous, static_cast<long>(hazard.mask().data.size()));
  }
}
