/*
 * Checks a tilted top-down view: how its camera projects metres, where ground tiles fall, in what
 * order objects and the player are drawn, and which pixels result. The fixture builds a level from
 * JSON, a player at its spawn and a renderer over both, so a test can change the world or the
 * player afterwards and ask for a new order or frame. Frames are drawn to an in-memory 1280 by 720
 * surface and compared through copies, because the next draw writes over the same surface.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/asset_paths.hpp"
#include "levels/level_world.hpp"
#include "platform/display.hpp"
#include "platform/image.hpp"
#include "rendering/angled_renderer.hpp"
#include "support/level_fixtures.hpp"
#include "support/log_records.hpp"
#include "support/scene_fixtures.hpp"

using rendering::AngledTopdownCamera;
using rendering::AngledTopdownRenderer;

namespace {

using fixtures::FlatFront;

class AngledRendererTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already chosen in the environment. Suite set-up runs before
  // the fixture's first object exists, so the variable is in place before its screen surface is
  // made.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }

  // The order is fixed: the player needs the world's spawn, and the renderer needs both.
  // Exceptions from preparing the pictures pass out through this call, which the billboard budget
  // test relies on.
  void build(fixtures::Json objects) {
    world = std::make_shared<levels::LevelWorld>(levels::build_level_world(fixtures::make_level(std::move(objects))));
    player = std::make_shared<entities::LevelPlayer>(world->spawn, 3.0, 0.45);
    renderer = fixtures::angled_renderer(screen, world, player);
  }

  // An empty id finds the player, which the draw order holds as a null entry. An id that is absent
  // records a failure and returns 0, because gtest's fatal assertions can't be used in a function
  // that returns a value.
  std::size_t index_of(const std::vector<levels::ObjectRef>& order, const std::string& id) {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (id.empty() ? !order[i] : (order[i] && order[i]->object_id == id)) return i;
    ADD_FAILURE() << "not in the draw order: " << id;
    return 0;
  }

  platform::Surface screen{1280, 720};
  std::shared_ptr<levels::LevelWorld> world;
  std::shared_ptr<entities::LevelPlayer> player;
  std::unique_ptr<AngledTopdownRenderer> renderer;
};

}  // namespace

TEST(AngledCamera, ProjectsEastFortyAndSouthThirtyFourPixelsPerMetre) {
  // The camera's world position lands on the screen centre, 1280/2 and 720/2. One metre east then
  // gives 640 + 40 = 680, and one metre south gives 360 + 34 = 394.
  AngledTopdownCamera camera(1280, 720, {10.0, 10.0});
  EXPECT_EQ(camera.project({10.0, 10.0}), (Vec2{640.0, 360.0}));
  EXPECT_EQ(camera.project({11.0, 10.0}), (Vec2{680.0, 360.0}));
  EXPECT_NEAR(camera.project({10.0, 11.0}).y, 394.0, 1e-9);
  // 34/40 is 0.85, and 40 · sqrt(1 − 0.85²) is about 21.07, so the ground and height scales belong
  // to the same tilt.
  EXPECT_NEAR(AngledTopdownCamera::vertical_scale(), 21.07, 0.01);
}

TEST(GroundTiling, CoversTheClipWithTheSamePeriodBeyondTheWorld) {
  // World origin far right of the screen: tiles continue west of the world.
  const auto tiles = rendering::ground_tile_origins(900, -50, 480, 306, {0, 0, 1280, 720});
  // Fatal, because with no tiles the extremes below would keep their starting values and mean
  // nothing.
  ASSERT_FALSE(tiles.empty());
  int min_x = 1 << 30, max_right = -(1 << 30), min_y = 1 << 30, max_bottom = -(1 << 30);
  for (auto [x, y] : tiles) {
    // C++ keeps the sign of the dividend in %, so 480 is added before the second remainder. A
    // stray tile at x 400 would give -500 % 480 = -20, then 460, and fail.
    EXPECT_EQ(((x - 900) % 480 + 480) % 480, 0);
    EXPECT_EQ(((y + 50) % 306 + 306) % 306, 0);
    min_x = std::min(min_x, x), max_right = std::max(max_right, x + 480);
    min_y = std::min(min_y, y), max_bottom = std::max(max_bottom, y + 306);
  }
  EXPECT_LE(min_x, 0);
  EXPECT_GE(max_right, 1280);
  EXPECT_LE(min_y, 0);
  EXPECT_GE(max_bottom, 720);
  // The origins that meet the clip are x -60, 420, 900 and y -50, 256, 562. The next ones, 1380
  // and 868, lie past the right and bottom edges.
  EXPECT_EQ(tiles.size(), 3u * 3u);  // columns from x -540, rows from y -50: each meets the clip
  EXPECT_TRUE(rendering::ground_tile_origins(0, 0, 480, 306, {0, 0, 0, 0}).empty());
}

TEST(GroundTiling, FarGroundColourComesFromTheTopRowsOrTheFallback) {
  platform::Image image(64, 128);
  const platform::Color fallback{1, 2, 3, 255};
  // Nothing has been painted yet, so no sampled pixel has weight and the fallback comes back.
  EXPECT_EQ(rendering::get_far_ground_color(image, fallback).r, 1);
  for (int x = 0; x < 64; ++x) {
    auto* p = image.pixel(x, 0);
    p[0] = 100, p[1] = 110, p[2] = 120, p[3] = 255;
  }
  // The empty rows must not darken the result: a plain mean over the four sampled rows would give
  // 25 for red instead of 100.
  const auto c = rendering::get_far_ground_color(image, fallback);
  EXPECT_EQ(c.r, 100);  // rows 0, 1, 2, 4 are sampled; only row 0 has weight
  EXPECT_EQ(c.b, 120);
}

TEST_F(AngledRendererTest, HillCoversThePlayerOnlyNorthOfItsFront) {
  build(fixtures::Json::array({fixtures::hill("hill", 50.0, 30.0)}));
  // The shape is replaced after the renderer was built, so draw_order has to read it from the
  // world at each call. The hill's own y of 30 is north of both player positions, so only the
  // front at 40 can make the order change.
  world->objects.find("hill")->hill_shape = std::make_shared<FlatFront>(40.0);
  player->position = {50.0, 40.0};  // exactly on the front: drawn after the hill
  auto order = renderer->draw_order();
  EXPECT_LT(index_of(order, "hill"), index_of(order, ""));
  player->position = {50.0, 39.999};
  order = renderer->draw_order();
  EXPECT_GT(index_of(order, "hill"), index_of(order, ""));
}

TEST_F(AngledRendererTest, EqualDepthsKeepListOrderThePlayerAfterThemAndAFrontNorthOfThePlayerLast) {
  // Beacons a and b share the depth 40 with a hill's front line; the hill's
  // own position puts it before or after them in the north-to-south list.
  struct Case {
    // hill_y moves only the hill's place in the list; its front stays at 40 in all four cases. In
    // the third case the hill comes after b although their depths are equal, because the player is
    // north of the front.
    double hill_y, player_y;
    std::vector<std::string> order;  // "" is the player
  };
  const Case cases[] = {
      {30.0, 40.0, {"rock", "hill", "a", "b", ""}},
      {50.0, 40.0, {"rock", "a", "b", "hill", ""}},
      {30.0, 39.999, {"rock", "", "a", "b", "hill"}},
      {30.0, 40.001, {"rock", "hill", "a", "b", ""}},
  };
  for (const Case& c : cases) {
    // The rock lies at y 60, south of everything else, and is still expected first: rocks go
    // beneath whatever their depth.
    build(fixtures::Json::array({fixtures::object("rock_large", "rock", 50.0, 60.0),
                                 fixtures::object("beacon", "a", 45.0, 40.0), fixtures::hill("hill", 50.0, c.hill_y),
                                 fixtures::object("beacon", "b", 55.0, 40.0)}));
    world->objects.find("hill")->hill_shape = std::make_shared<FlatFront>(40.0);
    player->position = {50.0, c.player_y};
    std::vector<std::string> ids;
    for (const auto& object : renderer->draw_order()) ids.push_back(object ? object->object_id : "");
    EXPECT_EQ(ids, c.order) << "hill at " << c.hill_y << ", player at " << c.player_y;
  }
}

TEST_F(AngledRendererTest, TheDrawOrderFollowsObjectsLeavingAndJoiningTheWorld) {
  build(fixtures::Json::array({fixtures::object("debris", "wreck", 52.0, 38.0),
                               fixtures::object("beacon", "b", 48.0, 42.0)}));
  // Asks for a fresh order at each call, so a list kept from before a change to the world would
  // show up here.
  auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& object : renderer->draw_order()) out.push_back(object ? object->object_id : "");
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{"wreck", "", "b"}));
  // Fatal, since the next comparison only makes sense once the wreck has really left the world.
  ASSERT_TRUE(levels::collect_debris(*world, *world->objects.find("wreck")));
  EXPECT_EQ(ids(), (std::vector<std::string>{"", "b"}));
  auto placed = std::make_shared<levels::RuntimeObject>();
  placed->object_id = "placed";
  fixtures::set_kind(*placed, "beacon");
  // Depth 41 puts it between the player and beacon b at 42, so inserting it last must not leave it
  // last in the order.
  placed->position = {50.0, 41.0};
  placed->radius = 2.0;
  world->objects.insert(placed);
  EXPECT_EQ(ids(), (std::vector<std::string>{"", "placed", "b"}));
  // A beacon that joined after the pictures were prepared is drawn too.
  EXPECT_NO_THROW(renderer->draw(screen, {}));
}

TEST_F(AngledRendererTest, RocksAreAlwaysBeneathAndSouthernObjectsCover) {
  build(fixtures::Json::array({fixtures::object("rock_large", "rock", 50.0, 45.0),
                               fixtures::object("beacon", "south", 56.0, 44.0),
                               fixtures::object("beacon", "north", 44.0, 36.0)}));
  const auto order = renderer->draw_order();
  EXPECT_EQ(index_of(order, "rock"), 0u);
  EXPECT_LT(index_of(order, "north"), index_of(order, ""));
  EXPECT_GT(index_of(order, "south"), index_of(order, ""));
}

TEST_F(AngledRendererTest, SwitchedBeaconShowsItsOtherArtworkNextFrame) {
  build(fixtures::Json::array({fixtures::object("beacon", "b", 53.0, 40.0, {{"state", "on"}})}));
  renderer->draw(screen, {});
  // Copied before the second draw overwrites the screen. The beacon's state is then changed
  // directly in the world, so the renderer has to look at it again when it draws.
  const platform::Image lit = platform::Image::from_surface(screen);
  world->objects.find("b")->beacon_state = levels::BeaconState::Off;
  renderer->draw(screen, {});
  const platform::Image dark = platform::Image::from_surface(screen);
  // A beacon 3 m east of the view centre falls at x 640 + 3 · 40 = 760, inside the scanned columns
  // 700 to 899. The comparison takes three bytes per pixel, so a difference in alpha alone doesn't
  // count.
  int differing = 0;
  for (int y = 0; y < 720; ++y)
    for (int x = 700; x < 900; ++x)
      if (std::memcmp(lit.pixel(x, y), dark.pixel(x, y), 3) != 0) ++differing;
  EXPECT_GT(differing, 20);
}

TEST_F(AngledRendererTest, ScannerDrawsNothingWhenDisabledOrOffScreen) {
  build(fixtures::Json::array());
  platform::Image plain;
  instruments::ScannerView scanner;
  auto same_as_plain = [&] {
    renderer->draw(screen, scanner);
    return platform::Image::from_surface(screen).bytes() == plain.bytes();
  };
  renderer->draw(screen, scanner);
  plain = platform::Image::from_surface(screen);
  scanner = {false, 8.0};
  EXPECT_TRUE(same_as_plain());
  scanner = {true, 8.0};
  // Shows that the enabled scanner does change pixels on screen; without this, the equal frames
  // around it would prove little.
  EXPECT_FALSE(same_as_plain());
  // The camera stays where it was until update: the player and the ellipse
  // around it are far off screen.
  player->position = {50.0 + 60.0, 40.0};
  // The baseline is taken again because moving the player changes the picture too. 60 m is 2400
  // pixels, far more than the 640 from the centre to the edge.
  scanner = {false, 8.0};
  renderer->draw(screen, scanner);
  plain = platform::Image::from_surface(screen);
  scanner = {true, 8.0};
  EXPECT_TRUE(same_as_plain());
}

TEST_F(AngledRendererTest, GroundOverBudgetFailsNamingItsSize) {
  auto doc = fixtures::level_document();
  // One repeat covers a quarter of the world on each axis: 4000 · 40 / 4 = 40000 and 4000 · 34 / 4
  // = 34000 pixels. At four bytes per pixel that is about 5.4 GB, far over the budget.
  doc["world"] = {{"width", 4000.0}, {"height", 4000.0}};
  world = std::make_shared<levels::LevelWorld>(levels::build_level_world(levels::level_from_dict(doc)));
  player = std::make_shared<entities::LevelPlayer>(world->spawn, 3.0, 0.45);
  try {
    fixtures::angled_renderer(screen, world, player);
    FAIL() << "expected the budget failure";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Ground image exceeds the 128 MiB preparation budget: 40000 x 34000");
  }
}

TEST_F(AngledRendererTest, GroundPreparationIsLoggedAsAJsonRecord) {
  testing::internal::CaptureStdout();
  try {
    build(fixtures::Json::array());
  } catch (...) {
    // Ends the capture before passing the exception on. gtest allows one stdout capture at a time,
    // so one left open would break the next test that starts its own.
    testing::internal::GetCapturedStdout();
    throw;
  }
  const std::string log = testing::internal::GetCapturedStdout();
  const platform::Json record = test_support::logged_record(log, "[ANGLED GROUND]");
  EXPECT_EQ(test_support::record_keys(record),
            (std::vector<std::string>{"source_size", "prepared_size", "cache_bytes", "mapping"}));
  const platform::Image artwork = platform::load_image(asset_paths::catalogue().SURFACE_ARTWORK_PATH);
  EXPECT_EQ(record["source_size"], platform::Json::array({artwork.width(), artwork.height()}));
  const auto [w, h] = rendering::ground_target_size(world->width, world->height);
  EXPECT_EQ(record["prepared_size"], platform::Json::array({w, h}));
  EXPECT_EQ(renderer->ground().width(), w);
  EXPECT_EQ(renderer->ground().height(), h);
  // Uses the row pitch rather than width times four, since rows may be padded. The cast widens the
  // product before it is multiplied.
  EXPECT_EQ(record["cache_bytes"], static_cast<long long>(renderer->ground().sdl_pitch()) * h);
  EXPECT_EQ(record["mapping"], "4 repeats per world axis");
}

TEST_F(AngledRendererTest, TheAstronautWalksWithThePlayerAndStandsOnItsFeet) {
  build(fixtures::Json::array());
  EXPECT_FALSE(renderer->toggle_logging());
  auto& sprite = renderer->get_player_visual();
  EXPECT_EQ(sprite.frame_key(), "idle_right");
  // Six steps of 5 cm make 0.3 m, still within the first walking pose. Position and input both
  // point west, as the sprite takes its distance from one and its facing from the other.
  for (int i = 0; i < 6; ++i) {
    player->position.x -= 0.05;
    renderer->update(1.0 / 60, {-1, 0});
  }
  EXPECT_EQ(sprite.frame_key(), "walk_left_0");
  // The camera keeps the player at the centre; the figure's feet are there.
  renderer->draw(screen, {});
  const platform::Rect feet = sprite.frame_rect({640, 360}, 40);
  EXPECT_EQ(feet.y + feet.h, 360);
  int figure = 0;
  for (int y = feet.y; y < feet.y + feet.h; ++y)
    for (int x = feet.x; x < feet.x + feet.w; ++x)
      if (screen.pixel(x, y).r > 200 && screen.pixel(x, y).g > 200) ++figure;  // the white suit
  EXPECT_GT(figure, 300);
  // Reset stops the walk but keeps the side last faced, so the pose is idle_left and not the
  // initial idle_right.
  renderer->reset();
  EXPECT_EQ(sprite.frame_key(), "idle_left");
}

TEST_F(AngledRendererTest, BillboardOverBudgetIsRefusedNamingTheObjectAndItsArtwork) {
  testing::internal::CaptureStdout();
  try {
    build(fixtures::Json::array({fixtures::object("beacon", "huge", 60.0, 40.0, {{"size", 600.0}})}));
    // Reached only if build() doesn't throw. The capture is closed on both paths, so the log text
    // stays out of the output and later captures can start.
    testing::internal::GetCapturedStdout();
    FAIL() << "expected the budget failure";
  } catch (const std::exception& e) {
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(std::string(e.what()),
                testing::StartsWith("Billboard pictures exceed the 128 MiB budget: object huge (artwork beacon_"));
  }
}
