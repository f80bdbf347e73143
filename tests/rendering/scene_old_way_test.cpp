// Whole frames of the angled view drawn by the renderer against the same
// scenes drawn the way the view used to draw them: the ground's tiles, the
// craters and the billboards blitted by the library one over the other.
// Copying rows and blending prepared pictures must not change a pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/settings.hpp"
#include "levels/fissure_hazards.hpp"
#include "platform/image_ops.hpp"
#include "rendering/angled_renderer.hpp"
#include "support/level_fixtures.hpp"
#include "support/scene_fixtures.hpp"

namespace scene_old_way_test {

using fixtures::Json;
using platform::Surface;

// The figure as the Part's occlusion rule leaves it, worked out here pixel by
// pixel from the prepared depth atlases (their making is checked on its own
// elsewhere): a pixel goes where the terrain's view depth there exceeds the
// depth of its height on the upright figure, plus the bias.
Surface figure_behind_terrain(const rendering::AngledCraterOcclusion& occlusion, const rendering::AngledTopdownCamera& camera,
                              Vec2 player, const Surface& frame, int left, int top) {
  const double ppm = settings::PIXELS_PER_METER, k = settings::GROUND_Y_SCALE, c = std::sqrt(1 - k * k);
  const Vec2 origin = camera.project({0, 0});
  const long long ground_x = std::llround(std::nearbyint(origin.x)), ground_y = std::llround(std::nearbyint(origin.y));
  Surface layer = platform::copy_of(frame);
  for (int row = 0; row < layer.height(); ++row) {
    const double height_m = (player.y * ppm * k - (top + row + 0.5 - origin.y)) / (ppm * c);
    const float limit = static_cast<float>(player.y * c + height_m * k + rendering::AngledCraterOcclusion::DEPTH_BIAS);
    for (int col = 0; col < layer.width(); ++col)
      for (const auto& atlas : occlusion.atlases()) {
        const long long ax = left + col - ground_x - atlas.left, ay = top + row - ground_y - atlas.top;
        if (ax < 0 || ay < 0 || ax >= atlas.depth.width || ay >= atlas.depth.height) continue;
        if (atlas.depth.at(static_cast<int>(ax), static_cast<int>(ay)) > limit) layer.row(row)[col] &= 0x00FFFFFFu;
      }
  }
  return layer;
}

// The frame as the view drew it before its pictures were prepared.
Surface drawn_the_old_way(const rendering::AngledTopdownRenderer& renderer, entities::Player& player,
                          rendering::AnimatedDirectionalSprite& sprite, bool danger) {
  const auto& assets = *renderer.assets();
  const auto& camera = renderer.angled_camera();
  Surface frame(1280, 720);
  frame.fill({9, 9, 9, 9});
  const Vec2 origin = camera.project({0, 0});
  for (auto [x, y] : rendering::ground_tile_origins(static_cast<int>(std::nearbyint(origin.x)),
                                                    static_cast<int>(std::nearbyint(origin.y)), assets.ground.width(),
                                                    assets.ground.height(), frame.clip_rect()))
    frame.blit(assets.ground, x, y);
  // Each crater's picture scaled from its artwork and blitted with its
  // anchor on the crater, on the ground's pixel grid.
  for (const auto& [object, visual] : assets.craters->visuals().craters()) {
    const auto [w, h] = rendering::billboard_size(2 * visual->radius * visual->artwork_width_factor,
                                                  settings::PIXELS_PER_METER, *visual->image);
    Surface picture = platform::nearest_scale(*visual->image, w, h).to_surface();
    picture.enable_rle();
    const double ppm = settings::PIXELS_PER_METER, k = settings::GROUND_Y_SCALE;
    frame.blit(picture,
               static_cast<int>(std::nearbyint(origin.x) + std::nearbyint(visual->position.x * ppm - w * visual->anchor.x)),
               static_cast<int>(std::nearbyint(origin.y) + std::nearbyint(visual->position.y * ppm * k - h * visual->anchor.y)));
  }
  if (const auto* fissures = dynamic_cast<const levels::LevelFissures*>(renderer.prepared().fissures.get()))
    assets.fissure_tiles.draw(frame, camera, fissures->layer, danger);
  for (const auto& object : renderer.draw_order()) {
    if (!object) {
      // The figure copied into a layer, its hidden pixels cleared, and the layer blitted.
      const Vec2 feet = assets.crater_height->player_point(camera, player.position);
      const Surface& figure = sprite.scaled_frame(settings::PIXELS_PER_METER);
      const int left = static_cast<int>(std::nearbyint(feet.x - figure.width() * sprite.anchor().x));
      const int top = static_cast<int>(std::nearbyint(feet.y - figure.height() * sprite.anchor().y));
      frame.blit(figure_behind_terrain(*assets.crater_occlusion, camera, player.position, figure, left, top), left, top);
      continue;
    }
    // The artwork scaled to its drawn size and run-length encoded, as it was blitted.
    const auto image = assets.image_for(*object, object->beacon_state);
    const auto [w, h] = rendering::billboard_size(2 * object->radius, settings::PIXELS_PER_METER, *image);
    Surface picture = platform::smooth_scale_surface(*image, w, h);
    picture.enable_rle();
    const Vec2 p = camera.project(object->position);
    frame.blit(picture, static_cast<int>(std::nearbyint(p.x - w * object->anchor.x)),
               static_cast<int>(std::nearbyint(p.y - h * object->anchor.y)));
  }
  return frame;
}

struct Scene {
  const char* name;
  Json objects;
  Vec2 player;
  std::size_t billboards = 0, craters = 0;
  bool danger = false;  // a fissure, shown with its danger overlay
};

// A walkable crater whose near rim hides the legs of whoever stands on its floor behind it.
Json rimmed_crater(double x, double y) {
  auto ring = [](double r) { return Json{{"dx", 0}, {"dy", 0}, {"rx", r}, {"ry", r}}; };
  return fixtures::object("crater", "bowl", x, y,
                          {{"artwork", "crater_ice"},
                           {"size", 4.0},
                           {"rim_height", 3.0},
                           {"bowl_depth", 2.0},
                           {"rings", {{"inner", ring(3.0)}, {"rim", ring(3.6)}, {"outer", ring(6.0)}}}});
}

}  // namespace scene_old_way_test

TEST(AngledSceneOldWay, EveryFrameIsTheOneTheLibraryBlitsGave) {
  using namespace scene_old_way_test;
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  const Scene scenes[] = {
      {"open ground", Json::array(), {40.0, 30.0}, 0},
      {"billboards in depth order around the astronaut",
       Json::array({fixtures::object("station", "north", 48.0, 26.0), fixtures::object("beacon", "b1", 44.0, 31.5),
                    fixtures::object("debris", "wreck", 36.0, 29.0), fixtures::object("rock_large", "rock", 33.0, 34.0),
                    fixtures::object("base", "base", 52.0, 36.0)}),
       {41.3, 30.7}, 5},
      {"the astronaut behind a crater rim", Json::array({rimmed_crater(50, 40)}), {50.0, 42.5}, 0, 1},
      {"a fissure with the danger overlay", Json::array({fixtures::object("fissure", "rift", 44.0, 30.0)}),
       {38.0, 27.0}, 0, 0, true},
  };
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    Surface screen(1280, 720);
    auto world = std::make_shared<levels::LevelWorld>(levels::build_level_world(fixtures::make_level(scene.objects)));
    auto player = std::make_shared<entities::LevelPlayer>(scene.player, 3.0, 0.45);
    testing::internal::CaptureStdout();
    auto renderer = fixtures::angled_renderer(screen, world, player);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(renderer->draw_order().size(), scene.billboards + 1);
    ASSERT_EQ(renderer->assets()->craters->entries().size(), scene.craters);
    const auto* fissures = dynamic_cast<const levels::LevelFissures*>(renderer->prepared().fissures.get());
    ASSERT_EQ(fissures && !fissures->layer.items.empty(), scene.danger);
    renderer->show_danger = scene.danger;
    // A walking frame of the sprite; the camera on a player between whole pixels.
    renderer->update(0.1, {1.0, 0.0});
    screen.fill({200, 100, 50, 7});
    renderer->draw(screen, {});
    const Surface expected = drawn_the_old_way(*renderer, *player, renderer->get_player_visual(), scene.danger);
    long long differing = 0;
    int first_x = -1, first_y = -1;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x)
        if (screen.row(y)[x] != expected.row(y)[x] && differing++ == 0) first_x = x, first_y = y;
    EXPECT_EQ(differing, 0) << "first at " << first_x << "," << first_y;
  }
}
