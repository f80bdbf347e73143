#pragma once
// Point and overlap tests of screen rectangles, for hit-testing clicks.

#include <algorithm>

#include "platform/surface.hpp"

namespace platform {

// True when the pixel (x, y) lies in `r`: the right and bottom edges are outside.
inline bool contains(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// The common part of two rectangles; an empty rectangle when they do not meet.
inline Rect intersection(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace platform
