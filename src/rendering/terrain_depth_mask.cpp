/*
 * Clears the alpha of layer pixels that lie behind crater terrain. An update has to come first
 * each frame: it keeps the borrowed depth pointer and the box of terrain pixels, and may_hide and
 * apply confine their work to that box. Larger inverse depth means nearer, so apply turns the
 * object's depth into one inverse limit and needs no division per pixel.
 */
#include "rendering/terrain_depth_mask.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/scaled_draw.hpp"

namespace rendering {

void TerrainDepthMask::update(const platform::Grid<float>* inverse_depth, int screen_width, int screen_height,
                              const platform::Rect* written) {
  // Cleared before the size check, so an update that throws leaves an empty mask rather than last
  // frame's pointer.
  depth_ = nullptr;
  bounds_.reset();
  if (!inverse_depth) return;
  if (inverse_depth->width != screen_width || inverse_depth->height != screen_height)
    throw std::invalid_argument("Scene masking requires full-resolution terrain depth");
  depth_ = inverse_depth;
  const platform::Rect whole{0, 0, screen_width, screen_height};
  const platform::Rect area = written ? platform::intersect(*written, whole) : whole;
  int left = screen_width, top = screen_height, right = 0, bottom = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const float* row = inverse_depth->row(y);
    int first = -1, last = -1;
    for (int x = area.x; x < area.x + area.w; ++x)
      if (row[x] > 0.0f) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    left = std::min(left, first);
    right = std::max(right, last + 1);
    top = std::min(top, y);
    // Rows run downwards, so the last row with terrain sets the bottom. Terrain in columns 3 to 7
    // of row 5 alone gives the box {3, 5, 5, 1}.
    bottom = y + 1;
  }
  if (right > left && bottom > top) bounds_ = platform::Rect{left, top, right - left, bottom - top};
}

void TerrainDepthMask::update(const platform::Grid<float>* inverse_depth, int screen_width, int screen_height,
                              const std::optional<platform::Rect>& bounds) {
  // The null call resets both fields through the other overload.
  update(nullptr, screen_width, screen_height);
  if (!inverse_depth) return;
  if (inverse_depth->width != screen_width || inverse_depth->height != screen_height)
    throw std::invalid_argument("Scene masking requires full-resolution terrain depth");
  depth_ = inverse_depth;
  bounds_ = bounds;
}

bool TerrainDepthMask::may_hide(const platform::Rect& clip, double object_depth, double bias) const {
  // Written as a negation so that a NaN depth is refused too.
  if (!depth_ || !bounds_ || !(object_depth > std::max(0.0, bias))) return false;
  const platform::Rect r = platform::intersect(*bounds_, clip);
  return r.w > 0 && r.h > 0;
}

long long TerrainDepthMask::apply(platform::Surface& layer, double object_depth, double bias,
                                  const platform::Rect& clip) const {
  if (!std::isfinite(object_depth) || !std::isfinite(bias) || bias < 0)
    throw std::invalid_argument("Depth must be finite and bias must be nonnegative");
  if (!depth_ || !bounds_ || object_depth <= bias) return 0;
  if (layer.width() != depth_->width || layer.height() != depth_->height)
    throw std::invalid_argument("Object alpha and terrain depth sizes differ");
  const platform::Rect r = platform::intersect(platform::intersect(*bounds_, clip), layer.clip_rect());
  // For depth 10 and bias 2 the limit is 0.125: terrain at 5 m (0.2) hides the pixel, terrain at 9
  // m (0.111) does not.
  const double limit = 1.0 / (object_depth - bias);
  long long hidden = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const float* depth = depth_->row(y);
    std::uint32_t* pixels = layer.row(y);
    for (int x = r.x; x < r.x + r.w; ++x)
      if (depth[x] > limit && (pixels[x] >> 24) != 0) {
        pixels[x] &= 0x00FFFFFFu;
        ++hidden;
      }
  }
  return hidden;
}

}  // namespace rendering
