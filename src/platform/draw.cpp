#include "platform/draw.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/row_blend.hpp"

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
  // Runs of opaque pixels (nearly the whole screen) take the whole-number
  // rule in a vectorised loop; the odd translucent pixel the general one.
  for (int y = a.y; y < a.y + a.h; ++y) {
    std::uint32_t* row = surface.row(y);
    // Most rows are opaque from end to end: one pass that the compiler
    // vectorises tells, and the whole row is veiled at once.
    if ((and_of_row(row + a.x, std::size_t(a.w)) >> 24) == 0xFF) {
      veil_opaque_row(row + a.x, std::size_t(a.w), color.r, color.g, color.b, color.a);
      continue;
    }
    for (int x = a.x; x < a.x + a.w;) {
      if ((row[x] >> 24) != 0xFF) {
        row[x] = blend_pixel(row[x], color);
        ++x;
        continue;
      }
      const int limit = a.x + a.w;
      int end = x + 1;
      while (end + 4 <= limit && ((row[end] & row[end + 1] & row[end + 2] & row[end + 3]) >> 24) == 0xFF) end += 4;
      while (end < limit && (row[end] >> 24) == 0xFF) ++end;
      veil_opaque_row(row + x, std::size_t(end - x), color.r, color.g, color.b, color.a);
      x = end;
    }
  }
}

void draw_line(Surface& surface, int x0, int y0, int x1, int y1, int width, Color color) {
  const Rect clip = surface.clip_rect();
  if (width < 1 || color.a == 0 || clip.w <= 0 || clip.h <= 0) return;
  // Walk the main axis (u) one pixel at a time and take the nearest pixel
  // across it (v), halves toward +v; the thickness spreads across, from `lo`
  // to `hi`. Routes draw many short lines, so the walk is incremental.
  const bool x_major = std::abs(std::int64_t(x1) - x0) >= std::abs(std::int64_t(y1) - y0);
  if ((x_major && x1 < x0) || (!x_major && y1 < y0)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const int u0 = x_major ? x0 : y0, u1 = x_major ? x1 : y1, v0 = x_major ? y0 : x0;
  const std::int64_t du = std::int64_t(u1) - u0, dv = std::int64_t(x_major ? y1 : x1) - v0;
  const int lo = -((width - 1) / 2), hi = width / 2;
  const int clip_u0 = x_major ? clip.x : clip.y, clip_u1 = x_major ? clip.x + clip.w - 1 : clip.y + clip.h - 1;
  const int clip_v0 = x_major ? clip.y : clip.x, clip_v1 = x_major ? clip.y + clip.h - 1 : clip.x + clip.w - 1;
  const int first = std::max(u0, clip_u0), last = std::min(u1, clip_u1);
  if (first > last) return;
  // v = v0 + floor((2·t·dv + du) / (2·du)) at t = u − u0, kept as a quotient
  // and a remainder in [0, 2·du) that each step moves by 2·dv (|dv| ≤ du).
  const std::int64_t den = 2 * std::max<std::int64_t>(du, 1);
  const std::int64_t num = 2 * (std::int64_t(first) - u0) * dv + std::max<std::int64_t>(du, 1);
  std::int64_t q = num >= 0 ? num / den : -((-num + den - 1) / den);
  std::int64_t r = num - q * den;
  const std::int64_t step = du == 0 ? 0 : 2 * dv;
  const bool opaque = color.a == 255;
  const std::uint32_t packed = Surface::pack(color);
  auto* pixels = reinterpret_cast<std::uint8_t*>(surface.row(0));
  const std::ptrdiff_t pitch = surface.sdl_pitch();
  for (int u = first; u <= last; ++u) {
    const std::int64_t v = v0 + q;
    for (int k = lo; k <= hi; ++k) {
      const std::int64_t across = v + k;
      if (across < clip_v0 || across > clip_v1) continue;
      const int px = x_major ? u : int(across), py = x_major ? int(across) : u;
      std::uint32_t& p = reinterpret_cast<std::uint32_t*>(pixels + py * pitch)[px];
      p = opaque ? packed : blend_pixel(p, color);
    }
    r += step;
    if (r >= den) {
      r -= den;
      ++q;
    } else if (r < 0) {
      r += den;
      --q;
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
