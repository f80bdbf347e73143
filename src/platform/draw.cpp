#include "platform/draw.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Signed distance from a point to a rounded box (negative inside).
double rounded_box_distance(double px, double py, const Rect& box, double radius) {
  const double hx = box.w / 2.0, hy = box.h / 2.0;
  const double qx = std::abs(px - (box.x + hx)) - (hx - radius);
  const double qy = std::abs(py - (box.y + hy)) - (hy - radius);
  const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double coverage(double distance) { return std::clamp(0.5 - distance, 0.0, 1.0); }

int clamp_radius(const Rect& r, int radius) { return std::clamp(radius, 0, std::min(r.w, r.h) / 2); }

// Blends `color` over `area` (clipped) with a per-pixel coverage.
template <class CoverageFn>
void shade(Surface& surface, const Rect& area, Color color, CoverageFn&& cover) {
  const Rect a = surface.clipped(area);
  for (int y = a.y; y < a.y + a.h; ++y) {
    std::uint32_t* row = surface.row(y);
    for (int x = a.x; x < a.x + a.w; ++x) {
      const double c = cover(x + 0.5, y + 0.5);
      // A whole alpha per pixel, as overlay_rect blends the plain parts.
      if (c > 0) row[x] = blend_pixel(row[x], {color.r, color.g, color.b, std::uint8_t(std::lround(color.a * c))});
    }
  }
}

}  // namespace

ClipScope::ClipScope(Surface& surface, const Rect& clip) : surface_(surface), previous_(surface.clip_rect()) {
  SDL_Rect r{clip.x, clip.y, std::max(0, clip.w), std::max(0, clip.h)};
  SDL_SetClipRect(surface_.sdl(), &r);
}

ClipScope::~ClipScope() {
  SDL_Rect r{previous_.x, previous_.y, previous_.w, previous_.h};
  SDL_SetClipRect(surface_.sdl(), &r);
}

void overlay_rect(Surface& surface, const Rect& rect, Color color) {
  const Rect a = surface.clipped(rect);
  if (color.a == 0 || a.w <= 0 || a.h <= 0) return;
  // Over an opaque pixel each channel is a fixed function of its old value,
  // so three small tables do the whole veil.
  std::uint32_t red[256], green[256], blue[256];
  for (int v = 0; v < 256; ++v) {
    red[v] = std::uint32_t(blend_channel(color.r, v, color.a)) << 16;
    green[v] = std::uint32_t(blend_channel(color.g, v, color.a)) << 8;
    blue[v] = std::uint32_t(blend_channel(color.b, v, color.a));
  }
  for (int y = a.y; y < a.y + a.h; ++y) {
    std::uint32_t* row = surface.row(y);
    for (int x = a.x; x < a.x + a.w; ++x) {
      const std::uint32_t p = row[x];
      row[x] = (p >> 24) == 0xFF ? 0xFF000000u | red[(p >> 16) & 0xFF] | green[(p >> 8) & 0xFF] | blue[p & 0xFF]
                                 : blend_pixel(p, color);
    }
  }
}

namespace {

void solid(Surface& surface, const Rect& rect, Color color) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (color.a == 255) {
    surface.fill_rect(rect, color);  // SDL_FillRect honours the clip
  } else {
    overlay_rect(surface, rect, color);
  }
}

// The four corner squares of `rect`, `size` pixels on a side.
template <class Fn>
void for_corners(const Rect& rect, int size, Fn&& fn) {
  fn(Rect{rect.x, rect.y, size, size});
  fn(Rect{rect.x + rect.w - size, rect.y, size, size});
  fn(Rect{rect.x, rect.y + rect.h - size, size, size});
  fn(Rect{rect.x + rect.w - size, rect.y + rect.h - size, size, size});
}

}  // namespace

void fill_rounded_rect(Surface& surface, const Rect& rect, int radius, Color color) {
  if (rect.w <= 0 || rect.h <= 0) return;
  const int r = clamp_radius(rect, radius);
  const double rr = r;
  auto cover = [&](double px, double py) { return coverage(rounded_box_distance(px, py, rect, rr)); };
  // Only the corner squares need a per-pixel edge; the rest is plain.
  for_corners(rect, r, [&](const Rect& corner) { shade(surface, corner, color, cover); });
  solid(surface, {rect.x + r, rect.y, rect.w - 2 * r, r}, color);
  solid(surface, {rect.x, rect.y + r, rect.w, rect.h - 2 * r}, color);
  solid(surface, {rect.x + r, rect.y + rect.h - r, rect.w - 2 * r, r}, color);
}

void outline_rounded_rect(Surface& surface, const Rect& rect, int radius, int thickness, Color color) {
  if (rect.w <= 0 || rect.h <= 0 || thickness <= 0) return;
  const int r = clamp_radius(rect, radius);
  const int t = std::min(thickness, (std::min(rect.w, rect.h) + 1) / 2);
  const Rect inner{rect.x + t, rect.y + t, rect.w - 2 * t, rect.h - 2 * t};
  const double outer_r = r, inner_r = std::max(0, r - t);
  auto cover = [&](double px, double py) {
    const double out = coverage(rounded_box_distance(px, py, rect, outer_r));
    if (inner.w <= 0 || inner.h <= 0) return out;
    return std::max(0.0, out - coverage(rounded_box_distance(px, py, inner, inner_r)));
  };
  const int b = std::min(std::max(r, t), std::min(rect.w, rect.h) / 2);
  for_corners(rect, b, [&](const Rect& corner) { shade(surface, corner, color, cover); });
  solid(surface, {rect.x + b, rect.y, rect.w - 2 * b, t}, color);
  solid(surface, {rect.x + b, rect.y + rect.h - t, rect.w - 2 * b, t}, color);
  solid(surface, {rect.x, rect.y + b, t, rect.h - 2 * b}, color);
  solid(surface, {rect.x + rect.w - t, rect.y + b, t, rect.h - 2 * b}, color);
}

}  // namespace platform
