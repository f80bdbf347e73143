/*
 * Scans a picture once into runs of opaque and translucent pixels per row, leaving gaps where
 * alpha is zero, then draws by walking those runs. Drawing takes colours from the picture passed
 * in and only the run limits from this object. The picture may therefore be repainted between
 * calls, as long as its clear, translucent and opaque pixels stay where they were; only validity
 * and size are checked.
 */
#include "platform/alpha_runs.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

// An invalid picture gives a size of zero and no runs.
AlphaRuns::AlphaRuns(const Surface& picture)
    : width_(picture.valid() ? picture.width() : 0), height_(picture.valid() ? picture.height() : 0) {
  rows_.resize(height_);
  for (int y = 0; y < height_; ++y) {
    const std::uint32_t* row = picture.row(y);
    auto& runs = rows_[y];
    for (int x = 0; x < width_;) {
      const std::uint32_t a = row[x] >> 24;
      if (a == 0) {
        ++x;
        continue;
      }
      const Kind kind = a == 0xFF ? Kind::Opaque : Kind::Translucent;
      int end = x + 1;
      while (end < width_) {
        const std::uint32_t b = row[end] >> 24;
        // Ends the run at a clear pixel or a change of kind: alphas 0, 255, 255, 128, 0 give an
        // opaque run [1, 3) and a translucent run [3, 4).
        if (b == 0 || (b == 0xFF) != (kind == Kind::Opaque)) break;
        ++end;
      }
      runs.push_back({x, end, kind});
      x = end;
    }
  }
}

void AlphaRuns::blit(Surface& target, const Surface& picture, int x, int y) const {
  if (!picture.valid() || picture.width() != width_ || picture.height() != height_)
    throw std::logic_error("AlphaRuns: the picture is not the one the runs were found for");
  const Rect clip = target.clipped({x, y, width_, height_});
  if (clip.w <= 0 || clip.h <= 0) return;
  for (int ty = clip.y; ty < clip.y + clip.h; ++ty) {
    const int sy = ty - y;
    const std::uint32_t* src = picture.row(sy);
    std::uint32_t* dst = target.row(ty);
    for (const Run& run : rows_[sy]) {
      // Runs are in picture columns, so they shift by x before clipping. With x = -5 and a clip
      // starting at 0, the run [2, 9) becomes [0, 4) on the target, read from picture column 5.
      const int begin = std::max(run.begin + x, clip.x), end = std::min(run.end + x, clip.x + clip.w);
      if (begin >= end) continue;
      if (run.kind == Kind::Opaque) {
        std::memcpy(dst + begin, src + (begin - x), std::size_t(end - begin) * sizeof(std::uint32_t));
        continue;
      }
      for (int tx = begin; tx < end; ++tx) {
        const std::uint32_t p = src[tx - x], d = dst[tx];
        const int a = int(p >> 24);
        if ((d >> 24) == 0xFF) {
          // Over an opaque pixel (the screen) the whole-number form gives
          // the same result as the general rule, without its divisions.
          auto channel = [&](int shift) {
            return std::uint32_t(blend_channel(int(p >> shift) & 0xFF, int(d >> shift) & 0xFF, a)) << shift;
          };
          dst[tx] = 0xFF000000u | channel(16) | channel(8) | channel(0);
        } else {
          dst[tx] = blend_pixel(d, {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(a)});
        }
      }
    }
  }
}

}  // namespace platform
