#include <gtest/gtest.h>

#include "platform/image_ops.hpp"

using platform::Image;

namespace {

Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto* p = img.pixel(x, y);
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
  return img;
}

}  // namespace

TEST(SmoothScale, ShrinkAveragesWholeAreas) {
  // Alternating black and white columns shrink to even grey, not to aliasing stripes.
  Image stripes(8, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      auto* p = stripes.pixel(x, y);
      p[0] = p[1] = p[2] = (x % 2) ? 255 : 0;
      p[3] = 255;
    }
  for (int w : {4, 2}) {
    Image out = platform::smooth_scale(stripes, w, 1);
    for (int x = 0; x < w; ++x) EXPECT_NEAR(out.pixel(x, 0)[0], 128, 1) << w << " " << x;
  }
  // A partial pixel counts by the share it covers: 8 -> 3 takes 1 white of 2 2/3.
  EXPECT_NEAR(platform::smooth_scale(stripes, 3, 1).pixel(0, 0)[0], 96, 1);
}

TEST(SmoothScale, EnlargeInterpolatesBetweenPixelCentres) {
  Image two(2, 1);
  two.pixel(0, 0)[3] = two.pixel(1, 0)[3] = 255;
  two.pixel(1, 0)[0] = 200;
  Image out = platform::smooth_scale(two, 4, 1);
  EXPECT_EQ(out.pixel(0, 0)[0], 0);    // clamped at the edge
  EXPECT_EQ(out.pixel(1, 0)[0], 50);   // a quarter of the way
  EXPECT_EQ(out.pixel(2, 0)[0], 150);
  EXPECT_EQ(out.pixel(3, 0)[0], 200);
}

TEST(SmoothScale, TransparentNeighboursDoNotDarkenEdges) {
  // A white opaque pixel next to transparent black keeps its colour; only alpha fades.
  Image img(2, 1);
  auto* p = img.pixel(0, 0);
  p[0] = p[1] = p[2] = 255;
  p[3] = 255;
  Image out = platform::smooth_scale(img, 1, 1);
  EXPECT_EQ(out.pixel(0, 0)[0], 255);
  EXPECT_NEAR(out.pixel(0, 0)[3], 128, 1);
}

TEST(SmoothScale, MixedAxesAndDegenerateTargets) {
  Image out = platform::smooth_scale(solid(10, 3, 10, 20, 30, 255), 4, 9);
  EXPECT_EQ(out.width(), 4);
  EXPECT_EQ(out.height(), 9);
  EXPECT_EQ(out.pixel(3, 8)[2], 30);
  EXPECT_EQ(platform::smooth_scale(solid(3, 3, 1, 1, 1, 255), 0, -2).width(), 1);
}

TEST(NearestScale, RepeatsPixelsExactly) {
  Image img(2, 1);
  img.pixel(1, 0)[0] = 99;
  Image out = platform::nearest_scale(img, 4, 2);
  EXPECT_EQ(out.pixel(1, 1)[0], 0);
  EXPECT_EQ(out.pixel(2, 1)[0], 99);
}

TEST(FlattenOver, BlendsOntoAnOpaqueBackground) {
  Image out = platform::flatten_over(solid(1, 1, 255, 0, 0, 128), {0, 0, 255, 255});
  EXPECT_EQ(out.pixel(0, 0)[3], 255);
  EXPECT_EQ(out.pixel(0, 0)[0], 128);
  EXPECT_EQ(out.pixel(0, 0)[2], 127);
}

TEST(SmoothScaleSurface, HoldsTheSamePixelsAsTheScaledImage) {
  // A picture with colour and alpha varying both ways, so every tap weight
  // and the transparent-pixel case show in the result.
  Image source(13, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) {
      auto* p = source.pixel(x, y);
      p[0] = static_cast<std::uint8_t>(x * 19), p[1] = static_cast<std::uint8_t>(y * 27);
      p[2] = static_cast<std::uint8_t>((x * y * 7) % 256), p[3] = static_cast<std::uint8_t>((x + y) % 4 ? 40 * y : 0);
    }
  const std::pair<int, int> sizes[] = {{5, 4}, {31, 20}, {13, 20}, {6, 9}, {40, 3}, {13, 9}, {1, 1}};
  for (auto [w, h] : sizes) {
    const platform::Surface surface = platform::smooth_scale_surface(source, w, h);
    EXPECT_EQ(Image::from_surface(surface).bytes(), platform::smooth_scale(source, w, h).bytes()) << w << " x " << h;
  }
}
