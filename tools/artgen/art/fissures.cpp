// Fissures: long cracks seen from straight above (the game stretches the
// picture over the ground, 90 x 16 m by default, hence the 5.6:1 aspect).
// The deadly interior is near-black (every channel <= 48, alpha >= 32); the
// broken rims and dust around it always stay lighter so the player can stand
// on them, and far from the crack the picture is fully transparent.

#include <algorithm>
#include <cmath>
#include <vector>

#include "art/artwork.hpp"
#include "art/style.hpp"
#include "raster/effects.hpp"

namespace art {

namespace {

constexpr int kW = 2048, kH = 366;
constexpr float kPxPerM = kW / 90.0f;
constexpr float kSafeMin = 52.0f / 255.0f;   // a safe pixel keeps one channel above this
constexpr float kDeepMax = 40.0f / 255.0f;   // the crack interior keeps every channel below this
constexpr float kRim = 12.0f, kHalo = 70.0f;  // pixels beyond the crack edge

struct Crack {
  std::vector<Vec2> pts;
  std::vector<float> half;  // half-width at each point, pixels
};

// A wandering path from a to b with `n` points.
Crack wander(Vec2 a, Vec2 b, int n, float amp, float w0, float w1, uint32_t seed, float taper_pow = 1.0f) {
  Crack c;
  Vec2 d = b - a, side = normalize(perp(d));
  for (int i = 0; i <= n; ++i) {
    float t = static_cast<float>(i) / n;
    float off = amp * (1.4f * fbm(t * 2.5f, 0.5f, 5, seed, 0.55f) + 0.15f * gradient_noise(t * 40.0f, 0.5f, seed + 1));
    c.pts.push_back(a + d * t + side * off * std::min(1.0f, t * 8.0f));
    float taper = std::pow(1.0f - t, taper_pow);
    float swell = 1.0f + 0.3f * fbm(t * 6.0f, 2.5f, 3, seed + 2);
    c.half.push_back((w1 + (w0 - w1) * taper) * swell);
  }
  return c;
}

// A crack that breaks its way forward: straight runs of uneven length with
// uneven turns between them, the way crust splits along its own weaknesses.
// It heads along `dir` from `a`, is pulled back towards the line y = `home`
// so it never leaves the picture (no pull when `home` is not finite), and
// narrows from w0 to w1.
Crack broken_course(Vec2 a, float dir, float length, float home, float w0, float w1, Rng& rng, uint32_t seed) {
  Crack c;
  Vec2 p = a;
  float heading = dir, walked = 0.0f;
  c.pts.push_back(p);
  c.half.push_back(w0);
  while (walked < length) {
    const float run = std::min(rng.range(22.0f, 110.0f), length - walked + 1.0f);
    // Turns are mostly small, now and then sharp; drifting off the line pulls the course back.
    const float turn = rng.uniform() < 0.25f ? rng.range(0.45f, 0.8f) : rng.range(0.05f, 0.35f);
    const float pull = std::isfinite(home) ? std::clamp((home - p.y) / 260.0f, -0.5f, 0.5f) : 0.0f;
    heading = dir + std::clamp(heading - dir + (rng.uniform() < 0.5f ? -turn : turn) + pull, -0.95f, 0.95f);
    const Vec2 q = p + Vec2{std::cos(heading), std::sin(heading)} * run;
    // Each run is itself a little rough, never ruled.
    const int steps = std::max(2, static_cast<int>(run / 6.0f));
    const Vec2 side = normalize(perp(q - p));
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / steps;
      const float along = walked + run * t;
      const float jitter =
          i == steps ? 0.0f : 4.0f * gradient_noise(along * 0.08f, 0.5f, seed) + 2.2f * gradient_noise(along * 0.3f, 1.5f, seed + 2);
      c.pts.push_back(p + (q - p) * t + side * jitter);
      const float u = std::min(1.0f, along / length);
      c.half.push_back((w0 + (w1 - w0) * u) * (1.0f + 0.35f * fbm(along * 0.012f, 1.5f, 3, seed + 1)));
    }
    walked += run;
    p = q;
  }
  return c;
}

Canvas paint_fissure(std::vector<Crack> cracks, uint32_t seed) {
  // Spread the cracks over the full depth of the picture, so the dust
  // around them reaches its top and bottom edges and the game's crop keeps
  // the 5.6:1 ground aspect.
  float lo = 1e9f, hi = -1e9f;
  for (const Crack& c : cracks)
    for (const Vec2& p : c.pts) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
  const float margin = 46.0f;
  for (Crack& c : cracks)
    for (Vec2& p : c.pts) p.y = margin + (p.y - lo) / std::max(hi - lo, 1.0f) * (kH - 2 * margin);
  // Signed distance to the crack edge (negative inside), pixels.
  std::vector<float> dist(static_cast<size_t>(kW) * kH, 1e9f);
  const float reach = kRim + kHalo + 8.0f;
  for (const Crack& c : cracks)
    for (size_t s = 0; s + 1 < c.pts.size(); ++s) {
      Vec2 a = c.pts[s], b = c.pts[s + 1];
      float r = std::max(c.half[s], c.half[s + 1]) + reach;
      int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x) - r)), x1 = std::min(kW - 1, static_cast<int>(std::max(a.x, b.x) + r));
      int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y) - r)), y1 = std::min(kH - 1, static_cast<int>(std::max(a.y, b.y) + r));
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          float t;
          float d = segment_distance({x + 0.5f, y + 0.5f}, a, b, &t) - lerpf(c.half[s], c.half[s + 1], t);
          float& o = dist[static_cast<size_t>(y) * kW + x];
          if (d < o) o = d;
        }
    }
  // Ragged edges: the distance is disturbed by noise at two scales.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float& d = dist[static_cast<size_t>(y) * kW + x];
      if (d > reach) continue;
      d += 3.2f * fbm(x * 0.045f, y * 0.045f, 3, seed + 1) + 0.9f * gradient_noise(x * 0.35f, y * 0.35f, seed + 2);
    }
  auto D = [&](int x, int y) { return dist[static_cast<size_t>(std::clamp(y, 0, kH - 1)) * kW + std::clamp(x, 0, kW - 1)]; };

  const Vec3 sun = style::sun();
  const Vec2 sun_xy = normalize(Vec2{sun.x, sun.y});
  Canvas out(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      float d = D(x, y);
      if (d > kRim + kHalo) continue;
      Vec2 g = normalize(Vec2{D(x + 1, y) - D(x - 1, y), D(x, y + 1) - D(x, y - 1)});
      Vec2 p{x + 0.5f, y + 0.5f};
      float speck = unit(hash2(x, y, seed + 3)) - 0.5f;
      float tone = 0.52f + 0.05f * fbm(p.x * 0.02f, p.y * 0.02f, 3, seed + 4) + 0.07f * speck;
      // The ground rises into a broken lip along the crack: shade that lip by the sun.
      float lip = std::exp(-std::pow((d - 6.0f) / 6.0f, 2.0f)) * 0.9f;
      float dlip = -2.0f * (d - 6.0f) / 36.0f * lip;
      Vec3 n = normalize(Vec3{-dlip * g.x * 2.0f, -dlip * g.y * 2.0f, 1.0f});
      Rgba ground = style::lit(style::regolith(tone + 0.05f * lip, 0.2f), n, sun);
      // Chunks of broken crust on the lip and in the dust.
      float chunk = value_noise(p.x * 0.25f, p.y * 0.25f, seed + 5);
      if (chunk > 0.78f && d < kRim + 25) ground = scale_rgb(ground, 1.18f);
      Rgba c;
      float alpha;
      if (d < 3.0f) {
        // Inside the edge: the crack wall drops away. Walls that face the sun
        // catch a sliver of light at the top, the rest falls into darkness.
        float facing = -dot(g, sun_xy);  // > 0 where the wall below looks at the sun
        float depth = clamp01(-d / 10.0f);
        float wall = clamp01(0.5f + facing) * (1.0f - depth);
        float deep = 0.03f + 0.035f * value_noise(p.x * 0.08f, p.y * 0.08f, seed + 6);
        c = rgb(deep + 0.10f * wall, deep + 0.10f * wall, deep * 1.15f + 0.11f * wall);
        float cov = clamp01(0.5f - d);
        if (d > -0.5f) c = mix(ground, c, cov);
        alpha = 1.0f;
        if (d < 0.0f) {
          c = {std::min(c.r, kDeepMax), std::min(c.g, kDeepMax), std::min(c.b, kDeepMax), 1};
        } else {
          float lit_wall = clamp01(facing) * 0.3f;
          c = mix_rgb(ground, scale_rgb(ground, 0.55f + lit_wall), 0.7f);
        }
      } else if (d < kRim) {
        c = ground;
        alpha = 1.0f;
      } else {
        // Dust thrown out of the crack, thinning away from it in patches.
        float t = (d - kRim) / kHalo;
        float patch = 0.6f + 0.4f * fbm(p.x * 0.03f, p.y * 0.03f, 3, seed + 7);
        alpha = clamp01(std::pow(1.0f - t, 1.6f) * 0.9f * patch + (chunk > 0.8f ? 0.3f * (1 - t) : 0.0f));
        c = ground;
      }
      // Everything outside the interior must read as safe ground.
      if (d >= 0.0f && alpha >= 32.0f / 255.0f) {
        float m = std::max({c.r, c.g, c.b});
        if (m < kSafeMin) c = scale_rgb(c, kSafeMin / std::max(m, 1e-3f));
      }
      c.a = alpha;
      out.at(x, y) = clamp_rgba(c);
    }
  return trimmed(out, 8.0f / 255.0f);
}

}  // namespace

Artworks paint_fissures() {
  Artworks out;
  {
    // A long crack that splits into side branches.
    Rng rng(401);
    std::vector<Crack> cracks{wander({-20, 190}, {kW + 20.0f, 170}, 160, 110, 17, 10, 410)};
    const Crack main = cracks[0];
    const int roots[] = {22, 48, 75, 98};
    for (int k = 0; k < 4; ++k) {
      Vec2 a = main.pts[roots[k]];
      float dir = (k % 2 ? 1.0f : -1.0f);
      Vec2 b = a + Vec2{rng.range(160, 320), dir * rng.range(70, 110)};
      cracks.push_back(wander(a, b, 30, 40, main.half[roots[k]] * 0.65f, 1.5f, 411 + k, 0.7f));
    }
    out.push_back({"world_objects/fissuries/fissure.png", paint_fissure(cracks, 420)});
  }
  {
    // A crack that breaks along uneven straight runs, splits round a slab of
    // crust and closes again, and throws off side cracks of every length,
    // one of them forking once more.
    Rng rng(402);
    std::vector<Crack> cracks{broken_course({-20, 190}, 0.0f, kW * 1.2f, 185, 15, 11, rng, 440)};
    const Crack main = cracks[0];
    auto at = [&](float fraction) { return static_cast<size_t>(fraction * (main.pts.size() - 1)); };
    // The slab: a second strand leaves the crack, breaks its own way across
    // and rejoins the crack further on.
    {
      const size_t i0 = at(0.3f), i1 = at(0.5f);
      const Vec2 a = main.pts[i0], b = main.pts[i1];
      // It bows away to the north of the crack, roughened like every other course.
      Crack strand = wander(a, b, 60, 14, main.half[i0] * 0.6f, 5, 441);
      for (size_t k = 0; k < strand.pts.size(); ++k) {
        const float t = static_cast<float>(k) / (strand.pts.size() - 1);
        strand.pts[k].y -= 70.0f * std::pow(std::sin(3.14159265f * t), 0.8f);
      }
      cracks.push_back(strand);
    }
    struct Branch {
      float at, dir, length, width;
    };
    const Branch branches[] = {{0.12f, 0.75f, 210, 0.55f}, {0.63f, -0.85f, 330, 0.6f}, {0.78f, 0.6f, 150, 0.45f},
                               {0.9f, -0.4f, 90, 0.35f}};
    for (int k = 0; k < 4; ++k) {
      const Branch& b = branches[k];
      const size_t i = at(b.at);
      const Vec2 from = main.pts[i];
      Crack side = broken_course(from, b.dir, b.length, from.y + std::sin(b.dir) * b.length, main.half[i] * b.width,
                                 1.3f, rng, 450 + k);
      if (k == 1) {
        // The long side crack forks near its end.
        const size_t j = side.pts.size() * 2 / 3;
        cracks.push_back(broken_course(side.pts[j], -0.05f, 110, side.pts[j].y, side.half[j] * 0.8f, 1.2f, rng, 460));
      }
      cracks.push_back(side);
    }
    out.push_back({"world_objects/fissuries/fissure2.png", paint_fissure(cracks, 421)});
  }
  {
    // A crack that is wide at one end and thins out to a hairline, with a
    // few small offset cracks beside the thin end.
    std::vector<Crack> cracks{wander({-20, 200}, {kW - 120.0f, 160}, 160, 90, 30, 2, 430, 1.6f)};
    Rng rng(403);
    for (int k = 0; k < 4; ++k) {
      float x0 = 1350 + k * 150.0f;
      float y0 = 160 + (k % 2 ? 40.0f : -40.0f);
      cracks.push_back(wander({x0, y0}, {x0 + 170, y0 - 25}, 20, 20, 4.5f - k * 0.6f, 1.2f, 431 + k));
    }
    out.push_back({"world_objects/fissuries/fissure3.png", paint_fissure(cracks, 422)});
  }
  return out;
}

}  // namespace art
