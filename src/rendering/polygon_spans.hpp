#pragma once
// Scanline filling of a screen polygon, shared by the perspective view's
// ground-level shapes (the scanner's range, the fallback mountain ridge).

#include <functional>
#include <vector>

#include "core/geometry.hpp"
#include "platform/surface.hpp"

namespace rendering {

// Calls `span(y, x0, x1)` for every row of `clip` with the pixels [x0, x1)
// whose centres lie inside the polygon (even-odd rule).
void polygon_spans(const std::vector<Vec2>& points, const platform::Rect& clip,
                   const std::function<void(int, int, int)>& span);

// Marks in `mask` (bytes over `box`, row by row) the pixels of the closed
// outline `width` pixels thick, with `value`.
void mark_outline(const std::vector<Vec2>& points, int width, const platform::Rect& box, std::vector<unsigned char>& mask,
                  unsigned char value);

}  // namespace rendering
