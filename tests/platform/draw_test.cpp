#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/draw.hpp"
#include "platform/row_blend.hpp"

using platform::Color;
using platform::Surface;

namespace {

std::uint32_t opaque(int r, int g, int b) {
  return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

}  // namespace

TEST(Blending, OverAnOpaquePixelRoundsLikeTheWholeNumberForm) {
  // Veils use blend_channel's whole-number form, everything else blend_pixel:
  // the two must agree on every opaque pixel, or a veil shows seams. Every
  // alpha, source and destination value, a third of the latter per channel.
  for (int a = 0; a < 256; ++a)
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 86; ++d) {
        const int g = d + 86, b = std::min(255, d + 172);
        const Color c{std::uint8_t(s), std::uint8_t(s), std::uint8_t(s), std::uint8_t(a)};
        const std::uint32_t got = platform::blend_pixel(opaque(d, g, b), c);
        const std::uint32_t want =
            opaque(platform::blend_channel(s, d, a), platform::blend_channel(s, g, a), platform::blend_channel(s, b, a));
        if (got != want) FAIL() << std::hex << got << " != " << want << std::dec << ": alpha " << a << ", " << s << " over " << d;
      }
}

// The veil's vectorised row must be the whole-number form exactly: every
// alpha, colour and value, in rows long and short enough to take both the
// four-pixel steps and the single pixels after them.
TEST(Blending, VeilRowIsTheWholeNumberFormExactly) {
  std::vector<std::uint32_t> row(259);
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c) {
      const int r = c, g = 255 - c, b = c ^ 0x55;
      for (std::size_t v = 0; v < row.size(); ++v) row[v] = opaque(int(v % 256), int(v * 7 % 256), int(255 - v % 256));
      platform::veil_opaque_row(row.data(), row.size() - a % 4, std::uint8_t(r), std::uint8_t(g), std::uint8_t(b),
                                std::uint8_t(a));
      for (std::size_t v = 0; v < row.size() - a % 4; ++v) {
        const std::uint32_t want = opaque(platform::blend_channel(r, int(v % 256), a),
                                          platform::blend_channel(g, int(v * 7 % 256), a),
                                          platform::blend_channel(b, int(255 - v % 256), a));
        if (row[v] != want) FAIL() << std::hex << row[v] << " != " << want << std::dec << " alpha " << a << " colour " << c << " at " << v;
      }
    }
}

TEST(Blending, TranslucentPixelsAndCoverage) {
  const Color red{200, 0, 0, 128};
  // Over nothing the colour stays as it is; its alpha becomes the pixel's.
  EXPECT_EQ(platform::blend_pixel(0x00123456u, red), 0x80C80000u);
  // Coverage scales the alpha before blending; none leaves the pixel alone.
  EXPECT_EQ(platform::blend_pixel(0x00123456u, red, 0.5), 0x40C80000u);
  EXPECT_EQ(platform::blend_pixel(0x00123456u, red, 0.0), 0x00123456u);
  // Black at half over blue at half: three quarters opaque, a third of the blue left.
  EXPECT_EQ(platform::blend_pixel(0x800000FFu, {0, 0, 0, 128}), 0xC0000055u);
}

TEST(OverlayRect, KeepsInsideTheClipRectangleAtAnyOrigin) {
  Surface s(6, 4);
  s.fill({100, 100, 100, 255});
  s.row(2)[2] = 0x40FF0000u;  // a translucent pixel goes the general way
  const Color veil{0, 0, 200, 51};
  {
    platform::ClipScope clip(s, {-3, 1, 7, 9});  // SDL cuts it to columns 0-3, rows 1-3
    platform::overlay_rect(s, {-10, -10, 13, 20}, veil);
  }
  const std::uint32_t plain = opaque(100, 100, 100);
  const std::uint32_t veiled =
      opaque(platform::blend_channel(0, 100, 51), platform::blend_channel(0, 100, 51), platform::blend_channel(200, 100, 51));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x < 3 && y >= 1;
      const std::uint32_t want = x == 2 && y == 2 ? platform::blend_pixel(0x40FF0000u, veil) : inside ? veiled : plain;
      EXPECT_EQ(s.row(y)[x], want) << x << "," << y;
    }
  EXPECT_EQ(s.clip_rect().w, 6);  // the scope gave the whole surface back

  // A surface that failed to exist has no clip rectangle and takes no veil.
  Surface none;
  EXPECT_EQ(none.clip_rect().w, 0);
  EXPECT_EQ(none.clip_rect().h, 0);
  platform::overlay_rect(none, {0, 0, 5, 5}, veil);
}

TEST(RoundShapes, StayInsideTheClipRectangle) {
  // Each centred on the top-left corner, so their boxes start at negative
  // coordinates; all of them would reach beyond the clip without it.
  const Color white{255, 255, 255, 255};
  const std::pair<const char*, void (*)(Surface&)> shapes[] = {
      {"disc", [](Surface& s) { s.fill_circle(0, 0, 7, {255, 255, 255, 255}); }},
      {"ellipse", [](Surface& s) { s.fill_ellipse(0.5, 0.5, 8, 7, {255, 255, 255, 255}); }},
      {"outline", [](Surface& s) { s.circle_outline(0, 0, 4, 4, {255, 255, 255, 255}); }},
      {"ring", [](Surface& s) { s.blend_ellipse_ring({0, 0}, 6, 5, 1, {255, 255, 255, 255}, {255, 255, 255, 255}); }},
  };
  for (const auto& [name, draw] : shapes) {
    Surface s(8, 8);
    s.fill({0, 0, 0, 255});
    {
      platform::ClipScope clip(s, {-2, -2, 6, 5});  // columns 0-3, rows 0-2
      draw(s);
    }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (x >= 4 || y >= 3) {
          EXPECT_EQ(s.row(y)[x], opaque(0, 0, 0)) << name << " at " << x << "," << y;
        }
    EXPECT_EQ(s.row(2)[1], Surface::pack(white)) << name;
    draw(s);  // the scope is gone: the same shape now reaches past it
    EXPECT_EQ(s.row(3)[1], Surface::pack(white)) << name;
    EXPECT_EQ(s.row(1)[4], Surface::pack(white)) << name;
  }
}
