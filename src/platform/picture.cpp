/*
 * Cuts a surface once into horizontal runs of like pixels, then draws from those without needing
 * the source again. The constructor leaves out clear pixels, copies opaque runs as they are and
 * stores translucent ones as premultiplied values with matching weights. draw() finds a row's runs
 * through row_runs_, cuts each to the clip rectangle, then copies or blends it. The blend rule is
 * worked into the stored numbers, so draw() does not choose one.
 */
#include "platform/picture.hpp"

#include "platform/row_blend.hpp"

#include <algorithm>
#include <cstring>

namespace platform {

Picture::Picture(const Surface& source, PictureBlend blend)
    : width_(source.valid() ? source.width() : 0), height_(source.valid() ? source.height() : 0) {
  row_runs_.reserve(std::size_t(height_) + 1);
  for (int y = 0; y < height_; ++y) {
    row_runs_.push_back(std::uint32_t(runs_.size()));
    const std::uint32_t* row = source.row(y);
    for (int x = 0; x < width_;) {
      const std::uint32_t a = row[x] >> 24;
      if (a == 0) {
        ++x;
        continue;
      }
      const bool opaque = a == 0xFF;
      int end = x + 1;
      while (end < width_) {
        const std::uint32_t b = row[end] >> 24;
        // A run ends at a clear pixel or where opaque meets translucent: alphas 255, 255, 90, 0
        // give [0, 2) and [2, 3).
        if (b == 0 || (b == 0xFF) != opaque) break;
        ++end;
      }
      Run run{x, end, 0, opaque};
      if (opaque) {
        run.data = std::uint32_t(opaque_.size());
        opaque_.insert(opaque_.end(), row + x, row + end);
      } else {
        run.data = std::uint32_t(premultiplied_.size() / 4);
        for (int i = x; i < end; ++i) {
          const std::uint32_t p = row[i], alpha = p >> 24;
          // Channels in memory order: blue, green, red, alpha.
          for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t c = shift == 24 ? 255 : (p >> shift) & 0xFF;
            if (blend == PictureBlend::Plain) {
              // Clearing the low byte makes one shift of the sum equal two separate shifts: s=201,
              // a=100, d=51 gives 78 + 30 = 108, where the full product would give 109.
              premultiplied_.push_back(std::uint16_t(((c * alpha) >> 8) << 8));
              weights_.push_back(std::uint8_t(255 - alpha));
            } else if (shift == 24) {
              premultiplied_.push_back(std::uint16_t(255 << 8));
              weights_.push_back(0);
            } else {
              premultiplied_.push_back(std::uint16_t(c * alpha));
              // Alpha is 1 to 254 here, so the weight is 2 to 255 and fits a byte.
              weights_.push_back(std::uint8_t(256 - alpha));
            }
          }
        }
      }
      runs_.push_back(run);
      x = end;
    }
  }
  // The closing entry lets draw() read row_runs_[sy + 1] for the last row too.
  row_runs_.push_back(std::uint32_t(runs_.size()));
  // Grown a pixel at a time, the buffers may hold twice what they use, and
  // pictures are kept for the whole game.
  runs_.shrink_to_fit();
  opaque_.shrink_to_fit();
  premultiplied_.shrink_to_fit();
  weights_.shrink_to_fit();
}

std::size_t Picture::bytes() const {
  return row_runs_.size() * sizeof(std::uint32_t) + runs_.size() * sizeof(Run) +
         opaque_.size() * sizeof(std::uint32_t) + premultiplied_.size() * sizeof(std::uint16_t) + weights_.size();
}

void Picture::draw(Surface& target, int x, int y) const {
  if (!valid()) return;
  const Rect clip = target.clipped({x, y, width_, height_});
  if (clip.w <= 0 || clip.h <= 0) return;
  const int left = clip.x, right = clip.x + clip.w;
  for (int ty = clip.y; ty < clip.y + clip.h; ++ty) {
    const int sy = ty - y;
    std::uint32_t* row = target.row(ty);
    for (std::uint32_t r = row_runs_[sy]; r < row_runs_[sy + 1]; ++r) {
      const Run& run = runs_[r];
      const int begin = std::max(run.begin + x, left), end = std::min(run.end + x, right);
      if (begin >= end) continue;
      // Pixels lost at the left edge: a run beginning at 3, drawn at x = -5 with left = 0, skips
      // 2.
      const std::size_t skip = std::size_t(begin - (run.begin + x)), count = std::size_t(end - begin);
      if (run.opaque) {
        std::memcpy(row + begin, opaque_.data() + run.data + skip, count * sizeof(std::uint32_t));
      } else {
        const std::size_t first = (run.data + skip) * 4;
        blend_premultiplied_row(reinterpret_cast<std::uint8_t*>(row + begin), premultiplied_.data() + first,
                                weights_.data() + first, count * 4);
      }
    }
  }
}

}  // namespace platform
