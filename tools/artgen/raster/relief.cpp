/*
 * Keeps a grid of heights and a matching grid of colours, derives shading terms from the heights
 * and paints the coloured surface in the angled view. Heights and colours must be filled in before
 * projecting, because the projection only reads them. Both projection routes share project_column,
 * which walks one vertical line of the picture from near to far. The shading results are returned
 * per cell, for the caller to work into the colours.
 */
#include "raster/relief.hpp"

#include <algorithm>
#include <cmath>

namespace art {

// The clamp keeps rounding, or a k above 1, from giving the square root a negative number. With k
// = 0.85 the result is about 0.527.
float AngledView::c() const { return std::sqrt(std::max(0.0f, 1.0f - k * k)); }

Relief::Relief(float x0, float y0, float cell, int nx, int ny)
    : x0_(x0), y0_(y0), cell_(cell), nx_(nx), ny_(ny), z_(static_cast<size_t>(nx) * ny, 0.0f),
      col_(static_cast<size_t>(nx) * ny) {}

void Relief::fill_heights(const std::function<float(Vec2)>& height) {
  for (int j = 0; j < ny_; ++j)
    for (int i = 0; i < nx_; ++i) z_[idx(i, j)] = height(point(i, j));
}

// Bilinear blend of the four nearest cell centres. Centres sit half a cell in, hence the 0.5: with
// x0 = 0 and cell = 0.5, x = 1.0 gives fx = 1.5, halfway between cells 1 and 2. The const z()
// clamps its indices, so points off the grid continue the border heights.
float Relief::height_at(float x, float y) const {
  float fx = (x - x0_) / cell_ - 0.5f, fy = (y - y0_) / cell_ - 0.5f;
  float gx = std::floor(fx), gy = std::floor(fy);
  int i = static_cast<int>(gx), j = static_cast<int>(gy);
  float u = fx - gx, v = fy - gy;
  float a = z(i, j), b = z(i + 1, j), c = z(i, j + 1), d = z(i + 1, j + 1);
  return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
}

Rgba Relief::colour_at(float x, float y) const {
  float fx = (x - x0_) / cell_ - 0.5f, fy = (y - y0_) / cell_ - 0.5f;
  float gx = std::floor(fx), gy = std::floor(fy);
  int i = static_cast<int>(gx), j = static_cast<int>(gy);
  float u = fx - gx, v = fy - gy;
  float w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
  const Rgba* p[4] = {&col_[idx(clampi(i, nx_), clampi(j, ny_))], &col_[idx(clampi(i + 1, nx_), clampi(j, ny_))],
                      &col_[idx(clampi(i, nx_), clampi(j + 1, ny_))], &col_[idx(clampi(i + 1, nx_), clampi(j + 1, ny_))]};
  float r = 0, g = 0, b = 0, a = 0;
  for (int k = 0; k < 4; ++k) {
    // Weighting by alpha keeps the colour of transparent cells from bleeding in. Halfway between
    // opaque red and a clear cell the result is pure red at alpha 0.5.
    float wa = w[k] * p[k]->a;
    r += p[k]->r * wa, g += p[k]->g * wa, b += p[k]->b * wa, a += wa;
  }
  if (a <= 1e-7f) return {0, 0, 0, 0};
  return {r / a, g / a, b / a, a};
}

Vec3 Relief::normal(int i, int j, float relief) const {
  float dzdx = (z(i + 1, j) - z(i - 1, j)) / (2 * cell_) * relief;
  float dzdy = (z(i, j + 1) - z(i, j - 1)) / (2 * cell_) * relief;
  return normalize(Vec3{-dzdx, -dzdy, 1.0f});
}

// Marches from a cell towards the light and compares the terrain with a ray that climbs `rise`
// metres per horizontal metre. The light vector therefore points from the ground to the sun, and
// softness must be above zero.
std::vector<float> Relief::sun_visibility(Vec3 light, float relief, float max_distance, float softness) const {
  std::vector<float> vis(z_.size(), 1.0f);
  float hl = std::sqrt(light.x * light.x + light.y * light.y);
  // A light straight overhead has no horizontal direction to march in and casts no shadows.
  if (hl < 1e-6f) return vis;
  const float dx = light.x / hl, dy = light.y / hl, rise = light.z / hl;
  // Shadows are soft, so every second cell is marched and the rest interpolated.
  const int gx = (nx_ + 2) / 2, gy = (ny_ + 2) / 2;
  std::vector<float> coarse(static_cast<size_t>(gx) * gy);
  for (int j = 0; j < gy; ++j)
    for (int i = 0; i < gx; ++i) {
      // The last coarse sample is pinned to the border: with nx = 4 the three samples sit at cells
      // 0, 2 and 3.
      int ci = std::min(2 * i, nx_ - 1), cj = std::min(2 * j, ny_ - 1);
      Vec2 p = point(ci, cj);
      float h0 = z_[idx(ci, cj)] * relief;
      float worst = 0;
      // Strides grow with distance: near occluders need detail, far ones only reach.
      float t = 0;
      for (int s = 1; t < max_distance; ++s) {
        t += cell_ * (1.0f + 0.12f * s);
        float above = height_at(p.x + dx * t, p.y + dy * t) * relief - (h0 + rise * t);
        // Farther occluders give softer shadow edges.
        worst = std::max(worst, above / (softness * (0.3f + t)));
      }
      // worst is the largest excess height over softness * (0.3 + t). At softness 0.1, terrain
      // 0.05 m above the ray at t = 0.7 gives 0.5, so the cell is half lit.
      coarse[static_cast<size_t>(j) * gx + i] = 1.0f - clamp01(worst);
    }
  for (int j = 0; j < ny_; ++j)
    for (int i = 0; i < nx_; ++i) {
      int i0 = i / 2, j0 = j / 2, i1 = std::min(i0 + 1, gx - 1), j1 = std::min(j0 + 1, gy - 1);
      // Even cells take their coarse sample directly; odd ones average the two on either side.
      float u = (i % 2) * 0.5f, v = (j % 2) * 0.5f;
      auto c = [&](int a, int b) { return coarse[static_cast<size_t>(b) * gx + a]; };
      vis[idx(i, j)] = (c(i0, j0) * (1 - u) + c(i1, j0) * u) * (1 - v) + (c(i0, j1) * (1 - u) + c(i1, j1) * u) * v;
    }
  return vis;
}

std::vector<float> Relief::cavity(float radius_m) const {
  int r = std::max(1, static_cast<int>(radius_m / cell_));
  std::vector<float> a = z_, tmp;
  // Separable box blur, twice.
  auto pass = [&](bool horiz) {
    const int n = horiz ? nx_ : ny_, lines = horiz ? ny_ : nx_;
    tmp.resize(n);
    for (int l = 0; l < lines; ++l) {
      auto at = [&](int k) -> float& { return horiz ? a[idx(k, l)] : a[idx(l, k)]; };
      float acc = 0;
      // The window starts centred on cell 0, with border cells repeated where it hangs over the
      // edge, so the divisor stays 2r + 1. Each later step adds the entering cell and drops the
      // leaving one, which makes the cost independent of r.
      for (int k = -r; k <= r; ++k) acc += at(clampi(k, n));
      for (int k = 0; k < n; ++k) {
        tmp[k] = acc / (2 * r + 1);
        acc += at(clampi(k + r + 1, n)) - at(clampi(k - r, n));
      }
      // Results are copied back only after the whole line is done, because the sliding window
      // still has to subtract unblurred cells behind it.
      for (int k = 0; k < n; ++k) at(k) = tmp[k];
    }
  };
  for (int it = 0; it < 2; ++it) pass(true), pass(false);
  for (size_t k = 0; k < a.size(); ++k) a[k] -= z_[k];
  return a;
}

void Relief::project_column(std::vector<Rgba>& column, float x, int ss, Vec2 origin, const AngledView& view) const {
  std::fill(column.begin(), column.end(), Rgba{});
  if (x < x0_ || x >= x0_ + nx_ * cell_) return;
  const int height = static_cast<int>(column.size());
  const float c = view.c();
  const float s = view.ppm * ss;
  // Half a sample of depth per step so no row is skipped on flat ground.
  const float dy = 0.5f / (view.k * s);
  const float ylo = y0_, yhi = y0_ + ny_ * cell_;
  // Nothing lies south of the relief: start just below its near edge.
  const float yfirst = yhi - dy * 0.5f;
  const float Yfirst = (origin.y + (yfirst * view.k - height_at(x, yfirst) * c) * view.ppm) * ss;
  // Rows from `top` down are finished. Starting at the near edge leaves everything below it
  // transparent.
  int top = std::min(height, static_cast<int>(std::ceil(Yfirst - 0.5f)) + 1);
  // From the viewer (south) towards the horizon: nearer samples win.
  for (float y = yfirst; y >= ylo && top > 0; y -= dy) {
    float zz = height_at(x, y);
    float Y = (origin.y + (y * view.k - zz * c) * view.ppm) * ss;
    // First row whose centre lies at or below Y: for Y = 10.2 that is row 10, centred at 10.5.
    int row = static_cast<int>(std::ceil(Y - 0.5f));
    // This point projects no higher than nearer ground already drawn, so it is hidden.
    if (row >= top) continue;
    Rgba col = colour_at(x, y);
    // Fills the whole gap up to the new skyline, so a steep face leaves no holes.
    for (int r = std::max(row, 0); r < top; ++r) column[r] = col;
    top = std::max(0, row);
  }
}

void Relief::project(Canvas& target, int ss, Vec2 origin, const AngledView& view) const {
  std::vector<Rgba> column(target.height());
  for (int X = 0; X < target.width(); ++X) {
    project_column(column, ((X + 0.5f) / ss - origin.x) / view.ppm, ss, origin, view);
    // Covered samples replace the target outright, without blending; the rest keep what was there.
    for (int r = 0; r < target.height(); ++r)
      if (column[r].a > 0) target.at(X, r) = column[r];
  }
}

Canvas Relief::project_resolved(int w, int h, int ss, Vec2 origin, const AngledView& view) const {
  Canvas out(w, h);
  std::vector<Rgba> column(static_cast<size_t>(h) * ss);
  std::vector<float> acc(static_cast<size_t>(h) * 4);
  const float inv = 1.0f / (ss * ss);
  for (int X = 0; X < w; ++X) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int sub = 0; sub < ss; ++sub) {
      project_column(column, ((X * ss + sub + 0.5f) / ss - origin.x) / view.ppm, ss, origin, view);
      for (size_t r = 0; r < column.size(); ++r) {
        const Rgba& p = column[r];
        if (p.a <= 0) continue;
        float* a = &acc[(r / ss) * 4];
        // Sums are weighted by alpha, then divided by it below. With ss = 2 and one opaque sample
        // of four, the pixel keeps that sample's full colour at alpha 0.25.
        a[0] += p.r * p.a, a[1] += p.g * p.a, a[2] += p.b * p.a, a[3] += p.a;
      }
    }
    for (int y = 0; y < h; ++y) {
      const float* a = &acc[static_cast<size_t>(y) * 4];
      if (a[3] > 0) out.at(X, y) = {a[0] / a[3], a[1] / a[3], a[2] / a[3], a[3] * inv};
    }
  }
  return out;
}

}  // namespace art
