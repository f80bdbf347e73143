#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "levels/level_world.hpp"
#include "levels/prepared_level.hpp"
#include "platform/image.hpp"
#include "rendering/perspective_camera.hpp"
#include "rendering/perspective_ground.hpp"
#include "rendering/perspective_renderer.hpp"
#include "rendering/terrain_depth_mask.hpp"
#include "support/level_fixtures.hpp"
#include "support/scene_fixtures.hpp"

using platform::Color;
using platform::Grid;
using platform::Rect;
using rendering::LevelRenderer;
using rendering::PerspectiveCamera;
using rendering::TerrainDepthMask;
using rendering::WorldPoint;

namespace {

// The campaign's camera: horizon at row 130, 500 px at 1 m, eye 10 m up, 12 m behind.
PerspectiveCamera camera_at(Vec2 player) {
  PerspectiveCamera camera(1280, 720, 130.0, 500.0, 10.0, 12.0, 1.0);
  camera.follow(player);
  return camera;
}

bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

}  // namespace

TEST(PerspectiveCameraTest, ProjectsPointsAndDropsThoseBeforeTheNearPlane) {
  const PerspectiveCamera camera = camera_at({50, 40});  // camera at y 52
  EXPECT_EQ(camera.position, (Vec2{50, 52}));
  EXPECT_EQ(*camera.project_point(50, 40, 0), (Vec2{640, 547}));  // 130 + 5000/12 rounded
  EXPECT_EQ(*camera.project_point(52, 42, 10), (Vec2{740, 130}));  // eye height lies on the horizon
  EXPECT_NEAR(*camera.scale_at(50, 40, 0), 500.0 / 12, 1e-12);
  EXPECT_TRUE(camera.project_point(50, 51, 0));  // exactly at the near plane
  EXPECT_FALSE(camera.project_point(50, 51.5, 0));
  EXPECT_FALSE(camera.scale_at(50, 60, 0));  // behind the camera
}

TEST(PerspectiveCameraTest, PolygonsAreCutAtTheNearPlaneBeforeProjection) {
  const PerspectiveCamera camera = camera_at({50, 40});
  struct Case {
    const char* name;
    std::vector<WorldPoint> points;
    std::vector<Vec2> expected;
  };
  const std::vector<Case> cases = {
      {"wholly in front", {{49, 42, 0}, {51, 42, 0}, {50, 41, 0}}, {{590, 630}, {690, 630}, {640, 585}}},
      // Two edges cross the plane: cut where they cross, height interpolated too.
      {"straddling", {{48, 50, 0}, {52, 50, 0}, {50, 54, 4}}, {{140, 2630}, {1140, 2630}, {1390, 4630}, {-110, 4630}}},
      {"wholly behind", {{49, 52, 0}, {51, 52, 0}, {50, 60, 0}}, {}},
      {"too few points", {{49, 42, 0}, {51, 42, 0}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(camera.project_polygon(c.points), c.expected) << c.name;
}

TEST(TerrainDepthMaskTest, BoundsAndRefusals) {
  TerrainDepthMask mask;
  mask.update(nullptr, 1280, 720);
  EXPECT_FALSE(mask.bounds());  // a level without craters masks nothing
  Grid<float> depth(1280, 720, 0.0f);
  mask.update(&depth, 1280, 720);
  EXPECT_FALSE(mask.bounds());
  depth.at(10, 20) = 0.1f;
  depth.at(30, 25) = 0.2f;
  mask.update(&depth, 1280, 720);
  ASSERT_TRUE(mask.bounds());
  const Rect b = *mask.bounds();  // half-open
  EXPECT_EQ(std::vector<int>({b.x, b.y, b.w, b.h}), std::vector<int>({10, 20, 21, 6}));

  Grid<float> small(640, 360, 0.0f);
  try {
    mask.update(&small, 1280, 720);
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Scene masking requires full-resolution terrain depth");
  }
  mask.update(&depth, 1280, 720);
  platform::Surface layer(1280, 720);
  for (auto [d, bias] : {std::pair{std::nan(""), 0.02}, {10.0, -0.1}, {10.0, INFINITY}}) {
    try {
      mask.apply(layer, d, bias, {0, 0, 1280, 720});
      ADD_FAILURE() << d << " " << bias;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Depth must be finite and bias must be nonnegative");
    }
  }
  platform::Surface wrong(100, 100);
  EXPECT_THROW(mask.apply(wrong, 10.0, 0.02, {0, 0, 100, 100}), std::invalid_argument);
  // An object no farther than the bias is never masked, whatever its layer.
  EXPECT_EQ(mask.apply(wrong, 0.02, 0.02, {0, 0, 100, 100}), 0);
}

TEST(TerrainDepthMaskTest, HidesExactlyWhatLiesBehindNearerTerrainByMoreThanTheBias) {
  Grid<float> depth(1280, 720, 0.0f);
  depth.at(100, 100) = static_cast<float>(1 / 9.97);  // 0.03 m nearer than the object: hides
  depth.at(101, 100) = static_cast<float>(1 / 9.99);  // 0.01 m nearer: within the bias
  depth.at(102, 100) = static_cast<float>(1 / 12.0);  // behind the object
  depth.at(103, 100) = static_cast<float>(1 / 5.0);   // nearer, but outside the clip
  TerrainDepthMask mask;
  mask.update(&depth, 1280, 720);
  platform::Surface layer(1280, 720);
  layer.fill({200, 100, 50, 255});
  EXPECT_EQ(mask.apply(layer, 10.0, 0.02, {0, 0, 103, 720}), 1);
  EXPECT_EQ(layer.pixel(100, 100).a, 0);
  EXPECT_EQ(layer.pixel(101, 100).a, 255);
  EXPECT_EQ(layer.pixel(102, 100).a, 255);
  EXPECT_EQ(layer.pixel(103, 100).a, 255);
}

// ---------------------------------------------------------------- ground and horizon

TEST(HorizonLineTest, ColumnsWithoutADarkPixelTakeTheirNeighboursRows) {
  auto tile = [](std::vector<std::tuple<int, int, std::uint8_t>> pixels) {
    platform::Image image(5, 4);
    for (auto [x, y, grey] : pixels) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = p[1] = p[2] = grey;
      p[3] = 255;
    }
    return image;
  };
  // Dark tops in columns 0 and 3; column 4 has only a light pixel.
  EXPECT_EQ(rendering::HorizonLine::contour_of(tile({{0, 1, 10}, {3, 3, 10}, {4, 0, 200}}), 90),
            (std::vector<int>{1, 2, 2, 3, 3}));
  // No dark pixel anywhere: the first drawn rows decide.
  EXPECT_EQ(rendering::HorizonLine::contour_of(tile({{1, 2, 200}, {3, 0, 200}}), 90),
            (std::vector<int>{2, 2, 1, 0, 0}));
  EXPECT_EQ(rendering::HorizonLine::contour_of(tile({}), 90), (std::vector<int>(5, 2)));
}

class GroundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }
  // Eight uniform rows, row i of grey 10 + 20·i, over a world of 100 × 80 m.
  static std::shared_ptr<const platform::Image> banded() {
    auto image = std::make_shared<platform::Image>(4, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 4; ++x) {
        std::uint8_t* p = image->pixel(x, y);
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(10 + 20 * y);
        p[3] = 255;
      }
    return image;
  }
  platform::Surface screen{1280, 720};
};

TEST_F(GroundTest, ARowShowsThePictureRowUnderItsDistanceAndRepeatsBeyondTheWorld) {
  const rendering::GroundArtwork ground(banded());
  PerspectiveCamera camera = camera_at({50, -2});  // camera at y 10
  screen.fill({255, 0, 255, 255});
  ground.draw(screen, camera, {50, 40}, {100, 80}, nullptr);
  EXPECT_TRUE(same(screen.pixel(640, 130), {255, 0, 255, 255}));  // the horizon row is left to the sky
  // Row 685 lies 9 m ahead (world y ≈ 1): the picture's first row.
  EXPECT_EQ(screen.pixel(640, 685).r, 10);
  // Row 584 lies 11 m ahead, just north of the world: its last row again.
  EXPECT_EQ(screen.pixel(640, 584).r, 150);
}

TEST_F(GroundTest, ABoundaryAboveTheHorizonRepeatsTheFarthestRow) {
  const rendering::GroundArtwork ground(banded());
  PerspectiveCamera camera = camera_at({50, 40});
  screen.fill({255, 0, 255, 255});
  std::vector<int> boundary(1280, 50);
  boundary[0] = 300;  // one column starts lower
  ground.draw(screen, camera, {50, 40}, {100, 80}, &boundary);
  EXPECT_TRUE(same(screen.pixel(640, 49), {255, 0, 255, 255}));
  for (int r : {50, 90, 129}) EXPECT_TRUE(same(screen.pixel(640, r), screen.pixel(640, 130))) << r;
  // The far edge runs straight from column centre to column centre and is
  // anti-aliased: column 0 shares the slope down to its neighbour's row.
  EXPECT_TRUE(same(screen.pixel(0, 150), {255, 0, 255, 255}));
  const Color slope = screen.pixel(0, 280), ground_there = screen.pixel(2, 280);
  EXPECT_FALSE(same(slope, {255, 0, 255, 255}));
  EXPECT_FALSE(same(slope, ground_there));
  EXPECT_EQ(slope.g, (ground_there.g * 128 + 127) / 255);  // half the pixel: the ground at 128 over the sky's 0
  EXPECT_TRUE(same(screen.pixel(0, 300), screen.pixel(2, 300)));
  std::vector<int> short_boundary(10, 50);
  EXPECT_THROW(ground.draw(screen, camera, {50, 40}, {100, 80}, &short_boundary), std::invalid_argument);
}

TEST_F(GroundTest, WithoutMountainsTheRidgeStopsTwoPixelsBelowTheTop) {
  auto sky = std::make_shared<platform::Image>(4, 4);
  for (std::size_t i = 0; i < sky->bytes().size(); i += 4) sky->bytes()[i + 2] = 200, sky->bytes()[i + 3] = 255;
  rendering::StaticHorizon horizon(sky, nullptr, 50.0);
  platform::Surface small(200, 100);
  const Color ground{40, 41, 42, 255};
  horizon.draw(small, 10.0, ground, {50, 40}, 100);
  auto ground_in_row = [&](int y) {
    for (int x = 0; x < 200; ++x)
      if (same(small.pixel(x, y), ground)) return true;
    return false;
  };
  EXPECT_FALSE(ground_in_row(0));
  EXPECT_FALSE(ground_in_row(1));
  EXPECT_TRUE(ground_in_row(2));  // the highest peak, at 44 % of the width
  EXPECT_TRUE(same(small.pixel(0, 5), {0, 0, 200, 255}));  // sky around it
}

// ---------------------------------------------------------------- the renderer

class PerspectiveRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

  void build(fixtures::Json objects) {
    world = std::make_shared<levels::LevelWorld>(levels::build_level_world(fixtures::make_level(std::move(objects))));
    player = std::make_shared<entities::LevelPlayer>(world->spawn, 3.0, 0.45);
    auto prepared = levels::prepare_level(*world);
    renderer = std::make_unique<LevelRenderer>(rendering::SceneInputs{screen, world, player, prepared});
  }
  void move_player(Vec2 p) {
    player->position = p;
    renderer->reset();
  }
  // Place in the draw order of an object's part, or of the player.
  std::size_t place(const std::string& id, LevelRenderer::Part part = LevelRenderer::Part::Whole) {
    const auto& order = renderer->draw_order();
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i].part == part && (id.empty() || (order[i].object && order[i].object->object_id == id))) return i;
    ADD_FAILURE() << "not in the draw order: " << id;
    return 0;
  }

  platform::Surface screen{1280, 720};
  std::shared_ptr<levels::LevelWorld> world;
  std::shared_ptr<entities::LevelPlayer> player;
  std::unique_ptr<LevelRenderer> renderer;
};

using fixtures::FlatFront;

TEST_F(PerspectiveRendererTest, DrawsSkyGroundAndObjectsSmallerWithDistance) {
  build(fixtures::Json::array({fixtures::object("beacon", "near", 50.0, 36.0), fixtures::object("beacon", "far", 50.0, 16.0)}));
  screen.fill({255, 0, 255, 255});
  renderer->draw(screen, {});
  for (int y : {0, 60, 200, 400, 719})
    for (int x : {0, 640, 1279}) EXPECT_FALSE(same(screen.pixel(x, y), {255, 0, 255, 255})) << x << "," << y;
  // Sky above the horizon differs from the ground below it.
  EXPECT_FALSE(same(screen.pixel(5, 20), screen.pixel(5, 700)));
  const auto& cam = renderer->perspective_camera();
  const auto near = rendering::billboard_rect(cam, {50, 36}, 0.5, {0.5, 1.0}, 160, 160);
  const auto far = rendering::billboard_rect(cam, {50, 16}, 0.5, {0.5, 1.0}, 160, 160);
  ASSERT_TRUE(near && far);
  EXPECT_EQ(near->w, 31);  // 1 m at 16 m: 500 / 16
  EXPECT_EQ(far->w, 14);   // 1 m at 36 m
  EXPECT_LT(far->y + far->h, near->y + near->h);  // the far foot stands higher on screen
  EXPECT_FALSE(rendering::billboard_rect(cam, {50, 51.5}, 0.5, {0.5, 1.0}, 160, 160));  // before the near plane
  EXPECT_EQ(rendering::billboard_rect(cam, {50, -5000}, 0.01, {0.5, 1.0}, 160, 160)->w, 2);  // never below 2×2
  // A level without craters: nothing ever masks.
  EXPECT_FALSE(renderer->depth_mask().bounds());
}

TEST_F(PerspectiveRendererTest, TheScannerTintsItsRangeOnTheGround) {
  build(fixtures::Json::array());
  renderer->draw(screen, {false, 8.0});
  const auto spot = renderer->camera().screen_point(player->position + Vec2{4.0, 0.0});
  ASSERT_TRUE(spot);
  const Color plain = screen.pixel(int(spot->x), int(spot->y));
  renderer->draw(screen, {true, 8.0});
  const Color tinted = screen.pixel(int(spot->x), int(spot->y));
  EXPECT_FALSE(same(plain, tinted));
  // Beyond the range the ground is untouched.
  const auto outside = renderer->camera().screen_point(player->position + Vec2{9.0, -3.0});
  ASSERT_TRUE(outside);
  const Color far_tinted = screen.pixel(int(outside->x), int(outside->y));
  renderer->draw(screen, {false, 8.0});
  EXPECT_TRUE(same(screen.pixel(int(outside->x), int(outside->y)), far_tinted));

  // A range reaching far past both sides of the view tints the ground right
  // across it: the box keeps its right side when its left edge is clamped.
  const Vec2 corners[] = {{2, 715}, {1277, 715}, {640, 715}};
  Color untinted[3];
  for (int i = 0; i < 3; ++i) untinted[i] = screen.pixel(int(corners[i].x), int(corners[i].y));
  renderer->draw(screen, {true, 1e5});
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(same(screen.pixel(int(corners[i].x), int(corners[i].y)), untinted[i])) << corners[i].x;
}

TEST_F(PerspectiveRendererTest, TheStationRightOfItsCircleStaysBehindThePlayer) {
  build(fixtures::Json::array({fixtures::object("station", "st", 40.0, 40.0)}));
  const auto split = rendering::station_split(renderer->perspective_camera(), *world->objects.find("st"));
  ASSERT_TRUE(split);
  const auto centre = renderer->camera().screen_point({40.0, 39.4});
  EXPECT_GT(*split, centre->x);
  // East of the circle, north or south of the station: the tail always comes
  // before the player, the body by the station's own depth.
  for (double y : {36.0, 40.0, 44.0}) {
    move_player({46.0, y});
    EXPECT_LT(place("st", LevelRenderer::Part::StationTail), place("", LevelRenderer::Part::Player)) << y;
    EXPECT_EQ(place("st", LevelRenderer::Part::StationBody) < place("", LevelRenderer::Part::Player), y >= 40.0) << y;
  }
  EXPECT_LT(place("", LevelRenderer::Part::Shadow), place("", LevelRenderer::Part::Player));
}

TEST_F(PerspectiveRendererTest, AHillIsOrderedByItsFrontAtThePlayersX) {
  build(fixtures::Json::array({fixtures::hill("h", 50.0, 30.0), fixtures::object("rock_small", "r", 50.0, 45.0)}));
  world->objects.find("h")->hill_shape = std::make_shared<FlatFront>(33.0);
  // On or south of the front the player covers the hill; north of it, even
  // north of the hill's own y, the hill hides the player.
  for (auto [y, hill_first] : {std::pair{40.0, true}, {33.0, true}, {32.0, false}, {25.0, false}}) {
    move_player({50.0, y});
    EXPECT_EQ(place("h") < place("", LevelRenderer::Part::Player), hill_first) << y;
    EXPECT_EQ(place("r"), 0u);  // rocks lie beneath everything
  }
}

TEST_F(PerspectiveRendererTest, ABillboardLosesThePixelsBehindNearerTerrain) {
  build(fixtures::Json::array({fixtures::object("beacon", "b", 50.0, 30.0)}));
  screen.fill({0, 0, 0, 255});
  renderer->draw(screen, {});
  platform::Surface plain = platform::copy_of(screen);
  const auto& cam = renderer->perspective_camera();
  const auto rect = rendering::billboard_rect(cam, {50, 30}, world->objects.find("b")->radius, world->objects.find("b")->anchor,
                                              160, 160);
  ASSERT_TRUE(rect);
  // Terrain 0.5 m in front of the beacon over the lower half of its picture.
  Grid<float> depth(1280, 720, 0.0f);
  const double object_depth = cam.depth_of(30.0);
  for (int y = rect->y + rect->h / 2; y < rect->y + rect->h; ++y)
    for (int x = rect->x; x < rect->x + rect->w; ++x) depth.at(x, y) = static_cast<float>(1 / (object_depth - 0.5));
  renderer->set_terrain_depth(&depth);
  renderer->draw(screen, {});
  ASSERT_TRUE(renderer->depth_mask().bounds());
  int upper_same = 0, upper = 0, lower_changed = 0;
  for (int y = rect->y; y < rect->y + rect->h; ++y)
    for (int x = rect->x; x < rect->x + rect->w; ++x) {
      const bool equal = same(screen.pixel(x, y), plain.pixel(x, y));
      if (y < rect->y + rect->h / 2) {
        ++upper;
        upper_same += equal;
      } else {
        lower_changed += !equal;
      }
    }
  EXPECT_EQ(upper_same, upper);  // untouched above the terrain
  EXPECT_GT(lower_changed, 0);   // the beacon's foot is hidden: the ground shows
  renderer->set_terrain_depth(nullptr);
}

TEST_F(PerspectiveRendererTest, GroundHeightComesFromTheCraterHoldingThePointMostDeeply) {
  build(fixtures::Json::array({fixtures::crater("a", 40.0, 40.0, "crater_big", 4.0),
                               fixtures::crater("b", 46.0, 40.0, "crater_big", 4.0)}));
  ASSERT_EQ(world->crater_records.size(), 2u);
  const levels::Terrain a = levels::Terrain::from_crater(*world->crater_records[0]);
  const levels::Terrain b = levels::Terrain::from_crater(*world->crater_records[1]);
  EXPECT_EQ(renderer->ground_height_at({40.0, 40.0}), a.world_height({40, 40}, {40, 40}));  // a's bowl
  EXPECT_LT(renderer->ground_height_at({40.0, 40.0}), 0.0);
  // In both outer rings, nearer b's centre: b's terrain, not a's.
  EXPECT_EQ(renderer->ground_height_at({43.5, 40.0}), b.world_height({46, 40}, {43.5, 40}));
  EXPECT_NE(a.world_height({40, 40}, {43.5, 40}), b.world_height({46, 40}, {43.5, 40}));
  EXPECT_EQ(renderer->ground_height_at({20.0, 20.0}), 0.0);  // off every crater
}

TEST(PerspectiveTilingTest, TilesStartLeftOfTheScreenAndCoverItWhateverTheShift) {
  struct Case {
    double x;
    int width;
    std::vector<int> expected;
  };
  for (const Case& c : std::vector<Case>{{0.0, 500, {-500, 0, 500, 1000}},
                                         {-120.4, 500, {-120, 380, 880}},
                                         {730.5, 500, {-270, 230, 730, 1230}},  // 730.5 rounds to 730
                                         {0.0, 0, {}}})
    EXPECT_EQ(rendering::tile_positions(c.x, c.width, 1280), c.expected) << c.x;
  // Mountains at parallax 0.8 move left as the camera moves east.
  EXPECT_DOUBLE_EQ(rendering::parallax_shift(60.0, 50.0, 0.8), -8.0);
  EXPECT_DOUBLE_EQ(rendering::parallax_shift(60.0, 50.0, 0.0), 0.0);
}

TEST_F(PerspectiveRendererTest, ThePlayersShadowGoesWhenTerrainHidesTheFigure) {
  build(fixtures::Json::array());
  renderer->draw(screen, {});
  const auto& layer = renderer->player_layer();
  ASSERT_TRUE(layer.has_layer());
  EXPECT_FALSE(layer.shadow_hidden());
  ASSERT_NE(layer.shadow(), nullptr);
  const Rect figure = layer.layer_box(), shadow = layer.shadow()->last_box();
  ASSERT_GT(shadow.w, 0);
  // The shadow reaches east and away, beyond the figure's box.
  EXPECT_GT(shadow.x + shadow.w, figure.x + figure.w);
  EXPECT_LT(shadow.y, figure.y + figure.h);
  platform::Surface with_shadow = platform::copy_of(screen);

  // Terrain a metre in front of the player over the figure's lower half.
  Grid<float> depth(1280, 720, 0.0f);
  const double player_depth = renderer->perspective_camera().depth_of(player->position.y);
  for (int y = figure.y + figure.h / 2; y < figure.y + figure.h; ++y)
    for (int x = figure.x; x < figure.x + figure.w; ++x) depth.at(x, y) = static_cast<float>(1 / (player_depth - 1));
  renderer->set_terrain_depth(&depth);
  renderer->draw(screen, {});
  EXPECT_GT(layer.hidden_pixels(), 12);
  EXPECT_TRUE(layer.shadow_hidden());
  int shaded = 0, gone = 0;
  for (int y = shadow.y; y < shadow.y + shadow.h; ++y)
    for (int x = figure.x + figure.w; x < shadow.x + shadow.w; ++x) {
      const Color before = with_shadow.pixel(x, y), after = screen.pixel(x, y);
      if (before.r + before.g + before.b < after.r + after.g + after.b) ++shaded;
      if (!same(before, after)) ++gone;
    }
  EXPECT_GT(shaded, 100);
  EXPECT_EQ(shaded, gone);  // only the shadow's pixels changed, each lighter
  renderer->set_terrain_depth(nullptr);
}

TEST_F(PerspectiveRendererTest, OneThreadAndSeveralDrawTheSameBytes) {
  // A crater ahead with its apron, a fissure with its danger overlay and a
  // beacon behind the rim: every pass that shares its rows between threads.
  build(fixtures::Json::array({fixtures::crater("c", 50.0, 30.0, "crater_big", 4.0),
                               fixtures::object("fissure", "rift", 44.0, 36.0),
                               fixtures::object("beacon", "b", 51.0, 26.0)}));
  renderer->show_danger = true;
  for (Vec2 at : {Vec2{50.0, 40.0}, Vec2{50.3, 31.7}}) {
    SCOPED_TRACE(at.x);
    move_player(at);
    std::vector<platform::Surface> frames;
    for (int threads : {1, 2, 3}) {
      renderer->set_draw_threads(threads);
      ASSERT_EQ(renderer->draw_threads(), threads);
      screen.fill({255, 0, 255, 255});
      renderer->draw(screen, {true, 6.0});
      frames.push_back(platform::copy_of(screen));
    }
    EXPECT_GT(renderer->crater_meshes().drawn(), 0);
    // The mask's terrain box, read off the rasteriser's rows, is the box a
    // scan of the depth finds.
    TerrainDepthMask scanned;
    scanned.update(&renderer->crater_meshes().depth(), 1280, 720);
    ASSERT_TRUE(scanned.bounds());
    ASSERT_TRUE(renderer->depth_mask().bounds());
    const Rect a = *scanned.bounds(), b = *renderer->depth_mask().bounds();
    EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h);
    for (std::size_t i = 1; i < frames.size(); ++i) {
      long long differing = 0;
      for (int y = 0; y < 720; ++y)
        differing += std::memcmp(frames[0].row(y), frames[i].row(y), 1280 * 4) != 0;
      EXPECT_EQ(differing, 0) << "rows differing with " << i + 1 << " threads";
    }
  }
}
