#pragma once
// Straight-alpha RGBA images in memory, for artwork whose pixels carry
// gameplay meaning (fissure danger, footprints, rock heights) and for
// preparing pictures before they become screen surfaces.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/surface.hpp"

namespace platform {

class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Image {
 public:
  Image() = default;
  Image(int width, int height);  // transparent black

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  // Channel access: 0 red, 1 green, 2 blue, 3 alpha.
  std::uint8_t* pixel(int x, int y) { return data_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4; }
  const std::uint8_t* pixel(int x, int y) const {
    return data_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
  }
  std::uint8_t alpha(int x, int y) const { return pixel(x, y)[3]; }
  const std::vector<std::uint8_t>& bytes() const { return data_; }
  std::vector<std::uint8_t>& bytes() { return data_; }

  // Bounding box of the pixels whose alpha is at least `threshold`; nothing
  // when there are none.
  std::optional<Rect> alpha_bounds(int threshold) const;
  Image crop(const Rect& box) const;
  Image flipped(bool horizontal, bool vertical) const;

  // A screen-format surface (ARGB8888) with the same pixels.
  Surface to_surface() const;
  static Image from_surface(const Surface& surface);

 private:
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> data_;
};

// Loads a PNG (or any format SDL_image reads) as straight RGBA. Raises
// ImageError naming the path when the file is missing or unreadable.
Image load_image(const std::filesystem::path& path);
// The same for artwork the game cannot go on without: a missing file is
// reported to the player as "Не найден графический файл: {path}".
Image load_required_image(const std::filesystem::path& path);

}  // namespace platform
