#pragma once
// Generated pictures read back as plain RGBA rows, for the artwork checks.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace art_test {

struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // RGBA rows
  const std::uint8_t* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 4]; }
  int alpha(int x, int y) const { return at(x, y)[3]; }
  int max_rgb(int x, int y) const { return std::max({at(x, y)[0], at(x, y)[1], at(x, y)[2]}); }
  double luma(int x, int y) const { return (0.2126 * at(x, y)[0] + 0.7152 * at(x, y)[1] + 0.0722 * at(x, y)[2]) / 255.0; }
  // Equal as seen: fully transparent pixels match whatever their colour.
  bool same(const Picture& o, int x, int y) const {
    return (alpha(x, y) == 0 && o.alpha(x, y) == 0) || std::equal(at(x, y), at(x, y) + 4, o.at(x, y));
  }
};

// An empty picture (and a test failure) when the file cannot be read.
inline Picture load_picture(const std::filesystem::path& path) {
  Picture img;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) {
    ADD_FAILURE() << "cannot load " << path << ": " << IMG_GetError();
    return img;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  img.w = s->w, img.h = s->h;
  img.px.resize(static_cast<std::size_t>(s->w) * s->h * 4);
  for (int y = 0; y < s->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch, s->w * 4,
                &img.px[static_cast<std::size_t>(y) * s->w * 4]);
  SDL_FreeSurface(s);
  return img;
}

// The picture's size lies within the given ranges (inclusive).
inline void expect_size_within(const Picture& img, int min_w, int max_w, int min_h, int max_h) {
  EXPECT_GE(img.w, min_w);
  EXPECT_LE(img.w, max_w);
  EXPECT_GE(img.h, min_h);
  EXPECT_LE(img.h, max_h);
}

}  // namespace art_test
