// Small things in the world: the waypoint beacon (lamp lit and dark) and
// the wreckage. Both are meshes under the common sun with soft shadows.

#include <cmath>

#include "art/artwork.hpp"
#include "art/style.hpp"
#include "raster/effects.hpp"
#include "raster/mesh.hpp"
#include "raster/sketch.hpp"

namespace art {

namespace {

enum { kBody, kFrameMat, kLens, kFoilMat, kPanelMat, kOrange, kCount };

std::vector<Material> beacon_materials(bool on) {
  std::vector<Material> m(kCount);
  m[kBody] = {rgb(0.88f, 0.88f, 0.86f), 0.4f, 40, 0.04f};
  m[kFrameMat] = {rgb(0.32f, 0.33f, 0.35f), 0.5f, 30, 0.03f};
  m[kLens] = on ? Material{rgb(1.0f, 0.85f, 0.5f), 0.6f, 60, 0, rgb(0.95f, 0.62f, 0.18f)} : Material{rgb(0.25f, 0.10f, 0.06f), 0.9f, 80};
  m[kFoilMat] = {style::kFoil, 0.8f, 18, 0.1f};
  m[kPanelMat] = {style::kPanel, 0.9f, 60};
  m[kOrange] = {rgb(0.85f, 0.42f, 0.12f), 0.3f, 30, 0.03f};
  return m;
}

// The beacon stands on a tripod; its foot is at the middle of the picture,
// where the game puts the beacon's position.
Canvas beacon(bool on) {
  const int w = 160, h = 160;
  const float ppm = 60.0f;  // drawn large so the small mast reads at a glance
  Mesh m;
  for (int i = 0; i < 3; ++i) {
    float a = 0.5f + i * 2 * kPi / 3;
    Vec3 foot{std::cos(a) * 0.42f, std::sin(a) * 0.42f, 0};
    m.add(rod(foot, {0, 0, 0.55f}, 0.03f, kFrameMat, 8));
  }
  m.add(cylinder(0.09f, 0.09f, 0.25f, 16, kFoilMat).move({0, 0, 0.45f}));
  m.add(rod({0, 0, 0.5f}, {0, 0, 1.75f}, 0.035f, kBody, 10, false));
  for (float z : {1.0f, 1.3f}) m.add(cylinder(0.045f, 0.045f, 0.08f, 12, kOrange).move({0, 0, z}));
  m.add(cylinder(0.1f, 0.1f, 0.08f, 20, kFrameMat).move({0, 0, 1.75f}));
  m.add(cylinder(0.085f, 0.085f, 0.2f, 20, kLens, false).move({0, 0, 1.83f}));
  m.add(dome({0.1f, 0.1f, 0.07f}, 20, 5, kFrameMat).move({0, 0, 2.03f}));
  m.add(rod({0, 0, 2.08f}, {0, 0, 2.3f}, 0.01f, kFrameMat, 6));
  // A little solar flag on the mast.
  Mesh flag = plate(0.3f, 0.2f, 0.015f, kPanelMat);
  flag.transform(aim_z(Vec3{-0.45f, -0.28f, 0.85f}), {0.16f, 0.05f, 1.4f});
  m.add(flag);
  m.add(rod({0.02f, 0, 1.4f}, {0.12f, 0.04f, 1.4f}, 0.012f, kFrameMat, 6));
  RenderOptions opt = style::mesh_options(4);
  opt.shadow_opacity = 0.5f;
  Canvas img = render(m, beacon_materials(on), angled_camera(ppm, {w * 0.5f, h * 0.5f}), w, h, opt);
  if (on) {
    // The lamp's glow and the pool of light it throws on the ground.
    const Vec2 lamp{w * 0.5f, h * 0.5f - (1.93f * 0.527f) * ppm};
    Sketch glow(w, h, 1);
    glow.fill(ellipse({w * 0.5f, h * 0.5f}, 40, 20), radial_gradient({w * 0.5f, h * 0.5f}, 40, rgb(1.0f, 0.7f, 0.3f, 0.22f), rgb(1.0f, 0.7f, 0.3f, 0.0f)));
    glow.fill(circle(lamp, 16), radial_gradient(lamp, 16, rgb(1.0f, 0.8f, 0.45f, 0.75f), rgb(1.0f, 0.6f, 0.2f, 0.0f)));
    Canvas g = glow.resolve();
    img.draw(g, 0, 0, Blend::Behind);
    Canvas core(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float d = length(Vec2{x + 0.5f - lamp.x, y + 0.5f - lamp.y});
        float k = std::exp(-d * d / 18.0f) * 0.7f;
        core.at(x, y) = rgb(1.0f, 0.85f, 0.55f, k);
      }
    img.draw(core, 0, 0, Blend::Over);
  }
  return img;
}

enum { kHullD, kScorch, kTruss, kFoilD, kPanelD, kDebrisCount };

// Wreckage of a small lander: a split tank, a bent truss, a broken solar
// panel and scattered plates. Solid metal is opaque; shadows stay below
// half opacity so they never block the player.
Canvas debris() {
  const int w = 200, h = 150;
  const float ppm = 56.0f;
  std::vector<Material> mats(kDebrisCount);
  mats[kHullD] = {rgb(0.78f, 0.78f, 0.77f), 0.4f, 40, 0.08f};
  mats[kHullD].pattern = [](Vec3 p, Vec3, Rgba b) {
    // Scorch marks and dust on the crumpled skin.
    float s = value_noise(p.x * 3, p.y * 3 + p.z * 2, 95);
    return mix(b, rgb(0.25f, 0.23f, 0.22f), smoothstep(0.55f, 0.85f, s) * 0.8f);
  };
  mats[kScorch] = {rgb(0.22f, 0.21f, 0.21f), 0.2f, 20, 0.1f};
  mats[kTruss] = {rgb(0.40f, 0.41f, 0.43f), 0.5f, 30, 0.05f};
  mats[kFoilD] = {style::kFoil, 0.8f, 16, 0.25f};
  mats[kPanelD] = {style::kPanel, 0.9f, 60};
  Mesh m;
  m.add(cylinder(0.42f, 0.36f, 1.3f, 20, kHullD).transform(rot_y(1.45f) * rot_x(0.15f), {-0.9f, -0.2f, 0.35f}));
  m.add(cylinder(0.40f, 0.20f, 0.5f, 20, kScorch).transform(rot_y(-1.6f) * rot_z(0.3f), {-0.95f, -0.15f, 0.37f}));
  m.add(box({0.9f, 0.7f, 0.06f}, kFoilD).transform(rot_x(0.35f) * rot_z(0.4f), {0.45f, 0.15f, 0.2f}));
  Mesh panel = plate(1.1f, 0.6f, 0.04f, kPanelD);
  panel.transform(rot_y(0.5f) * rot_z(-0.5f), {0.95f, -0.45f, 0.3f});
  m.add(panel);
  m.add(rod({-0.2f, -0.6f, 0.05f}, {0.5f, -0.9f, 0.5f}, 0.04f, kTruss, 8));
  m.add(rod({0.5f, -0.9f, 0.5f}, {1.1f, -0.7f, 0.1f}, 0.04f, kTruss, 8));
  m.add(rod({-0.2f, -0.6f, 0.05f}, {0.4f, -0.4f, 0.05f}, 0.035f, kTruss, 8));
  m.add(box({0.35f, 0.3f, 0.08f}, kHullD).transform(rot_z(0.7f) * rot_x(0.2f), {1.45f, 0.35f, 0.05f}));
  m.add(box({0.25f, 0.2f, 0.06f}, kFoilD).transform(rot_z(-0.4f), {-1.55f, 0.5f, 0.04f}));
  m.add(box({0.3f, 0.22f, 0.07f}, kScorch).transform(rot_z(1.1f), {0.1f, 0.65f, 0.04f}));
  RenderOptions opt = style::mesh_options(4);
  opt.shadow_opacity = 0.42f;
  Canvas img = render(m, mats, angled_camera(ppm, {w * 0.5f, h * 0.6f}), w, h, opt);
  // Soft dust kicked up around the crash, never solid.
  Sketch dust(w, h, 1);
  dust.fill(ellipse({w * 0.5f, h * 0.62f}, 90, 40), [&](Vec2 p) {
    float n = 0.5f + 0.5f * fbm(p.x * 0.05f, p.y * 0.08f, 3, 96);
    float r = length(Vec2{(p.x - w * 0.5f) / 90, (p.y - h * 0.62f) / 40});
    return with_alpha(style::regolith(0.62f, 0.2f), clamp01((1 - r) * 1.4f) * 0.35f * n);
  });
  img.draw(dust.resolve(), 0, 0, Blend::Behind);
  // Only the metal may be solid.
  for (Rgba& p : img.pixels())
    if (p.a > 0.49f && p.a < 0.9f) p.a = 0.49f;
  return img;
}

}  // namespace

Artworks paint_small_objects() {
  return artworks(Artwork{"world_objects/beacons/waypoint_beacon_with_sh_on.png", beacon(true)},
          Artwork{"world_objects/beacons/waypoint_beacon_with_sh_off.png", beacon(false)},
          Artwork{"world_objects/debris.png", debris()});
}

}  // namespace art
