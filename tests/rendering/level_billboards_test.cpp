#include "rendering/level_billboards.hpp"

#include <gtest/gtest.h>

#include "levels/level_world.hpp"
#include "support/image_files.hpp"
#include "support/level_fixtures.hpp"
#include "support/process_runner.hpp"

using rendering::BillboardVisual;
using rendering::CraterModeRenderer;
using rendering::LevelBillboards;
using rendering::PerspectiveCamera;

namespace {

std::shared_ptr<levels::LevelWorld> shared_world_of(fixtures::Json objects) {
  return std::make_shared<levels::LevelWorld>(levels::build_level_world(fixtures::make_level(std::move(objects))));
}

// Camera at (50, 50) looking north, horizon at row 300, 500 px per metre at 1 m.
PerspectiveCamera camera() {
  PerspectiveCamera c(1280, 720, 300.0, 500.0, 1.6, 10.0, 1.0);
  c.follow({50.0, 40.0});
  return c;
}

// A picture whose left half is red and right half blue, so a crop that
// picked the wrong piece shows the wrong colour.
std::shared_ptr<const platform::Image> halves(int w, int h) {
  auto image = std::make_shared<platform::Image>(fixtures::picture(w, h, {255, 0, 0, 255}));
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) fixtures::set_pixel(*image, x, y, {0, 0, 255, 255});
  return image;
}

}  // namespace

TEST(LevelBillboards, EntriesRunNorthToSouthKeepingWorldOrderAndBeaconsSortByTheirFoot) {
  auto world = shared_world_of(fixtures::Json::array({
      fixtures::object("station", "north", 30.0, 20.0),
      fixtures::object("beacon", "beacon", 40.0, 30.0, {{"collision_offset", {0.0, 0.5}}}),
      fixtures::object("base", "base", 60.0, 30.0),
      fixtures::object("station", "twin", 20.0, 30.0),
  }));
  LevelBillboards billboards(world);
  std::vector<std::string> ids;
  for (const auto& entry : billboards.entries()) ids.push_back(entry.object->object_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"north", "base", "twin", "beacon"}));
  levels::RuntimeObject crater;
  fixtures::set_kind(crater, "crater");
  EXPECT_THROW(LevelBillboards::artwork_key(crater), std::runtime_error);
}

TEST(CraterModeRenderer, ScalesByDistanceAndDrawsNothingAtOrBehindTheNearPlane) {
  const auto cam = camera();  // camera y = 50
  platform::Surface target(1280, 720);
  CraterModeRenderer renderer;
  BillboardVisual visual;
  visual.image = halves(40, 20);
  visual.radius = 1.0;
  visual.anchor = {0.5, 1.0};

  // 10 m away: 50 px per metre, so 100 × 50 px standing on the ground point.
  auto rect = renderer.draw_billboard(target, cam, visual, 50.0, 40.0, false);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->w, 100);
  EXPECT_EQ(rect->h, 50);
  EXPECT_EQ(rect->x, 590);
  EXPECT_EQ(rect->y + rect->h, 380);  // horizon 300 + 500 · 1.6 / 10
  EXPECT_EQ(target.pixel(600, 370).r, 255);
  EXPECT_EQ(target.pixel(680, 370).b, 255);
  // The same size again reuses the scaled picture.
  const platform::Surface* cached = &visual.scaled.surface;
  const void* pixels = visual.scaled.surface.row(0);
  renderer.draw_billboard(target, cam, visual, 50.0, 40.0, false);
  EXPECT_EQ(visual.scaled.surface.row(0), pixels);
  EXPECT_EQ(&visual.scaled.surface, cached);

  // Far away the picture still has 2×2 pixels; at the near plane or behind it nothing.
  rect = renderer.draw_billboard(target, cam, visual, 50.0, -100000.0, false);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->w, 2);
  EXPECT_EQ(rect->h, 2);
  EXPECT_FALSE(renderer.draw_billboard(target, cam, visual, 50.0, 49.5, false));
  EXPECT_FALSE(renderer.draw_billboard(target, cam, visual, 50.0, 60.0, false));
  // Entirely off to the side.
  EXPECT_FALSE(renderer.draw_billboard(target, cam, visual, 500.0, 40.0, false));
}

TEST(CraterModeRenderer, AHugeCloseBillboardIsCutToItsVisiblePieceBeforeScaling) {
  const auto cam = camera();
  platform::Surface target(1280, 720);
  CraterModeRenderer renderer;
  BillboardVisual visual;
  visual.image = halves(400, 200);
  visual.radius = 30.0;  // 1.02 m away: about 29400 × 14700 px
  visual.anchor = {0.5, 1.0};

  // Placed so the red/blue seam crosses the screen at x ≈ 400.
  const double scale = 500.0 / 1.02;
  const double x = 50.0 + (400.0 - 640.0) / scale;
  const auto rect = renderer.draw_billboard(target, cam, visual, x, 48.98, false);
  ASSERT_TRUE(rect);
  EXPECT_GT(static_cast<long long>(rect->w) * rect->h, rendering::BILLBOARD_FULL_SCALE_LIMIT);
  EXPECT_FALSE(visual.scaled.surface.valid());  // nothing whole was built or kept
  const int seam = rect->x + rect->w / 2;
  ASSERT_GT(seam, 20);
  ASSERT_LT(seam, 1260);
  EXPECT_EQ(target.pixel(seam - 10, 300).r, 255);
  EXPECT_EQ(target.pixel(seam + 10, 300).b, 255);
  EXPECT_EQ(target.pixel(seam + 10, 300).r, 0);
}

TEST(LevelBillboards, DrawFollowsTheObjectsCurrentArtworkAndIsRebuiltAfterADrop) {
  test_support::TempDir dir;
  fixtures::save_png(fixtures::picture(8, 8, {250, 200, 0, 255}), dir / "on.png");
  fixtures::save_png(fixtures::picture(8, 8, {30, 30, 30, 255}), dir / "off.png");
  auto world = shared_world_of(fixtures::Json::array({fixtures::object("beacon", "b", 50.0, 40.0, {{"state", "on"}})}));
  LevelBillboards billboards(world, {{"beacon_on", dir / "on.png"}, {"beacon_off", dir / "off.png"}});
  platform::Surface target(1280, 720);
  const auto cam = camera();
  auto& beacon = *world->objects.find("b");
  const int row = 379;  // just above the foot row at 10 m

  billboards.draw(target, cam, beacon);
  EXPECT_EQ(target.pixel(640, row).g, 200);
  beacon.beacon_state = "off";
  billboards.draw(target, cam, beacon);
  EXPECT_EQ(target.pixel(640, row).g, 30);
  billboards.visuals.erase("b");
  billboards.draw(target, cam, beacon);
  EXPECT_EQ(billboards.visuals.count("b"), 1u);
}
