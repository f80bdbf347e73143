#pragma once
// Nearest-neighbour drawing straight from the source picture: only the
// pixels that land inside the target's clip rectangle are sampled, so a
// picture scaled far beyond the screen costs what its visible part costs and
// no scaled copy is ever built.

#include "platform/rect_ops.hpp"
#include "platform/surface.hpp"

namespace platform {

enum class ScaledDraw {
  // Straight alpha over an opaque target, rounded as blend_channel.
  BlendOverOpaque,
  // The source pixels replace the target's, alpha included (a cleared layer).
  Replace,
};

// Draws `source` as if scaled to dest.w × dest.h with its top-left at
// (dest.x, dest.y): target pixel (x, y) takes source column
// floor((x − dest.x) · source width / dest.w), rows likewise. Only pixels
// inside the target's clip rectangle and `limit` are touched.
void draw_scaled_nearest(Surface& target, const Surface& source, const Rect& dest, ScaledDraw mode,
                         const Rect& limit);

// The straight-alpha pixels of `layer` inside `rect` blended over the opaque
// `target` at the same place; both must be the same size.
void blend_layer_over(Surface& target, const Surface& layer, const Rect& rect);

// Every pixel of `rect` (cut to the surface) set to transparent black.
void clear_rect(Surface& surface, const Rect& rect);

}  // namespace platform
