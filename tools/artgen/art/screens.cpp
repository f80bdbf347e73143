// Full-screen pictures: the layered loading composition (space, the Earth,
// the Moon with the game's title, the two closing bars), the pause and death
// screens, and the two ending pictures. 1280 x 720, painted at screen
// resolution: the shapes are anti-aliased analytically, so supersampling
// would only cost time.

#include <cmath>
#include <vector>

#include "art/artwork.hpp"
#include "art/kit.hpp"
#include "art/rover_model.hpp"
#include "art/style.hpp"
#include "raster/effects.hpp"
#include "raster/mesh.hpp"

namespace art {

namespace {

using namespace kit;

constexpr int W = 1280, H = 720;

// Sun for the far scenes: low in the west (screen left), a little in front.
const Vec3 kSceneSun = normalize(Vec3{-0.8f, -0.35f, 0.45f});

void star(Canvas& c, float x, float y, float r, Rgba col) {
  int x0 = static_cast<int>(x - r - 4), x1 = static_cast<int>(x + r + 4);
  for (int py = static_cast<int>(y - r - 4); py <= static_cast<int>(y + r + 4); ++py)
    for (int px = x0; px <= x1; ++px) {
      if (!c.inside(px, py)) continue;
      float dx = px + 0.5f - x, dy = py + 0.5f - y;
      float core = std::exp(-(dx * dx + dy * dy) / (2 * r * r));
      float spike = r > 1.0f ? 0.22f * (std::exp(-dy * dy * 3) * std::exp(-std::fabs(dx) / (3 * r)) +
                                        std::exp(-dx * dx * 3) * std::exp(-std::fabs(dy) / (3 * r)))
                             : 0.0f;
      c.blend(px, py, col, std::min(1.0f, core + spike), Blend::Add);
    }
}

// Black sky with a faint band of the galaxy and stars down to `bottom`.
void starry_sky(Canvas& c, int bottom, int count, uint32_t seed, float band = 1.0f) {
  for (int y = 0; y < std::min(bottom, c.height()); ++y)
    for (int x = 0; x < c.width(); ++x) {
      // The galactic band runs diagonally, dusty and slightly warm.
      float u = (x * 0.45f + y * 0.9f - 520) / 260.0f;
      float dust = std::exp(-u * u) * band;
      if (dust < 0.01f) {
        c.at(x, y) = rgb(0.008f, 0.010f, 0.020f, 1);
        continue;
      }
      float n = 0.5f + 0.5f * fbm(x * 0.006f, y * 0.006f, 4, seed);
      float lanes = smoothstep(0.35f, 0.7f, 0.5f + 0.5f * fbm(x * 0.012f + 9, y * 0.012f, 3, seed + 1));
      float k = dust * n * (0.055f - 0.03f * lanes);
      c.at(x, y) = rgb(0.008f + k * 1.1f, 0.010f + k, 0.020f + k * 0.9f, 1);
    }
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    float x = rng.range(0, c.width()), y = rng.range(0, bottom);
    // More faint stars inside the band.
    float u = (x * 0.45f + y * 0.9f - 520) / 260.0f;
    if (rng.uniform() > 0.35f + 0.65f * std::exp(-u * u) * band) continue;
    float m = rng.uniform();
    float bright = 0.15f + 0.85f * m * m * m * m;
    float r = 0.45f + 1.1f * m * m * m * m;
    float tint = rng.range(-1, 1);
    star(c, x, y, r, rgb(bright * (1 + 0.15f * tint), bright, bright * (1 - 0.18f * tint)));
  }
}

// A painted globe with per-pixel anti-aliased rim. `surface` gives the
// albedo and emitted light for a unit normal.
template <class Surface>
void globe(Canvas& c, Vec2 centre, float r, Vec3 light, Surface surface, float atmosphere = 0.0f) {
  int x0 = std::max(0, static_cast<int>(centre.x - r - 12)), x1 = std::min(c.width(), static_cast<int>(centre.x + r + 12));
  int y0 = std::max(0, static_cast<int>(centre.y - r - 12)), y1 = std::min(c.height(), static_cast<int>(centre.y + r + 12));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      float dx = (x + 0.5f - centre.x) / r, dy = (y + 0.5f - centre.y) / r;
      float d = std::sqrt(dx * dx + dy * dy);
      float cover = clamp01((1.0f - d) * r + 0.5f);
      if (atmosphere > 0 && d > 0.96f) {
        // Thin blue haze around the disc, brightest on the day side.
        Vec3 n = normalize(Vec3{dx, dy, 0.05f});
        float day = clamp01(dot(n, light) * 0.8f + 0.5f);
        float halo = std::exp(-std::max(0.0f, d - 1.0f) * r / 5.0f) * day * atmosphere;
        c.blend(x, y, rgb(0.45f, 0.7f, 1.0f), halo, Blend::Add);
      }
      if (cover <= 0) continue;
      float dd = std::min(d, 1.0f);
      Vec3 n{dx / std::max(d, 1e-6f) * dd, dy / std::max(d, 1e-6f) * dd, std::sqrt(std::max(0.0f, 1.0f - dd * dd))};
      Rgba out = surface(n, light);
      out.a = 1;
      c.blend(x, y, out, cover);
    }
}

Rgba earth_surface(Vec3 n, Vec3 light) {
  // The globe turned a little so a continent faces us.
  float lon = std::atan2(n.x, n.z) + 0.6f, lat = std::asin(std::clamp(-n.y, -1.0f, 1.0f));
  float px = lon * 1.6f, py = lat * 1.9f;
  float land = fbm(px + 3, py, 5, 701) + 0.1f - 0.25f * std::fabs(lat);
  float cloud = fbm(px * 2.2f + 0.4f * std::sin(py * 4), py * 3.5f, 5, 702);
  float ice = smoothstep(1.05f, 1.25f, std::fabs(lat));
  Rgba ocean = rgb(0.05f, 0.16f, 0.38f);
  Rgba ground = mix(rgb(0.30f, 0.36f, 0.18f), rgb(0.62f, 0.52f, 0.34f), clamp01(0.5f + fbm(px * 3, py * 3, 3, 703)));
  Rgba a = land > 0.02f ? ground : mix(ocean, rgb(0.08f, 0.25f, 0.45f), clamp01(land + 0.4f));
  a = mix(a, rgb(0.92f, 0.94f, 0.96f), ice);
  a = mix(a, rgb(0.96f, 0.97f, 1.0f), smoothstep(0.05f, 0.45f, cloud) * 0.9f);
  float diff = dot(n, light);
  float day = smoothstep(-0.08f, 0.25f, diff);
  Rgba c = scale_rgb(a, 0.04f + 1.15f * std::max(0.0f, diff) * day);
  // City lights on the night side, where there is land and no cloud.
  if (land > 0.05f && diff < 0) {
    float city = smoothstep(0.72f, 0.9f, value_noise(px * 25, py * 25, 704)) * 0.5f * (1 - smoothstep(0.1f, 0.4f, cloud));
    c = add_rgb(c, 0);
    c.r += city * 0.55f * (1 - day), c.g += city * 0.35f * (1 - day), c.b += city * 0.1f * (1 - day);
  }
  // Bluish limb from the atmosphere.
  float limb = std::pow(1.0f - n.z, 3.0f) * std::max(0.0f, diff + 0.2f);
  c.r += limb * 0.15f, c.g += limb * 0.3f, c.b += limb * 0.6f;
  return c;
}

// Lunar albedo with maria and a crater field on the sphere.
float crater_height(float u, float v, uint32_t seed, float density, int first_level = 0) {
  float h = 0;
  for (int level = first_level; level < 3; ++level) {
    float cell = 0.22f / std::pow(2.0f, static_cast<float>(level)) / density;
    int ci = static_cast<int>(std::floor(u / cell)), cj = static_cast<int>(std::floor(v / cell));
    uint32_t hh = hash2(ci, cj, seed + level);
    if (unit(hh) > (density > 1.5f ? 0.35f : 0.4f) - 0.1f * level - (level < 0 ? 0.15f : 0.0f)) continue;
    float cx = (ci + 0.25f + 0.5f * unit(hash32(hh))) * cell, cy = (cj + 0.25f + 0.5f * unit(hash32(hh + 1))) * cell;
    float rad = cell * (0.12f + 0.2f * unit(hash32(hh + 2)));
    float d = std::sqrt((u - cx) * (u - cx) + (v - cy) * (v - cy)) / rad;
    if (d < 1.0f) h += (d * d - 1.0f) * rad * 0.25f;
    else if (d < 1.6f) h += std::pow(1.0f - (d - 1.0f) / 0.6f, 2.0f) * rad * 0.09f;
  }
  return h;
}

Rgba moon_surface(Vec3 n, Vec3 light) {
  float u = std::atan2(n.x, n.z), v = std::asin(std::clamp(n.y, -1.0f, 1.0f));
  float mare = smoothstep(-0.05f, 0.3f, fbm(u * 1.1f, v * 1.1f, 5, 801));
  Rgba a = mix(rgb(0.66f, 0.65f, 0.62f), rgb(0.27f, 0.275f, 0.29f), mare);
  a = scale_rgb(a, 1.0f + 0.12f * fbm(u * 9, v * 9, 3, 802));
  // Bend the normal by the crater relief.
  const float e = 0.0015f;
  float h0 = crater_height(u, v, 803, 1, -1), hx = crater_height(u + e, v, 803, 1, -1), hy = crater_height(u, v + e, 803, 1, -1);
  // Fresh material: crater walls and rims a little brighter than the plains.
  a = scale_rgb(a, 1.0f + std::min(0.25f, std::fabs(h0) * 30.0f));
  Vec3 tu = normalize(Vec3{n.z, 0, -n.x}), tv = normalize(cross(n, tu));
  float k = 0.45f;
  Vec3 nn = normalize(n + tu * (-(hx - h0) / e * k) + tv * (-(hy - h0) / e * k));
  float diff = std::max(0.0f, dot(nn, light));
  float earthshine = 0.035f;
  Rgba c = scale_rgb(a, earthshine + 1.25f * diff);
  c.b += earthshine * 0.25f;
  return c;
}

// Lettering for the title, brass with a warm glow behind it.
void title(Sketch& s, Vec2 centre, float cap) {
  Lettering l{cap, 0.13f, 0.9f};
  const char* text = "HOLLOWMERE";
  float tw = kit::text_width(text, l);
  Vec2 at{centre.x - tw * 0.5f, centre.y - cap * 0.5f};
  glow(s, centre, tw * 0.62f, cap * 1.5f, kAmber, 0.16f);
  ShapeRef body = text_shape(text, at, l);
  s.fill(text_shape(text, at + Vec2{3, 4}, l), rgb(0, 0, 0, 0.6f));
  Paint brass = [=](Vec2 p) {
    float v = (p.y - at.y) / cap;
    Rgba c = mix(rgb(1.0f, 0.9f, 0.62f), rgb(0.62f, 0.40f, 0.16f), clamp01(v));
    // A bright band across the letters, like light on polished metal.
    c = mix(c, rgb(1.0f, 0.97f, 0.85f), std::exp(-std::pow((v - 0.3f) * 7.0f, 2.0f)) * 0.6f);
    return c;
  };
  s.fill(body, brass);
  s.fill(text_shape(text, at + Vec2{1.2f, 1.6f}, Lettering{cap, 0.05f, 0.9f}), rgb(0.3f, 0.16f, 0.04f, 0.35f));
  // A rule with lamps under the title.
  float y = centre.y + cap * 0.5f + 26;
  s.fill(rect(centre.x - tw * 0.5f, y - 1, centre.x + tw * 0.5f, y + 1), [=](Vec2 p) {
    float t = std::fabs(p.x - centre.x) / (tw * 0.5f);
    return rgb(0.9f, 0.66f, 0.3f, 0.9f * (1 - t * t));
  });
  lamp(s, {centre.x, y}, 3.5f, kAmber, true);
  for (float dx : {-1.0f, 1.0f}) {
    rivet(s, {centre.x + dx * 80, y}, 2.6f);
    rivet(s, {centre.x + dx * 160, y}, 2.2f);
  }
}

Canvas space() {
  Canvas c(W, H);
  starry_sky(c, H, 2600, 901);
  return c;
}

constexpr float kEarthX = 1085, kEarthY = 175, kEarthR = 92;

Canvas earth_layer() {
  Canvas c(W, H);
  globe(c, {kEarthX, kEarthY}, kEarthR, normalize(Vec3{-0.75f, -0.35f, 0.45f}), earth_surface, 1.0f);
  return c;
}

Canvas moon_layer() {
  Canvas c(W, H);
  // A huge Moon in the lower left, its day side towards the upper left.
  globe(c, {-160, 1080}, 740, normalize(Vec3{-0.5f, -0.82f, 0.05f}), moon_surface);
  Sketch s(W, H, 1);
  s.canvas() = std::move(c);
  // Lights of the base on the dark side, close to the terminator.
  Rng rng(905);
  for (int i = 0; i < 7; ++i) {
    Vec2 p{rng.range(300, 420), rng.range(520, 600)};
    if (length(p - Vec2{-160, 1080}) > 735) continue;
    glow(s, p, 7, kAmber, 0.6f);
    s.fill(circle(p, 0.9f), rgb(1, 0.9f, 0.7f));
  }
  title(s, {666, 238}, 58);
  return s.resolve();
}

// A closing bar: a band of plate along one edge, transparent elsewhere.
Canvas closing_bar(bool top) {
  const float band = top ? 74.0f : 54.0f;
  const float shadow = top ? 18.0f : 12.0f;
  Sketch s(W, H, 1);
  float y0 = top ? 0 : H - band, y1 = top ? band : H;
  // Soft shadow the band throws onto the picture under it.
  s.fill(rect(0, top ? y1 : y0 - shadow, W, top ? y1 + shadow : y0), [=](Vec2 p) {
    float d = top ? p.y - y1 : y0 - p.y;
    return rgb(0, 0, 0, 0.55f * (1 - clamp01(d / shadow)));
  });
  RRect q{-20, y0, W + 20.0f, y1, 0};
  Finish f;
  f.bevel = 4, f.wear = 0.4f, f.seed = top ? 911 : 912;
  fill_plate(s, q, f);
  scratches(s, {0, y0, W, y1}, 260, top ? 913 : 914, 0.1f);
  // Brass trim on the inner edge.
  float ty = top ? y1 - 7 : y0;
  s.fill(rect(0, ty, W, ty + 7), [=](Vec2 p) {
    float v = (p.y - ty) / 7;
    Vec3 n = normalize(Vec3{0, (v - 0.5f) * 1.6f, 1});
    return style::lit(style::grain(kBrass, p, 0.08f, 915), n, style::screen_light(), 1, 1, 0.5f);
  });
  float mid = (y0 + (top ? y1 - 7 : y1 + 7)) * 0.5f + (top ? 0.0f : 3.5f);
  // Vents, rivets and lamps spaced along the band.
  for (float x = 40; x < W; x += 80) rivet(s, {x, top ? 12.0f : H - 10.0f}, 3.0f);
  for (int side = 0; side < 2; ++side) {
    float x0 = side ? W - 330.0f : 110.0f;
    for (int k = 0; k < 10; ++k) {
      float x = x0 + k * 22;
      s.fill(rect(x, mid - 10, x + 12, mid + 10, 3), rgb(0, 0, 0, 0.7f));
      s.fill(rect(x, mid + 8, x + 12, mid + 10, 1), rgb(0.9f, 0.8f, 0.6f, 0.14f));
    }
  }
  for (int k = 0; k < 5; ++k) lamp(s, {W * 0.5f - 60 + k * 30.0f, mid}, 4.2f, kAmber, k % 2 == 0);
  return s.resolve();
}

// A lunar landscape seen from the ground: far ridges and a cratered plain.
// `lum` scales the light, `horizon` is the screen row of the horizon.
struct Landscape {
  float horizon = 430;
  float lum = 1.0f;
  uint32_t seed = 1;
};

float ridge(float x, uint32_t seed, float height, float scale) {
  return height * (0.55f + 0.45f * fbm(x * scale, 0.5f, 5, seed)) + height * 0.25f * ridged(x * scale * 2.2f, 1.5f, 3, seed + 1);
}

void landscape(Canvas& c, const Landscape& L) {
  const float f = 700;  // focal length in pixels
  const float eye = 1.7f;
  // Two ranges of hills at the horizon, the nearer one darker.
  std::vector<float> far_tops(c.width()), near_tops(c.width());
  for (int x = 0; x < c.width(); ++x) {
    far_tops[x] = L.horizon - ridge(x + 0.5f, L.seed, 70, 0.004f);
    near_tops[x] = L.horizon - ridge(x + 500.5f, L.seed + 5, 38, 0.007f) + 6;
  }
  for (int y = static_cast<int>(L.horizon) - 140; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) {
      float fy = y + 0.5f, fx = x + 0.5f;
      float far_top = far_tops[x], near_top = near_tops[x];
      if (fy <= far_top && fy <= near_top) continue;
      Rgba col;
      bool hit = false;
      if (fy > L.horizon + 1) {
        float depth = f * eye / (fy - L.horizon);
        float X = (fx - c.width() * 0.5f) * depth / f, Z = depth;
        float u = X * 0.12f, v = Z * 0.12f;
        const float e = 0.02f;
        float h0 = crater_height(u, v, L.seed + 9, 2), hx = crater_height(u + e, v, L.seed + 9, 2), hz = crater_height(u, v + e, L.seed + 9, 2);
        float bump = fbm(X * 0.8f, Z * 0.8f, 3, L.seed + 11) * 0.08f;
        Vec3 n = normalize(Vec3{-(hx - h0) / e * 0.6f + bump, (hz - h0) / e * 0.6f, 1});
        // World: x right, y away from us, z up; the sun low in the west.
        Vec3 sun = normalize(Vec3{-0.85f, 0.25f, 0.38f});
        float diff = std::max(0.0f, dot(n, sun));
        float tone = 0.5f + 0.12f * fbm(X * 0.05f, Z * 0.05f, 4, L.seed + 12) + 0.05f * fbm(X * 0.6f, Z * 0.6f, 2, L.seed + 13);
        Rgba a = style::regolith(tone, 0.2f);
        float fade = clamp01(Z / 400.0f);
        col = scale_rgb(a, (0.12f + 1.1f * diff) * L.lum);
        col = mix_rgb(col, scale_rgb(style::regolith(0.55f), 0.85f * L.lum), fade * 0.6f);
        hit = true;
      }
      if (!hit && (fy > near_top || fy > far_top)) {
        // Hill faces: a rough surface lit from the left, the nearer range darker.
        bool near = fy > near_top;
        float sx = near ? 0.009f : 0.006f, sy = near ? 0.02f : 0.015f;
        uint32_t sd = L.seed + (near ? 6 : 7);
        auto m = [&](float px, float py) { return fbm(px * sx, py * sy, 4, sd) + 0.6f * ridged(px * sx * 1.7f, py * sy * 1.2f, 3, sd + 1); };
        float dm = (m(fx + 1.5f, fy) - m(fx - 1.5f, fy)) / 3.0f;
        float lit = clamp01(0.55f - dm * 45.0f);
        float top = near ? near_top : far_top;
        float base = near ? 0.46f : 0.54f;
        col = scale_rgb(style::regolith(base + 0.06f * m(fx, fy)), (0.22f + 0.85f * lit) * L.lum * (near ? 0.95f : 0.85f));
        // The crest catches the low sun.
        col = scale_rgb(col, 1.0f + 0.25f * (1 - smoothstep(0, 6, fy - top)));
        hit = true;
      }
      if (hit) {
        col.a = 1;
        c.at(x, y) = col;
      }
    }
}

Canvas scene_sky(const Landscape& L, uint32_t seed, Vec2 earth_at, float earth_r) {
  Canvas c(W, H);
  starry_sky(c, static_cast<int>(L.horizon) + 2, 1400, seed, 0.6f);
  globe(c, earth_at, earth_r, normalize(Vec3{-0.8f, -0.3f, 0.5f}), earth_surface, 1.0f);
  landscape(c, L);
  return c;
}

Canvas pause_screen() {
  Landscape L;
  L.horizon = 470, L.seed = 921;
  Canvas view = scene_sky(L, 922, {1000, 250}, 48);
  Sketch s(W, H, 1);
  // The wall of the control room; the porthole shows the view.
  RRect wall{-30, -30, W + 30.0f, H + 30.0f, 0};
  Finish f;
  f.bevel = 0, f.wear = 0, f.grime = 0, f.seed = 923, f.brushed = 0.1f;
  fill_plate(s, wall, f);
  // Panel seams.
  for (float x : {560.0f, 1230.0f}) s.fill(rect(x, 0, x + 2, H), rgb(0, 0, 0, 0.6f));
  for (float y : {90.0f, 690.0f}) s.fill(rect(0, y, W, y + 2), rgb(0, 0, 0, 0.6f));
  scratches(s, {0, 0, W, H}, 700, 924, 0.08f);
  Vec2 pc{900, 390};
  const float pr = 250;
  Canvas& cv = s.canvas();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float d = length(Vec2{x + 0.5f, y + 0.5f} - pc);
      float k = clamp01(pr - d + 0.5f);
      if (k > 0) cv.at(x, y) = mix(cv.at(x, y), view.at(x, y), k);
    }
  // The ring's shadow on the view and a reflection on the glass.
  s.fill(circle(pc, pr), [=](Vec2 p) {
    float d = (pr - length(p - pc)) / 60.0f;
    return rgb(0, 0, 0, 0.6f * (1 - clamp01(d)));
  });
  s.fill(circle(pc, pr), [=](Vec2 p) {
    float t = dot(p - pc, normalize(Vec2{1, 1})) / pr;
    return rgb(0.7f, 0.8f, 0.9f, 0.05f * std::exp(-std::pow((t + 0.45f) * 5, 2.0f)));
  });
  // Porthole ring with bolts.
  s.fill(subtract(circle(pc, pr + 34), circle(pc, pr)), [=](Vec2 p) {
    Vec2 d = p - pc;
    float r = length(d);
    float t = (r - pr) / 34.0f;
    Vec2 dir = normalize(d);
    float slope = (t < 0.3f ? -1.0f : (t > 0.75f ? 1.0f : 0.0f)) * 0.9f;
    Vec3 n = normalize(Vec3{dir.x * slope, dir.y * slope, 1});
    Rgba a = style::grain(kBrass, p, 0.08f, 925, 1.5f);
    a = scale_rgb(a, 0.85f + 0.15f * gradient_noise(std::atan2(d.y, d.x) * 40, r * 0.2f, 926));
    return style::lit(a, n, style::screen_light(), 1, 1, 0.45f);
  });
  s.fill(subtract(circle(pc, pr + 2), circle(pc, pr - 4)), rgb(0, 0, 0, 0.7f));
  for (int i = 0; i < 16; ++i) {
    float a = i * kPi / 8;
    screw(s, pc + Vec2{std::cos(a), std::sin(a)} * (pr + 17), 5.0f, a * 2.3f);
  }
  // The recess that holds the menu: x 124-492, y 218-664, kept plain.
  RRect recess{104, 200, 512, 684, 12};
  Finish rf;
  rf.albedo = rgb(0.085f, 0.09f, 0.095f), rf.relief = -1, rf.bevel = 5, rf.grime = 0.4f, rf.seed = 927;
  brass_ring(s, recess.inset(-6), 6, 928);
  fill_plate(s, recess, rf);
  // Name plate above it and the warm lamp that lights the wall.
  RRect plate{124, 118, 492, 176, 6};
  Finish pf;
  pf.albedo = rgb(0.16f, 0.14f, 0.12f), pf.bevel = 3, pf.wear = 0.4f, pf.seed = 929;
  fill_plate(s, plate, pf);
  brass_ring(s, plate, 3, 930);
  Lettering l{26, 0.14f, 0.9f};
  letters(s, "HOLLOWMERE", {308 - kit::text_width("HOLLOWMERE", l) * 0.5f, 134}, l, solid(rgb(0.86f, 0.66f, 0.36f)), false);
  for (float x : {136.0f, 480.0f}) rivet(s, {x, 147}, 3);
  lamp(s, {308, 40}, 9, kAmber, true);
  glow(s, {308, 60}, 620, 420, kAmber, 0.2f);
  glow(s, {308, 30}, 90, 50, kAmber, 0.35f);
  for (float x = 20; x < W; x += 40) {
    rivet(s, {x, 80}, 2.6f);
    rivet(s, {x, 700}, 2.6f);
  }
  for (float y = 120; y < 680; y += 40) rivet(s, {548, y}, 2.6f);
  for (int k = 0; k < 4; ++k) lamp(s, {620.0f + k * 26, 110}, 4.5f, k == 3 ? rgb(0.45f, 0.9f, 0.5f) : kAmber, k != 1);
  return s.resolve();
}

// Cracks spreading from an impact point on the visor.
void crack(Sketch& s, Vec2 from, float ang, float len, int depth, Rng& rng) {
  std::vector<Vec2> pts{from};
  Vec2 p = from;
  int steps = 6 + depth * 2;
  for (int i = 0; i < steps; ++i) {
    ang += rng.range(-0.35f, 0.35f);
    p = p + Vec2{std::cos(ang), std::sin(ang)} * (len / steps);
    pts.push_back(p);
  }
  s.fill(stroke(pts, depth > 1 ? 3.2f : 2.0f), rgb(0, 0, 0, 0.45f));
  s.fill(stroke(pts, depth > 1 ? 1.3f : 0.8f), rgb(0.9f, 0.95f, 1.0f, depth > 1 ? 0.75f : 0.5f));
  if (depth > 0)
    for (int b = 0; b < 2; ++b) {
      size_t at = 2 + rng.below(static_cast<int>(pts.size()) - 2);
      crack(s, pts[at], ang + rng.range(-1.0f, 1.0f), len * rng.range(0.3f, 0.55f), depth - 1, rng);
    }
}

Canvas death_screen() {
  Landscape L;
  L.horizon = 380, L.seed = 941, L.lum = 0.55f;
  Canvas view = scene_sky(L, 942, {300, 150}, 40);
  Sketch s(W, H, 1);
  s.canvas() = std::move(view);
  // Cold, dim view through a damaged visor: a red warning glow from the
  // helmet's own lamp, frost creeping in from the rim, spider cracks.
  s.each([](Vec2 p, Rgba& c) {
    float dx = (p.x - 640) / 700, dy = (p.y - 360) / 430;
    float r = std::sqrt(dx * dx + dy * dy);
    float vig = smoothstep(0.55f, 1.15f, r);
    // Frost only near the rim; the noise is not needed elsewhere.
    float frost = r < 0.5f ? 0.0f : smoothstep(0.75f, 1.25f, r + 0.2f * fbm(p.x * 0.008f, p.y * 0.008f, 5, 943));
    float l = luminance(c);
    c = mix_rgb(c, rgb(l * 0.9f, l * 0.95f, l * 1.1f), 0.6f);
    c = scale_rgb(c, 1 - 0.85f * vig);
    if (frost > 0) c = mix_rgb(c, rgb(0.55f, 0.62f, 0.7f), frost * 0.35f * (0.7f + 0.3f * fbm(p.x * 0.05f, p.y * 0.05f, 3, 944)));
    c.r += 0.25f * vig * (0.6f + 0.4f * dy);
    c.g += 0.03f * vig;
  });
  Rng rng(945);
  Vec2 hit{820, 300};
  for (int i = 0; i < 9; ++i) crack(s, hit, i * 2 * kPi / 9 + rng.range(-0.2f, 0.2f), rng.range(220, 520), 2, rng);
  for (int k = 1; k <= 3; ++k) {
    std::vector<Vec2> ring;
    for (int i = 0; i <= 30; ++i) {
      float a = i * 2 * kPi / 30;
      float r = k * 26 * (1 + 0.25f * gradient_noise(a * 3, k * 1.7f, 946));
      ring.push_back(hit + Vec2{std::cos(a), std::sin(a)} * r);
    }
    s.fill(stroke(ring, 1.0f), rgb(0.9f, 0.95f, 1.0f, 0.35f));
  }
  s.fill(circle(hit, 14), radial_gradient(hit, 14, rgb(1, 1, 1, 0.6f), rgb(1, 1, 1, 0)));
  // The helmet's warning lamp reflected in the visor.
  glow(s, {150, 620}, 260, 160, rgb(1.0f, 0.25f, 0.1f), 0.35f);
  glow(s, {1180, 80}, 200, 120, rgb(1.0f, 0.45f, 0.1f), 0.18f);
  return s.resolve();
}

// Meshes for the ending scenes: the base and the return craft.
enum { kWhite, kFoilM, kDarkM, kWindow, kGlassDome, kSolar, kEngine, kMatCount };

std::vector<Material> scene_materials() {
  std::vector<Material> m(kMatCount);
  m[kWhite] = {rgb(0.88f, 0.88f, 0.86f), 0.3f, 30, 0.03f};
  m[kFoilM] = {style::kFoil, 0.8f, 16, 0.15f};
  m[kDarkM] = {rgb(0.3f, 0.31f, 0.33f), 0.4f, 30, 0.03f};
  m[kWindow] = {rgb(0.1f, 0.08f, 0.05f), 0.2f, 30, 0, rgb(1.0f, 0.62f, 0.22f)};
  m[kGlassDome] = {rgb(0.3f, 0.28f, 0.22f), 1.0f, 60, 0, rgb(0.55f, 0.36f, 0.12f)};
  m[kSolar] = {style::kPanel, 0.9f, 60};
  m[kEngine] = {rgb(0.25f, 0.25f, 0.27f), 0.6f, 40};
  return m;
}

Mesh base_mesh() {
  Mesh m;
  m.add(dome({5, 5, 4}, 40, 16, kWhite));
  m.add(dome({2.4f, 2.4f, 2.0f}, 32, 10, kGlassDome).move({0, 0, 3.6f}));
  for (int side = 0; side < 2; ++side) {
    float dir = side ? 1.0f : -1.0f;
    Mesh mod = cylinder(1.8f, 1.8f, 9, 32, kWhite);
    mod.transform(rot_y(kPi / 2), {dir > 0 ? 4.0f : -13.0f, 0, 1.9f});
    m.add(mod);
    for (int k = 0; k < 4; ++k) m.add(box({0.8f, 0.2f, 0.5f}, kWindow).move({dir * (6.5f + k * 1.8f), 1.75f, 2.3f}));
    m.add(box({9, 0.2f, 0.3f}, kFoilM).move({dir * 8.5f, 1.7f, 1.0f}));
  }
  m.add(box({1.4f, 0.3f, 2.0f}, kWindow).move({0, 4.9f, 1.0f}));
  for (int k = 0; k < 6; ++k) {
    float a = kPi * (0.3f + k * 0.08f);
    m.add(box({0.5f, 0.2f, 0.4f}, kWindow).move({std::cos(a) * 4.5f, std::sin(a) * 4.5f, 2.6f}));
  }
  m.add(rod({-16, -2, 0}, {-16, -2, 9}, 0.15f, kDarkM, 8));
  Mesh dish = dome({1.6f, 1.6f, 0.6f}, 24, 6, kWhite);
  dish.transform(rot_y(-2.2f), {-16, -2, 9});
  m.add(dish);
  for (int k = 0; k < 3; ++k) {
    Mesh p = plate(3.5f, 2.2f, 0.08f, kSolar);
    p.transform(rot_x(-1.0f), {19.0f + k * 4.0f, -5, 1.6f});
    m.add(p);
    m.add(rod({19.0f + k * 4.0f, -5, 0}, {19.0f + k * 4.0f, -5, 1.4f}, 0.08f, kDarkM, 6));
  }
  return m;
}

Mesh craft_mesh() {
  Mesh m;
  m.add(cylinder(1.3f, 1.3f, 7, 32, kWhite).move({0, 0, 2}));
  m.add(cylinder(1.3f, 0.2f, 3.2f, 32, kWhite).move({0, 0, 9}));
  m.add(cylinder(1.35f, 1.35f, 0.8f, 32, kFoilM).move({0, 0, 4.5f}));
  m.add(cylinder(1.6f, 1.3f, 2.0f, 32, kDarkM).move({0, 0, 0}));
  m.add(cylinder(0.5f, 0.9f, 1.0f, 20, kEngine).move({0, 0, -1}));
  for (int k = 0; k < 4; ++k) {
    float a = k * kPi / 2 + kPi / 4;
    m.add(box({0.15f, 1.4f, 2.4f}, kDarkM).transform(rot_z(a), {std::cos(a) * 1.6f, std::sin(a) * 1.6f, 1.2f}));
  }
  m.add(box({0.5f, 0.2f, 0.5f}, kWindow).move({0, 1.3f, 8.2f}));
  return m;
}

RenderOptions scene_render_options() {
  RenderOptions o;
  o.sun = normalize(Vec3{-0.85f, 0.25f, 0.38f});
  o.ss = 2;
  o.shadow_opacity = 0.6f;
  o.shade = [](Rgba albedo, Vec3 n, float vis, const Material& mt, Vec3 viewer) {
    return style::lit(albedo, n, normalize(Vec3{-0.85f, 0.25f, 0.38f}), vis, 1.0f, mt.gloss, mt.shininess, viewer);
  };
  return o;
}

Canvas ending_stay() {
  Landscape L;
  L.horizon = 330, L.seed = 961, L.lum = 0.75f;
  Canvas c = scene_sky(L, 962, {360, 130}, 78);
  Sketch s(W, H, 1);
  s.canvas() = std::move(c);
  // Warm light pooling on the ground around the base.
  glow(s, {700, 470}, 520, 110, kAmber, 0.22f);
  Canvas base = render(base_mesh(), scene_materials(), orbit_camera(-0.25f, 0.16f, 21.0f, {700, 290}), W, 380, scene_render_options());
  s.canvas().draw(base, 0, 160);
  for (Vec2 p : {Vec2{700, 392}, Vec2{640, 400}, Vec2{760, 400}}) glow(s, p, 60, 30, kAmber, 0.18f);
  // Two of the crew, seen from behind, look up at the Earth; Mak-o waits
  // beside them.
  auto figure = [&](Vec2 feet, float k) {
    Rgba suit = rgb(0.84f, 0.84f, 0.82f);
    auto limb = [&](Vec2 a, Vec2 b, float r, float shade) {
      s.fill(capsule(a, b, r), style::cylinder(a, b, r, scale_rgb(suit, shade)));
    };
    s.fill(ellipse(feet + Vec2{18 * k, 0}, 22 * k, 2.6f * k), rgb(0, 0, 0, 0.45f));
    limb(feet + Vec2{-3.2f * k, -1}, feet + Vec2{-2.8f * k, -15 * k}, 2.6f * k, 1.0f);
    limb(feet + Vec2{3.2f * k, -1}, feet + Vec2{2.8f * k, -15 * k}, 2.6f * k, 0.85f);
    limb(feet + Vec2{-7 * k, -27 * k}, feet + Vec2{-8.5f * k, -16 * k}, 2.2f * k, 1.0f);
    limb(feet + Vec2{7 * k, -27 * k}, feet + Vec2{8.5f * k, -16 * k}, 2.2f * k, 0.85f);
    s.fill(ellipse(feet + Vec2{0, -22 * k}, 7.5f * k, 9.5f * k), style::sphere(feet + Vec2{0, -22 * k}, 7.5f * k, 9.5f * k, suit));
    Vec2 hc = feet + Vec2{-0.8f * k, -35.5f * k};
    s.fill(circle(hc, 5.3f * k), style::sphere(hc, 5.3f * k, 5.3f * k, suit, 0.5f));
    // The life-support pack covers the back.
    s.fill(rect(feet.x - 5.8f * k, feet.y - 32 * k, feet.x + 5.8f * k, feet.y - 16.5f * k, 1.6f * k),
           style::flat({-0.1f, -0.2f, 1}, rgb(0.74f, 0.74f, 0.73f), 0.2f));
    s.fill(rect(feet.x - 4 * k, feet.y - 30 * k, feet.x + 4 * k, feet.y - 28.6f * k, 0.5f * k), style::kDarkMetal);
    glow(s, feet + Vec2{3 * k, -25 * k}, 4 * k, kAmber, 0.6f);
    s.fill(circle(feet + Vec2{3 * k, -25 * k}, 0.8f * k), rgb(1, 0.85f, 0.5f));
  };
  figure({300, 600}, 2.2f);
  figure({345, 606}, 2.0f);
  std::vector<Material> rover_mats;
  Mesh rover = rover_model(rover_mats);
  Canvas small = render(rover, rover_mats, orbit_camera(2.4f, 0.16f, 34.0f, {110, 100}), 220, 140, scene_render_options());
  s.canvas().draw(small, 410 - 110, 612 - 100);
  return s.resolve();
}

Canvas ending_departure() {
  Landscape L;
  L.horizon = 520, L.seed = 971;
  Canvas c = scene_sky(L, 972, {1010, 170}, 110);
  Sketch s(W, H, 1);
  s.canvas() = std::move(c);
  // The base far behind, a few lights.
  Canvas base = render(base_mesh(), scene_materials(), orbit_camera(-0.4f, 0.1f, 6.0f, {180, 95}), 360, 130, scene_render_options());
  s.canvas().draw(base, 120, 450);
  // Dust thrown up by the launch, lit by the flame.
  Vec2 pad{700, 610};
  for (int i = 0; i < 40; ++i) {
    float t = i / 39.0f;
    Vec2 p = pad + Vec2{(t - 0.5f) * 760, -8 - 30 * std::sin(t * kPi) * kit::jitter(973, i, 0.5f, 1.0f)};
    float r = kit::jitter(974, i, 30, 60);
    s.fill(ellipse(p, r * 1.6f, r * 0.5f), radial_gradient(p, r * 1.6f, rgb(0.7f, 0.6f, 0.5f, 0.16f), rgb(0.6f, 0.55f, 0.5f, 0)));
  }
  glow(s, pad, 420, 90, kAmber, 0.4f);
  // The craft climbing towards the Earth: a trail of exhaust from the pad,
  // a short bright flame at the nozzle.
  Vec2 craft{760, 280};
  Vec2 axis = normalize(Vec2{0.22f, -1});
  Vec2 tail = craft - axis * 64;
  const Vec2 from{690, 598}, bend{700, 430};
  std::vector<Vec2> trail;
  std::vector<float> widths;
  for (int i = 0; i <= 40; ++i) {
    float t = i / 40.0f;
    Vec2 p = lerp(lerp(from, bend, t), lerp(bend, tail, t), t);
    trail.push_back(p);
    widths.push_back(lerpf(70, 10, std::sqrt(t)));
  }
  s.fill(stroke(trail, widths), [=](Vec2 p) {
    // Soft edges: fade with the distance from the trail's middle.
    float best = 1e9f, half = 1;
    for (size_t i = 0; i + 1 < trail.size(); ++i) {
      float u;
      float d = segment_distance(p, trail[i], trail[i + 1], &u);
      if (d < best) best = d, half = 0.5f * lerpf(widths[i], widths[i + 1], u);
    }
    float soft = 1 - std::pow(clamp01(best / half), 2.0f);
    float t = clamp01((from.y - p.y) / (from.y - tail.y));
    float billow = 0.5f + 0.5f * fbm(p.x * 0.03f, p.y * 0.03f, 4, 975);
    Rgba c = mix_rgb(rgb(0.95f, 0.7f, 0.45f), rgb(0.78f, 0.76f, 0.74f), smoothstep(0.0f, 0.25f, t));
    c = mix_rgb(c, rgb(1.0f, 0.75f, 0.4f), smoothstep(0.85f, 1.0f, t));
    return with_alpha(c, (0.25f + 0.35f * billow) * (1 - 0.4f * t) * soft);
  });
  Vec2 flame_end = tail - axis * 90;
  s.fill(capsule(tail, flame_end, 9, 1), [=](Vec2 p) {
    float t = clamp01(dot(p - tail, flame_end - tail) / dot(flame_end - tail, flame_end - tail));
    return with_alpha(mix_rgb(rgb(1, 0.98f, 0.9f), rgb(1.0f, 0.55f, 0.15f), t), 0.95f * (1 - t));
  });
  glow(s, tail, 140, kAmber, 0.5f);
  Camera cam = orbit_camera(0.0f, 0.05f, 9.0f, {120, 175});
  Canvas ship = render(craft_mesh(), scene_materials(), cam, 240, 240, [] {
    RenderOptions o = scene_render_options();
    o.ground_shadow = false;
    return o;
  }());
  // The mesh is drawn upright around (0, 0); place and tilt it by resampling.
  Canvas tilted(240, 240);
  float ang = std::atan2(axis.x, -axis.y);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 240; ++x) {
      Vec2 q = rotate(Vec2{x - 120.0f, y - 120.0f}, -ang) + Vec2{120, 120};
      int sx = static_cast<int>(std::floor(q.x)), sy = static_cast<int>(std::floor(q.y));
      if (sx >= 0 && sy >= 0 && sx < 239 && sy < 239) {
        float fx = q.x - sx, fy = q.y - sy;
        Rgba a = mix(ship.at(sx, sy), ship.at(sx + 1, sy), fx), b = mix(ship.at(sx, sy + 1), ship.at(sx + 1, sy + 1), fx);
        tilted.at(x, y) = mix(a, b, fy);
      }
    }
  s.canvas().draw(tilted, static_cast<int>(craft.x) - 120, static_cast<int>(craft.y) - 120);
  return s.resolve();
}

// The program's icon for desktop menus: the loading picture's Moon and
// Earth in a rounded tile, legible at 48 pixels and still sharp at 256.
Canvas app_icon() {
  constexpr int S = 256;
  Canvas c(S, S, rgb(0.02f, 0.025f, 0.05f));
  starry_sky(c, S, 70, 911);
  globe(c, {190, 62}, 30, normalize(Vec3{-0.75f, -0.35f, 0.45f}), earth_surface, 1.0f);
  globe(c, {40, 330}, 230, normalize(Vec3{-0.5f, -0.82f, 0.05f}), moon_surface);
  // The tile's rounded corners: coverage of the rounded square as alpha.
  Sketch mask(S, S, 4);
  mask.fill(rect(4, 4, S - 4, S - 4, 44), rgb(1, 1, 1));
  const Canvas cover = mask.resolve();
  for (int y = 0; y < S; ++y)
    for (int x = 0; x < S; ++x) c.at(x, y).a *= cover.at(x, y).a;
  return c;
}

}  // namespace

Artworks paint_loading() {
  Artworks out;
  out.push_back({"loading/space.png", space(), true});
  out.push_back({"loading/earth.png", earth_layer()});
  out.push_back({"loading/moon.png", moon_layer()});
  out.push_back({"loading/top_bar.png", closing_bar(true)});
  out.push_back({"loading/bottom_bar.png", closing_bar(false)});
  out.push_back({"icons/hollowmere.png", app_icon(), false, true});
  return out;
}

Artworks paint_screens() {
  Artworks out;
  out.push_back({"interface/pause.png", pause_screen(), true});
  out.push_back({"interface/death.png", death_screen(), true});
  out.push_back({"ending_stay.png", ending_stay(), true});
  out.push_back({"ending_departure.png", ending_departure(), true});
  return out;
}

}  // namespace art
