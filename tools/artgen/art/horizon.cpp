// The far view of the perspective renderer: the black sky with stars and
// the Earth, grey mountain ridges, and the thin line where the ground meets
// the sky.

#include <cmath>
#include <vector>

#include "art/artwork.hpp"
#include "art/style.hpp"
#include "raster/effects.hpp"

namespace art {

namespace {

constexpr int kSkyW = 1280, kSkyH = 131;

// A single star, drawn twice across the seam so the sky tiles.
void star(Canvas& sky, float x, float y, float r, Rgba c) {
  for (float ox : {-static_cast<float>(kSkyW), 0.0f, static_cast<float>(kSkyW)}) {
    int x0 = static_cast<int>(std::floor(x + ox - r - 3)), x1 = static_cast<int>(std::ceil(x + ox + r + 3));
    for (int py = static_cast<int>(y - r - 3); py <= static_cast<int>(y + r + 3); ++py)
      for (int px = x0; px <= x1; ++px) {
        if (!sky.inside(px, py)) continue;
        float dx = px + 0.5f - (x + ox), dy = py + 0.5f - y;
        float d2 = dx * dx + dy * dy;
        float core = std::exp(-d2 / (2 * r * r));
        // Bright stars get a faint cross from the camera's optics.
        float spike = r > 0.9f ? 0.25f * (std::exp(-dy * dy * 4) * std::exp(-std::fabs(dx) / (2.5f * r)) +
                                          std::exp(-dx * dx * 4) * std::exp(-std::fabs(dy) / (2.5f * r)))
                               : 0.0f;
        sky.blend(px, py, c, std::min(1.0f, core + spike), Blend::Add);
      }
  }
}

Canvas paint_sky() {
  Canvas sky(kSkyW, kSkyH);
  for (int y = 0; y < kSkyH; ++y)
    for (int x = 0; x < kSkyW; ++x) {
      // Deep space, a touch of blue; the lowest rows a hair lighter, from the
      // light the bright ground scatters into the camera.
      float t = static_cast<float>(y) / (kSkyH - 1);
      float lift = 0.012f * t * t * t;
      float n = periodic_fbm(x * 6.0f / kSkyW, y * 0.6f / kSkyH, 6, 1, 3, 41) * 0.006f;
      sky.at(x, y) = rgb(0.010f + lift + n, 0.012f + lift + n, 0.022f + lift * 1.2f + n, 1);
    }
  Rng rng(0x5eed0101);
  for (int i = 0; i < 420; ++i) {
    float x = rng.range(0, kSkyW), y = rng.range(0, kSkyH - 6);
    float m = rng.uniform();
    float bright = 0.12f + 0.88f * m * m * m * m;
    float r = 0.45f + 0.9f * m * m * m;
    float tint = rng.range(-1, 1);
    Rgba c = rgb(bright * (1 + 0.10f * tint), bright, bright * (1 - 0.12f * tint));
    star(sky, x, y, r, c);
  }

  // The Earth, low over the horizon, lit from the same side as the Moon's ground.
  const int ss = 4, er = 17;
  const Vec2 ec{960.0f, 58.0f};
  Sketch earth(2 * er + 12, 2 * er + 12, ss);
  const Vec2 lc{er + 6.0f, er + 6.0f};
  Vec3 light = normalize(Vec3{-0.75f, -0.25f, 0.45f});
  earth.shade(circle(lc, er), [&](Vec2 p, float cov, Rgba& px) {
    float nx = (p.x - lc.x) / er, ny = (p.y - lc.y) / er;
    float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
    Vec3 n{nx, ny, nz};
    // Oceans, continents and swirls of cloud on a sphere.
    float u = nx / (nz + 0.6f), v = ny / (nz + 0.6f);
    float land = fbm(u * 2.2f + 3.1f, v * 2.2f, 4, 51);
    float cloud = fbm(u * 3.5f + 1.7f, v * 6.0f, 5, 52);
    Rgba c = land > 0.12f ? rgb(0.36f, 0.42f, 0.26f) : rgb(0.10f, 0.24f, 0.52f);
    if (std::fabs(ny) > 0.82f) c = rgb(0.92f, 0.94f, 0.97f);
    c = mix_rgb(c, rgb(0.96f, 0.97f, 1.0f), smoothstep(0.05f, 0.35f, cloud));
    float d = std::max(0.0f, dot(n, light));
    float k = 0.03f + 1.25f * std::pow(d, 0.8f);
    c = scale_rgb(c, k);
    // Atmosphere brightens the limb on the day side.
    float limb = std::pow(1 - nz, 3.0f) * smoothstep(-0.2f, 0.4f, dot(Vec3{nx, ny, 0}, light));
    c = mix_rgb(c, rgb(0.55f, 0.75f, 1.0f), limb * 0.7f);
    px = blend_pixel(px, with_alpha(c, 1), cov, Blend::Over);
  });
  Canvas e = earth.resolve();
  Canvas glow = silhouette(e, rgb(0.35f, 0.55f, 1.0f, 0.35f), 5);
  sky.draw(glow, static_cast<int>(ec.x - lc.x), static_cast<int>(ec.y - lc.y), Blend::Add);
  sky.draw(e, static_cast<int>(ec.x - lc.x), static_cast<int>(ec.y - lc.y));
  for (Rgba& p : sky.pixels()) p = clamp_rgba(with_alpha(p, 1));
  return sky;
}

// Far mountains: three ridges, the nearer ones darker and sharper.
Canvas paint_mountains() {
  const int w = 1280, h = 236, foot = h - 90;
  Sketch sk(w, h, 2);
  struct Ridge {
    float base, amp, freq, tone, contrast;
    uint32_t seed;
  };
  const Ridge ridges[] = {
      {foot - 34.0f, 100.0f, 2.6f, 0.56f, 0.9f, 61},
      {foot - 14.0f, 62.0f, 4.0f, 0.46f, 1.0f, 62},
      {foot - 1.0f, 26.0f, 7.0f, 0.38f, 1.0f, 63},
  };
  for (const Ridge& r : ridges) {
    auto crest_at = [&](float x) {
      float u = x / w;
      float ridge = 1.0f - std::fabs(gradient_noise(u * r.freq, 0.5f, r.seed));
      float body = 0.5f + 0.5f * fbm(u * r.freq * 0.5f, 3.3f, 3, r.seed + 7);
      float detail = fbm(u * r.freq * 7, 1.1f, 3, r.seed + 9) * 0.08f;
      return r.base - r.amp * (0.6f * ridge * ridge * ridge + 0.4f * body * body + detail);
    };
    // The crest is sampled once per half pixel and looked up afterwards.
    std::vector<float> table;
    for (int i = 0; i <= (w + 80) * 2; ++i) table.push_back(crest_at(i * 0.5f - 40.0f));
    auto crest = [&](float x) {
      float f = std::clamp((x + 40.0f) * 2.0f, 0.0f, static_cast<float>(table.size() - 2));
      int i = static_cast<int>(f);
      return table[i] + (table[i + 1] - table[i]) * (f - i);
    };
    std::vector<Vec2> pts;
    for (int x = -4; x <= w + 4; x += 2) pts.push_back({static_cast<float>(x), crest(static_cast<float>(x))});
    pts.push_back({w + 4.0f, static_cast<float>(h + 2)});
    pts.push_back({-4.0f, static_cast<float>(h + 2)});
    sk.fill(polygon(pts), [&](Vec2 p) {
      // Spurs run down from the crest; a face whose crest rises to the right
      // looks to the upper left and is in sunlight.
      float depth = p.y - crest(p.x);
      float sway = 18.0f * gradient_noise(p.x * 0.01f, p.y * 0.02f, r.seed + 5);
      float xs = p.x + sway;
      float slope = (crest(xs + 9) - crest(xs - 9)) / 18.0f;
      float facing = std::tanh(-slope * 3.0f);
      float gully = ridged(p.x * 0.035f, p.y * 0.010f, 3, r.seed + 3);
      float lip = std::exp(-depth / 2.5f) * 0.12f;
      float shade = 0.78f + r.contrast * (0.30f * facing + 0.16f * (gully - 0.5f)) + lip;
      float lower = smoothstep(0.0f, 110.0f, depth);
      float tone = r.tone * shade * (1.0f - 0.22f * lower) + 0.015f * fbm(p.x * 0.3f, p.y * 0.3f, 2, r.seed);
      return style::regolith(tone, 0.2f);
    });
  }
  // Below the foot the picture is covered by the ground; keep it opaque so
  // the game's crop leaves the bottom edge where it is.
  sk.fill(rect(-2, foot, w + 2, h + 2), [&](Vec2 p) {
    return style::regolith(0.40f + 0.02f * fbm(p.x * 0.05f, p.y * 0.1f, 2, 64), 0.2f);
  });
  Canvas out = sk.resolve();
  for (int y = foot; y < h; ++y)
    for (int x = 0; x < w; ++x) out.at(x, y).a = 1;
  return out;
}

// The rim of the ground against the sky: a lit lip above a dark contour.
// The contour (every channel below 90) is where the game starts the ground.
Canvas paint_horizon_line() {
  const int w = 1280, h = 8;
  Canvas out(w, h);
  for (int x = 0; x < w; ++x) {
    float u = static_cast<float>(x) / w;
    float centre = 3.6f + 0.9f * periodic_noise(u * 24, 0.5f, 24, 1, 71) + 0.3f * periodic_noise(u * 160, 0.5f, 160, 1, 72);
    float lip = 0.5f + 0.5f * periodic_noise(u * 60, 0.5f, 60, 1, 73);
    for (int y = 0; y < h; ++y) {
      float py = y + 0.5f;
      float d = py - centre;
      Rgba c;
      if (d < -0.7f) {
        // Sunlit lip of the nearest rise, thin and broken.
        float a = clamp01(0.9f - (-d - 0.7f) * 0.55f) * (0.35f + 0.55f * lip);
        c = with_alpha(style::regolith(0.78f, 0.2f), std::max(a, 0.06f));
      } else if (d < 0.8f) {
        c = rgb(0.16f, 0.165f, 0.18f, 1.0f);
      } else {
        float t = clamp01((d - 0.8f) / 3.5f);
        c = with_alpha(mix(rgb(0.22f, 0.22f, 0.23f), style::regolith(0.42f, 0.2f), t), 0.9f - 0.5f * t);
      }
      out.at(x, y) = c;
    }
  }
  return out;
}

}  // namespace

Artworks paint_horizon() {
  return artworks(Artwork{"world/horizon_sky.png", paint_sky(), true},
          Artwork{"world/horizon_mountains.png", paint_mountains(), false},
          Artwork{"world/horizon_line.png", paint_horizon_line(), false});
}

}  // namespace art
