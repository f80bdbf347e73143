/*
 * Encodes a canvas as a PNG through libpng. Rows go out from top to bottom through one reused byte
 * buffer, with to_byte clamping each float channel to 0..255. A file that can't be opened and an
 * encoding error both end in std::runtime_error.
 */
#include "raster/png_writer.hpp"

#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace art {

void write_png(const std::filesystem::path& path, const Canvas& c, bool opaque) {
  std::filesystem::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero, so later
  // failures also reach this cleanup. The null checks must come first because setjmp needs a live
  // png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    throw std::runtime_error("PNG encoding failed for " + path.string());
  }
  png_init_io(png, f);
  const int channels = opaque ? 3 : 4;
  png_set_IHDR(png, info, c.width(), c.height(), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Fixed encoder settings; no time or text chunks.
  png_set_compression_level(png, 3);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP | PNG_FILTER_PAETH);
  png_write_info(png, info);
  std::vector<unsigned char> row(static_cast<size_t>(c.width()) * channels);
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      const Rgba& p = c.at(x, y);
      unsigned char* o = &row[static_cast<size_t>(x) * channels];
      o[0] = to_byte(p.r), o[1] = to_byte(p.g), o[2] = to_byte(p.b);
      // With three channels, o[3] would be the next pixel's red, or past the buffer at the row's
      // end.
      if (!opaque) o[3] = to_byte(p.a);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

}  // namespace art
