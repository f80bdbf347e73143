#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/settings.hpp"
#include "rendering/ground_alpha.hpp"

using levels::GroundVertex;
using levels::PremultipliedTexture;
using rendering::ClipBox;
using rendering::GroundAlphaTarget;
using rendering::GroundTexture;
using rendering::GroundView;

namespace ground_alpha_test {

using Faces = std::vector<std::array<int, 3>>;

// Camera at (0, 0), 2 m up, horizon on row 2, 8 px at 1 m, near plane 1 m.
constexpr GroundView VIEW{0, 0, 2, 2, 8, 1};

GroundAlphaTarget target_of(int w, int h) {
  GroundAlphaTarget t;
  t.resize(w, h);
  return t;
}

GroundTexture solid(float r, float g, float b, float a, int w = 2, int h = 2) {
  return GroundTexture(std::make_shared<PremultipliedTexture>(w, h, std::array<float, 4>{r * a, g * a, b * a, a}));
}

std::uint32_t argb(int r, int g, int b, int a) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// A ground rectangle (z = 0) from x0..x1 across and y0..y1 (north to south),
// texture corners (0,0) at the north-west.
std::vector<GroundVertex> ground_rect(double x0, double x1, double y0, double y1, double z = 0) {
  return {{x0, y0, z, 0, 0}, {x1, y0, z, 1, 0}, {x1, y1, z, 1, 1}, {x0, y1, z, 0, 1}};
}
const Faces RECT_FACES{{0, 1, 2}, {0, 2, 3}};

void draw(GroundAlphaTarget& t, const std::vector<GroundVertex>& v, const Faces& f, const GroundTexture& tex,
          bool nearest = true) {
  rendering::render_ground_alpha(v, f, tex, t, VIEW, {0, 0, t.width(), t.height()}, nearest);
}


TEST(GroundAlphaTest, NearPlaneCutsTrianglesExactly) {
  const GroundTexture white = solid(255, 255, 255, 1);
  // Wholly behind the near plane (depths 0.5 and less): nothing, not even depth.
  GroundAlphaTarget behind = target_of(32, 32);
  draw(behind, ground_rect(-4, 4, -0.5, 3), RECT_FACES, white);
  EXPECT_TRUE(behind.written.empty());
  for (float d : behind.depth.data) ASSERT_EQ(d, 0.0f);

  // A rectangle from 0.5 m to 3 m ahead is cut at 1 m: the ground at the
  // near plane lies on row 2 + 8·2/1 = 18, so row 18 and below stay empty
  // and the row just above is drawn at about the near plane's depth.
  GroundAlphaTarget cut = target_of(32, 32);
  draw(cut, ground_rect(-4, 4, -3, -0.5), RECT_FACES, white);
  for (int y = 18; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(cut.depth.at(x, y), 0.0f) << x << "," << y;
  for (int x = 0; x < 32; ++x) {
    EXPECT_GT(cut.depth.at(x, 17), 0.9f) << x;
    EXPECT_LE(cut.depth.at(x, 17), 1.0f) << x;
    EXPECT_EQ(cut.colour.row(17)[x], argb(255, 255, 255, 255)) << x;
  }
  // The far edge, 3 m ahead, lies on row 2 + 16/3 ≈ 7.3: row 6 is empty, row 8 full.
  EXPECT_EQ(cut.depth.at(16, 6), 0.0f);
  EXPECT_NEAR(cut.depth.at(16, 8), (8.5 - 2) / 16.0, 1e-6);  // inverse depth at the pixel centre
}

TEST(GroundAlphaTest, TextureCoordinatesArePerspectiveCorrect) {
  // 8 × 8 texels, each coloured by its own column and row.
  auto texels = std::make_shared<PremultipliedTexture>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) texels->at(x, y) = {float(x * 30), float(y * 30), 0.0f, 1.0f};
  const GroundTexture texture(texels);
  const GroundView view{0, 0, 2, 2, 40, 1};
  GroundAlphaTarget t = target_of(120, 64);
  const double x0 = -2, x1 = 2, y0 = -6, y1 = -1.5;
  rendering::render_ground_alpha(ground_rect(x0, x1, y0, y1), RECT_FACES, texture, t, view, {0, 0, 120, 64}, true);
  int checked = 0;
  for (int row = 0; row < 64; ++row)
    for (int col = 0; col < 120; ++col) {
      if (t.depth.at(col, row) == 0) continue;
      // Where the pixel centre's ray meets the ground, by hand.
      const double depth = view.focal_length * view.camera_height / (row + 0.5 - view.horizon);
      const double wx = (col + 0.5 - 60) * depth / view.focal_length, wy = view.camera_y - depth;
      const double tx = (wx - x0) / (x1 - x0) * 7, ty = (wy - y0) / (y1 - y0) * 7;
      EXPECT_NEAR(t.depth.at(col, row), 1 / depth, 1e-6);
      // Skip pixels that sit on a texel boundary, where rounding may go either way.
      if (std::abs(tx - std::floor(tx) - 0.5) < 1e-6 || std::abs(ty - std::floor(ty) - 0.5) < 1e-6) continue;
      const int ex = std::clamp(int(tx + 0.5), 0, 7), ey = std::clamp(int(ty + 0.5), 0, 7);
      ASSERT_EQ(t.colour.row(row)[col], argb(ex * 30, ey * 30, 0, 255)) << col << "," << row;
      ++checked;
    }
  // Linear (affine) interpolation would miss most of these.
  EXPECT_GT(checked, 300);
}

TEST(GroundAlphaTest, DepthDecidesAndTiesKeepTheFirstDrawn) {
  const GroundTexture red = solid(255, 0, 0, 1), blue = solid(0, 0, 255, 1);
  struct Case {
    const char* name;
    double second_z;  // the first surface lies on the ground
    std::uint32_t expected;
  };
  // A raised surface meets the pixel's ray nearer than the ground.
  const std::vector<Case> cases = {
      {"equal depth: first drawn stays", 0.0, argb(255, 0, 0, 255)},
      {"nearer second wins", 0.5, argb(0, 0, 255, 255)},
      {"farther second loses", -0.5, argb(255, 0, 0, 255)},
  };
  for (const auto& c : cases) {
    GroundAlphaTarget t = target_of(16, 32);
    draw(t, ground_rect(-4, 4, -6, -1.2), RECT_FACES, red);
    draw(t, ground_rect(-4, 4, -6, -1.2, c.second_z), RECT_FACES, blue);
    // Row 9 looks 1.6 to 2.7 m ahead: inside both surfaces.
    EXPECT_EQ(t.colour.row(9)[8], c.expected) << c.name;
  }
}

TEST(GroundAlphaTest, TransparentPicturesStillOcclude) {
  GroundAlphaTarget t = target_of(16, 32);
  // A transparent wall standing 2 m ahead, across the whole view…
  const std::vector<GroundVertex> wall{{-10, -2, -10, 0, 0}, {10, -2, -10, 1, 0}, {10, -2, 10, 1, 1}, {-10, -2, 10, 0, 1}};
  draw(t, wall, RECT_FACES, solid(0, 0, 0, 0));
  // …hides opaque ground drawn later behind it, yet shows nothing itself.
  draw(t, ground_rect(-4, 4, -6, -2.5), RECT_FACES, solid(255, 255, 255, 1));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(t.colour.row(y)[x], 0u) << x << "," << y;
      ASSERT_NEAR(t.depth.at(x, y), 0.5f, 1e-6) << x << "," << y;
    }
}

TEST(GroundAlphaTest, CoordinatesJustOutsideThePictureSampleItsBorder) {
  // A 2 × 1 texture: red left, green right; the triangle carries one u everywhere.
  auto texels = std::make_shared<PremultipliedTexture>(2, 1);
  texels->at(0, 0) = {255, 0, 0, 1};
  texels->at(1, 0) = {0, 255, 0, 1};
  const GroundTexture texture(texels);
  struct Case {
    double u;
    std::uint32_t expected;
  };
  for (const Case& c : std::vector<Case>{{-5e-8, argb(255, 0, 0, 255)},
                                         {1 + 5e-8, argb(0, 255, 0, 255)},
                                         {-1e-6, 0u},
                                         {1 + 1e-6, 0u}}) {
    GroundAlphaTarget t = target_of(16, 32);
    std::vector<GroundVertex> v = ground_rect(-4, 4, -5, -2);
    for (auto& p : v) p[3] = c.u, p[4] = 0.5;
    draw(t, v, RECT_FACES, texture);
    EXPECT_GT(t.depth.at(8, 8), 0.0f) << c.u;
    EXPECT_EQ(t.colour.row(8)[8], c.expected) << c.u;
  }
}

TEST(GroundAlphaTest, SamplesBecomeStraightPixels) {
  struct Case {
    std::array<float, 4> premultiplied;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {{100.0f * 0.5f, 40.0f * 0.5f, 0, 0.5f}, argb(100, 40, 0, 128)},  // alpha rounds, colour unmultiplied
      {{10, 10, 10, 1e-9f}, 0u},                                         // too faint: transparent black
      {{300, 0, 0, 1}, argb(255, 0, 0, 255)},                             // clamped
      {{0, 0, 0, 1}, argb(0, 0, 0, 255)},
  };
  for (const auto& c : cases) {
    const auto& p = c.premultiplied;
    EXPECT_EQ(rendering::straight_pixel(p[0], p[1], p[2], p[3]), c.expected) << p[0] << " " << p[3];
  }
  // Bilinear sampling halfway between a black and a white texel.
  auto texels = std::make_shared<PremultipliedTexture>(2, 1);
  texels->at(0, 0) = {0, 0, 0, 1};
  texels->at(1, 0) = {255, 255, 255, 1};
  GroundAlphaTarget t = target_of(16, 32);
  std::vector<GroundVertex> v = ground_rect(-4, 4, -5, -2);
  for (auto& p : v) p[3] = 0.5, p[4] = 0;
  draw(t, v, RECT_FACES, GroundTexture(texels), false);
  EXPECT_EQ(t.colour.row(8)[8], argb(127, 127, 127, 255));
}

TEST(GroundAlphaTest, ApronPixelsBehindTerrainAreRemoved) {
  platform::Surface apron(4, 1);
  platform::Grid<float> apron_depth(4, 1), terrain(4, 1);
  struct Case {
    float apron, terrain;
    bool kept;
  };
  // Column by column: equal depth, apron nearer, no terrain, terrain nearer.
  const Case cases[4] = {{0.5f, 0.5f, false}, {0.5f, 0.25f, true}, {0.5f, 0.0f, true}, {0.25f, 0.5f, false}};
  for (int x = 0; x < 4; ++x) {
    apron.row(0)[x] = argb(9, 9, 9, 200);
    apron_depth.at(x, 0) = cases[x].apron;
    terrain.at(x, 0) = cases[x].terrain;
  }
  rendering::hide_apron_behind_terrain(apron, apron_depth, terrain, {0, 0, 3, 1});
  for (int x = 0; x < 3; ++x) EXPECT_EQ((apron.row(0)[x] >> 24) != 0, cases[x].kept) << x;
  // Outside the box nothing changes.
  EXPECT_EQ(apron.row(0)[3] >> 24, 200u);
}

TEST(GroundAlphaTest, ApronDrawnBehindTerrainMatchesHidingAfterwards) {
  // Terrain: a raised strip in the middle rows; apron: the ground around it.
  GroundAlphaTarget terrain = target_of(16, 32);
  draw(terrain, ground_rect(-1, 1, -4, -2.5, 0.5), RECT_FACES, solid(255, 255, 255, 1));
  const std::vector<GroundVertex> apron_rect = ground_rect(-4, 4, -6, -1.2);
  GroundAlphaTarget hidden_later = target_of(16, 32), hidden_while = target_of(16, 32);
  draw(hidden_later, apron_rect, RECT_FACES, solid(0, 255, 0, 1));
  rendering::hide_apron_behind_terrain(hidden_later, terrain.depth);
  rendering::render_ground_alpha(apron_rect, RECT_FACES, solid(0, 255, 0, 1), hidden_while, VIEW, {0, 0, 16, 32}, true,
                                 &terrain.depth);
  int hidden = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool a = (hidden_later.colour.row(y)[x] >> 24) != 0, b = (hidden_while.colour.row(y)[x] >> 24) != 0;
      ASSERT_EQ(a, b) << x << "," << y;
      ASSERT_EQ(hidden_later.depth.at(x, y), hidden_while.depth.at(x, y));
      hidden += hidden_later.depth.at(x, y) > 0 && !a;
    }
  EXPECT_GT(hidden, 5);  // the terrain really was in front somewhere
}

TEST(GroundAlphaTest, ClearingEmptiesOnlyWhatWasWritten) {
  GroundAlphaTarget t = target_of(16, 32);
  draw(t, ground_rect(-1, 1, -5, -2), RECT_FACES, solid(255, 255, 255, 1));
  ASSERT_FALSE(t.written.empty());
  EXPECT_LT(t.written.right - t.written.left, 16);  // the box, not the screen
  t.clear();
  EXPECT_TRUE(t.written.empty());
  for (float d : t.depth.data) ASSERT_EQ(d, 0.0f);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(t.colour.row(y)[x], 0u);
}

TEST(GroundAlphaTest, PreparationIsUndoneExactly) {
  settings::CRATER_MESH_ENABLED = false;
  settings::CRATER_MESH_TEXTURE_LIGHTING.reset();
  rendering::warm_up_gameplay_craters();
  auto undo = rendering::prepare_gameplay_craters();
  EXPECT_EQ(settings::CRATER_MESH_ENABLED, true);
  EXPECT_EQ(settings::CRATER_MESH_LABELS, std::vector<std::string>{});
  EXPECT_EQ(settings::CRATER_MESH_OCCLUSION_ENABLED, true);
  EXPECT_EQ(settings::CRATER_MESH_TEXTURE_ENABLED, true);
  EXPECT_EQ(settings::CRATER_MESH_TEXTURE_RESOLUTION, 1.0);
  EXPECT_EQ(settings::CRATER_MESH_TEXTURE_LIGHTING, 0.0);
  undo();
  EXPECT_EQ(settings::CRATER_MESH_ENABLED, false);
  EXPECT_FALSE(settings::CRATER_MESH_TEXTURE_LIGHTING.has_value());
  EXPECT_FALSE(settings::CRATER_MESH_LABELS.has_value());
  settings::CRATER_MESH_ENABLED.reset();
}

}  // namespace ground_alpha_test
