/*
 * Checks the parts behind the drawn player: the brightness-driven body offset, the silhouette
 * shadow on the ground, the count of figure pixels lost behind terrain, and the controller that
 * turns ground position into suspension updates. Most expected values are worked out in the tests
 * from the same parameters the code receives, so retuning the play values leaves those valid,
 * while the literal log strings must be edited by hand. The suspension and the controller carry
 * state from step to step, so the order of calls within a test is part of what it checks.
 */
#include "rendering/player_layer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/grid.hpp"
#include "platform/image.hpp"
#include "rendering/animated_sprite.hpp"
#include "rendering/perspective_camera.hpp"
#include "rendering/perspective_ground.hpp"
#include "rendering/sprite_shadow.hpp"
#include "rendering/surface_suspension.hpp"
#include "rendering/terrain_depth_mask.hpp"

using platform::Color;
using platform::Rect;
using rendering::SilhouetteRun;
using rendering::SurfaceSuspension;
using rendering::SuspensionParameters;

namespace player_layer_test {

// The 1280 × 720 view matches the surfaces and depth grids built by the callers, so projected
// points can be used directly as pixel indices there.
rendering::PerspectiveCamera camera_behind(Vec2 player) {
  rendering::PerspectiveCamera camera(1280, 720, 130.0, 500.0, 10.0, 12.0, 1.0);
  camera.follow(player);
  return camera;
}

// An opaque `w` × `h` frame with the listed rows fully transparent.
platform::Image frame_with_gaps(int w, int h, std::initializer_list<int> clear_rows) {
  platform::Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = p[1] = p[2] = 200;
      p[3] = 255;
    }
  // Clearing comes after the opaque fill and zeroes alpha only; the colour stays 200. An empty
  // list leaves the frame solid, and each listed row must be below `h`.
  for (int y : clear_rows)
    for (int x = 0; x < w; ++x) image.pixel(x, y)[3] = 0;
  return image;
}

}  // namespace player_layer_test

// ---------------------------------------------------------------- suspension

TEST(SurfaceSuspensionTest, ZeroStepChangesNothingAndLongStepsAreCapped) {
  SurfaceSuspension s(SuspensionParameters::play());
  // Neither a zero nor a negative step may leave a trace: not even the target is remembered, which
  // is why `previous_target()` is still empty below.
  s.update(0.0, 0.9, 1.0);
  s.update(-1.0, 0.9, 1.0);
  EXPECT_EQ(s.offset(), 0.0);
  EXPECT_FALSE(s.previous_target());

  // Both bodies see brightness 0.7, 0.5, 0.3, one in steps of 1 s and the other of 0.1 s. Exactly
  // equal results mean the long step was cut to the short one's length.
  SurfaceSuspension stalled(SuspensionParameters::play()), capped(SuspensionParameters::play());
  for (int i = 0; i < 3; ++i) {
    stalled.update(1.0, 0.7 - 0.2 * i, 1.0);
    capped.update(0.1, 0.7 - 0.2 * i, 1.0);
  }
  EXPECT_EQ(stalled.base_offset(), capped.base_offset());
  EXPECT_EQ(stalled.vibration_offset(), capped.vibration_offset());
  EXPECT_EQ(stalled.vibration_velocity(), capped.vibration_velocity());
  // Guards the comparisons above: without a real vibration they would only show that zero equals
  // zero.
  EXPECT_NE(capped.vibration_offset(), 0.0);
}

TEST(SurfaceSuspensionTest, BrightnessStepLiftsTheBodyWithAJoltThenSettles) {
  const SuspensionParameters p = SuspensionParameters::play();
  SurfaceSuspension s(p);
  // Starts at rest on a target of zero, so the later offset comes from the brightness step alone.
  s.settle(s.target_for(p.neutral_brightness, 1.0));
  EXPECT_EQ(s.offset(), 0.0);

  // With the play values this is 0.2 · 2.3 · 1 = 0.46 m, under the one-amplitude clamp, so the
  // unclamped formula holds. A gain above 5 would break it.
  const double bright = p.neutral_brightness + 0.2, target = 0.2 * p.brightness_gain * p.amplitude;
  const double dt = 1.0 / 60;
  s.update(dt, bright, 1.0);
  // The base closes in exponentially on its target. With response 15 and a 1/60 s step it covers 1
  // − e^−0.25, about 22 %, so roughly 0.10 m of the 0.46 m.
  EXPECT_NEAR(s.base_offset(), target * (1 - std::exp(-p.response * dt)), 1e-12);
  EXPECT_GT(s.vibration_offset(), 0.0);  // the kick pushes the body up
  EXPECT_NEAR(s.offset(), s.base_offset() + s.vibration_offset(), 1e-15);
  double peak = 0;
  // Ten seconds of steps, long enough for the base's remaining distance to vanish and for the
  // vibration to die out.
  for (int i = 0; i < 600; ++i) {
    s.update(dt, bright, 1.0);
    peak = std::max(peak, std::abs(s.vibration_offset()));
  }
  EXPECT_LE(peak, p.vibration_limit + 1e-12);
  EXPECT_NEAR(s.offset(), target, 1e-9);
  // Exact equality is intended: a vibration that only decayed towards zero would fail here.
  EXPECT_EQ(s.vibration_offset(), 0.0);  // snapped to rest
  EXPECT_EQ(s.vibration_velocity(), 0.0);

  // Brightness far off either side is clamped to one amplitude.
  EXPECT_DOUBLE_EQ(s.target_for(5.0, 1.0), p.amplitude);
  // Strength scales the clamped value, so half strength gives half an amplitude downwards.
  EXPECT_DOUBLE_EQ(s.target_for(-5.0, 0.5), -0.5 * p.amplitude);
}

TEST(SurfaceSuspensionTest, NoBobInsideACraterAndNoLiftOffTheWorld) {
  SurfaceSuspension s(SuspensionParameters::play());
  // Two steps with very different brightness swing the target from its upper clamp to about −0.74
  // m, which sets up the vibration that zero strength must then stop.
  s.update(0.05, 0.9, 1.0);
  s.update(0.05, 0.1, 1.0);
  ASSERT_NE(s.vibration_offset(), 0.0);
  s.update(0.05, 0.9, 0.0);  // strength 0: vibration stops at once, target 0
  EXPECT_EQ(s.vibration_offset(), 0.0);
  EXPECT_EQ(s.vibration_velocity(), 0.0);
  EXPECT_EQ(s.last_target(), 0.0);

  SurfaceSuspension lifted(SuspensionParameters::play());
  lifted.settle(0.5);
  // A missing brightness means there is no ground to sample. The target is then zero and the body
  // eases down from 0.5 m over almost seven seconds.
  for (int i = 0; i < 200; ++i) lifted.update(1.0 / 30, std::nullopt, 1.0);
  EXPECT_NEAR(lifted.offset(), 0.0, 1e-9);
}

// The text is compared whole, so a changed play value or number format shows up here.
TEST(SurfaceSuspensionTest, CreatedLineListsTheValues) {
  EXPECT_EQ(SurfaceSuspension(SuspensionParameters::play()).created_line(),
            "[SUSP CREATED] neutral=0.42 amplitude=1 gain=2.3 response=15 vibration_kick=10 vibration_limit=0.1");
}

// ---------------------------------------------------------------- shadow

TEST(SpriteShadowTest, SilhouetteRunsOfAKnownFrame) {
  platform::Image frame(5, 4);
  // Row 0: ##.## ; row 1: clear ; row 2: .###. with a faint middle ; row 3: all.
  const char* rows[] = {"##.##", ".....", ".#f#.", "#####"};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) frame.pixel(x, y)[3] = rows[y][x] == '#' ? 255 : rows[y][x] == 'f' ? 48 : 0;
  // Alpha must exceed the last argument to count: the faint pixel has exactly 48 and splits row 2
  // into two runs.
  const rendering::Silhouette s = rendering::silhouette_of(frame, 128, 48);
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.height, 4);
  // Each run is row, first column, column after the last. Row 0 gives columns 0–1 and 3–4, and the
  // clear row gives no run at all.
  const std::vector<SilhouetteRun> expected = {{0, 0, 2}, {0, 3, 5}, {2, 1, 2}, {2, 3, 4}, {3, 0, 5}};
  EXPECT_EQ(s.runs, expected);

  // Tall frames come down to the mask height, keeping their proportions.
  const rendering::Silhouette tall = rendering::silhouette_of(player_layer_test::frame_with_gaps(10, 256, {}), 128, 48);
  // 256 rows are halved to 128, so 10 columns become 5. The 5 × 4 frame above was under the limit
  // and kept its size.
  EXPECT_EQ(tall.height, 128);
  EXPECT_EQ(tall.width, 5);
  EXPECT_EQ(tall.runs.size(), 128u);
}

TEST(SpriteShadowTest, GroundGeometryFollowsTheDirection) {
  rendering::ShadowOptions o;
  o.direction = {0, -3};  // north, not yet unit length
  o.length_factor = 1.5;
  o.width_factor = 2.0;
  const rendering::SpriteShadow shadow(o);
  EXPECT_EQ(shadow.direction(), (Vec2{0, -1}));
  const Vec2 player{10, 20};
  struct Case {
    const char* name;
    double column, row;
    Vec2 expected;
  };
  // A 4 × 8 silhouette of a frame half as wide as tall, 2 m high, feet at (0.5, 1).
  const Case cases[] = {
      {"feet", 2, 8, {10, 20}},
      {"head", 2, 0, {10, 17}},  // 2 m · 1.5 north
      {"left foot", 0, 8, {9, 20}},  // across: −0.5 · 2 · 0.5 · 2 = −1 m, to the west when facing north
      {"right shoulder", 4, 2, {11, 17.75}},
      {"below the feet", 2, 10, {10, 20}},  // never behind the player
  };
  for (const Case& c : cases) {
    // Distance along the shadow is the height above the feet times the length factor. For the
    // right shoulder, row 2 of 8 is 6/8 · 2 m · 1.5 = 2.25 m, so y = 20 − 2.25 = 17.75; column 4
    // is half a width from the anchor, +1 m across.
    const Vec2 g = shadow.ground_point(c.column, c.row, 4, 8, 0.5, player, 2.0, {0.5, 1.0});
    EXPECT_NEAR(g.x, c.expected.x, 1e-12) << c.name;
    EXPECT_NEAR(g.y, c.expected.y, 1e-12) << c.name;
  }
  // A zero vector has no unit length to be brought to, so construction has to throw instead of
  // producing a shadow.
  o.direction = {0, 0};
  try {
    rendering::SpriteShadow bad(o);
    FAIL() << "a zero direction was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Shadow direction must be a nonzero world-space vector");
  }
}

TEST(SpriteShadowTest, DrawsOneFlatShadeWithAGapForAClearRow) {
  const Vec2 player{50, 40};
  const auto camera = player_layer_test::camera_behind(player);
  rendering::ShadowOptions o;
  o.direction = {0, -1};
  o.length_factor = 1.0;
  rendering::SpriteShadow shadow(o);
  // 16 rows, 2 m tall: row 8 (1.0 .. 0.875 m from the feet) is clear.
  const platform::Image frame = player_layer_test::frame_with_gaps(8, 16, {8});
  platform::Surface screen(1280, 720);
  const Color ground{120, 120, 120, 255};
  screen.fill(ground);
  int occluded_calls = 0;
  // Flat ground at height 0 keeps the expected positions simple. The last callback stands in for
  // the terrain occlusion step and must run once per draw, not once per run or quad.
  shadow.draw(screen, camera, frame, player, 2.0, {0.5, 1.0}, [](Vec2) { return 0.0; },
              [&](platform::Surface&, const Rect&) { ++occluded_calls; });
  EXPECT_EQ(occluded_calls, 1);

  // With a length factor of 1, metres along the ground equal metres up the figure, so a sample
  // distance names a frame row directly.
  auto at_along = [&](double metres) {
    const auto p = camera.project_point(player.x, player.y - metres, 0.0);
    return screen.pixel(static_cast<int>(p->x), static_cast<int>(p->y));
  };
  // Each of the 16 rows covers 0.125 m; 0.9375 is the middle of the clear row, and the other two
  // samples lie on either side of it.
  const Color near_part = at_along(0.4), far_part = at_along(1.6), gap = at_along(0.9375);
  EXPECT_LT(near_part.r, 30);
  // Quads meet edge to edge and are set, not blended: one shade throughout.
  EXPECT_EQ(near_part.r, far_part.r);
  EXPECT_EQ(near_part.b, far_part.b);
  EXPECT_EQ(gap.r, ground.r);
  // The figure is 2 m tall, so 2.3 m lies past the end of its shadow.
  EXPECT_EQ(at_along(2.3).r, ground.r);  // beyond the head
  // Only the shadow's box was touched.
  const Rect box = shadow.last_box();
  EXPECT_GT(box.w, 0);
  EXPECT_LT(box.w, 200);
  // One pixel left of the box, at half its height, must still show the untouched ground.
  EXPECT_EQ(screen.pixel(box.x - 1, box.y + box.h / 2).r, ground.r);
}

// ---------------------------------------------------------------- hiding the shadow

TEST(PlayerLayerTest, ShadowHidingRule) {
  struct Case {
    long long hidden;
    bool enabled;
    int threshold;
    bool expected;
  };
  // Hiding needs strictly more pixels than the threshold, so 12 of 12 keeps the shadow. A negative
  // threshold counts as 0: with −4 taken literally, zero hidden pixels would already hide it.
  const Case cases[] = {{0, true, 12, false}, {12, true, 12, false}, {13, true, 12, true},
                        {500, false, 12, false}, {1, true, -4, true}, {0, true, -4, false}};
  for (const Case& c : cases)
    EXPECT_EQ(rendering::shadow_hidden_by(c.hidden, c.enabled, c.threshold), c.expected)
        << c.hidden << " hidden, threshold " << c.threshold;

  platform::Surface layer(4, 2);
  layer.fill_rect({0, 0, 1, 1}, {1, 2, 3, 7});
  layer.fill_rect({1, 0, 1, 1}, {1, 2, 3, 8});
  layer.fill_rect({2, 1, 2, 1}, {1, 2, 3, 255});
  // Alpha 8 is the lowest that counts: the pixel with 7 is left out, the one with 8 and the two
  // opaque ones make 3.
  EXPECT_EQ(rendering::count_figure_pixels(layer, {0, 0, 4, 2}), 3);
  EXPECT_EQ(rendering::count_figure_pixels(layer, {2, 0, 9, 9}), 2);  // cut to the layer
}

// The figure hidden pixel by pixel by terrain just in front of it: twelve
// keep the shadow, thirteen take it away.
TEST(PlayerLayerTest, TerrainHidingMoreThanTwelvePixelsTakesTheShadow) {
  const Vec2 player{50, 40};
  const auto camera = player_layer_test::camera_behind(player);
  rendering::AnimatedDirectionalSprite sprite(rendering::SpriteOptions::player());
  const double scale = *camera.scale_at(player.x, player.y, 0);
  const Rect rect = sprite.frame_rect(*camera.project_point(player.x, player.y, 0), scale);
  const platform::Surface& frame = sprite.scaled_frame(scale);
  // Screen positions of the visible figure pixels, row by row, using the same alpha limit of 8 as
  // the pixel count. Frame and rectangle must come from the same scale or the indices would not
  // match.
  std::vector<std::pair<int, int>> figure;
  for (int y = 0; y < rect.h; ++y)
    for (int x = 0; x < rect.w; ++x)
      if (frame.pixel(x, y).a >= 8) figure.emplace_back(rect.x + x, rect.y + y);
  // The loop below indexes up to `figure[40]`, so a tiny sprite has to stop the test here.
  ASSERT_GT(figure.size(), 100u);

  for (const int covered : {0, 12, 13, 40}) {
    // The grid holds inverse depth: 0 means no terrain at that pixel, and 1/6 means terrain 6 m
    // away.
    platform::Grid<float> depth(1280, 720, 0.0f);
    for (int i = 0; i < covered; ++i) depth.at(figure[i].first, figure[i].second) = 1.0f / 6;  // 6 m away
    rendering::TerrainDepthMask mask;
    mask.update(&depth, 1280, 720);
    rendering::PlayerLayerRenderer layer;
    layer.prepare_player_layer({camera, sprite, mask, 0.02, player, 0.0}, 1280, 720);
    ASSERT_TRUE(layer.has_layer());
    EXPECT_EQ(layer.hidden_pixels(), covered);
    EXPECT_EQ(layer.shadow_hidden(), covered > 12) << covered;

    platform::Surface screen(1280, 720);
    screen.fill({120, 120, 120, 255});
    layer.draw_player(screen);
    if (covered) {
      EXPECT_EQ(screen.pixel(figure[0].first, figure[0].second).r, 120);  // hidden
      // The first `covered` entries are hidden, so `figure[covered]` is the first pixel still
      // showing the sprite over the grey.
      EXPECT_NE(screen.pixel(figure[covered].first, figure[covered].second).r, 120);
    }
  }
}

// ---------------------------------------------------------------- ground motion

TEST(GroundMotionTest, RoughnessFadesTowardACraterRim) {
  // Rim 4 × 4 m, outer 8 × 8 m around (100, 100).
  const levels::Terrain terrain({{"inner", levels::Ellipse(0, 0, 2, 2)},
                                 {"rim", levels::Ellipse(0, 0, 4, 4)},
                                 {"outer", levels::Ellipse(0, 0, 8, 8)}},
                                1.0, 1.0);
  const std::vector<rendering::CraterPlace> craters = {{{100, 100}, terrain}};
  EXPECT_EQ(rendering::ground_roughness_strength(craters, {100, 100}), 0.0);
  EXPECT_EQ(rendering::ground_roughness_strength(craters, {103.9, 100}), 0.0);
  EXPECT_EQ(rendering::ground_roughness_strength(craters, {120, 100}), 1.0);
  // Along this line the rim ends at x = 104 and the outer ring at 108. The samples lie 1, 2 and
  // 3.5 m into that band, where strength must rise from 0 to 1 without reaching either.
  const double near_rim = rendering::ground_roughness_strength(craters, {105, 100});
  const double middle = rendering::ground_roughness_strength(craters, {106, 100});
  const double near_plain = rendering::ground_roughness_strength(craters, {107.5, 100});
  EXPECT_GT(near_rim, 0.0);
  EXPECT_LT(near_rim, middle);
  EXPECT_LT(middle, near_plain);
  EXPECT_LT(near_plain, 1.0);
}

// A 10 × 10 m world over a 2 × 2 picture: bright west half, dark east half.
TEST(GroundMotionTest, ResetSettlesAndF4LogsTwiceASecond) {
  auto picture = std::make_shared<platform::Image>(2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      std::uint8_t* p = picture->pixel(x, y);
      p[0] = p[1] = p[2] = x == 0 ? 255 : 0;
      p[3] = 255;
    }
  const rendering::GroundArtwork ground(picture);
  const std::vector<rendering::CraterPlace> no_craters;
  std::ostringstream log;
  rendering::GroundMotionController motion(ground, {5, 5}, {10, 10}, no_craters, log);

  // Brightness 1 gives (1 − 0.42) · 2.3 = 1.334, the `raw` value logged below, which is clamped to
  // one amplitude.
  motion.reset({2, 5});  // on the bright half: lifted one amplitude at once
  EXPECT_EQ(log.str(), SurfaceSuspension(SuspensionParameters::play()).created_line() + "\n");
  const double lifted = motion.get_surface_suspension().offset();
  EXPECT_DOUBLE_EQ(lifted, SuspensionParameters::play().amplitude);
  motion.update(1.0 / 60, {2, 5});
  // Reset also has to make this target the current one; otherwise the first update would see a
  // jump and start a vibration.
  EXPECT_DOUBLE_EQ(motion.get_surface_suspension().offset(), lifted);  // no bounce after a reset

  // Empties the stream so that the comparisons below see only what was written since.
  log.str("");
  EXPECT_TRUE(motion.toggle_logging());
  // 0.3 s is short of the half-second interval, so nothing is added; the second call brings the
  // total to 0.6 s and writes the line. The null argument shows up as `screen=None`.
  motion.log_surface_suspension(0.3, {2, 5}, nullptr, 0.0);
  EXPECT_EQ(log.str(), "[SUSP LOG] ON\n");
  motion.log_surface_suspension(0.3, {2, 5}, nullptr, 0.0);
  EXPECT_EQ(log.str(),
            "[SUSP LOG] ON\n[SUSP] pos=(2.00, 5.00) pixel=(0, 1) RGBA=(255, 255, 255, 255) B_center=1.00000 "
            "B_avg=1.00000 raw=+1.33400 strength=1.00 target=+1.00000m base=+1.00000m vib=+0.00000m "
            "offset=+1.00000m screen=Nonepx\n");
  log.str("");
  // The world spans 0 to 10 m, so x = −20 has no picture pixel, and the values sampled from it
  // print as None.
  motion.log_surface_suspension(0.6, {-20, 5}, nullptr, 0.0);  // off the world
  EXPECT_NE(log.str().find("pixel=None RGBA=None B_center=None B_avg=None raw=None"), std::string::npos) << log.str();
  log.str("");
  EXPECT_FALSE(motion.toggle_logging());
  // Five seconds would be far more than the interval needs, so the silence comes from the switch
  // alone.
  motion.log_surface_suspension(5.0, {2, 5}, nullptr, 0.0);
  EXPECT_EQ(log.str(), "[SUSP LOG] OFF\n");
}
