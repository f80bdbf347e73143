#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/image.hpp"
#include "rendering/crater_meshes.hpp"
#include "rendering/perspective_camera.hpp"
#include "rendering/perspective_fissures.hpp"

using rendering::ClipBox;
using rendering::CraterVisual;
using rendering::MultiCraterRenderer;
using rendering::PerspectiveCamera;
using rendering::ReferenceTextureProjector;

namespace crater_meshes_test {

// A crater 9 m across (outer ring), rim 0.8 m up, bowl 0.6 m down, with a
// 32 × 24 opaque grey picture.
std::shared_ptr<const CraterVisual> crater_at(Vec2 position) {
  auto image = std::make_shared<platform::Image>(32, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      std::uint8_t* p = image->pixel(x, y);
      p[0] = p[1] = p[2] = 120;
      p[3] = 255;
    }
  const std::map<std::string, levels::Ellipse> rings{
      {"inner", {0, 0, 2.0, 1.6}}, {"rim", {0, 0, 3.0, 2.4}}, {"outer", {0, 0, 4.5, 3.6}}};
  CraterVisual visual{image, position, 3.0, {0.5, 0.35}, 2.5, levels::Terrain(rings, 0.8, 0.6), {}, 1.0};
  return std::make_shared<const CraterVisual>(std::move(visual));
}

// 160 × 120, horizon on row 30, 100 px at 1 m, eye 3 m up, 10 m behind the player.
PerspectiveCamera camera_behind(Vec2 player) {
  PerspectiveCamera camera(160, 120, 30, 100, 3, 10, 1);
  camera.follow(player);
  return camera;
}

std::vector<rendering::LevelVisuals::Pair> list_of(std::initializer_list<std::shared_ptr<const CraterVisual>> visuals) {
  std::vector<rendering::LevelVisuals::Pair> out;
  for (const auto& v : visuals) out.emplace_back(nullptr, v);
  return out;
}

int depth_pixels(const platform::Grid<float>& depth) {
  int count = 0;
  for (float d : depth.data) count += d > 0;
  return count;
}

std::string message_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(CraterMeshesTest, ReferenceProjectionPlacesThePaintedView) {
  // 10 m wide, 6 m tall picture painted from 12 m south, 6 m up.
  const ReferenceTextureProjector projector(10, 6, 12, 6, {0.5, 0.35}, 0.5);
  const Vec2 centre = projector.uv(0, 0, 0.5);
  EXPECT_NEAR(centre.x, 0.5, 1e-12);
  EXPECT_NEAR(centre.y, 0.35, 1e-12);
  // Half the width east at the centre's depth reaches the right edge.
  EXPECT_NEAR(projector.uv(5, 0, 0.5).x, 1.0, 1e-12);
  // Nearer points spread out: 6 m south (half the depth) doubles the offset.
  EXPECT_NEAR(projector.uv(2.5, 6, 0.5).x, 1.0, 1e-12);
  // Higher points rise up the picture.
  EXPECT_LT(projector.uv(0, 0, 1.5).y, centre.y);
  // At or behind the painted camera: off the picture.
  EXPECT_EQ(projector.uv(0, 12, 0), (Vec2{-1, -1}));
  EXPECT_EQ(projector.uv(0, 20, 0), (Vec2{-1, -1}));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::function<void()> make;
    const char* message;
  };
  const std::vector<Case> cases = {
      {[&] { ReferenceTextureProjector(nan, 6, 12, 6, {0.5, 0.35}, 0); }, "Projection values must be finite"},
      {[&] { ReferenceTextureProjector(10, 6, 12, 6, {0.5, nan}, 0); }, "Projection values must be finite"},
      {[] { ReferenceTextureProjector(0, 6, 12, 6, {0.5, 0.35}, 0); }, "Projection dimensions and UV scale must be positive"},
      {[] { ReferenceTextureProjector(10, 6, -1, 6, {0.5, 0.35}, 0); }, "Projection dimensions and UV scale must be positive"},
      {[] { ReferenceTextureProjector(10, 6, 12, 6, {0.5, 0.35}, 0, {1, 0}); },
       "Projection dimensions and UV scale must be positive"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(c.make), c.message);
}

TEST(CraterMeshesTest, MeshAndApronHaveTheLevelRenderersShape) {
  const auto visual = crater_at({50, 40});
  const rendering::CraterMesh mesh = rendering::make_crater_mesh(*visual, 16, 6, 1.3);
  // One centre vertex and 13 rings of 48; the last ring is the outer ellipse.
  ASSERT_EQ(mesh.terrain.vertices.size(), 1u + 13 * 48);
  EXPECT_EQ(mesh.terrain.faces.size(), 1200u);
  const auto& last = mesh.terrain.vertices.back();
  EXPECT_NEAR(visual->terrain.outer().norm(last[0] - 50, last[1] - 40), 1.0, 1e-9);
  EXPECT_NEAR(last[2], 0.0, 1e-12);
  // The apron: the outer ring and that ring grown by 1.3 about the centre.
  ASSERT_EQ(mesh.apron.vertices.size(), 96u);
  EXPECT_EQ(mesh.apron.faces.size(), 96u);
  for (int i = 0; i < 48; ++i) {
    const auto& inner = mesh.apron.vertices[static_cast<std::size_t>(i)];
    const auto& outer = mesh.apron.vertices[static_cast<std::size_t>(48 + i)];
    EXPECT_NEAR(outer[0] - 50, (inner[0] - 50) * 1.3, 1e-9);
    EXPECT_NEAR(outer[1] - 40, (inner[1] - 40) * 1.3, 1e-9);
    EXPECT_EQ(outer[2], 0.0);
  }
  // Built ring by ring; drawn nearest (southernmost) first.
  const auto built = rendering::build_apron(mesh.terrain.vertices, 48, 1.3, {50, 40}, {50, 40},
                                            ReferenceTextureProjector::for_crater(*visual));
  EXPECT_EQ(built.faces[0], (std::array<int, 3>{0, 48, 49}));
  EXPECT_EQ(built.faces[95], (std::array<int, 3>{47, 48, 0}));
  const auto south = [&](const std::array<int, 3>& f) {
    double y = -1e300;
    for (int i : f) y = std::max(y, mesh.terrain.vertices[static_cast<std::size_t>(i)][1]);
    return y;
  };
  for (std::size_t i = 1; i < mesh.terrain.faces.size(); ++i)
    ASSERT_GE(south(mesh.terrain.faces[i - 1]), south(mesh.terrain.faces[i])) << i;
  // A factor of one leaves no apron.
  EXPECT_TRUE(rendering::make_crater_mesh(*visual, 48, 6, 1.0).apron.faces.empty());
}

TEST(CraterMeshesTest, ApronRefusesBadInput) {
  const auto visual = crater_at({0, 0});
  const auto projector = ReferenceTextureProjector::for_crater(*visual);
  const auto mesh = rendering::make_crater_mesh(*visual, 48, 3, 1.0);
  auto raised = mesh.terrain.vertices;
  raised.back()[2] = 0.01;
  const std::vector<levels::GroundVertex> short_ring(mesh.terrain.vertices.end() - 47, mesh.terrain.vertices.end());
  struct Case {
    const std::vector<levels::GroundVertex>* packed;
    double factor;
    const char* message;
  };
  const std::vector<Case> cases = {
      {&mesh.terrain.vertices, 0.9, "Apron factor must be finite and at least 1"},
      {&mesh.terrain.vertices, std::numeric_limits<double>::infinity(), "Apron factor must be finite and at least 1"},
      {&short_ring, 1.3, "Expected packed vertices ending in the physical outer ring"},
      {&raised, 1.3, "Physical outer ring must be finite and at ground level"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(message_of([&] { rendering::build_apron(*c.packed, 48, c.factor, {0, 0}, {0, 0}, projector); }), c.message);
}

TEST(CraterMeshesTest, VisibilityRejectsCratersBehindOrBesideTheView) {
  const PerspectiveCamera camera = camera_behind({50, 40});  // camera at y 50
  const ClipBox clip{0, 0, 160, 120};
  struct Case {
    Vec2 position;
    bool visible;
  };
  const std::vector<Case> cases = {
      {{50, 30}, true},    // straight ahead
      {{50, 60}, false},   // behind the camera, apron included
      {{50, 47.5}, true},  // its apron reaches past the near plane
      {{200, 30}, false},  // far to the east
      {{-100, 30}, false}, // far to the west
  };
  for (const auto& c : cases)
    EXPECT_EQ(rendering::crater_may_be_visible(*crater_at(c.position), camera, clip, 1.3), c.visible)
        << c.position.x << "," << c.position.y;
}

TEST(CraterMeshesTest, DrawingLeavesTerrainDepthOnlyForVisibleCraters) {
  const PerspectiveCamera camera = camera_behind({50, 40});
  platform::Surface screen(160, 120);
  screen.fill({10, 20, 30, 255});
  MultiCraterRenderer renderer(48, 6, 1.3);

  // Behind the camera: skipped, no depth at all.
  renderer.draw(screen, camera, list_of({crater_at({50, 60})}));
  EXPECT_EQ(renderer.drawn(), 0);
  EXPECT_EQ(depth_pixels(renderer.depth()), 0);
  EXPECT_EQ(screen.pixel(80, 100).r, 10);

  // Ahead: terrain depth and the picture on screen.
  renderer.draw(screen, camera, list_of({crater_at({50, 30})}));
  EXPECT_EQ(renderer.drawn(), 1);
  EXPECT_GT(depth_pixels(renderer.depth()), 200);
  EXPECT_EQ(renderer.cached(), 1u);  // the crater of the frame before is forgotten
  bool grey = false;
  for (int y = 0; y < 120 && !grey; ++y)
    for (int x = 0; x < 160; ++x) grey = grey || screen.pixel(x, y).r == 120;
  EXPECT_TRUE(grey);

  // The next frame starts clean.
  renderer.draw(screen, camera, list_of({crater_at({50, 60})}));
  EXPECT_EQ(depth_pixels(renderer.depth()), 0);

  platform::Surface wrong(100, 100);
  EXPECT_EQ(message_of([&] { renderer.draw(wrong, camera, {}); }), "Gameplay crater renderer needs a screen-sized target");
}

TEST(CraterMeshesTest, NearerTerrainWinsWhateverTheOrder) {
  const PerspectiveCamera camera = camera_behind({50, 40});
  const auto near = crater_at({50, 36}), far = crater_at({51, 31});
  platform::Surface a(160, 120), b(160, 120);
  MultiCraterRenderer first(48, 6, 1.3), second(48, 6, 1.3);
  first.draw(a, camera, list_of({near, far}));
  second.draw(b, camera, list_of({far, near}));
  ASSERT_EQ(first.drawn(), 2);
  EXPECT_EQ(first.depth(), second.depth());
  int differing = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) differing += a.row(y)[x] != b.row(y)[x];
  EXPECT_EQ(differing, 0);
  // And the near crater's rim really covers part of the far one: drawing the
  // far one alone leaves depth the pair replaced with nearer values.
  MultiCraterRenderer alone(48, 6, 1.3);
  platform::Surface c(160, 120);
  alone.draw(c, camera, list_of({far}));
  int replaced = 0;
  for (std::size_t i = 0; i < alone.depth().data.size(); ++i)
    replaced += alone.depth().data[i] > 0 && first.depth().data[i] > alone.depth().data[i];
  EXPECT_GT(replaced, 0);
}

}  // namespace crater_meshes_test

namespace perspective_fissures_test {

TEST(PerspectiveFissuresTest, TexturePassAndDangerOverlayGoOverTheGround) {
  // One 4 m square fissure 10 m ahead of the camera: grey texture, all danger.
  PerspectiveCamera camera(160, 120, 30, 100, 3, 0, 1);
  camera.follow({0, 0});
  levels::FissureLayer layer;
  levels::FissureItem item;
  item.geometry.vertices = {{-2, -12, 0, 0, 0}, {2, -12, 0, 1, 0}, {2, -8, 0, 1, 1}, {-2, -8, 0, 0, 1}};
  item.geometry.faces = {{0, 1, 2}, {0, 2, 3}};
  item.texture = std::make_shared<levels::PremultipliedTexture>(2, 2, std::array<float, 4>{90, 90, 90, 1});
  item.danger = std::make_shared<levels::PremultipliedTexture>(2, 2, std::array<float, 4>{255 * 0.6f, 40 * 0.6f, 30 * 0.6f, 0.6f});
  layer.items.push_back(item);
  rendering::PerspectiveFissures fissures;
  fissures.prepare(layer);
  // The overlay's texture too: the first F6 must not stop to make it.
  EXPECT_EQ(fissures.prepared_textures(), 2u);
  struct Case {
    bool danger;
    int red;
  };
  // Row 55 looks 12 m ahead at the far edge, row 66 about 8.3 m: inside.
  // The overlay's red, 255 · 0.6 in single precision, divides back to just
  // under 255 and truncates to 254; 254 at alpha 153 over 90 gives 188.
  for (const Case& c : {Case{false, 90}, Case{true, 188}}) {
    platform::Surface screen(160, 120);
    screen.fill({0, 0, 0, 255});
    fissures.draw(screen, camera, layer, c.danger);
    EXPECT_EQ(screen.pixel(80, 64).r, c.red) << c.danger;
    EXPECT_EQ(screen.pixel(80, 20).r, 0);  // the sky is untouched
    EXPECT_EQ(screen.pixel(10, 64).r, 0);  // beside the fissure
  }
  EXPECT_EQ(fissures.prepared_textures(), 2u);
}

}  // namespace perspective_fissures_test
