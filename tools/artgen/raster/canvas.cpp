/*
 * Holds a picture as floating-point pixels with straight (not premultiplied) alpha, and
 * composites, resamples and crops it. Both blend and draw go through blend_pixel and change the
 * canvas in place, while the resampling, cropping and flipping methods return a new one. Averages
 * weight each colour by its alpha and divide it out again, so clear pixels do not bleed their
 * colour into edges.
 */
#include "raster/canvas.hpp"

#include <cmath>

namespace art {

Canvas::Canvas(int w, int h, Rgba fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

Rgba blend_pixel(Rgba d, Rgba s, float cover, Blend mode) {
  float sa = clamp01(s.a * cover);
  if (sa <= 0) return d;
  switch (mode) {
    case Blend::Over: {
      // Colours are divided by the resulting alpha to stay straight: a half-opaque source over a
      // half-opaque pixel gives alpha 0.75, with the source weighing 2/3 and the old colour 1/3.
      float oa = sa + d.a * (1 - sa);
      if (oa <= 1e-9f) return {0, 0, 0, 0};
      float kd = d.a * (1 - sa) / oa, ks = sa / oa;
      return {s.r * ks + d.r * kd, s.g * ks + d.g * kd, s.b * ks + d.b * kd, oa};
    }
    case Blend::Behind: {
      float oa = d.a + sa * (1 - d.a);
      if (oa <= 1e-9f) return {0, 0, 0, 0};
      float kd = d.a / oa, ks = sa * (1 - d.a) / oa;
      return {s.r * ks + d.r * kd, s.g * ks + d.g * kd, s.b * ks + d.b * kd, oa};
    }
    case Blend::Atop:
      return {lerpf(d.r, s.r, sa), lerpf(d.g, s.g, sa), lerpf(d.b, s.b, sa), d.a};
    case Blend::Erase:
      return {d.r, d.g, d.b, d.a * (1 - sa)};
    // Sums are not clamped, so channels can pass 1; alpha stays as it was.
    case Blend::Add:
      return {d.r + s.r * sa, d.g + s.g * sa, d.b + s.b * sa, d.a};
    case Blend::Multiply:
      return {d.r * lerpf(1, s.r, sa), d.g * lerpf(1, s.g, sa), d.b * lerpf(1, s.b, sa), d.a};
  }
  return d;
}

void Canvas::blend(int x, int y, Rgba c, float cover, Blend mode) {
  if (!inside(x, y)) return;
  Rgba& d = at(x, y);
  d = blend_pixel(d, c, cover, mode);
}

void Canvas::draw(const Canvas& src, int ox, int oy, Blend mode, float opacity) {
  for (int y = 0; y < src.height(); ++y) {
    int ty = y + oy;
    if (ty < 0 || ty >= h_) continue;
    for (int x = 0; x < src.width(); ++x) {
      int tx = x + ox;
      if (tx < 0 || tx >= w_) continue;
      const Rgba& s = src.at(x, y);
      if (s.a <= 0) continue;
      Rgba& d = at(tx, ty);
      d = blend_pixel(d, s, opacity, mode);
    }
  }
}

Canvas Canvas::downsample(int f) const {
  // Integer division drops leftover columns and rows: 10 pixels at factor 3 give 3, and the last
  // is ignored. The factor must not be 0.
  Canvas out(w_ / f, h_ / f);
  const float inv = 1.0f / static_cast<float>(f * f);
  for (int y = 0; y < out.h_; ++y)
    for (int x = 0; x < out.w_; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < f; ++j)
        for (int i = 0; i < f; ++i) {
          const Rgba& p = at(x * f + i, y * f + j);
          r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
        }
      Rgba& o = out.at(x, y);
      // One opaque and three clear pixels at factor 2 keep the full colour with alpha 0.25. A
      // fully clear block leaves the new canvas's initial fill.
      if (a > 1e-9f) o = {r / a, g / a, b / a, a * inv};
    }
  return out;
}

Canvas Canvas::resized(int w, int h) const {
  // Separable area averaging on premultiplied colour.
  auto pass = [](const std::vector<Rgba>& in, int n_in, int n_out, int lines, bool horizontal, int stride_w) {
    std::vector<Rgba> out(static_cast<size_t>(n_out) * lines);
    const double scale = static_cast<double>(n_in) / n_out;
    for (int l = 0; l < lines; ++l)
      for (int o = 0; o < n_out; ++o) {
        // Each output pixel covers a fractional span of the input: going from 5 to 2, the first
        // covers 0 to 2.5 and weighs its pixels 1, 1 and 0.5.
        double s0 = o * scale, s1 = (o + 1) * scale;
        double r = 0, g = 0, b = 0, a = 0, wsum = 0;
        for (int i = static_cast<int>(std::floor(s0)); i < static_cast<int>(std::ceil(s1)) && i < n_in; ++i) {
          double wgt = std::min<double>(s1, i + 1) - std::max<double>(s0, i);
          if (wgt <= 0) continue;
          const Rgba& p = horizontal ? in[static_cast<size_t>(l) * stride_w + i] : in[static_cast<size_t>(i) * stride_w + l];
          r += p.r * p.a * wgt, g += p.g * p.a * wgt, b += p.b * p.a * wgt, a += p.a * wgt, wsum += wgt;
        }
        Rgba q{};
        if (a > 1e-12) q = {static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a), static_cast<float>(a / wsum)};
        if (horizontal) out[static_cast<size_t>(l) * n_out + o] = q;
        else out[static_cast<size_t>(o) * lines + l] = q;
      }
    return out;
  };
  std::vector<Rgba> h1 = pass(px_, w_, w, h_, true, w_);
  // The intermediate picture is already w wide, so this pass steps by w rather than w_ and treats
  // columns as its lines.
  std::vector<Rgba> v1 = pass(h1, h_, h, w, false, w);
  Canvas out(w, h);
  out.px_ = std::move(v1);
  return out;
}

Canvas Canvas::cropped(int x, int y, int w, int h) const {
  Canvas out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (inside(x + i, y + j)) out.at(i, j) = at(x + i, y + j);
  return out;
}

Canvas Canvas::flipped_x() const {
  Canvas out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.at(x, y) = at(w_ - 1 - x, y);
  return out;
}

void Canvas::alpha_bounds(float threshold, int& x0, int& y0, int& x1, int& y1) const {
  // Bounds are inclusive. If no pixel reaches the threshold, x1 and y1 stay at -1, so callers must
  // test for that before taking a size.
  x0 = w_, y0 = h_, x1 = -1, y1 = -1;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (at(x, y).a >= threshold) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
}

}  // namespace art
