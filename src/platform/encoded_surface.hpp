#pragma once
// A picture run-length encoded for fast repeated blits of static art with
// alpha. The library encodes it at the first blit and then frees its plain
// pixel rows, so this type offers only its size and drawing. The one reader
// that needs its pixels (work done once while loading) asks for them by
// name, and is refused once the picture has been drawn.

#include <cstddef>
#include <stdexcept>

#include "platform/surface.hpp"

namespace platform {

class EncodedSurface {
 public:
  EncodedSurface() = default;
  explicit EncodedSurface(Surface picture);
  EncodedSurface(EncodedSurface&&) noexcept = default;
  EncodedSurface& operator=(EncodedSurface&&) noexcept = default;

  int width() const { return surface_.width(); }
  int height() const { return surface_.height(); }
  bool valid() const { return surface_.valid(); }
  // Bytes of the plain picture it was made from.
  std::size_t bytes() const { return bytes_; }

  // Blits with the library's blending, `x`, `y` the top-left; encodes the
  // picture on the first call.
  void draw(Surface& target, int x, int y) const;
  // The plain pixels, readable only until the first draw; after it fails
  // with "Encoded picture is no longer readable".
  const Surface& pixels_before_encoding() const;

 private:
  Surface surface_;
  std::size_t bytes_ = 0;
  mutable bool drawn_ = false;
};

}  // namespace platform
