#pragma once
// A picture drawn every frame whose pixels are mostly opaque (a framed panel)
// is put on the screen row by row: opaque runs are plain copies, the few
// translucent pixels of its edges are blended, clear ones are skipped.
// Content drawn later over the opaque inside keeps the runs valid, so they
// are found once per picture, not per frame.

#include <cstdint>
#include <vector>

#include "platform/surface.hpp"

namespace platform {

class AlphaRuns {
 public:
  AlphaRuns() = default;
  // Reads the alpha of every pixel of `picture`.
  explicit AlphaRuns(const Surface& picture);

  int width() const { return width_; }
  int height() const { return height_; }
  // Draws `picture` (of the size the runs were found for) with its top-left
  // at (x, y), inside the target's clip rectangle.
  void blit(Surface& target, const Surface& picture, int x, int y) const;

 private:
  enum class Kind : std::uint8_t { Opaque, Translucent };
  struct Run {
    int begin = 0, end = 0;  // pixels [begin, end) of the row
    Kind kind = Kind::Opaque;
  };
  int width_ = 0, height_ = 0;
  std::vector<std::vector<Run>> rows_;
};

}  // namespace platform
