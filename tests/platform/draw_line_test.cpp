/*
 * Draws lines and circles on tiny surfaces and checks which pixels they touch. Line results are
 * turned into rows of characters and compared with pictures written in the tests, so a failure
 * shows the shape itself. The clip tests draw inside a scope and read the pixels after it has
 * ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/draw.hpp"
#include "platform/pixels.hpp"

using platform::Color;
using platform::Surface;

namespace {

constexpr Color INK{250, 10, 10, 255};
constexpr Color PAPER{0, 0, 0, 255};

// The surface as rows of '#' (ink) and '.' (anything else).
std::vector<std::string> picture(const Surface& s) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.height(); ++y) {
    std::string row;
    for (int x = 0; x < s.width(); ++x) {
      const Color c = s.pixel(x, y);
      // The match is exact, so a pixel blended from ink and paper would count as '.'.
      row += (c.r == INK.r && c.g == INK.g && c.b == INK.b) ? '#' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

TEST(DrawLine, NearestPixelsBothEndsAndThicknessAcross) {
  // An even width puts its extra pixel on the larger side: width 2 along y = 1 covers rows 1 and
  // 2. The line from 0,0 to 4,1 appears in both directions with one picture, since swapping the
  // ends must not move a pixel.
  const struct {
    int x0, y0, x1, y1, width;
    std::vector<std::string> expected;
  } cases[] = {
      {1, 1, 4, 1, 1, {"......", ".####.", "......", "......"}},
      {1, 1, 4, 1, 2, {"......", ".####.", ".####.", "......"}},
      {2, 0, 2, 2, 2, {"..##..", "..##..", "..##..", "......"}},
      {0, 0, 3, 3, 1, {"#.....", ".#....", "..#...", "...#.."}},
      // Halves go to the larger coordinate across: 0, 0, 1 (half), 1, 1.
      {0, 0, 4, 1, 1, {"##....", "..###.", "......", "......"}},
      {4, 1, 0, 0, 1, {"##....", "..###.", "......", "......"}},
      {5, 3, 5, 3, 1, {"......", "......", "......", ".....#"}},
      {0, 3, 5, 0, 3, {"...###", ".#####", "#####.", "###..."}},
  };
  for (const auto& c : cases) {
    Surface s(6, 4);
    s.fill(PAPER);
    platform::draw_line(s, c.x0, c.y0, c.x1, c.y1, c.width, INK);
    EXPECT_EQ(picture(s), c.expected) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " w" << c.width;
  }
}

TEST(DrawLine, OnlyTheClipIsTouchedHoweverFarTheEndsLie) {
  Surface s(8, 6);
  s.fill(PAPER);
  {
    // The clip covers columns 2 to 5 and rows 1 to 3. The thick horizontal line fills rows 2 and 3
    // there, and the vertical one adds the lone pixel in row 1.
    platform::ClipScope clip(s, {2, 1, 4, 3});
    platform::draw_line(s, -platform::FAR_PX, 2, platform::FAR_PX, 2, 2, INK);
    platform::draw_line(s, 4, -platform::FAR_PX, 4, platform::FAR_PX, 1, INK);
  }
  EXPECT_EQ(picture(s), (std::vector<std::string>{"........", "....#...", "..####..", "..####..", "........",
                                                  "........"}));
}

TEST(DrawCircle, KeepsToTheClip) {
  Surface s(12, 12);
  s.fill(PAPER);
  {
    // The clip ends at column 5, just left of the centre, and cuts off the right half of both
    // shapes.
    platform::ClipScope clip(s, {0, 0, 6, 12});
    s.fill_circle(6.0, 6.0, 4.0, INK);
    s.circle_outline(6.0, 6.0, 5.0, 1.0, INK);
  }
  int left = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool touched = !(s.pixel(x, y).r == 0 && s.pixel(x, y).g == 0);
      if (x >= 6) EXPECT_FALSE(touched) << x << "," << y;
      left += touched;
    }
  // Guards against passing with nothing drawn: half a disc of radius 4 covers about 25 pixels,
  // even before the outline.
  EXPECT_GT(left, 20);
}
