// The ground tile: regolith seen at the game's slant (40 px per metre
// across, 34 px per metre in depth), seamless in both directions because the
// game repeats it over the world.

#include <cmath>
#include <vector>

#include "art/artwork.hpp"
#include "art/style.hpp"

namespace art {

namespace {

constexpr int kW = 2000, kH = 1275;   // 50 m x 37.5 m of ground
constexpr float kPx = 40.0f, kPy = 34.0f;  // pixels per metre
constexpr float kTargetLuminance = 0.42f;

// Offsets used here stay within one tile, so one correction suffices.
inline int wrap(int v, int n) { return v < 0 ? v + n : (v >= n ? v - n : v); }

struct Field {
  std::vector<float> v = std::vector<float>(static_cast<size_t>(kW) * kH, 0.0f);
  float& at(int x, int y) { return v[static_cast<size_t>(wrap(y, kH)) * kW + wrap(x, kW)]; }
  float get(int x, int y) const { return v[static_cast<size_t>(wrap(y, kH)) * kW + wrap(x, kW)]; }
};

struct Craterlet {
  float x, y, r, fresh;
};

// The band the game samples for the far-ground colour is kept free of big
// craters, so that colour is the plain regolith tone.
bool in_far_band(float y_px, float r_m) {
  float reach = r_m * kPy * 2.5f + 4.0f;
  float y = std::fmod(y_px, static_cast<float>(kH));
  return y < 44.0f + reach || y > kH - reach;
}

}  // namespace

Canvas paint_ground_tile() {
  Rng rng(0x5eed0001);
  Field z, albedo, warm;

  // Gentle swells and albedo patches vary slowly: paint them on a quarter
  // grid and interpolate. Everything sits on lattices that repeat per tile.
  constexpr int kQ = 4, qw = kW / kQ, qh = (kH + kQ - 1) / kQ;
  std::vector<float> qswell(static_cast<size_t>(qw) * qh), qalb(qswell.size()), qwarm(qswell.size());
  for (int y = 0; y < qh; ++y)
    for (int x = 0; x < qw; ++x) {
      float u = x * kQ / static_cast<float>(kW), v = y * kQ / static_cast<float>(kH);
      size_t i = static_cast<size_t>(y) * qw + x;
      qswell[i] = periodic_fbm(u * 4, v * 3, 4, 3, 5, 11) * 0.45f + periodic_fbm(u * 20, v * 15, 20, 15, 3, 13) * 0.06f;
      qalb[i] = periodic_fbm(u * 3, v * 3, 3, 3, 5, 21, 0.6f) * 0.09f;
      qwarm[i] = periodic_fbm(u * 2, v * 2, 2, 2, 3, 23);
    }
  auto smooth_at = [&](const std::vector<float>& q, int x, int y) {
    float fx = static_cast<float>(x) / kQ, fy = static_cast<float>(y) * qh / kH;
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = fx - ix, ty = fy - iy;
    auto g = [&](int i, int j) { return q[static_cast<size_t>(wrap(j, qh)) * qw + wrap(i, qw)]; };
    return (g(ix, iy) * (1 - tx) + g(ix + 1, iy) * tx) * (1 - ty) + (g(ix, iy + 1) * (1 - tx) + g(ix + 1, iy + 1) * tx) * ty;
  };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float u = x / static_cast<float>(kW), v = y / static_cast<float>(kH);
      z.at(x, y) = smooth_at(qswell, x, y) + periodic_fbm(u * 80, v * 60, 80, 60, 2, 12) * 0.012f;
      albedo.at(x, y) = smooth_at(qalb, x, y) + periodic_noise(u * 24, v * 18, 24, 18, 22) * 0.025f;
      warm.at(x, y) = smooth_at(qwarm, x, y);
    }

  // Craterlets: many small crisp ones, fewer large ones worn soft by time;
  // fresh ones keep a brighter ring of thrown-out material.
  std::vector<Craterlet> craters;
  auto scatter = [&](int count, float rmin, float rmax, float fresh_min, float fresh_max) {
    for (int i = 0; i < count; ++i) {
      float t = rng.uniform();
      float r = rmin * std::pow(rmax / rmin, t * t);
      Craterlet c{rng.range(0, kW), rng.range(0, kH), r, rng.range(fresh_min, fresh_max)};
      if (r > 0.45f && in_far_band(c.y, r)) continue;
      craters.push_back(c);
    }
  };
  scatter(9, 1.2f, 3.2f, 0.0f, 0.35f);
  scatter(45, 0.35f, 1.2f, 0.05f, 0.9f);
  scatter(230, 0.1f, 0.35f, 0.1f, 1.0f);
  scatter(800, 0.04f, 0.1f, 0.3f, 1.0f);
  for (const Craterlet& c : craters) {
    float depth = c.r * (0.10f + 0.26f * c.fresh), rim = c.r * (0.03f + 0.09f * c.fresh);
    float rim_w = 0.45f - 0.3f * c.fresh, bowl_p = 2.0f - c.fresh;
    int ex = static_cast<int>(c.r * kPx * 2.6f) + 2, ey = static_cast<int>(c.r * kPy * 2.6f) + 2;
    int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
    // No crater is a perfect circle: the radius wobbles with the angle.
    const float phase = c.x * 0.37f, lobes = 0.02f + 0.035f * (1.0f - c.fresh);
    for (int dy = -ey; dy <= ey; ++dy)
      for (int dx = -ex; dx <= ex; ++dx) {
        float mx = (cx + dx + 0.5f - c.x) / kPx, my = (cy + dy + 0.5f - c.y) / kPy;
        float ang = std::atan2(my, mx);
        float rho = std::sqrt(mx * mx + my * my) / (c.r * (1.0f + lobes * std::sin(3 * ang + phase) + 0.5f * lobes * std::sin(5 * ang - phase)));
        if (rho > 2.6f) continue;
        float bowl = rho < 1.0f ? -depth * std::pow(1.0f - rho * rho, bowl_p) : 0.0f;
        float ring = rim * std::exp(-(rho - 1.0f) * (rho - 1.0f) / (rim_w * rim_w));
        z.at(cx + dx, cy + dy) += bowl + ring;
        float halo = 0.08f * c.fresh * c.fresh * std::exp(-std::fabs(rho - 1.05f) * 2.5f);
        albedo.at(cx + dx, cy + dy) += halo - (rho < 0.8f ? 0.025f * (1 - rho / 0.8f) : 0.0f);
      }
  }
  // Pebbles: tiny bumps that catch the light.
  for (int i = 0; i < 1800; ++i) {
    float x = rng.range(0, kW), y = rng.range(0, kH), r = rng.range(0.03f, 0.09f), h = r * rng.range(0.5f, 0.9f);
    int ex = static_cast<int>(r * kPx * 2) + 1, ey = static_cast<int>(r * kPy * 2) + 1;
    for (int dy = -ey; dy <= ey; ++dy)
      for (int dx = -ex; dx <= ex; ++dx) {
        float mx = (static_cast<int>(x) + dx + 0.5f - x) / kPx, my = (static_cast<int>(y) + dy + 0.5f - y) / kPy;
        float q = (mx * mx + my * my) / (r * r);
        if (q < 4) z.at(static_cast<int>(x) + dx, static_cast<int>(y) + dy) += h * std::exp(-q * 2.5f);
      }
  }

  // Cavities (local mean minus height) for ambient occlusion.
  Field mean;
  {
    const int rx = 14, ry = 12;
    Field tmp;
    for (int y = 0; y < kH; ++y) {
      float acc = 0;
      for (int k = -rx; k <= rx; ++k) acc += z.get(k, y);
      for (int x = 0; x < kW; ++x) {
        tmp.at(x, y) = acc / (2 * rx + 1);
        acc += z.get(x + rx + 1, y) - z.get(x - rx, y);
      }
    }
    for (int x = 0; x < kW; ++x) {
      float acc = 0;
      for (int k = -ry; k <= ry; ++k) acc += tmp.get(x, k);
      for (int y = 0; y < kH; ++y) {
        mean.at(x, y) = acc / (2 * ry + 1);
        acc += tmp.get(x, y + ry + 1) - tmp.get(x, y - ry);
      }
    }
  }

  const Vec3 sun = style::sun();
  const float hl = std::sqrt(sun.x * sun.x + sun.y * sun.y);
  const float sdx = sun.x / hl, sdy = sun.y / hl, rise = sun.z / hl;
  Canvas out(kW, kH);
  double lum_sum = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float gx = (z.get(x + 1, y) - z.get(x - 1, y)) * kPx * 0.5f;
      float gy = (z.get(x, y + 1) - z.get(x, y - 1)) * kPy * 0.5f;
      Vec3 n = normalize(Vec3{-gx * 1.4f, -gy * 1.4f, 1.0f});
      // Cast shadows: walk towards the sun and see whether the ground rises above the ray.
      float h0 = z.get(x, y), block = 0;
      float t = 0.0f;
      for (int s = 1; s <= 14; ++s) {
        t += 0.03f + 0.012f * s;  // metres, longer strides further out
        float hz = z.get(static_cast<int>(std::floor(x + sdx * t * kPx + 0.5f)), static_cast<int>(std::floor(y + sdy * t * kPy + 0.5f)));
        block = std::max(block, (hz - h0 - rise * t) / (0.012f + 0.06f * t));
      }
      float vis = 1.0f - clamp01(block);
      float cav = mean.get(x, y) - h0;
      float ao = clamp01(1.0f - cav * 3.0f);
      float tone = 0.52f + albedo.get(x, y);
      Rgba base = style::regolith(tone, warm.get(x, y) * 1.5f);
      // Fine grain: single bright or dark grains and a soft speckle.
      float g = (unit(hash2(x, y, 31)) - 0.5f) * 0.10f + periodic_noise(x * (1000.0f / kW), y * (638.0f / kH), 1000, 638, 32) * 0.04f;
      base = scale_rgb(base, 1.0f + g);
      Rgba c = style::lit(base, n, sun, 0.25f + 0.75f * vis, ao);
      out.at(x, y) = c;
      lum_sum += luminance(c);
    }
  // Settle the mean brightness where the game's ground suspension is neutral.
  const float gain = kTargetLuminance / static_cast<float>(lum_sum / (static_cast<double>(kW) * kH));
  for (Rgba& p : out.pixels()) p = clamp_rgba(scale_rgb(p, gain));
  return out;
}

Artworks paint_ground() { return artworks(Artwork{"world/surface2.png", paint_ground_tile(), true}); }

}  // namespace art
