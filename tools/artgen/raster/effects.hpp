#pragma once
// Whole-picture operations: blurs for soft shadows and glows, outlines,
// alpha clean-up and edge colour bleeding.

#include "raster/canvas.hpp"

namespace art {

// Approximately Gaussian blur (three box passes) on premultiplied colour.
void blur(Canvas& c, float radius);
// A copy of the alpha channel tinted with `tint`, blurred by `radius`.
Canvas silhouette(const Canvas& src, Rgba tint, float radius = 0);
// Puts a `width`-pixel band of `colour` behind the picture's edge.
void outline(Canvas& c, Rgba colour, int width);
// Alpha below `min_alpha` becomes exactly 0.
void clean_alpha(Canvas& c, float min_alpha);
// Row of the lowest pixel with alpha above `solid` (-1 when none).
int lowest_solid_row(const Canvas& c, float solid = 0.5f);
// Clears every pixel below the lowest solid row, so nothing faint hangs
// under an object's foot.
void clear_below_foot(Canvas& c, float solid = 0.5f);
// Crops to the box of pixels with alpha >= threshold, keeping `margin` pixels.
Canvas trimmed(const Canvas& c, float threshold, int margin = 0);
// Gives fully transparent pixels the colour of their nearest visible
// neighbours, so smooth scaling in the game does not pull in dark fringes.
void bleed(Canvas& c, int passes = 6);

}  // namespace art
