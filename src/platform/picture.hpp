#pragma once
// A picture prepared once to be drawn many times over an opaque frame:
// its rows are cut into runs, so opaque runs are plain copies, clear pixels
// are skipped, and translucent runs are blended by a whole-number loop over
// premultiplied values that the compiler turns into vector instructions.
//
// The blend reproduces the library's own blits bit for bit, so a picture
// drawn this way looks exactly as it did through Surface::blit. The library
// has two rules: one for a plain surface, one for a run-length encoded one
// (enable_rle); the picture is made for one of them.

#include <cstdint>
#include <vector>

#include "platform/surface.hpp"

namespace platform {

enum class PictureBlend {
  // out = (s·a >> 8) + (d·(255 − a) >> 8), alpha blended as a channel of 255.
  Plain,
  // out = (s·a + d·(256 − a)) >> 8, alpha set opaque.
  Encoded,
};

class Picture {
 public:
  Picture() = default;
  Picture(const Surface& source, PictureBlend blend);

  int width() const { return width_; }
  int height() const { return height_; }
  bool valid() const { return width_ > 0 && height_ > 0; }
  // Bytes held for drawing.
  std::size_t bytes() const;

  // Draws the picture with its top-left at (x, y), inside the target's clip
  // rectangle.
  void draw(Surface& target, int x, int y) const;

 private:
  struct Run {
    std::int32_t begin = 0, end = 0;  // pixels [begin, end) of the row
    std::uint32_t data = 0;           // first pixel in opaque_ or weights_
    bool opaque = false;
  };
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> row_runs_;  // runs of row y: [row_runs_[y], row_runs_[y + 1])
  std::vector<Run> runs_;
  std::vector<std::uint32_t> opaque_;  // the pixels of opaque runs
  // Translucent pixels, four channels each: the premultiplied value (in
  // 1/256 steps) and the weight of what lies under it (255 at most: a
  // translucent pixel has some alpha).
  std::vector<std::uint16_t> premultiplied_;
  std::vector<std::uint8_t> weights_;
};

}  // namespace platform
