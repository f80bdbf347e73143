#pragma once
// Resampling of straight-alpha images. Smooth scaling averages areas when
// shrinking and interpolates bilinearly when enlarging, per axis, weighting
// colour by alpha so transparent pixels never darken the edges.

#include "platform/image.hpp"

namespace platform {

Image smooth_scale(const Image& source, int width, int height);
// The same pixels straight into a screen surface, without an image between:
// for pictures as large as the prepared ground.
Surface smooth_scale_surface(const Image& source, int width, int height);
Image nearest_scale(const Image& source, int width, int height);

// A copy with every pixel made opaque over `background` (straight alpha blend).
Image flatten_over(const Image& source, Color background);

}  // namespace platform
