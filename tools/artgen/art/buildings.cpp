// Buildings: the crew's home base, the abandoned far building and the
// research station, modelled as simple meshes and drawn in the angled view
// at the game's scale (40 px per metre) under the common sun. The bases are
// 1440 px wide with their anchor (the base's position) at 50 % / 80 %; the
// station is 320 px wide with its anchor at 50 % / 86 %.

#include <cmath>

#include "art/artwork.hpp"
#include "art/style.hpp"
#include "raster/mesh.hpp"

namespace art {

namespace {

constexpr float kPpm = 40.0f;

enum Mat { kHull, kHullDark, kFrame, kFoil, kSolar, kGlass, kRadiator, kDust, kLampMat, kRust, kMatCount };

float frac(float v) { return v - std::floor(v); }

// Panel seams every `step` metres along x and z.
Rgba seams(Vec3 p, Rgba base, float step) {
  float a = std::min(frac(p.x / step), 1 - frac(p.x / step));
  float b = std::min(frac((p.z + p.y * 0.3f) / (step * 0.7f)), 1 - frac((p.z + p.y * 0.3f) / (step * 0.7f)));
  float line = std::min(a, b);
  return scale_rgb(base, line < 0.025f ? 0.78f : 1.0f);
}

std::vector<Material> palette(bool abandoned) {
  std::vector<Material> m(kMatCount);
  m[kHull] = {abandoned ? rgb(0.62f, 0.61f, 0.58f) : rgb(0.90f, 0.90f, 0.88f), 0.35f, 40, 0.06f};
  m[kHull].pattern = [](Vec3 p, Vec3, Rgba b) { return seams(p, b, 1.6f); };
  m[kHullDark] = {rgb(0.55f, 0.57f, 0.60f), 0.3f, 40, 0.05f};
  m[kFrame] = {rgb(0.30f, 0.31f, 0.33f), 0.5f, 30, 0.04f};
  m[kFoil] = {style::kFoil, 0.8f, 18, 0.15f};
  m[kFoil].pattern = [](Vec3 p, Vec3, Rgba b) { return scale_rgb(b, 0.85f + 0.3f * value_noise(p.x * 6 + p.z * 3, p.y * 6, 91)); };
  m[kSolar] = {style::kPanel, 0.9f, 60, 0.0f};
  m[kGlass] = {rgb(0.08f, 0.09f, 0.11f), 0.9f, 80, 0.0f};
  m[kRadiator] = {rgb(0.95f, 0.95f, 0.96f), 0.2f, 20, 0.03f};
  m[kRadiator].pattern = [](Vec3 p, Vec3, Rgba b) { return scale_rgb(b, frac((p.x + p.y) * 4) < 0.12f ? 0.85f : 1.0f); };
  m[kDust] = {style::regolith(0.5f, 0.2f), 0.0f, 10, 0.12f};
  m[kLampMat] = {rgb(0.9f, 0.9f, 0.85f), 0.2f, 20, 0.0f};
  m[kRust] = {rgb(0.46f, 0.43f, 0.40f), 0.1f, 20, 0.15f};
  return m;
}

// A horizontal module with rounded ends along the x axis, standing on legs.
void module_x(Mesh& m, float x0, float x1, float y, float r, float lift, int mat) {
  m.add(rod({x0, y, lift + r}, {x1, y, lift + r}, r, mat, 28));
  for (float x = x0 + 0.6f; x <= x1 - 0.5f; x += std::max(1.2f, (x1 - x0 - 1.2f) / 3))
    for (float s : {-0.6f, 0.6f}) m.add(rod({x, y + s * r, 0}, {x, y + s * r * 0.5f, lift + 0.3f}, 0.07f, kFrame, 6, false));
}

void module_y(Mesh& m, float y0, float y1, float x, float r, float lift, int mat) {
  m.add(rod({x, y0, lift + r}, {x, y1, lift + r}, r, mat, 28));
  for (float y = y0 + 0.6f; y <= y1 - 0.5f; y += std::max(1.2f, (y1 - y0 - 1.2f) / 3))
    for (float s : {-0.6f, 0.6f}) m.add(rod({x + s * r, y, 0}, {x + s * r * 0.5f, y, lift + 0.3f}, 0.07f, kFrame, 6, false));
}

// A solar wing on a mast, turned towards the sun.
void solar_wing(Mesh& m, Vec3 foot, float w, float d, float mast, bool fallen = false) {
  m.add(rod(foot, foot + Vec3{0, 0, mast}, 0.09f, kFrame, 8, false));
  Mesh panel = plate(w, d, 0.05f, kSolar);
  Mat3 face = fallen ? rot_x(1.2f) * rot_z(0.4f) : aim_z(Vec3{-0.45f, -0.28f, 0.85f});
  panel.transform(face, foot + Vec3{0, 0, mast});
  m.add(panel);
  Mesh rim = box({w + 0.1f, 0.08f, 0.08f}, kFrame);
  rim.transform(face, foot + Vec3{0, 0, mast} + face * Vec3{0, d * 0.5f, 0});
  m.add(rim);
}

Rgba solar_cells(Vec3 p, Rgba b) {
  float u = frac(p.x * 2.4f + p.z * 0.3f), v = frac(p.y * 2.4f - p.z * 1.6f);
  return (u < 0.06f || v < 0.06f) ? rgb(0.55f, 0.58f, 0.65f) : mix(b, rgb(0.16f, 0.24f, 0.45f), 0.3f * v);
}

// Windows: a row of small panes along the sunward-facing upper side of an
// east-west module; 1 inside a pane.
float window_mask(Vec3 p, float y, float zc, float x0, float x1, float spacing) {
  if (p.x < x0 || p.x > x1) return 0;
  float along = frac((p.x - x0) / spacing);
  // Angle around the module axis, 0 at the top, positive towards the south.
  float ang = std::atan2(p.y - y, p.z - zc);
  return (along > 0.3f && along < 0.62f && ang > 0.55f && ang < 0.95f) ? 1.0f : 0.0f;
}

Canvas home_base() {
  std::vector<Material> mats = palette(false);
  mats[kSolar].pattern = [](Vec3 p, Vec3, Rgba b) { return solar_cells(p, b); };
  Mesh m;
  // Hub: a squat cylinder with a dome, the heart of the base.
  m.add(cylinder(3.2f, 3.2f, 2.6f, 48, kHull).move({0, -1.2f, 0}));
  m.add(dome({3.2f, 3.2f, 1.8f}, 48, 12, kHull).move({0, -1.2f, 2.6f}));
  m.add(cylinder(0.5f, 0.4f, 0.5f, 16, kFrame).move({0, -1.2f, 4.3f}));
  // Habitat modules east and west, a laboratory to the north.
  module_x(m, -12.5f, -3.0f, -1.0f, 1.7f, 0.4f, kHull);
  module_x(m, 3.0f, 11.5f, -1.6f, 1.7f, 0.4f, kHull);
  module_y(m, -13.0f, -4.0f, 1.0f, 1.5f, 0.4f, kHullDark);
  // Airlock and porch on the south side, where the crew walks out.
  m.add(box({2.2f, 2.0f, 2.4f}, kHull, 0.15f).move({0, 2.6f, 1.2f}));
  m.add(box({1.0f, 0.1f, 1.8f}, kFrame).move({0, 3.62f, 0.95f}));
  m.add(box({2.6f, 1.6f, 0.12f}, kFrame).move({0, 4.3f, 0.06f}));
  // Foil-wrapped store and the fuel spheres behind.
  m.add(box({3.0f, 2.4f, 1.6f}, kFoil, 0.1f).move({-7.5f, -7.5f, 0.8f}));
  for (int i = 0; i < 3; ++i) m.add(ellipsoid({0.9f, 0.9f, 0.9f}, 24, 12, kHullDark).move({7.0f + i * 2.0f, -8.5f, 1.1f}));
  m.add(box({6.6f, 0.2f, 0.2f}, kFrame).move({9.0f, -8.5f, 0.2f}));
  // Radiators standing edge-on to the sun.
  for (int i = 0; i < 3; ++i) m.add(box({0.1f, 2.6f, 1.8f}, kRadiator).transform(rot_z(0.5f), {-14.5f + i * 1.1f, -5.0f, 1.2f}));
  // Antenna mast with a dish looking up at the Earth.
  m.add(rod({-9.5f, -12.5f, 0}, {-9.5f, -12.5f, 7.5f}, 0.12f, kFrame, 8, false));
  m.add(dome({1.3f, 1.3f, 0.45f}, 32, 8, kHullDark).transform(rot_x(2.4f) * rot_z(0.3f), {-9.5f, -12.3f, 8.2f}));
  m.add(rod({-9.5f, -12.4f, 8.0f}, {-9.4f, -11.6f, 9.0f}, 0.05f, kFrame, 6));
  // Solar farm to the east and west.
  for (int i = 0; i < 4; ++i) solar_wing(m, {13.5f + (i % 2) * 2.6f, -6.5f + (i / 2) * 3.6f, 0}, 2.4f, 1.5f, 1.6f);
  for (int i = 0; i < 2; ++i) solar_wing(m, {-16.0f + i * 2.6f, 1.5f, 0}, 2.4f, 1.5f, 1.6f);
  // Lamp posts by the airlock.
  for (float x : {-1.8f, 1.8f}) {
    m.add(rod({x, 4.8f, 0}, {x, 4.8f, 2.2f}, 0.06f, kFrame, 6, false));
    m.add(ellipsoid({0.18f, 0.18f, 0.12f}, 12, 6, kLampMat).move({x, 4.8f, 2.3f}));
  }
  mats[kLampMat].emissive = rgb(0.9f, 0.7f, 0.4f);
  // Lit windows: dark panes with warm light behind them.
  auto windows = [](Vec3 p) {
    return std::max(window_mask(p, -1.0f, 2.1f, -11.5f, -3.5f, 1.4f), window_mask(p, -1.6f, 2.1f, 3.6f, 11.0f, 1.4f));
  };
  mats[kHull].pattern = [windows](Vec3 p, Vec3, Rgba b) { return windows(p) > 0 ? rgb(0.08f, 0.08f, 0.1f) : seams(p, b, 1.6f); };
  mats[kHull].glow = [windows](Vec3 p) { return scale_rgb(rgb(0.95f, 0.68f, 0.32f), 0.75f * windows(p)); };
  // Docking collars where the modules meet the hub.
  for (float x : {-3.3f, 3.3f}) {
    Mesh collar = cylinder(1.85f, 1.85f, 0.35f, 32, kFrame);
    collar.transform(rot_y(kPi / 2), {x - 0.17f, x < 0 ? -1.0f : -1.6f, 0.4f + 1.7f});
    m.add(collar);
  }
  {
    Mesh collar = cylinder(1.65f, 1.65f, 0.35f, 32, kFrame);
    collar.transform(rot_x(kPi / 2), {1.0f, -4.1f, 0.4f + 1.5f});
    m.add(collar);
  }
  const int w = 1440, h = 900;
  RenderOptions opt = style::mesh_options(2);
  opt.shadow_blur = 2.5f;
  return render(m, mats, angled_camera(kPpm, {w * 0.5f, h * 0.8f}), w, h, opt);
}

Canvas abandoned_base() {
  std::vector<Material> mats = palette(true);
  mats[kSolar].albedo = rgb(0.12f, 0.14f, 0.20f);
  mats[kSolar].pattern = [](Vec3 p, Vec3, Rgba b) {
    // Cracked, dust-caked cells.
    Rgba c = solar_cells(p, b);
    float dust = smoothstep(0.2f, 0.8f, value_noise(p.x * 1.5f, p.y * 1.5f + p.z, 92));
    return mix(c, style::regolith(0.45f), dust * 0.7f);
  };
  mats[kHull].pattern = [](Vec3 p, Vec3 n, Rgba b) {
    // Dust caked on the lower hull and on every upward face, streaks below.
    Rgba c = seams(p, b, 1.6f);
    float dust = clamp01(0.8f - p.z * 0.35f + 0.5f * value_noise(p.x * 2, p.y * 2 + p.z * 3, 93)) * 0.7f + std::max(0.0f, n.z) * 0.3f;
    return mix(c, style::regolith(0.42f, 0.3f), clamp01(dust));
  };
  mats[kHullDark].pattern = mats[kHull].pattern;
  mats[kHullDark].albedo = rgb(0.50f, 0.50f, 0.49f);
  mats[kDust].pattern = [](Vec3 p, Vec3, Rgba b) { return scale_rgb(b, 0.92f + 0.16f * value_noise(p.x * 3, p.y * 3, 94)); };
  Mesh m;
  // An old square block with a sagging, dust-covered roof and a collapsed wing.
  m.add(box({9.0f, 6.0f, 3.6f}, kHull, 0.05f).move({-1.0f, -4.0f, 1.8f}));
  m.add(box({9.4f, 6.4f, 0.3f}, kHullDark).transform(rot_y(0.05f) * rot_x(-0.04f), {-1.0f, -4.0f, 3.75f}));
  m.add(box({2.0f, 1.6f, 1.0f}, kFrame).move({-3.0f, -5.0f, 4.3f}));
  m.add(box({5.0f, 4.2f, 2.2f}, kHull, 0.05f).transform(rot_y(-0.18f) * rot_z(0.1f), {6.5f, -3.2f, 0.7f}));
  m.add(box({4.0f, 4.0f, 0.25f}, kHullDark).transform(rot_y(-0.45f) * rot_x(0.2f), {7.2f, -3.0f, 1.5f}));
  // A storage silo with a gantry beside it.
  m.add(cylinder(1.7f, 1.7f, 5.5f, 32, kHull).move({4.5f, -11.0f, 0}));
  m.add(dome({1.7f, 1.7f, 0.7f}, 32, 8, kHullDark).transform(rot_y(0.12f), {4.5f, -11.0f, 5.5f}));
  for (float x : {7.0f, 9.0f})
    for (float y : {-12.0f, -10.0f}) m.add(rod({x, y, 0}, {x, y, 4.5f}, 0.08f, kRust, 6, false));
  for (float z : {1.5f, 3.0f, 4.5f}) {
    m.add(rod({7.0f, -12.0f, z}, {9.0f, -12.0f, z}, 0.06f, kRust, 6));
    m.add(rod({7.0f, -10.0f, z}, {9.0f, -10.0f, z}, 0.06f, kRust, 6));
    m.add(rod({7.0f, -12.0f, z}, {7.0f, -10.0f, z}, 0.06f, kRust, 6));
  }
  m.add(rod({8.0f, -11.0f, 4.5f}, {12.0f, -9.0f, 5.2f}, 0.1f, kRust, 8));
  // A tower whose top snapped and lies on the ground.
  m.add(rod({-7.5f, -9.5f, 0}, {-7.5f, -9.5f, 6.5f}, 0.22f, kRust, 10, false));
  m.add(rod({-7.5f, -9.5f, 6.5f}, {-4.0f, -11.8f, 0.3f}, 0.16f, kRust, 10));
  for (float z = 1.0f; z < 6.5f; z += 1.3f) m.add(rod({-8.3f, -9.5f, z}, {-6.7f, -9.5f, z + 0.4f}, 0.05f, kRust, 6));
  // A dish fallen on its rim.
  m.add(dome({1.6f, 1.6f, 0.5f}, 32, 8, kHullDark).transform(rot_x(1.3f) * rot_z(0.6f), {-12.0f, -8.0f, 1.2f}));
  // A module left sitting low on the ground.
  module_x(m, -13.0f, -6.0f, 0.5f, 1.5f, 0.1f, kHull);
  // Toppled solar wings and crates spilled on the ground.
  solar_wing(m, {12.5f, -6.0f, 0}, 2.4f, 1.5f, 1.4f);
  solar_wing(m, {14.5f, -2.0f, 0}, 2.4f, 1.5f, 0.5f, true);
  m.add(box({1.2f, 1.0f, 0.8f}, kFoil).transform(rot_z(0.5f) * rot_y(0.3f), {3.5f, 2.6f, 0.35f}));
  m.add(box({0.9f, 0.9f, 0.7f}, kRust).transform(rot_z(-0.3f), {5.0f, 3.3f, 0.35f}));
  // A dark, empty doorway.
  m.add(box({1.4f, 0.1f, 2.2f}, kGlass).move({-1.5f, -0.98f, 1.1f}));
  const int w = 1440, h = 900;
  RenderOptions opt = style::mesh_options(2);
  opt.shadow_blur = 2.5f;
  return render(m, mats, angled_camera(kPpm, {w * 0.5f, h * 0.8f}), w, h, opt);
}

// The research station: a lander-like laboratory on legs with an instrument
// mast and a dish; the solar wing stands behind it to the east.
Canvas station() {
  std::vector<Material> mats = palette(false);
  mats[kSolar].pattern = [](Vec3 p, Vec3, Rgba b) { return solar_cells(p, b); };
  Mesh m;
  const float cy = -0.6f;  // the station's core, over its collision circle
  m.add(cylinder(1.45f, 1.2f, 1.7f, 8, kHull).transform(rot_z(0.39f), {0, cy, 0.9f}));
  m.add(dome({1.2f, 1.2f, 0.6f}, 24, 6, kHullDark).move({0, cy, 2.6f}));
  m.add(cylinder(1.5f, 1.5f, 0.25f, 8, kFoil).transform(rot_z(0.39f), {0, cy, 0.7f}));
  for (int i = 0; i < 4; ++i) {
    float a = kPi / 4 + i * kPi / 2;
    Vec3 d{std::cos(a), std::sin(a), 0};
    m.add(rod(Vec3{0, cy, 1.0f} + d * 1.2f, Vec3{0, cy, 0.02f} + d * 2.0f, 0.07f, kFrame, 8));
    m.add(cylinder(0.25f, 0.2f, 0.06f, 12, kFrame).move(Vec3{0, cy, 0} + d * 2.0f));
  }
  m.add(rod({-0.6f, cy - 0.3f, 3.0f}, {-0.6f, cy - 0.3f, 5.0f}, 0.05f, kFrame, 6, false));
  m.add(box({0.4f, 0.3f, 0.25f}, kHullDark, 0.1f).move({-0.6f, cy - 0.3f, 5.1f}));
  m.add(dome({0.55f, 0.55f, 0.2f}, 20, 6, kHull).transform(rot_x(2.3f), {0.5f, cy - 0.4f, 3.3f}));
  m.add(box({0.5f, 0.1f, 0.7f}, kGlass).move({0, cy + 1.3f, 1.6f}));
  solar_wing(m, {2.9f, -2.2f, 0}, 1.8f, 1.2f, 1.3f);
  const int w = 320, h = 300;
  RenderOptions opt = style::mesh_options(3);
  m.transform(scaling({1.25f, 1.25f, 1.25f}));
  return render(m, mats, angled_camera(kPpm, {w * 0.5f, h * 0.86f}), w, h, opt);
}

}  // namespace

Artworks paint_buildings() {
  return artworks(Artwork{"world_objects/Base1.png", abandoned_base()},
          Artwork{"world_objects/Base2.png", home_base()},
          Artwork{"world_objects/station.png", station()});
}

}  // namespace art
