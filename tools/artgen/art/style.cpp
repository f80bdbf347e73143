/*
 * Turns surface colours and normals into shaded colours, with one lighting formula behind meshes,
 * terrain and flat shapes. Meshes and terrain use the light in world axes and upright shapes use
 * it in picture axes, so a normal must be paired with the light of its own axes. The paint
 * factories return closures that copy their arguments; at each pixel these apply optional grain to
 * the albedo, then light it with full visibility and no occlusion.
 */
#include "art/style.hpp"

#include <cmath>

namespace art::style {

Vec3 sun() { return normalize(Vec3{-0.55f, -0.32f, 0.78f}); }
Vec3 screen_light() { return normalize(Vec3{-0.62f, -0.62f, 0.55f}); }

Vec3 world_viewer() { return normalize(Vec3{0, 0.527f, 0.85f}); }

Rgba lit(Rgba albedo, Vec3 n, Vec3 light, float vis, float ao, float gloss, float shininess, Vec3 viewer) {
  float diff = std::max(0.0f, dot(n, light)) * vis;
  // Ambient light from the lit ground and the Earth: weak and a bit cool.
  const Rgba amb{0.26f, 0.27f, 0.30f, 1};
  float k = 1.05f * diff;
  Rgba out{albedo.r * (amb.r * ao + k), albedo.g * (amb.g * ao + k), albedo.b * (amb.b * ao + k), albedo.a};
  if (gloss > 0) {
    Vec3 h = normalize(light + viewer);
    float s = std::pow(std::max(0.0f, dot(n, h)), shininess) * gloss * vis;
    out.r += s, out.g += s, out.b += s * 0.97f;
  }
  return out;
}

RenderOptions mesh_options(int ss) {
  RenderOptions o;
  o.sun = sun();
  o.ss = ss;
  o.shade = [](Rgba albedo, Vec3 n, float vis, const Material& m, Vec3 viewer) {
    return lit(albedo, n, sun(), vis, 1.0f, m.gloss, m.shininess, viewer);
  };
  return o;
}

Rgba regolith(float tone, float warmth) {
  Rgba dark = rgb(0.20f, 0.20f, 0.205f), light = rgb(0.66f, 0.65f, 0.62f);
  Rgba c = mix(dark, light, clamp01(tone));
  c.r += 0.018f * warmth, c.b -= 0.018f * warmth;
  return c;
}

Rgba grain(Rgba c, Vec2 p, float amount, uint32_t seed, float scale) {
  float n = 0.6f * gradient_noise(p.x * 0.35f / scale, p.y * 0.35f / scale, seed) +
            0.4f * (unit(hash2(static_cast<int>(std::floor(p.x / scale)), static_cast<int>(std::floor(p.y / scale)), seed)) - 0.5f) * 2;
  return scale_rgb(c, 1.0f + amount * n);
}

Paint sphere(Vec2 c, float rx, float ry, Rgba albedo, float gloss, float grain_amount, uint32_t seed) {
  return [=](Vec2 p) {
    float nx = (p.x - c.x) / rx, ny = (p.y - c.y) / ry;
    // Clamping keeps the square root real for pixels outside the ellipse, and the extra 0.05 keeps
    // the normal leaning slightly towards the viewer at the rim.
    float r2 = std::min(nx * nx + ny * ny, 1.0f);
    Vec3 n = normalize(Vec3{nx, ny, std::sqrt(1.0f - r2) + 0.05f});
    Rgba a = grain_amount > 0 ? grain(albedo, p, grain_amount, seed) : albedo;
    return lit(a, n, screen_light(), 1, 1, gloss);
  };
}

Paint cylinder(Vec2 a, Vec2 b, float r, Rgba albedo, float gloss, float grain_amount, uint32_t seed) {
  Vec2 axis = normalize(b - a), side = perp(axis);
  return [=](Vec2 p) {
    float t = std::clamp(dot(p - a, side) / r, -1.0f, 1.0f);
    Vec3 n = normalize(Vec3{side.x * t, side.y * t, std::sqrt(1.0f - t * t) + 0.05f});
    Rgba c = grain_amount > 0 ? grain(albedo, p, grain_amount, seed) : albedo;
    return lit(c, n, screen_light(), 1, 1, gloss);
  };
}

Paint flat(Vec3 normal, Rgba albedo, float gloss, float grain_amount, uint32_t seed) {
  Vec3 n = normalize(normal);
  return [=](Vec2 p) {
    Rgba c = grain_amount > 0 ? grain(albedo, p, grain_amount, seed) : albedo;
    return lit(c, n, screen_light(), 1, 1, gloss);
  };
}

}  // namespace art::style
