#include "rendering/layer_blend.hpp"

#include <algorithm>

#include "platform/scaled_draw.hpp"

namespace rendering {

// Built for the baseline vector width and for AVX2; the loader picks.
__attribute__((target_clones("avx2", "default"))) void blend_over_opaque_row(std::uint32_t* __restrict target,
                                                                            const std::uint32_t* __restrict source,
                                                                            std::size_t count) {
  // (c · a + v · (255 − a) + 127) / 255 gives the source at alpha 255 and
  // the target at 0, so no pixel needs a branch; t / 255 rounded down is
  // (t + ((t + 257) >> 8)) >> 8 for t up to 65278, and t stays below 65153.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t s = source[i], d = target[i];
    const std::uint32_t a = s >> 24, keep = 255 - a;
    std::uint32_t out = a == 0 ? d & 0xFF000000u : 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t t = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * keep + 127;
      out |= ((t + ((t + 257) >> 8)) >> 8) << shift;
    }
    target[i] = out;
  }
}

void blend_layer_rect(platform::Surface& target, const platform::Surface& layer, const platform::Rect& rect) {
  const platform::Rect r = platform::intersect(
      rect, {0, 0, std::min(target.width(), layer.width()), std::min(target.height(), layer.height())});
  for (int y = r.y; y < r.y + r.h; ++y)
    blend_over_opaque_row(target.row(y) + r.x, layer.row(y) + r.x, static_cast<std::size_t>(r.w));
}

}  // namespace rendering
