/*
 * Turns polygons into pixels in two separate ways: the fill cuts each row's centre line with the
 * edges and passes on the runs between sorted pairs of crossings, while the outline steps along
 * each edge and writes bytes into a mask. Both join the last point back to the first and clip to a
 * rectangle, so points may lie outside it. No state survives a call.
 */
#include "rendering/polygon_spans.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rendering {

void polygon_spans(const std::vector<Vec2>& points, const platform::Rect& clip,
                   const std::function<void(int, int, int)>& span) {
  if (points.size() < 3 || clip.w <= 0 || clip.h <= 0) return;
  double top = points[0].y, bottom = points[0].y;
  for (const Vec2& p : points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  const int y0 = std::max(clip.y, static_cast<int>(std::floor(top))),
            y1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(bottom)) + 1);
  std::vector<double> crossings;
  const std::size_t n = points.size();
  for (int y = y0; y < y1; ++y) {
    const double yc = y + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 a = points[i], b = points[(i + 1) % n];
      // An edge owns its upper end but not its lower one, so a vertex exactly on the centre line
      // keeps the crossings paired; level edges never match, which also rules out division by
      // zero.
      if ((a.y <= yc && yc < b.y) || (b.y <= yc && yc < a.y))
        crossings.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Pixels whose centre x + 0.5 lies in [left, right).
      const double l = std::ceil(crossings[i] - 0.5), r = std::ceil(crossings[i + 1] - 0.5);
      // Crossings at 2.3 and 5.5 give l = 2 and r = 5, so pixels 2 to 4 are filled.
      const int x0 = static_cast<int>(std::max<double>(clip.x, l));
      const int x1 = static_cast<int>(std::min<double>(clip.x + clip.w, r));
      if (x1 > x0) span(y, x0, x1);
    }
  }
}

void mark_outline(const std::vector<Vec2>& points, int width, const platform::Rect& box, std::vector<unsigned char>& mask,
                  unsigned char value) {
  auto mark = [&](long long x, long long y) {
    if (x < box.x || y < box.y || x >= box.x + box.w || y >= box.y + box.h) return;
    mask[static_cast<std::size_t>((y - box.y) * box.w + (x - box.x))] = value;
  };
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n && n >= 2; ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const bool steep = std::abs(dy) > std::abs(dx);
    const double len = std::max(std::abs(dx), std::abs(dy));
    const int steps = static_cast<int>(std::min(len, 100000.0));
    // Thickness goes across the main direction, centred on the line.
    for (int s = 0; s <= steps; ++s) {
      const double t = steps == 0 ? 0.0 : static_cast<double>(s) / steps;
      const long long x = std::llround(a.x + dx * t), y = std::llround(a.y + dy * t);
      for (int k = 0; k < width; ++k) {
        // Width 3 gives offsets -1 to 1; width 4 gives -1 to 2, the spare pixel falling right or
        // below.
        const int off = k - (width - 1) / 2;
        if (steep)
          mark(x + off, y);
        else
          mark(x, y + off);
      }
    }
  }
}

}  // namespace rendering
