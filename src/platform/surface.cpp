/*
 * Creates and frees SDL surfaces and draws on them in two ways. Fills and blits are handed to SDL,
 * which applies the surface's clip rectangle itself; round shapes are computed here, pixel by
 * pixel. A shape takes its bounding box from pixels_under, cuts it with clipped, works out how
 * each pixel centre lies to the edge and mixes the colour in with blend_pixel. Since row does no
 * checking, that cut is what keeps the writes inside the pixel memory.
 */
#include "platform/surface.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/pixels.hpp"

namespace platform {

void Surface::Free::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

Surface::Surface(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) throw std::runtime_error(std::string("Cannot create surface: ") + SDL_GetError());
  surface_.reset(s);
}

Surface::Surface(SDL_Surface* adopted) : surface_(adopted) {}

int Surface::width() const { return surface_ ? surface_->w : 0; }
int Surface::height() const { return surface_ ? surface_->h : 0; }

std::uint32_t* Surface::row(int y) {
  // The pitch is in bytes and may exceed width * 4, so the offset is added before the cast.
  // Neither y nor the surface is checked here.
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
}
const std::uint32_t* Surface::row(int y) const {
  return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
}

Color Surface::pixel(int x, int y) const {
  std::uint32_t p = row(y)[x];
  return {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)};
}

void Surface::fill(Color color) { SDL_FillRect(surface_.get(), nullptr, pack(color)); }

void Surface::fill_rect(const Rect& rect, Color color) {
  SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
  SDL_FillRect(surface_.get(), &r, pack(color));
}

Surface copy_of(const Surface& picture) {
  if (!picture.valid()) return {};
  Surface copy(picture.width(), picture.height());
  // Row by row, because the two surfaces may have different pitches.
  for (int y = 0; y < picture.height(); ++y) std::copy_n(picture.row(y), picture.width(), copy.row(y));
  return copy;
}

std::uint32_t blend_pixel(std::uint32_t dst, Color c, double coverage) {
  // Colours are stored unmultiplied, so the mix is weighted by both alphas and divided by the
  // resulting one. Over a fully transparent dst, da is 0 and the colour comes out unchanged with
  // alpha a; red 200 at alpha 128 over an opaque 100 gives about 150.2, stored as 150.
  const double a = (c.a / 255.0) * coverage;
  if (a <= 0) return dst;
  const double da = ((dst >> 24) & 0xFF) / 255.0;
  const double out_a = a + da * (1 - a);
  auto mix = [&](int shift, std::uint8_t src) {
    const double d = (dst >> shift) & 0xFF;
    const double v = out_a > 0 ? (src * a + d * da * (1 - a)) / out_a : 0;
    return std::uint32_t(std::lround(std::clamp(v, 0.0, 255.0))) << shift;
  };
  return (std::uint32_t(std::lround(out_a * 255)) << 24) | mix(16, c.r) | mix(8, c.g) | mix(0, c.b);
}

namespace {

// The pixels a box centred on (cx, cy) with half-sizes rx, ry reaches into.
Rect pixels_under(double cx, double cy, double rx, double ry) {
  const int x0 = saturate_px(std::floor(cx - rx)), y0 = saturate_px(std::floor(cy - ry));
  // The + 1 makes the last pixel count: centre 10 with half-size 2.5 spans floor(7.5) = 7 to
  // ceil(12.5) = 13, a width of 7.
  return {x0, y0, saturate_px(std::ceil(cx + rx)) - x0 + 1, saturate_px(std::ceil(cy + ry)) - y0 + 1};
}

}  // namespace

void Surface::fill_ellipse(double cx, double cy, double rx, double ry, Color color) {
  if (rx <= 0 || ry <= 0) return;
  const Rect area = clipped(pixels_under(cx, cy, rx, ry));
  for (int y = area.y; y < area.y + area.h; ++y) {
    std::uint32_t* r = row(y);
    for (int x = area.x; x < area.x + area.w; ++x) {
      // Pixels are sampled at their centres, hence + 0.5. d is 1 on the edge, where the coverage
      // below is one half; with a smaller radius of 10, d = 0.95 already gives full coverage and d
      // = 1.05 none.
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double d = std::sqrt(dx * dx + dy * dy);
      // One-pixel soft edge measured along the smaller radius.
      const double coverage = std::clamp((1.0 - d) * std::min(rx, ry) + 0.5, 0.0, 1.0);
      if (coverage > 0) r[x] = blend_pixel(r[x], color, coverage);
    }
  }
}

void Surface::fill_circle(double cx, double cy, double radius, Color color) { fill_ellipse(cx, cy, radius, radius, color); }

void Surface::circle_outline(double cx, double cy, double radius, double thickness, Color color) {
  const double outer = radius + thickness / 2, inner = std::max(0.0, radius - thickness / 2);
  const Rect area = clipped(pixels_under(cx, cy, outer, outer));
  for (int y = area.y; y < area.y + area.h; ++y) {
    std::uint32_t* r = row(y);
    for (int x = area.x; x < area.x + area.w; ++x) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      // The nearer of the two edges decides: with radius 10 and thickness 2 the ring runs from 9
      // to 11, so d = 10 is covered fully and d = 11 by half.
      const double coverage = std::clamp(std::min(outer - d, d - inner) + 0.5, 0.0, 1.0);
      if (coverage > 0) r[x] = blend_pixel(r[x], color, coverage);
    }
  }
}

int Surface::sdl_pitch() const { return surface_ ? surface_->pitch : 0; }

Rect Surface::clip_rect() const {
  if (!valid()) return {};
  SDL_Rect r;
  SDL_GetClipRect(surface_.get(), &r);
  return {r.x, r.y, r.w, r.h};
}

Rect Surface::clipped(const Rect& rect) const {
  const Rect clip = clip_rect();
  const int x0 = std::max(rect.x, clip.x), y0 = std::max(rect.y, clip.y);
  const int x1 = std::min(rect.x + rect.w, clip.x + clip.w), y1 = std::min(rect.y + rect.h, clip.y + clip.h);
  // A rectangle that misses the clip gets size 0 rather than a negative one, so the callers' loops
  // do not run.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Surface::blend_ellipse_ring(Vec2 centre, double rx, double ry, double thickness, Color fill, Color outline) {
  if (rx <= 0 || ry <= 0) return;
  const Rect area = clipped(pixels_under(centre.x, centre.y, rx, ry));
  const double scale = std::min(rx, ry);
  for (int y = area.y; y < area.y + area.h; ++y) {
    std::uint32_t* r = row(y);
    for (int x = area.x; x < area.x + area.w; ++x) {
      const double dx = (x + 0.5 - centre.x) / rx, dy = (y + 0.5 - centre.y) / ry;
      // Distance inside the edge, in pixels along the smaller radius.
      const double inside = (1.0 - std::sqrt(dx * dx + dy * dy)) * scale;
      if (inside < 0) continue;
      r[x] = blend_pixel(r[x], inside < thickness ? outline : fill, 1.0);
    }
  }
}

void Surface::set_opaque_copy() { SDL_SetSurfaceBlendMode(surface_.get(), SDL_BLENDMODE_NONE); }

void Surface::enable_rle() { SDL_SetSurfaceRLE(surface_.get(), 1); }

void Surface::blit(const Surface& source, const Rect& from, int x, int y) {
  SDL_Rect part{from.x, from.y, from.w, from.h};
  SDL_Rect dest{x, y, from.w, from.h};
  SDL_BlitSurface(source.sdl(), &part, surface_.get(), &dest);
}

void Surface::blit(const Surface& source, int x, int y) {
  SDL_Rect dest{x, y, source.width(), source.height()};
  SDL_BlitSurface(source.sdl(), nullptr, surface_.get(), &dest);
}

void Surface::blit(const Surface& source, int x, int y, std::uint8_t opacity) {
  // The alpha modulation belongs to the source surface, so it is put back afterwards; otherwise
  // later blits of the same picture would keep this opacity.
  Uint8 before = 255;
  SDL_GetSurfaceAlphaMod(source.sdl(), &before);
  SDL_SetSurfaceAlphaMod(source.sdl(), opacity);
  blit(source, x, y);
  SDL_SetSurfaceAlphaMod(source.sdl(), before);
}

}  // namespace platform
