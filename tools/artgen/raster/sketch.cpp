/*
 * Paints shapes and gradients onto a canvas enlarged ss times, while callers keep to final-pixel
 * coordinates. Both fills go through shade, which asks the shape for coverage row by row and hands
 * each covered sample to a callback. The fills blend there, using coverage times opacity as the
 * weight.
 */
#include "raster/sketch.hpp"

#include <cmath>
#include <vector>

namespace art {

Paint solid(Rgba c) {
  return [c](Vec2) { return c; };
}

Paint linear_gradient(Vec2 a, Vec2 b, Rgba ca, Rgba cb) {
  Vec2 d = b - a;
  // If a and b coincide, the floor avoids dividing by zero and every point gets ca.
  float inv = 1.0f / std::max(dot(d, d), 1e-9f);
  return [=](Vec2 p) { return mix(ca, cb, clamp01(dot(p - a, d) * inv)); };
}

Paint radial_gradient(Vec2 c, float r, Rgba inner, Rgba outer) {
  return [=](Vec2 p) { return mix(inner, outer, clamp01(length(p - c) / r)); };
}

Sketch::Sketch(int w, int h, int ss) : w_(w), h_(h), ss_(ss), c_(w * ss, h * ss) {}

void Sketch::shade(const ShapeRef& s, const std::function<void(Vec2, float, Rgba&)>& fn) {
  Box b = s->bounds();
  const float inv = 1.0f / ss_;
  // Clipping to the canvas keeps c_.at() in range for shapes that stick out.
  int X0 = std::max(0, static_cast<int>(std::floor(b.x0 * ss_)));
  int X1 = std::min(c_.width(), static_cast<int>(std::ceil(b.x1 * ss_)));
  int Y0 = std::max(0, static_cast<int>(std::floor(b.y0 * ss_)));
  int Y1 = std::min(c_.height(), static_cast<int>(std::ceil(b.y1 * ss_)));
  if (X1 <= X0 || Y1 <= Y0) return;
  const int n = X1 - X0;
  std::vector<float> cov(n);
  // Samples sit at their centres: with ss = 2, at 0.25 and 0.75 of a pixel.
  const float x0 = (X0 + 0.5f) * inv;
  for (int Y = Y0; Y < Y1; ++Y) {
    float y = (Y + 0.5f) * inv;
    s->row(y, x0, inv, n, inv, cov.data());
    for (int i = 0; i < n; ++i)
      if (cov[i] > 0) fn({x0 + i * inv, y}, cov[i], c_.at(X0 + i, Y));
  }
}

void Sketch::fill(const ShapeRef& s, const Paint& p, Blend mode, float opacity) {
  shade(s, [&](Vec2 q, float cov, Rgba& px) { px = blend_pixel(px, p(q), cov * opacity, mode); });
}

void Sketch::fill(const ShapeRef& s, Rgba c, Blend mode, float opacity) {
  shade(s, [&](Vec2, float cov, Rgba& px) { px = blend_pixel(px, c, cov * opacity, mode); });
}

void Sketch::each(const std::function<void(Vec2, Rgba&)>& fn) {
  const float inv = 1.0f / ss_;
  for (int Y = 0; Y < c_.height(); ++Y)
    for (int X = 0; X < c_.width(); ++X) fn({(X + 0.5f) * inv, (Y + 0.5f) * inv}, c_.at(X, Y));
}

}  // namespace art
