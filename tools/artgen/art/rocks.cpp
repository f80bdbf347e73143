// Rocks: boulders built as softened convex polyhedra with rough skins, drawn
// in the angled view at twice the game's scale (about 144 px for 1.8 m).
// Each stands on its own foot: solid pixels down to the lowest row, nothing
// faint below. The cluster keeps clear gaps so every rock is its own shape.

#include <cmath>
#include <vector>

#include "art/artwork.hpp"
#include "art/terrain.hpp"

namespace art {

namespace {

constexpr float kPpm = 80.0f;

struct Boulder {
  Vec2 centre;
  float ax, ay, height;        // semi-axes and height, metres
  std::vector<Vec3> planes;    // unit normals in the boulder's normalised space
  std::vector<float> offsets;  // plane distances (about 1)
  float softness;              // rounding of the edges
  float rot;
  uint32_t seed;

  float height_at(Vec2 p) const {
    Vec2 d = rotate(p - centre, -rot);
    float X = d.x / ax, Y = d.y / ay;
    if (X * X + Y * Y > 2.5f) return 0;
    // Soft minimum over the faces: a convex block with worn edges.
    float acc = 0;
    for (size_t i = 0; i < planes.size(); ++i) {
      const Vec3& n = planes[i];
      float z = (offsets[i] - n.x * X - n.y * Y) / n.z;
      acc += std::exp(-z / softness);
    }
    float z = -softness * std::log(acc);
    if (z <= 0) return 0;
    float rough = 0.03f * fbm(p.x * 5, p.y * 5, 3, seed) + 0.005f * gradient_noise(p.x * 22, p.y * 22, seed + 1);
    return std::max(0.0f, z * height + rough * std::min(1.0f, z * 4));
  }
};

Boulder make_boulder(Vec2 c, float ax, float ay, float h, int faces, float softness, uint32_t seed, float steep = 0.0f) {
  Boulder b{c, ax, ay, h, {}, {}, softness, unit(hash32(seed)) * 0.6f - 0.3f, seed};
  Rng rng(seed);
  b.planes.push_back({0, 0, 1});
  b.offsets.push_back(1.0f);
  for (int i = 0; i < faces; ++i) {
    float az = (i + rng.range(-0.3f, 0.3f)) * 2 * kPi / faces;
    float el = rng.range(0.25f, 0.75f) + steep;  // steep sides, a few sloping shoulders
    b.planes.push_back(normalize(Vec3{std::cos(az) * std::cos(el), std::sin(az) * std::cos(el), std::sin(el)}));
    b.offsets.push_back(rng.range(0.85f, 1.1f));
  }
  return b;
}

Canvas paint_boulders(const std::vector<Boulder>& rocks, float strata, uint32_t seed) {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const Boulder& b : rocks) {
    float r = std::max(b.ax, b.ay) * 1.6f;
    x0 = std::min(x0, b.centre.x - r), x1 = std::max(x1, b.centre.x + r);
    y0 = std::min(y0, b.centre.y - r), y1 = std::max(y1, b.centre.y + r);
  }
  const float cell = 1.0f / (kPpm * 1.5f);
  Relief relief(x0, y0, cell, static_cast<int>((x1 - x0) / cell), static_cast<int>((y1 - y0) / cell));
  relief.fill_heights([&](Vec2 p) {
    float z = 0;
    for (const Boulder& b : rocks) z = std::max(z, b.height_at(p));
    return z;
  });
  auto surface = [&](Vec2 p, float z) -> Surface {
    if (z <= 0.004f) return {rgb(0.5f, 0.5f, 0.5f, 0.0f), 0};
    float tone = 0.50f + 0.06f * fbm(p.x * 3, p.y * 3, 3, seed) + 0.10f * (unit(hash2(static_cast<int>(std::floor(p.x * 160)), static_cast<int>(std::floor(p.y * 160)), seed)) - 0.5f);
    // Bedding planes in layered rock.
    if (strata > 0) tone += strata * 0.05f * std::sin(z * 26.0f + 2.0f * fbm(p.x * 2, p.y * 2, 2, seed + 1));
    // Dust settles on the lowest band, where the rock meets the ground.
    float dust = smoothstep(0.10f, 0.0f, z);
    Rgba rock = mix(rgb(0.56f, 0.56f, 0.57f), style::regolith(0.55f, 0.2f), dust);
    return {scale_rgb(rock, tone / 0.5f), 0.08f};
  };
  TerrainLook look;
  look.relief = 1.0f;
  look.shadow_reach = 1.5f;
  look.shadow_softness = 0.02f;
  look.cavity_radius = 0.08f;
  look.cavity_strength = 4.0f;
  return paint_standing(relief, surface, look, kPpm, 3);
}

}  // namespace

Artworks paint_rocks() {
  Artworks out;
  out.push_back({"world_objects/rocks/rock1.png", paint_boulders({make_boulder({0, 0}, 0.80f, 0.62f, 0.75f, 7, 0.16f, 501)}, 0, 511)});
  out.push_back({"world_objects/rocks/rock3.png", paint_boulders({make_boulder({0, 0}, 0.66f, 0.52f, 0.95f, 8, 0.06f, 502)}, 0.4f, 512)});
  out.push_back({"world_objects/rocks/rock4.png", paint_boulders({make_boulder({0, 0}, 0.66f, 0.55f, 1.35f, 6, 0.05f, 503)}, 1.0f, 513)});
  {
    // A flat slab, slightly tilted, with chipped edges.
    Boulder slab = make_boulder({0, 0}, 0.68f, 0.50f, 0.26f, 9, 0.04f, 504, 0.55f);
    slab.planes[0] = normalize(Vec3{0.08f, -0.05f, 1.0f});
    out.push_back({"world_objects/rocks/rock_flat.png", paint_boulders({slab}, 0.6f, 514)});
  }
  {
    // A cluster of separate stones with clear ground between them.
    std::vector<Boulder> cluster = {
        make_boulder({-0.74f, 0.02f}, 0.19f, 0.16f, 0.36f, 6, 0.08f, 521),
        make_boulder({-0.18f, -0.12f}, 0.22f, 0.19f, 0.52f, 7, 0.06f, 522),
        make_boulder({0.36f, 0.04f}, 0.18f, 0.15f, 0.34f, 6, 0.10f, 523),
        make_boulder({0.80f, 0.14f}, 0.12f, 0.10f, 0.2f, 5, 0.08f, 524),
    };
    out.push_back({"world_objects/rocks/rocks.png", paint_boulders(cluster, 0.2f, 515)});
  }
  return out;
}

}  // namespace art
