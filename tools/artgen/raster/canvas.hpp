#pragma once
// A float RGBA picture with straight alpha, and the ways pictures are combined.

#include <vector>

#include "raster/color.hpp"

namespace art {

enum class Blend {
  Over,      // ordinary painting on top
  Behind,    // painting underneath what is already there
  Atop,      // recolours existing pixels only; their alpha is kept
  Erase,     // removes coverage
  Add,       // adds light to existing pixels; alpha is kept
  Multiply,  // darkens existing pixels by the colour; alpha is kept
};

class Canvas {
 public:
  Canvas() = default;
  Canvas(int w, int h, Rgba fill = {});

  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  std::vector<Rgba>& pixels() { return px_; }
  const std::vector<Rgba>& pixels() const { return px_; }

  // Blends one colour into a pixel; `cover` scales the colour's alpha.
  void blend(int x, int y, Rgba c, float cover, Blend mode = Blend::Over);

  // Draws `src` with its top-left corner at (x, y).
  void draw(const Canvas& src, int x, int y, Blend mode = Blend::Over, float opacity = 1.0f);

  // Box-filters each `factor` x `factor` block into one pixel (premultiplied).
  Canvas downsample(int factor) const;
  // Area-averaging resize to any size (used for thumbnails).
  Canvas resized(int w, int h) const;
  Canvas cropped(int x, int y, int w, int h) const;
  Canvas flipped_x() const;

  // Bounding box of pixels with alpha >= threshold; empty box when none.
  void alpha_bounds(float threshold, int& x0, int& y0, int& x1, int& y1) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

Rgba blend_pixel(Rgba dst, Rgba src, float cover, Blend mode);

}  // namespace art
