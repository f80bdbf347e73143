/*
 * Checks how text is fitted into buttons, how frame artwork is stretched, how images are scaled
 * and how rounded shapes are drawn. Sizes are tested as plain arithmetic first, then the drawing
 * tests paint on small surfaces and read the pixels back. Most of them start from opaque black, so
 * that whatever differs from it counts as ink and its bounding box shows where the drawing landed.
 * Frame artwork is written to a temporary PNG because the frame is drawn from a file path.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <optional>

#include "platform/draw.hpp"
#include "platform/image_ops.hpp"
#include "ui/skin.hpp"
#include "ui_fixtures.hpp"

using platform::Color;
using platform::Rect;
using platform::Surface;
using platform::TextSize;

namespace {

// Alpha is compared too, which the scaling tests rely on to tell a half-transparent red from a
// solid one.
bool same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Bounding box of the pixels that differ from `background`.
std::optional<Rect> ink_box(const Surface& s, Color background) {
  // x1 stays -1 until a pixel differs, which marks an empty result. Rows are scanned downwards, so
  // the latest differing row is also the lowest and y1 needs no max.
  int x0 = s.width(), y0 = s.height(), x1 = -1, y1 = -1;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if (!same(s.pixel(x, y), background)) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = y;
      }
  if (x1 < 0) return std::nullopt;
  // Both corners are inclusive, hence the +1: ink in columns 5 to 34 is 30 wide.
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Rendered surfaces go through the image scaler as the skin sends them.
Surface scaled(const Surface& s, int width, int height) {
  return platform::smooth_scale(platform::Image::from_surface(s), width, height).to_surface();
}

// The text gets the rectangle less 12 px on each side and 6 px above and below, so 124x32 leaves
// exactly 100x20. The smaller of the two ratios scales both sides: 200x30 in 124x22 has 100x10 to
// use, and 1/3 gives 67x10. A 20x10 rectangle leaves less than nothing, so the size is held at one
// pixel, while empty text stays 0x0.
TEST(FittedText, SizeShrinksProportionallyAndNeverGrows) {
  const struct {
    TextSize text;
    Rect rect;
    TextSize shown;
  } cases[] = {
      {{100, 20}, {0, 0, 400, 200}, {100, 20}},  // room to spare: kept as rendered
      {{100, 20}, {0, 0, 124, 32}, {100, 20}},   // exactly fits
      {{300, 20}, {0, 0, 224, 40}, {200, 13}},   // width limits: 2/3 (13.33 rounds to 13)
      {{100, 50}, {0, 0, 400, 32}, {40, 20}},    // height limits: 0.4
      {{200, 30}, {0, 0, 124, 22}, {67, 10}},    // height 1/3 beats width 1/2
      {{5, 5}, {0, 0, 20, 10}, {1, 1}},          // no room at all: one pixel
      {{0, 0}, {0, 0, 100, 40}, {0, 0}},
  };
  for (const auto& c : cases) {
    const TextSize got = ui::fitted_size(c.text, c.rect);
    EXPECT_EQ(got.w, c.shown.w) << c.text.w << "x" << c.text.h << " in " << c.rect.w << "x" << c.rect.h;
    EXPECT_EQ(got.h, c.shown.h) << c.text.w << "x" << c.text.h << " in " << c.rect.w << "x" << c.rect.h;
  }
}

// Each test gets its own screen and a font opened from a named face, so the measured widths do not
// hang on which font the skin would pick.
class FittedTextDrawing : public ::testing::Test {
 protected:
  std::shared_ptr<platform::Font> font = platform::Font::open(ui_fixtures::dejavu("DejaVu Sans"), 22);
  Surface screen{400, 200};
  static constexpr Color BLACK{0, 0, 0, 255};
};

TEST_F(FittedTextDrawing, LongLabelShrinksInsideTheButtonCentred) {
  const char* label = "Загрузить сохранённую вылазку";
  const Rect button{50, 60, 200, 50};
  // Guards the premise: if the label already fitted, nothing below would exercise shrinking.
  ASSERT_GT(font->measure(label).w, button.w);
  screen.fill(BLACK);
  ui::fitted_text(screen, *font, label, button);
  const auto box = ink_box(screen, BLACK);
  ASSERT_TRUE(box);
  EXPECT_GE(box->x, button.x + 12);
  EXPECT_LE(box->x + box->w, button.x + button.w - 12);
  EXPECT_GE(box->y, button.y + 6);
  EXPECT_LE(box->y + box->h, button.y + button.h - 6);
  // 24 is the two side margins and 12 is slack for blank space around the glyphs, so the ink must
  // be wider than 164 px.
  EXPECT_GT(box->w, button.w - 24 - 12);  // uses the width it has
  // Ink need not sit exactly in the middle of its rendered surface, so the centre may be off by up
  // to 2 px.
  EXPECT_NEAR(box->x + box->w / 2.0, button.x + button.w / 2.0, 2.0);
}

TEST_F(FittedTextDrawing, ShortLabelKeepsItsRenderedSizeAndColour) {
  const char* label = "Ок";
  const Rect button{20, 20, 360, 160};
  Surface alone(400, 200);
  alone.fill(BLACK);
  // Rendered directly, without fitting, as the reference. Ink boxes are compared because a
  // rendered surface can have blank edges.
  alone.blit(font->render(label, ui::FITTED_TEXT_COLOR), 0, 0);
  const auto natural = ink_box(alone, BLACK);
  screen.fill(BLACK);
  ui::fitted_text(screen, *font, label, button);
  const auto box = ink_box(screen, BLACK);
  ASSERT_TRUE(box && natural);
  EXPECT_EQ(box->w, natural->w);
  EXPECT_EQ(box->h, natural->h);
  // Somewhere the glyphs are solid in the default colour.
  bool solid = false;
  // The colour is written out so that a change to the default shows up here. Antialiased edges
  // blend with the black, so one fully covered pixel is enough.
  for (int y = box->y; y < box->y + box->h; ++y)
    for (int x = box->x; x < box->x + box->w; ++x) solid |= same(screen.pixel(x, y), {240, 220, 184, 255});
  EXPECT_TRUE(solid);
  // Drawing it again (from the caches) gives the same picture.
  Surface again(400, 200);
  again.fill(BLACK);
  ui::fitted_text(again, *font, label, button);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_TRUE(same(again.pixel(x, y), screen.pixel(x, y)));
}

TEST(SkinFrame, ArtworkIsStretchedOverTheRectangle) {
  // 4x2 artwork: left half red, right half blue, fully opaque.
  Surface art(4, 2);
  art.fill_rect({0, 0, 2, 2}, {255, 0, 0, 255});
  art.fill_rect({2, 0, 2, 2}, {0, 0, 255, 255});
  ui_fixtures::TempDir dir;
  const auto file = dir.path() / "frame.png";
  ASSERT_EQ(IMG_SavePNG(art.sdl(), file.string().c_str()), 0);

  Surface screen(100, 60);
  screen.fill({0, 0, 0, 255});
  ui::draw_frame(screen, {10, 10, 40, 20}, file);
  // The frame covers x 10 to 49 and y 10 to 29. These probes sit just inside its left and right
  // ends, and the next three just outside it.
  EXPECT_TRUE(same(screen.pixel(11, 20), {255, 0, 0, 255}));
  EXPECT_TRUE(same(screen.pixel(48, 20), {0, 0, 255, 255}));
  EXPECT_TRUE(same(screen.pixel(9, 20), {0, 0, 0, 255}));
  EXPECT_TRUE(same(screen.pixel(50, 20), {0, 0, 0, 255}));
  EXPECT_TRUE(same(screen.pixel(30, 30), {0, 0, 0, 255}));
  // Each artwork pixel becomes 10 px wide, which puts the seam between red and blue at x = 30,
  // right beside this probe.
  const Color middle = screen.pixel(29, 15);  // blended across the seam
  EXPECT_GT(middle.r, 0);
  EXPECT_GT(middle.b, 0);

  Surface untouched(100, 60);
  untouched.fill({0, 0, 0, 255});
  ui::draw_frame(untouched, {10, 10, 0, 20}, file);
  // An empty rectangle must return before the file is touched; the same missing path throws below
  // once the rectangle has a size.
  ui::draw_frame(untouched, {10, 10, 40, -3}, dir.path() / "missing.png");  // not even loaded
  EXPECT_FALSE(ink_box(untouched, {0, 0, 0, 255}));
  EXPECT_THROW(ui::draw_frame(untouched, {0, 0, 5, 5}, dir.path() / "missing.png"), std::exception);
}

TEST(SkinScale, ShrinkAveragesGrowInterpolatesAlphaWeighted) {
  Surface checker(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      checker.fill_rect({x, y, 1, 1}, (x + y) % 2 ? Color{255, 255, 255, 255} : Color{0, 0, 0, 255});
  // Each result pixel covers two black and two white ones: 510 / 4 = 127.5, rounded up to 128.
  const Surface half = scaled(checker, 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_TRUE(same(half.pixel(x, y), {128, 128, 128, 255}));

  // A transparent neighbour's colour must not leak into an opaque one.
  Surface edge(2, 1);
  edge.fill_rect({0, 0, 1, 1}, {255, 0, 0, 255});
  edge.fill_rect({1, 0, 1, 1}, {0, 255, 0, 0});
  const Surface one = scaled(edge, 1, 1);
  // Alpha averages to 127.5, giving 128, but colour is weighted by alpha, so the green pixel adds
  // nothing. A plain average would give half red and half green.
  EXPECT_TRUE(same(one.pixel(0, 0), {255, 0, 0, 128}));
  const Surface wide = scaled(edge, 8, 1);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(wide.pixel(x, 0).g, 0) << x;
    // Red is checked only where something is visible, since a fully transparent pixel has no
    // meaningful colour.
    if (wide.pixel(x, 0).a > 0) {
      EXPECT_EQ(wide.pixel(x, 0).r, 255) << x;
    }
  }
  EXPECT_EQ(wide.pixel(0, 0).a, 255);
  EXPECT_EQ(wide.pixel(7, 0).a, 0);
  EXPECT_GT(wide.pixel(3, 0).a, wide.pixel(4, 0).a);
}

TEST(SkinDrawing, RoundedShapesKeepToTheirRectangleAndClip) {
  Surface s(40, 30);
  s.fill({0, 0, 0, 255});
  platform::fill_rounded_rect(s, {5, 5, 30, 20}, 6, {200, 0, 0, 255});
  EXPECT_TRUE(same(s.pixel(20, 15), {200, 0, 0, 255}));
  EXPECT_TRUE(same(s.pixel(5, 15), {200, 0, 0, 255}));
  EXPECT_TRUE(same(s.pixel(5, 5), {0, 0, 0, 255}));  // corner cut away
  const auto box = ink_box(s, {0, 0, 0, 255});
  ASSERT_TRUE(box);
  // Cutting the corners does not shrink the box, because the straight sides still reach all four
  // edges.
  EXPECT_EQ(box->x, 5);
  EXPECT_EQ(box->y, 5);
  EXPECT_EQ(box->w, 30);
  EXPECT_EQ(box->h, 20);

  Surface o(40, 30);
  o.fill({0, 0, 0, 255});
  {
    // The clip ends at x = 20, through the middle of the shape. The inner braces end the scope
    // before the checks, so the last one can see the full 40 px clip restored.
    platform::ClipScope clip(o, {0, 0, 20, 30});
    platform::outline_rounded_rect(o, {5, 5, 30, 20}, 6, 3, {0, 200, 0, 255});
  }
  EXPECT_TRUE(same(o.pixel(5, 15), {0, 200, 0, 255}));
  EXPECT_TRUE(same(o.pixel(7, 15), {0, 200, 0, 255}));
  EXPECT_TRUE(same(o.pixel(8, 15), {0, 0, 0, 255}));    // inside the 3-pixel outline
  EXPECT_TRUE(same(o.pixel(15, 6), {0, 200, 0, 255}));
  // Column 34 is the outline's right side and would be green without the clip.
  EXPECT_TRUE(same(o.pixel(34, 15), {0, 0, 0, 255}));   // beyond the clip
  EXPECT_EQ(o.clip_rect().w, 40);
}

}  // namespace
