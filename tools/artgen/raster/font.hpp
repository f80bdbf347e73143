#pragma once
// A tiny 5x7 bitmap font (with two rows of descenders) for labels on
// generated sheets. ASCII letters, digits and the punctuation of file names.

#include <string_view>

#include "raster/canvas.hpp"

namespace art {

constexpr int kGlyphWidth = 5, kGlyphHeight = 9, kGlyphAdvance = 6;

int text_width(std::string_view text, int scale = 1);
// Draws text with its top-left corner at (x, y); unknown characters show as '?'.
void draw_text(Canvas& c, int x, int y, std::string_view text, Rgba colour, int scale = 1);

}  // namespace art
