// Hills: low mounds of regolith with a few boulders and pits, drawn in the
// angled view at the game's scale (40 px per metre). The lowest solid row is
// the picture's bottom and nothing faint hangs below it: the game takes the
// foot as the hill's collision front.

#include <cmath>
#include <vector>

#include "art/artwork.hpp"
#include "art/terrain.hpp"

namespace art {

namespace {

constexpr float kPpm = 40.0f;

struct Mound {
  Vec2 c;
  float rx, ry, h;
};

Canvas paint_hill(const std::vector<Mound>& mounds, float half_w, float half_d, uint32_t seed) {
  const float cell = 1.0f / (kPpm * 1.25f);
  Relief relief(-half_w, -half_d, cell, static_cast<int>(2 * half_w / cell), static_cast<int>(2 * half_d / cell));
  relief.fill_heights([&](Vec2 p) {
    float acc = 0;
    for (const Mound& m : mounds) {
      Vec2 d{(p.x - m.c.x) / m.rx, (p.y - m.c.y) / m.ry};
      // The outline wobbles; the flanks are rounded and the top a little flat.
      float ang = std::atan2(d.y, d.x);
      float q = (d.x * d.x + d.y * d.y) * (1.0f + 0.16f * fbm(std::cos(ang) * 1.3f + seed, std::sin(ang) * 1.3f, 3, seed));
      // A rounded dome whose flanks ease into the plain; domes merge smoothly.
      if (q < 1) acc += std::exp(m.h * std::pow(std::cos(0.5f * kPi * std::sqrt(q)), 1.6f) / 0.35f) - 1.0f;
    }
    float z = 0.35f * std::log(1.0f + acc);
    float lumps = 0.18f * fbm(p.x * 0.5f, p.y * 0.5f, 4, seed + 1) + 0.05f * ridged(p.x * 1.2f, p.y * 1.2f, 3, seed + 2);
    return z > 0 ? std::max(0.0f, z + lumps * std::min(1.0f, z * 1.5f)) : 0.0f;
  });
  Rng rng(seed);
  for (int i = 0; i < static_cast<int>(half_w * 6); ++i) {
    Vec2 c{rng.range(-half_w, half_w) * 0.8f, rng.range(-half_d, half_d) * 0.8f};
    if (relief.height_at(c.x, c.y) < 0.15f) continue;
    if (i % 3 == 0) stamp_craterlet(relief, c, rng.range(0.12f, 0.4f), rng.range(0.04f, 0.1f));
    else stamp_boulder(relief, c, rng.range(0.05f, 0.18f), rng.range(0.05f, 0.14f), seed + i);
  }
  auto surface = [&](Vec2 p, float z) -> Surface {
    float tone = 0.52f + 0.05f * fbm(p.x * 0.4f, p.y * 0.4f, 3, seed + 3) +
                 0.09f * (unit(hash2(static_cast<int>(std::floor(p.x * 50)), static_cast<int>(std::floor(p.y * 50)), seed)) - 0.5f);
    // Crests show slightly fresher, lighter material.
    tone += 0.04f * smoothstep(0.5f, 2.5f, z);
    Surface s{style::regolith(tone, 0.3f * fbm(p.x * 0.2f, p.y * 0.2f, 2, seed + 4)), 0};
    s.albedo.a = smoothstep(0.015f, 0.045f, z);
    return s;
  };
  TerrainLook look;
  look.relief = 1.15f;
  look.shadow_reach = 3.0f;
  return paint_standing(relief, surface, look, kPpm, 3);
}

}  // namespace

Artworks paint_hills() {
  return artworks(
      Artwork{"world_objects/hills/hill1.png", paint_hill({{{0, 0}, 3.2f, 2.4f, 1.6f}, {{0.8f, -0.4f}, 2.0f, 1.6f, 2.0f}}, 3.6f, 2.8f, 601)},
      Artwork{"world_objects/hills/hill2.png",
       paint_hill({{{0, 0}, 5.6f, 4.0f, 1.8f}, {{-1.6f, -0.6f}, 3.4f, 2.8f, 3.0f}, {{2.3f, -1.0f}, 2.8f, 2.3f, 2.5f}}, 6.2f, 4.6f, 602)});
}

}  // namespace art
