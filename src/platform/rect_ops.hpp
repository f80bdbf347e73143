#pragma once
// Point and overlap tests of screen rectangles, for hit-testing clicks.

#include <algorithm>

#include "platform/surface.hpp"

namespace platform {

// True when the pixel (x, y) lies in `r`: the right and bottom edges are outside.
inline bool contains(const Rect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

// The common part of two rectangles; the empty rectangle {} when they do
// not meet. Edges are summed wide, so rectangles near the int range's ends
// do not overflow.
inline Rect intersect(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const long long x1 = std::min<long long>(static_cast<long long>(a.x) + a.w, static_cast<long long>(b.x) + b.w);
  const long long y1 = std::min<long long>(static_cast<long long>(a.y) + a.h, static_cast<long long>(b.y) + b.h);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

}  // namespace platform
