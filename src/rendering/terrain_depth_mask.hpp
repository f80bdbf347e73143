#pragma once
// Occlusion of upright pictures by crater terrain in the perspective view.
// Crater terrain leaves an inverse-depth buffer (1 / metres, 0 where none
// was drawn); a billboard, the player or the shadow is treated as standing
// at its actor's depth, and terrain nearer than that by more than a bias
// hides its pixels.

#include <optional>

#include "platform/grid.hpp"
#include "platform/surface.hpp"

namespace rendering {

class TerrainDepthMask {
 public:
  // Takes this frame's buffer (borrowed until the next update) and finds the
  // rectangle of its terrain pixels. Null means no crater terrain at all.
  // A buffer not of the screen's size fails with "Scene masking requires
  // full-resolution terrain depth". With `written`, terrain pixels are
  // looked for only inside it (the part of the buffer drawn this frame).
  void update(const platform::Grid<float>* inverse_depth, int screen_width, int screen_height,
              const platform::Rect* written = nullptr);

  // The same with the terrain's box already known (nothing when empty).
  void update(const platform::Grid<float>* inverse_depth, int screen_width, int screen_height,
              const std::optional<platform::Rect>& bounds);

  // Pixels with inverse depth above 0, or nothing when there are none.
  const std::optional<platform::Rect>& bounds() const { return bounds_; }

  // Whether apply could hide anything inside `clip` for an object at this
  // depth: callers draw straight to the screen when it could not.
  bool may_hide(const platform::Rect& clip, double object_depth, double bias) const;

  // Sets alpha 0 on every pixel of `layer` inside `clip` (and the terrain's
  // bounds) whose terrain lies nearer than object_depth − bias. Depth and
  // bias must be finite and the bias non-negative ("Depth must be finite and
  // bias must be nonnegative"); the layer must be the buffer's size ("Object
  // alpha and terrain depth sizes differ"). Returns the pixels hidden.
  long long apply(platform::Surface& layer, double object_depth, double bias, const platform::Rect& clip) const;

 private:
  const platform::Grid<float>* depth_ = nullptr;
  std::optional<platform::Rect> bounds_;
};

}  // namespace rendering
