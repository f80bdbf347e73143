#pragma once
// A drawing surface that works at `ss` times the final resolution and is
// box-filtered down at the end. Painters give every coordinate in final
// pixels; the sketch scales them.

#include <functional>

#include "raster/canvas.hpp"
#include "raster/shapes.hpp"

namespace art {

// Colour of a point (final-pixel coordinates).
using Paint = std::function<Rgba(Vec2)>;

Paint solid(Rgba c);
Paint linear_gradient(Vec2 a, Vec2 b, Rgba ca, Rgba cb);
Paint radial_gradient(Vec2 c, float r, Rgba inner, Rgba outer);

class Sketch {
 public:
  Sketch(int w, int h, int ss);

  int width() const { return w_; }
  int height() const { return h_; }
  int ss() const { return ss_; }
  Canvas& canvas() { return c_; }
  const Canvas& canvas() const { return c_; }

  void fill(const ShapeRef& s, const Paint& p, Blend mode = Blend::Over, float opacity = 1.0f);
  void fill(const ShapeRef& s, Rgba c, Blend mode = Blend::Over, float opacity = 1.0f);
  // Visits every sample the shape covers: (point, coverage, pixel).
  void shade(const ShapeRef& s, const std::function<void(Vec2, float, Rgba&)>& fn);
  // Visits every sample of the surface.
  void each(const std::function<void(Vec2, Rgba&)>& fn);

  Canvas resolve() const { return ss_ == 1 ? c_ : c_.downsample(ss_); }

 private:
  int w_, h_, ss_;
  Canvas c_;
};

}  // namespace art
