#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/alpha_runs.hpp"
#include "platform/draw.hpp"

using platform::AlphaRuns;
using platform::Color;
using platform::Rect;
using platform::Surface;

namespace {

// A picture with opaque, translucent and clear pixels in uneven runs.
Surface mixed_picture() {
  Surface s(23, 9);
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) {
      const int k = (x * 7 + y * 3) % 11;
      const std::uint8_t a = k < 5 ? 255 : k < 8 ? std::uint8_t(40 + 25 * k) : 0;
      s.row(y)[x] = Surface::pack({std::uint8_t(10 * x), std::uint8_t(20 * y), 99, a});
    }
  return s;
}

Surface background() {
  Surface s(40, 30);
  s.fill({200, 120, 40, 255});
  return s;
}

}  // namespace

TEST(AlphaRuns, MatchesABlendedBlitInsideTheClip) {
  const Surface picture = mixed_picture();
  const AlphaRuns runs(picture);
  // Placed partly outside, and with a clip rectangle cutting it.
  for (auto [x, y] : {std::pair{5, 4}, std::pair{-6, -3}, std::pair{30, 25}}) {
    Surface expected = background(), actual = background();
    const Rect clip{2, 3, 30, 20};
    {
      platform::ClipScope a(expected, clip), b(actual, clip);
      expected.blit(picture, x, y);
      runs.blit(actual, picture, x, y);
    }
    for (int py = 0; py < 30; ++py)
      for (int px = 0; px < 40; ++px) {
        const Color e = expected.pixel(px, py), g = actual.pixel(px, py);
        // SDL's blender rounds its division by 255 its own way.
        ASSERT_LE(std::max({std::abs(e.r - g.r), std::abs(e.g - g.g), std::abs(e.b - g.b)}), 2)
            << "at " << px << "," << py << " placed at " << x << "," << y;
      }
  }
}

// Over pixels that are not opaque (a panel composed off screen) every pixel
// follows the general blending rule.
TEST(AlphaRuns, FollowsTheBlendRuleOverTranslucentPixels) {
  const Surface picture = mixed_picture();
  Surface target(23, 9);
  target.fill({30, 160, 90, 128});
  Surface expected = platform::copy_of(target);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 23; ++x) {
      const Color c = picture.pixel(x, y);
      if (c.a == 255)
        expected.row(y)[x] = picture.row(y)[x];
      else if (c.a > 0)
        expected.row(y)[x] = platform::blend_pixel(expected.row(y)[x], c);
    }
  AlphaRuns(picture).blit(target, picture, 0, 0);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 23; ++x) ASSERT_EQ(target.row(y)[x], expected.row(y)[x]) << x << "," << y;
}

TEST(AlphaRuns, RefusesAPictureOfAnotherSize) {
  const AlphaRuns runs(mixed_picture());
  Surface target = background();
  EXPECT_THROW(runs.blit(target, Surface(5, 5), 0, 0), std::logic_error);
}
