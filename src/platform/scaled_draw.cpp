/*
 * Samples a source picture directly into the visible part of a target, and blends or clears areas
 * of whole layers. The three drawing functions first cut their rectangle to what may be written,
 * then walk the rows through raw pointers, so the inner loops need no bounds checks. Blending goes
 * through over_opaque, which relies on an opaque target.
 */
#include "platform/scaled_draw.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

inline std::uint32_t over_opaque(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  // Opaque and fully transparent pixels skip the arithmetic; for the others the result's alpha is
  // fixed at 255, which is right only over an opaque d.
  if (a == 255) return s;
  if (a == 0) return d;
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = blend_channel(int((s >> shift) & 0xFF), int((d >> shift) & 0xFF), int(a));
    out |= std::uint32_t(c) << shift;
  }
  return out;
}

}  // namespace

void draw_scaled_nearest(Surface& target, const Surface& source, const Rect& dest, ScaledDraw mode,
                         const Rect& limit) {
  if (!source.valid() || dest.w <= 0 || dest.h <= 0) return;
  const Rect visible = intersect(intersect(dest, target.clip_rect()), limit);
  if (visible.w <= 0 || visible.h <= 0) return;
  const long long sw = source.width(), sh = source.height();
  // One division per visible column and row, none per pixel.
  thread_local std::vector<std::int32_t> columns;
  columns.resize(static_cast<std::size_t>(visible.w));
  // Offsets count from dest.x, not from the visible edge, so clipping does not shift the picture:
  // 3 source columns drawn 6 wide give 0, 0, 1, 1, 2, 2, and with the first two hidden the table
  // starts at 1.
  for (int i = 0; i < visible.w; ++i)
    columns[static_cast<std::size_t>(i)] =
        static_cast<std::int32_t>((static_cast<long long>(visible.x + i - dest.x) * sw) / dest.w);
  for (int y = visible.y; y < visible.y + visible.h; ++y) {
    const long long sy = (static_cast<long long>(y - dest.y) * sh) / dest.h;
    const std::uint32_t* src = source.row(static_cast<int>(sy));
    std::uint32_t* out = target.row(y) + visible.x;
    if (mode == ScaledDraw::Replace) {
      for (int i = 0; i < visible.w; ++i) out[i] = src[columns[static_cast<std::size_t>(i)]];
    } else {
      for (int i = 0; i < visible.w; ++i) out[i] = over_opaque(src[columns[static_cast<std::size_t>(i)]], out[i]);
    }
  }
}

void blend_layer_over(Surface& target, const Surface& layer, const Rect& rect) {
  const Rect r = intersect(rect, {0, 0, std::min(target.width(), layer.width()), std::min(target.height(), layer.height())});
  for (int y = r.y; y < r.y + r.h; ++y) {
    const std::uint32_t* src = layer.row(y) + r.x;
    std::uint32_t* out = target.row(y) + r.x;
    for (int i = 0; i < r.w; ++i) out[i] = over_opaque(src[i], out[i]);
  }
}

void clear_rect(Surface& surface, const Rect& rect) {
  // An empty intersection has zero height, so the loop writes nothing.
  const Rect r = intersect(rect, {0, 0, surface.width(), surface.height()});
  for (int y = r.y; y < r.y + r.h; ++y) std::memset(surface.row(y) + r.x, 0, static_cast<std::size_t>(r.w) * 4);
}

}  // namespace platform
