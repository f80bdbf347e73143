// Craters. The two walkable ones lie flat on the ground and are painted in
// the game's angled view so that their rims, walls and floors sit where the
// game's crater terrain puts them; the two blocking ones stand as pictures
// whose lowest solid pixels are the near rim the player collides with.

#include <cmath>

#include "art/artwork.hpp"
#include "art/terrain.hpp"
#include "raster/effects.hpp"

namespace art {

namespace {

constexpr float kPpm = 40.0f;

struct Ring {
  float dx, dy, rx, ry;
  float norm(Vec2 p) const {
    float u = (p.x - dx) / rx, v = (p.y - dy) / ry;
    return std::sqrt(u * u + v * v);
  }
  float distance(Vec2 p) const { return (norm(p) - 1.0f) * std::sqrt(rx * ry); }
};

float blend(float a, float b) {
  float t = a + b > 0 ? clamp01(a / (a + b)) : 0.0f;
  return t * t * (3 - 2 * t);
}

// The crater terrain of the game: a flat floor inside `inner`, a rise to the
// crest at `rim`, and a fall to the plain at `outer`.
struct CraterForm {
  Ring inner, rim, outer;
  float rim_height, bowl_depth;
  float height(Vec2 p) const {
    if (outer.norm(p) >= 1) return 0;
    if (inner.norm(p) <= 1) return -bowl_depth;
    if (rim.norm(p) <= 1) {
      float t = blend(std::max(0.0f, inner.distance(p)), std::max(0.0f, -rim.distance(p)));
      return -bowl_depth + (rim_height + bowl_depth) * t;
    }
    float t = blend(std::max(0.0f, rim.distance(p)), std::max(0.0f, -outer.distance(p)));
    return rim_height * (1 - t);
  }
  // 0 on the floor edge .. 1 at the crest, for colouring the inner wall.
  float wall(Vec2 p) const {
    float a = std::max(0.0f, inner.distance(p)), b = std::max(0.0f, -rim.distance(p));
    return a + b > 0 ? a / (a + b) : 0.0f;
  }
};

// Slight irregularity so the crater is not a perfect ellipse.
Vec2 warp(Vec2 p, uint32_t seed, float amount) {
  float ang = std::atan2(p.y, p.x);
  float k = 1.0f + amount * (0.6f * std::sin(3 * ang + seed % 7) + 0.4f * fbm(std::cos(ang) * 1.5f, std::sin(ang) * 1.5f, 3, seed));
  return p * k;
}

// The walkable crater for size 4 (800 px wide), matching the rings the
// campaign uses at that size: inner (0, 0.36, 3.4, 3.04), rim (4.6, 4.12),
// outer (7.4, 6.8), rim height 1.8 m, bowl depth 2.8 m. Other sizes scale the
// rings and heights with the size. The floor sits south of centre, so the
// south wall climbs 4.6 m in 0.72 m: steeper than the view's sight lines
// (1.61 m per metre), its face stays hidden behind the crest and the crest
// hides the legs of whoever stands on the floor beside it, while the gentler
// north wall faces the viewer. Ejecta thrown towards the south by an oblique
// impact extend the faint apron there, which puts the crater centre at 50 %
// of the picture's width and 35 % of its height.
Canvas walkable_crater(bool ice, uint32_t seed) {
  const CraterForm form{{0, 0.36f, 3.4f, 3.04f}, {0, 0, 4.6f, 4.12f}, {0, 0, 7.4f, 6.8f}, 1.8f, 2.8f};
  const float half_w = 10.0f, north = 9.0f, south = north * 0.65f / 0.35f;
  const int w = 800, h = static_cast<int>(std::lround((north + south) * kPpm * 0.85f));
  const Vec2 origin{w * 0.5f, north * kPpm * 0.85f};
  const float cell = 0.036f;
  // A small wobble keeps the outline natural; the crest stays within a few
  // pixels of the rim ring the game hides the player behind.
  const float wobble = 0.02f;
  Relief relief(-half_w, -north - 1.0f, cell, static_cast<int>(2 * half_w / cell), static_cast<int>((north + south + 1.0f) / cell));
  relief.fill_heights([&](Vec2 p) {
    Vec2 q = warp(p, seed, wobble);
    float z = form.height(q);
    // Slumped terraces and rock spurs on the inner wall, none at its foot or
    // crest, and a hummocky apron.
    float on_wall = form.rim.norm(q) < 1 && form.inner.norm(q) > 1 ? std::sin(form.wall(q) * kPi) : 0.0f;
    z += on_wall * (0.14f * fbm(p.x * 0.9f, p.y * 0.9f, 3, seed + 1) + 0.4f * (ridged(p.x * 1.3f, p.y * 1.3f, 3, seed + 3) - 0.5f));
    float outer = form.outer.norm(q);
    z += 0.05f * fbm(p.x * 0.6f, p.y * 0.6f, 4, seed + 2) * (outer > 1 ? 1.0f : 0.6f);
    return z;
  });
  Rng rng(seed);
  // Blocks thrown out onto the rim and apron and talus on the walls, but none
  // on the floor, which the game treats as flat; pits on the floor.
  for (int i = 0; i < 90; ++i) {
    float ang = rng.range(0, 2 * kPi), rr = rng.range(0.75f, 1.45f);
    rr = rr * rr;
    Vec2 c{std::cos(ang) * form.rim.rx * 1.08f * rr, std::sin(ang) * form.rim.ry * 1.06f * rr};
    if (c.y > 0) c.y *= 1.3f;
    if (form.inner.norm(c) < 1.1f) continue;
    stamp_boulder(relief, c, rng.range(0.07f, 0.28f) / std::sqrt(rr), rng.range(0.06f, 0.2f), seed + i);
  }
  for (int i = 0; i < 260; ++i) {
    Vec2 c{rng.range(-half_w, half_w), rng.range(-north, south)};
    stamp_boulder(relief, c, rng.range(0.03f, 0.07f), rng.range(0.02f, 0.05f), seed + 500 + i);
  }
  for (int i = 0; i < 40; ++i) {
    Vec2 c{rng.range(-half_w, half_w), rng.range(-north, south)};
    if (form.outer.norm(c) < 1.05f) continue;
    stamp_craterlet(relief, c, rng.range(0.15f, 0.5f), rng.range(0.04f, 0.12f));
  }
  for (int i = 0; i < 8; ++i) {
    float ang = rng.range(0, 2 * kPi), rr = rng.range(0, 0.85f);
    Vec2 c{form.inner.dx + std::cos(ang) * form.inner.rx * 0.88f * rr, form.inner.dy + std::sin(ang) * form.inner.ry * 0.88f * rr};
    stamp_craterlet(relief, c, rng.range(0.1f, 0.3f), 0.05f);
  }

  const float floor_alpha = 9.6f / 255.0f;
  auto surface = [&](Vec2 p, float z) -> Surface {
    Vec2 q = warp(p, seed, wobble);
    float on = form.outer.norm(q);
    float ang = std::atan2(p.y, p.x);
    float tone = 0.50f + 0.05f * fbm(p.x * 0.35f, p.y * 0.35f, 4, seed + 10) + 0.09f * (unit(hash2(static_cast<int>(std::floor(p.x * 40)), static_cast<int>(std::floor(p.y * 34)), seed)) - 0.5f);
    // Fresh bright ejecta near the rim and rays reaching out, mostly south.
    float rays = std::pow(0.5f + 0.5f * gradient_noise(ang * 9.0f, 0.3f, seed + 11), 3.0f);
    float downrange = 0.5f + 0.5f * std::max(0.0f, std::sin(ang));
    float eject = std::exp(-std::max(0.0f, on - 1.0f) * 1.6f) * (0.35f + 0.65f * rays * downrange);
    tone += 0.08f * eject * (on > 0.95f ? 1.0f : 0.6f);
    float warmth = 0.4f * fbm(p.x * 0.2f, p.y * 0.2f, 2, seed + 12);
    Surface s{style::regolith(tone, warmth), 0.0f};
    if (form.rim.norm(q) < 1) {
      // Talus streaks run down the inner wall; the floor is fine dark dust.
      float streak = fbm(ang * 14.0f, form.wall(q) * 1.5f, 3, seed + 13);
      if (form.inner.norm(q) > 1) s.albedo = scale_rgb(s.albedo, 1.0f + 0.14f * streak);
      else s.albedo = scale_rgb(s.albedo, 0.90f);
      if (ice) {
        // Ice keeps to the bowl, thickest where the sun never reaches.
        float depth = clamp01((-z / form.bowl_depth - 0.1f) / 0.7f);
        float patchy = 0.5f + 0.5f * fbm(p.x * 0.8f, p.y * 0.8f, 4, seed + 14);
        float cover = smoothstep(0.35f, 0.65f, depth * 0.8f + patchy * 0.5f + (p.x < 0 ? 0.1f : 0.0f));
        float cracks = ridged(p.x * 1.4f, p.y * 1.4f, 3, seed + 15);
        Rgba ice_col = mix(rgb(0.80f, 0.88f, 0.96f), rgb(0.62f, 0.74f, 0.88f), smoothstep(0.75f, 0.95f, cracks));
        s.albedo = mix_rgb(s.albedo, ice_col, cover);
        s.gloss = 0.55f * cover;
      }
    }
    // Inside the outer ring the picture is solid; outside, the apron fades
    // out but never below a whisper of alpha until the picture's edge.
    float ex = p.x / half_w, ey = p.y < 0 ? p.y / north : p.y / south;
    float e = std::sqrt(ex * ex + ey * ey);
    float a = 0;
    if (on < 1) a = 1;
    else if (e < 1) {
      float fade = std::exp(-(on - 1.0f) * 2.2f) * (0.55f + 0.45f * rays * downrange);
      a = std::max(floor_alpha, clamp01(fade * smoothstep(1.0f, 0.7f, e) * 0.95f));
      a = std::max(a, clamp01(1.0f - (on - 1.0f) * 8.0f));
    }
    s.albedo.a = a;
    return s;
  };
  TerrainLook look;
  look.relief = 1.25f;
  // Far enough for the north-west crest's shadow to reach across the floor.
  look.shadow_reach = 4.5f;
  Canvas out = paint_terrain(relief, surface, look, w, h, origin, kPpm, 2);
  return out;
}

// A blocking crater: a tall rim around a deep bowl, standing as a picture.
// 200 px per size unit wide (crater_test at size 4 is 800 px).
Canvas blocking_crater(float size, uint32_t seed, float rim_height, float bowl_depth) {
  const float half_w = size * 2.5f;
  const CraterForm form{{0, 0.06f * half_w, 0.34f * half_w, 0.30f * half_w},
                        {0, 0, 0.62f * half_w, 0.58f * half_w},
                        {0, 0, 0.98f * half_w, 0.90f * half_w},
                        rim_height,
                        bowl_depth};
  const float c = AngledView{}.c();
  const int w = static_cast<int>(2 * half_w * kPpm);
  const float top = std::max(form.outer.ry * kPpm * 0.85f, form.rim.ry * kPpm * 0.85f + rim_height * 1.1f * kPpm * c) + 4;
  const int h = static_cast<int>(std::ceil(top + form.outer.ry * kPpm * 0.85f + 6));
  const Vec2 origin{w * 0.5f, top};
  const float cell = 0.03f * std::max(1.0f, size / 3.0f);
  Relief relief(-half_w, -half_w, cell, static_cast<int>(2 * half_w / cell), static_cast<int>(2 * half_w / cell));
  relief.fill_heights([&](Vec2 p) {
    Vec2 q = warp(p, seed, 0.05f);
    float z = form.height(q);
    float on_wall = form.rim.norm(q) < 1 && form.inner.norm(q) > 1 ? std::sin(form.wall(q) * kPi) : 0.0f;
    z += on_wall * 0.14f * rim_height * ridged(p.x * 1.1f / size * 4, p.y * 1.1f / size * 4, 3, seed + 1);
    z += 0.05f * fbm(p.x * 0.7f, p.y * 0.7f, 4, seed + 2);
    return z;
  });
  Rng rng(seed);
  for (int i = 0; i < static_cast<int>(40 * size); ++i) {
    float ang = rng.range(0, 2 * kPi), rr = rng.range(0.55f, 1.3f);
    Vec2 p{std::cos(ang) * form.rim.rx * rr, std::sin(ang) * form.rim.ry * rr};
    if (form.outer.norm(p) > 0.93f) continue;
    stamp_boulder(relief, p, rng.range(0.06f, 0.22f) * size / 3, rng.range(0.05f, 0.2f) * size / 3, seed + i);
  }
  auto surface = [&](Vec2 p, float z) -> Surface {
    Vec2 q = warp(p, seed, 0.05f);
    float on = form.outer.norm(q);
    float tone = 0.50f + 0.05f * fbm(p.x * 0.4f, p.y * 0.4f, 4, seed + 10) +
                 0.08f * (unit(hash2(static_cast<int>(std::floor(p.x * 60)), static_cast<int>(std::floor(p.y * 60)), seed)) - 0.5f);
    tone += 0.06f * smoothstep(0.2f, 1.0f, z / rim_height);  // fresh rock on the crest
    if (form.inner.norm(q) < 1) tone -= 0.05f;
    Surface s{style::regolith(tone, 0.3f * fbm(p.x * 0.2f, p.y * 0.2f, 2, seed + 12)), 0};
    // Solid inside the outer ring (with an irregular edge), nothing outside.
    float edge = 1.0f + 0.04f * fbm(std::atan2(p.y, p.x) * 3.0f, 0.5f, 3, seed + 16);
    s.albedo.a = on < edge * 0.985f ? 1.0f : 0.0f;
    return s;
  };
  TerrainLook look;
  look.relief = 1.1f;
  look.shadow_reach = rim_height * 2;
  Canvas out = paint_terrain(relief, surface, look, w, h, origin, kPpm, 2);
  clean_foot(out, 1);
  clear_below_foot(out);
  return trimmed(out, 1.0f / 255.0f);
}

}  // namespace

Artworks paint_craters() {
  return artworks(Artwork{"world_objects/craters/crater_big2.png", walkable_crater(false, 301)},
          Artwork{"world_objects/craters/crater_ice.png", walkable_crater(true, 302)},
          Artwork{"world_objects/craters/crater_test.png", blocking_crater(4.0f, 303, 2.4f, 1.8f)},
          Artwork{"world_objects/craters/crater_mini2.png", blocking_crater(2.0f, 304, 1.3f, 1.0f)});
}

}  // namespace art
