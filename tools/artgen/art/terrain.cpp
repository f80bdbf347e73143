/*
 * Shapes height fields, lights them and projects them into pictures. Stamps have to come before
 * painting, because paint_terrain derives shadows, cavities and normals from the heights as they
 * stand and stores the lit colours back in the relief before projecting. paint_standing wraps that
 * path: it sizes the canvas from the relief's extent and tallest point, paints, then cleans and
 * crops the result.
 */
#include "art/terrain.hpp"

namespace art {

Canvas paint_terrain(Relief& relief, const SurfaceFn& surface, const TerrainLook& look, int w, int h, Vec2 origin,
                     float ppm, int ss) {
  const Vec3 sun = style::sun();
  const std::vector<float> vis = relief.sun_visibility(sun, look.relief, look.shadow_reach, look.shadow_softness);
  const std::vector<float> cav = relief.cavity(look.cavity_radius);
  for (int j = 0; j < relief.ny(); ++j)
    for (int i = 0; i < relief.nx(); ++i) {
      size_t k = static_cast<size_t>(j) * relief.nx() + i;
      Vec2 p = relief.point(i, j);
      Surface s = surface(p, relief.z(i, j));
      float ao = clamp01(1.0f - cav[k] * look.cavity_strength);
      // Occlusion takes at most 45% of the ambient light: a cavity of 0.2 at the default strength
      // 2.5 gives 0.5, which becomes 0.775.
      ao = 0.55f + 0.45f * ao;
      Rgba c = style::lit(s.albedo, relief.normal(i, j, look.relief), sun, 0.2f + 0.8f * vis[k], ao, s.gloss, 30.0f,
                          style::world_viewer());
      relief.colour(i, j) = clamp_rgba(c);
    }
  AngledView view;
  view.ppm = ppm;
  return relief.project_resolved(w, h, ss, origin, view);
}

}  // namespace art

#include <cmath>

#include "raster/noise.hpp"

namespace art {

void stamp_boulder(Relief& r, Vec2 c, float radius, float height, uint32_t seed) {
  // The box reaches 1.3 radii because the wobble below can push the outline out to 1.28 (1 + 0.18
  // + 0.1); a smaller box could cut lumps off.
  int i0 = static_cast<int>((c.x - radius * 1.3f - r.x0()) / r.cell()), i1 = static_cast<int>((c.x + radius * 1.3f - r.x0()) / r.cell()) + 1;
  int j0 = static_cast<int>((c.y - radius * 1.3f - r.y0()) / r.cell()), j1 = static_cast<int>((c.y + radius * 1.3f - r.y0()) / r.cell()) + 1;
  float rot = unit(hash32(seed)) * 6.283f;
  for (int j = std::max(0, j0); j <= std::min(r.ny() - 1, j1); ++j)
    for (int i = std::max(0, i0); i <= std::min(r.nx() - 1, i1); ++i) {
      Vec2 d = rotate(r.point(i, j) - c, rot);
      // Lumpy outline: the radius wobbles with the angle.
      float ang = std::atan2(d.y, d.x);
      float rr = radius * (1.0f + 0.18f * std::sin(3 * ang + seed) + 0.1f * std::sin(5 * ang + 2.0f * seed));
      float q = (d.x * d.x + d.y * d.y) / (rr * rr);
      if (q >= 1.0f) continue;
      float dome = std::pow(1.0f - q, 0.7f);
      r.z(i, j) += height * dome;
    }
}

void stamp_craterlet(Relief& r, Vec2 c, float radius, float depth) {
  float reach = radius * 2.2f;
  int i0 = static_cast<int>((c.x - reach - r.x0()) / r.cell()), i1 = static_cast<int>((c.x + reach - r.x0()) / r.cell()) + 1;
  int j0 = static_cast<int>((c.y - reach - r.y0()) / r.cell()), j1 = static_cast<int>((c.y + reach - r.y0()) / r.cell()) + 1;
  for (int j = std::max(0, j0); j <= std::min(r.ny() - 1, j1); ++j)
    for (int i = std::max(0, i0); i <= std::min(r.nx() - 1, i1); ++i) {
      float rho = length(r.point(i, j) - c) / radius;
      if (rho > 2.2f) continue;
      float bowl = rho < 1 ? -depth * (1 - rho * rho) * (1 - rho * rho) : 0.0f;
      // The rim peaks at 0.35 of the depth where rho is 1 and the bowl ends. At the 2.2 cut-off it
      // has decayed to about e^-16 of that, so no edge shows.
      float rim = depth * 0.35f * std::exp(-(rho - 1) * (rho - 1) / 0.09f);
      r.z(i, j) += bowl + rim;
    }
}

void clean_foot(Canvas& c, int keep) {
  for (int x = 0; x < c.width(); ++x) {
    int low = -1;
    for (int y = c.height() - 1; y >= 0; --y)
      if (c.at(x, y).a > 127.5f / 255.0f) {
        low = y;
        break;
      }
    // With keep 1 and the lowest solid pixel in row 10, clearing starts at row 12. A column with
    // no solid pixel is cleared from row 0.
    for (int y = (low < 0 ? 0 : low + keep + 1); y < c.height(); ++y) c.at(x, y).a = 0;
  }
}

}  // namespace art

#include "raster/effects.hpp"

namespace art {

Canvas paint_standing(Relief& relief, const SurfaceFn& surface, const TerrainLook& look, float ppm, int ss) {
  float zmax = 0;
  for (int j = 0; j < relief.ny(); ++j)
    for (int i = 0; i < relief.nx(); ++i) zmax = std::max(zmax, relief.z(i, j));
  const AngledView view;
  const float left = relief.x0() * ppm, right = (relief.x0() + relief.nx() * relief.cell()) * ppm;
  const float top = relief.y0() * ppm * view.k - zmax * ppm * view.c();
  const float bottom = (relief.y0() + relief.ny() * relief.cell()) * ppm * view.k;
  const int w = static_cast<int>(std::ceil(right - left)) + 4, h = static_cast<int>(std::ceil(bottom - top)) + 4;
  // The origin shift puts the left and top edges 2 pixels inside the canvas; the 4 added to each
  // size leaves at least 2 on the far sides too.
  Canvas out = paint_terrain(relief, surface, look, w, h, {2 - left, 2 - top}, ppm, ss);
  clean_foot(out, 1);
  clear_below_foot(out);
  clean_alpha(out, 0.5f / 255.0f);
  return trimmed(out, 0.5f / 255.0f);
}

}  // namespace art
