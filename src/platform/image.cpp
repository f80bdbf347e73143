/*
 * Holds pictures as tightly packed R, G, B, A bytes, converts them to and from surfaces, and loads
 * them from files. Loading reads the whole file, looks up its digest in the picture cache and
 * decodes only on a miss; a large enough result is then stored for next time. Decoding passes
 * through a Surface in one of the two layouts that from_surface handles. File and decoding errors
 * leave the loaders as ImageError.
 */
#include "platform/image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/digest.hpp"
#include "platform/files.hpp"
#include "platform/picture_cache.hpp"

namespace platform {

Image::Image(int width, int height)
    : width_(width), height_(height), data_(static_cast<std::size_t>(width) * height * 4, 0) {}

std::optional<Rect> Image::alpha_bounds(int threshold) const {
  // The box starts inside out, so the first matching pixel sets all four sides, and x1 still at -1
  // afterwards means nothing matched.
  int x0 = width_, y0 = height_, x1 = -1, y1 = -1;
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* p = pixel(0, y);
    for (int x = 0; x < width_; ++x, p += 4) {
      if (p[3] >= threshold) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        // Rows are visited downwards, so the latest match is also the lowest.
        y1 = y;
      }
    }
  }
  if (x1 < 0) return std::nullopt;
  // The sides are inclusive, hence the plus one: columns 3 to 7 give a width of 5.
  return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The box must lie within the image, as its rows are copied without clipping.
Image Image::crop(const Rect& box) const {
  // Filled row by row, never zeroed first: every byte is copied anyway.
  Image out;
  out.width_ = box.w;
  out.height_ = box.h;
  out.data_.reserve(static_cast<std::size_t>(box.w) * box.h * 4);
  for (int y = 0; y < box.h; ++y) {
    const std::uint8_t* row = pixel(box.x, box.y + y);
    out.data_.insert(out.data_.end(), row, row + static_cast<std::size_t>(box.w) * 4);
  }
  return out;
}

Image Image::flipped(bool horizontal, bool vertical) const {
  Image out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    // Mirrors the index: in a height of 4, row 0 reads row 3 and row 3 reads row 0.
    const int sy = vertical ? height_ - 1 - y : y;
    for (int x = 0; x < width_; ++x) {
      const int sx = horizontal ? width_ - 1 - x : x;
      std::memcpy(out.pixel(x, y), pixel(sx, sy), 4);
    }
  }
  return out;
}

Surface Image::to_surface() const {
  Surface out(width_, height_);
  for (int y = 0; y < height_; ++y) {
    // Packs each pixel as 0xAARRGGBB: red 0x10, green 0x20, blue 0x30 and alpha 0xFF become
    // 0xFF102030.
    std::uint32_t* row = out.row(y);
    const std::uint8_t* p = pixel(0, y);
    for (int x = 0; x < width_; ++x, p += 4)
      row[x] = (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
  }
  return out;
}

Image Image::from_surface(const Surface& surface) {
  // Filled row by row without zeroing it first: pictures are megabytes, and
  // every byte is written anyway.
  Image out;
  out.width_ = surface.width();
  out.height_ = surface.height();
  out.data_.reserve(static_cast<std::size_t>(out.width_) * out.height_ * 4);
  // A picture decoded as R, G, B, A bytes (how PNG files load) is copied as it is.
  const bool rgba_bytes = surface.valid() && surface.sdl()->format->format == SDL_PIXELFORMAT_RGBA32;
  std::vector<std::uint8_t> line(static_cast<std::size_t>(out.width_) * 4);
  // Goes row by row because surface rows may be padded, while the image's rows follow each other
  // without gaps.
  for (int y = 0; y < out.height_; ++y) {
    const std::uint32_t* row = surface.row(y);
    if (rgba_bytes) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(row);
      out.data_.insert(out.data_.end(), bytes, bytes + line.size());
      continue;
    }
    // Undoes the packing of to_surface, with the shifts picking out red, green, blue and alpha in
    // turn.
    std::uint8_t* p = line.data();
    for (int x = 0; x < out.width_; ++x, p += 4) {
      p[0] = std::uint8_t(row[x] >> 16);
      p[1] = std::uint8_t(row[x] >> 8);
      p[2] = std::uint8_t(row[x]);
      p[3] = std::uint8_t(row[x] >> 24);
    }
    out.data_.insert(out.data_.end(), line.begin(), line.end());
  }
  return out;
}

namespace {

// Decodes a picture file's bytes (PNG or any format the library reads).
Image decode_image(const std::string& bytes, const std::filesystem::path& path) {
  // The final 1 has the library close the stream itself, on failure too. The stream reads `bytes`
  // in place, so the string must outlive this call.
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!loaded) throw ImageError("Cannot read image " + path.string() + ": " + IMG_GetError());
  // Already in the byte order Image uses, so from_surface can copy whole rows with no conversion.
  if (loaded->format->format == SDL_PIXELFORMAT_RGBA32) return Image::from_surface(Surface(loaded));
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!converted) throw ImageError("Cannot convert image " + path.string() + ": " + SDL_GetError());
  return Image::from_surface(Surface(converted));
}

}  // namespace

Image load_image(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw ImageError("Image not found: " + path.string());
  std::string bytes;
  try {
    bytes = read_file(path);
  } catch (const FileError& e) {
    throw ImageError("Cannot read image " + path.string() + ": " + e.what());
  }
  // Large pictures are read back decoded when this very file was decoded before.
  const std::filesystem::path cache = picture_cache_dir();
  // The key comes from the content, not the path: a renamed file still finds its entry, and an
  // edited one gets a new key.
  const std::string key = sha256_hex(bytes);
  if (auto cached = read_cached_picture(cache, key)) return std::move(*cached);
  Image image = decode_image(bytes, path);
  // Widened before multiplying so that the pixel count cannot overflow an int. Smaller pictures
  // are decoded again on each load.
  if (static_cast<long long>(image.width()) * image.height() >= MIN_CACHED_PIXELS)
    write_cached_picture(cache, key, image);
  return image;
}

Image load_required_image(const std::filesystem::path& path) {
  std::error_code ec;
  // Checked ahead of load_image, whose own message for a missing file would otherwise be the one
  // raised.
  if (!std::filesystem::is_regular_file(path, ec)) throw ImageError("Не найден графический файл: " + path.string());
  return load_image(path);
}

}  // namespace platform
