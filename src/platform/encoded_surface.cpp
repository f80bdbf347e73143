/*
 * Keeps one picture that SDL run-length encodes at its first blit; draw records that moment in
 * drawn_, after which pixels_before_encoding throws, so work on the pixels must come before
 * drawing.
 */
#include "platform/encoded_surface.hpp"

namespace platform {

EncodedSurface::EncodedSurface(Surface picture) : surface_(std::move(picture)) {
  if (!surface_.valid()) return;
  bytes_ = static_cast<std::size_t>(surface_.sdl_pitch()) * static_cast<std::size_t>(surface_.height());
  surface_.enable_rle();
}

void EncodedSurface::draw(Surface& target, int x, int y) const {
  if (!surface_.valid()) return;
  drawn_ = true;
  target.blit(surface_, x, y);
}

const Surface& EncodedSurface::pixels_before_encoding() const {
  if (drawn_) throw std::logic_error("Encoded picture is no longer readable");
  return surface_;
}

}  // namespace platform
