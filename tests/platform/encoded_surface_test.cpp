#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/encoded_surface.hpp"

namespace encoded_surface_test {

TEST(EncodedSurfaceTest, PixelsAreReadableOnlyUntilTheFirstDraw) {
  platform::Surface picture(4, 2);
  picture.fill({200, 100, 50, 255});
  picture.row(1)[3] = 0;  // one clear pixel, so the encoding has runs to make
  const platform::EncodedSurface encoded(std::move(picture));
  EXPECT_EQ(encoded.width(), 4);
  EXPECT_EQ(encoded.height(), 2);
  EXPECT_EQ(encoded.bytes(), 32u);
  EXPECT_EQ(encoded.pixels_before_encoding().pixel(0, 0).r, 200);

  platform::Surface target(6, 4);
  target.fill({0, 0, 0, 255});
  encoded.draw(target, 1, 1);
  EXPECT_EQ(target.pixel(1, 1).r, 200);
  EXPECT_EQ(target.pixel(4, 2).r, 0);  // the clear pixel left the target alone
  EXPECT_EQ(target.pixel(0, 0).r, 0);
  EXPECT_THROW(encoded.pixels_before_encoding(), std::logic_error);
}

}  // namespace encoded_surface_test
