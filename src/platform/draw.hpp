#pragma once
// Drawing operations beyond the surface's own primitives: clipping scopes,
// translucent overlays and rounded panels. All honour the target's clip
// rectangle.

#include <cstdint>

#include "platform/surface.hpp"

namespace platform {

// Replaces the clip rectangle for its lifetime and restores the previous one.
class ClipScope {
 public:
  ClipScope(Surface& surface, const Rect& clip);
  ~ClipScope();
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Surface& surface_;
  Rect previous_;
};

// Blends `color` over every pixel of the rectangle with its alpha. Integer
// arithmetic: used for full-screen veils every frame.
void overlay_rect(Surface& surface, const Rect& rect, Color color);

// Filled rectangle with rounded corners; the corners are anti-aliased.
void fill_rounded_rect(Surface& surface, const Rect& rect, int radius, Color color);

// Outline `thickness` pixels wide lying inside `rect`, same corner rounding.
void outline_rounded_rect(Surface& surface, const Rect& rect, int radius, int thickness, Color color);

}  // namespace platform
