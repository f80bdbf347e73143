#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/draw.hpp"
#include "platform/picture.hpp"

using platform::Picture;
using platform::PictureBlend;
using platform::Rect;
using platform::Surface;

namespace {

// Every alpha from clear to opaque in uneven runs, over colours that sweep
// each channel.
Surface sweep_picture(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int k = (x * 37 + y * 101) % 300;
      const std::uint8_t a = k < 30 ? 0 : k < 60 ? 255 : std::uint8_t(k - 45);
      s.row(y)[x] = Surface::pack({std::uint8_t(x * 11 + y), std::uint8_t(y * 7 + 3 * x), std::uint8_t(x ^ y), a});
    }
  return s;
}

// A frame below with every value in each channel, and alphas that are not
// all opaque (earlier blends leave the screen's alpha below 255).
Surface frame_below(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      s.row(y)[x] = Surface::pack({std::uint8_t(y * 5 + x), std::uint8_t(x * 3), std::uint8_t(255 - x - y),
                                   std::uint8_t(y % 3 == 0 ? 255 : 200 + x % 56)});
  return s;
}

}  // namespace

// Drawn as prepared pictures, scenes must look exactly as they did when the
// library blitted the same surfaces, in both of its blending rules.
TEST(Picture, DrawsExactlyAsTheLibraryBlits) {
  for (const PictureBlend blend : {PictureBlend::Plain, PictureBlend::Encoded}) {
    Surface picture = sweep_picture(61, 47);
    const Picture prepared(picture, blend);
    if (blend == PictureBlend::Encoded) picture.enable_rle();
    // Inside, partly outside each edge, and cut by a clip rectangle.
    for (auto [x, y] : {std::pair{10, 12}, std::pair{-20, -9}, std::pair{70, 50}, std::pair{-5, 40}}) {
      for (const bool clipped : {false, true}) {
        Surface expected = frame_below(100, 80), actual = frame_below(100, 80);
        const Rect clip = clipped ? Rect{15, 20, 50, 30} : Rect{0, 0, 100, 80};
        platform::ClipScope a(expected, clip), b(actual, clip);
        expected.blit(picture, x, y);
        prepared.draw(actual, x, y);
        for (int py = 0; py < 80; ++py)
          for (int px = 0; px < 100; ++px)
            ASSERT_EQ(actual.row(py)[px], expected.row(py)[px])
                << "at " << px << "," << py << " placed at " << x << "," << y << (clipped ? " clipped" : "")
                << (blend == PictureBlend::Plain ? " plain" : " encoded");
      }
    }
  }
}

TEST(Picture, KeepsOnlyWhatItDraws) {
  Surface clear(40, 40);
  const Picture empty(clear, PictureBlend::Plain);
  EXPECT_TRUE(empty.valid());
  Surface target = frame_below(40, 40), before = frame_below(40, 40);
  empty.draw(target, 0, 0);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(target.row(y)[x], before.row(y)[x]);

  Surface opaque(40, 40);
  opaque.fill({1, 2, 3, 255});
  // One run per row and the pixels themselves, no blending weights.
  EXPECT_LT(Picture(opaque, PictureBlend::Plain).bytes(), empty.bytes() + 40 * 40 * 4 + 40 * 64);
  EXPECT_FALSE(Picture(Surface(), PictureBlend::Plain).valid());
}
