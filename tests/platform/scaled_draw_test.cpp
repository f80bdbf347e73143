/*
 * Stretches a 2×2 picture over target rectangles with draw_scaled_nearest and reads back single
 * pixels. The places read lie beside quadrant borders or limit edges, so a shift of one pixel in
 * the sampling or the limit would show as a wrong colour.
 */
#include "platform/scaled_draw.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::Color;
using platform::Rect;
using platform::ScaledDraw;
using platform::Surface;

namespace {

bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// 2×2 quadrants: red, green / blue, half-transparent white.
Surface quadrants() {
  Surface s(2, 2);
  s.row(0)[0] = Surface::pack({255, 0, 0, 255});
  s.row(0)[1] = Surface::pack({0, 255, 0, 255});
  s.row(1)[0] = Surface::pack({0, 0, 255, 255});
  s.row(1)[1] = Surface::pack({255, 255, 255, 128});
  return s;
}

class ScaledDrawTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already set in the environment.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 0); }
};

}  // namespace

TEST_F(ScaledDrawTest, AHugePictureIsSampledOnlyWhereItIsVisible) {
  Surface screen(100, 80);
  screen.fill({10, 20, 30, 255});
  // 200,000 px square (4·10^10 pixels if built whole), its centre at (50, 40).
  const Rect dest{50 - 100000, 40 - 100000, 200000, 200000};
  // One source pixel covers 100,000 target pixels. Screen x = 49 is 99,999 from the left edge, so
  // it takes column 0, and x = 50 is exactly 100,000 from it and takes column 1.
  platform::draw_scaled_nearest(screen, quadrants(), dest, ScaledDraw::BlendOverOpaque, {0, 0, 100, 80});
  EXPECT_TRUE(same(screen.pixel(49, 39), {255, 0, 0, 255}));
  EXPECT_TRUE(same(screen.pixel(50, 39), {0, 255, 0, 255}));
  EXPECT_TRUE(same(screen.pixel(0, 79), {0, 0, 255, 255}));
  // Straight alpha over the opaque screen, rounded as blend_channel.
  const int r = platform::blend_channel(255, 10, 128), b = platform::blend_channel(255, 30, 128);
  EXPECT_TRUE(same(screen.pixel(99, 79), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(platform::blend_channel(255, 20, 128)),
                                          static_cast<std::uint8_t>(b), 255}));
}

TEST_F(ScaledDrawTest, ReplaceKeepsAlphaAndTheLimitBoundsEveryWrite) {
  Surface layer(20, 20);
  platform::draw_scaled_nearest(layer, quadrants(), {0, 0, 20, 20}, ScaledDraw::Replace, {0, 0, 15, 15});
  EXPECT_TRUE(same(layer.pixel(14, 14), {255, 255, 255, 128}));  // copied, not blended
  EXPECT_EQ(layer.pixel(15, 14).a, 0);                           // outside the limit
  EXPECT_EQ(layer.pixel(14, 15).a, 0);
  // The rectangle runs far past the 20×20 layer and must be cut to it, and (4, 4) lies just
  // outside its corner.
  platform::clear_rect(layer, {5, 5, 100, 100});
  EXPECT_EQ(layer.pixel(14, 14).a, 0);
  EXPECT_TRUE(same(layer.pixel(4, 4), {255, 0, 0, 255}));
}
