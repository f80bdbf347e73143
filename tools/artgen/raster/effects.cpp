/*
 * Softens, outlines, trims and cleans up finished pictures by working on their alpha channel and
 * the colour stored beside it. Most functions change the canvas in place, while silhouette and
 * trimmed return a new one. blur carries the soft effects and works on premultiplied copies of the
 * channels. Colour under zero alpha is kept or filled in deliberately, because later scaling may
 * still sample it.
 */
#include "raster/effects.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

namespace {

void box_pass(std::vector<float>& v, int w, int h, int r, bool horizontal, std::vector<float>& tmp) {
  const int n = horizontal ? w : h, lines = horizontal ? h : w;
  tmp.resize(n);
  const float inv = 1.0f / (2 * r + 1);
  for (int l = 0; l < lines; ++l) {
    auto idx = [&](int i) { return horizontal ? static_cast<size_t>(l) * w + i : static_cast<size_t>(i) * w + l; };
    float acc = 0;
    for (int i = -r; i <= r; ++i) acc += v[idx(std::clamp(i, 0, n - 1))];
    for (int i = 0; i < n; ++i) {
      tmp[i] = acc * inv;
      acc += v[idx(std::min(i + r + 1, n - 1))] - v[idx(std::max(i - r, 0))];
    }
    for (int i = 0; i < n; ++i) v[idx(i)] = tmp[i];
  }
}

}  // namespace

void blur(Canvas& c, float radius) {
  if (radius <= 0.5f) return;
  const int w = c.width(), h = c.height();
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<float> ch[4];
  for (auto& v : ch) v.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Rgba& p = c.pixels()[i];
    ch[0][i] = p.r * p.a, ch[1][i] = p.g * p.a, ch[2][i] = p.b * p.a, ch[3][i] = p.a;
  }
  // Three box passes of this radius approximate a Gaussian of sigma ~ radius / 1.7.
  int r = std::max(1, static_cast<int>(std::lround(radius / 1.7f)));
  std::vector<float> tmp;
  for (auto& v : ch)
    for (int k = 0; k < 3; ++k) box_pass(v, w, h, r, true, tmp), box_pass(v, w, h, r, false, tmp);
  for (size_t i = 0; i < n; ++i) {
    float a = ch[3][i];
    Rgba& p = c.pixels()[i];
    // Nearly empty pixels keep their former colour, which avoids dividing by a vanishing alpha.
    p = a > 1e-7f ? Rgba{ch[0][i] / a, ch[1][i] / a, ch[2][i] / a, a} : Rgba{p.r, p.g, p.b, 0};
  }
}

Canvas silhouette(const Canvas& src, Rgba tint, float radius) {
  Canvas s(src.width(), src.height());
  for (size_t i = 0; i < s.pixels().size(); ++i) s.pixels()[i] = with_alpha(tint, tint.a * src.pixels()[i].a);
  blur(s, radius);
  return s;
}

void outline(Canvas& c, Rgba colour, int width) {
  const int w = c.width(), h = c.height();
  // The band is finished before anything is drawn, so new outline pixels cannot widen it further.
  Canvas band(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float m = 0;
      for (int dy = -width; dy <= width; ++dy)
        for (int dx = -width; dx <= width; ++dx) {
          if (!c.inside(x + dx, y + dy)) continue;
          float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          // Coverage fades over the last pixel: for width 2, distance 1.41 counts fully, 2 counts
          // half and 2.83 not at all.
          float k = clamp01(width + 0.5f - d);
          m = std::max(m, c.at(x + dx, y + dy).a * k);
        }
      band.at(x, y) = with_alpha(colour, colour.a * m);
    }
  c.draw(band, 0, 0, Blend::Behind);
}

void clean_alpha(Canvas& c, float min_alpha) {
  for (Rgba& p : c.pixels())
    if (p.a < min_alpha) p.a = 0;
}

int lowest_solid_row(const Canvas& c, float solid) {
  for (int y = c.height() - 1; y >= 0; --y)
    for (int x = 0; x < c.width(); ++x)
      if (c.at(x, y).a > solid) return y;
  return -1;
}

void clear_below_foot(Canvas& c, float solid) {
  int foot = lowest_solid_row(c, solid);
  // Without a solid row foot is -1, so the whole picture is cleared.
  for (int y = foot + 1; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.at(x, y).a = 0;
}

Canvas trimmed(const Canvas& c, float threshold, int margin) {
  int x0, y0, x1, y1;
  c.alpha_bounds(threshold, x0, y0, x1, y1);
  // No pixel reached the threshold, so the picture is returned uncropped.
  if (x1 < x0) return c;
  // The bounds are inclusive, hence the + 1: columns 3 to 7 with margin 2 give a crop 9 wide
  // starting at column 1.
  return c.cropped(x0 - margin, y0 - margin, x1 - x0 + 1 + 2 * margin, y1 - y0 + 1 + 2 * margin);
}

void bleed(Canvas& c, int passes) {
  const int w = c.width(), h = c.height();
  std::vector<uint8_t> known(static_cast<size_t>(w) * h);
  double sr = 0, sg = 0, sb = 0, sa = 0;
  for (size_t i = 0; i < known.size(); ++i) {
    const Rgba& p = c.pixels()[i];
    known[i] = p.a > 0;
    sr += p.r * p.a, sg += p.g * p.a, sb += p.b * p.a, sa += p.a;
  }
  for (int pass = 0; pass < passes; ++pass) {
    // Pixels filled in this pass become sources in the next one, so colour spreads one ring per
    // pass regardless of scan order.
    std::vector<uint8_t> next = known;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t i = static_cast<size_t>(y) * w + x;
        if (known[i]) continue;
        float r = 0, g = 0, b = 0;
        int n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int xx = x + dx, yy = y + dy;
            if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
            size_t j = static_cast<size_t>(yy) * w + xx;
            if (!known[j]) continue;
            const Rgba& q = c.pixels()[j];
            r += q.r, g += q.g, b += q.b, ++n;
          }
        if (n) {
          c.pixels()[i] = {r / n, g / n, b / n, 0};
          next[i] = 1;
        }
      }
    known.swap(next);
  }
  // Pixels beyond the reach of the passes take the alpha-weighted mean colour; a fully transparent
  // picture has none and stays as it is.
  if (sa > 0) {
    Rgba mean{static_cast<float>(sr / sa), static_cast<float>(sg / sa), static_cast<float>(sb / sa), 0};
    for (size_t i = 0; i < known.size(); ++i)
      if (!known[i]) c.pixels()[i] = mean;
  }
}

}  // namespace art
