// The rover "Mak-o": a small six-wheeled rover with a camera mast whose two
// lenses read as a face. Facing right, on a transparent 358 x 360 canvas
// (the dialogue uses it as the rover's portrait).

#include <cmath>

#include "art/artwork.hpp"
#include "art/rover_model.hpp"
#include "art/style.hpp"
#include "raster/effects.hpp"
#include "raster/mesh.hpp"
#include "raster/sketch.hpp"

namespace art {

namespace {

enum { kBodyWhite, kFoilR, kDark, kTyre, kHub, kSolarR, kLensR, kAccent, kCount };

}  // namespace

Mesh rover_model(std::vector<Material>& mats) {
  mats.assign(kCount, Material{});
  mats[kBodyWhite] = {rgb(0.92f, 0.92f, 0.90f), 0.45f, 40, 0.04f};
  mats[kFoilR] = {style::kFoil, 0.9f, 16, 0.2f};
  mats[kFoilR].pattern = [](Vec3 p, Vec3, Rgba b) { return scale_rgb(b, 0.8f + 0.4f * value_noise(p.x * 14 + p.z * 9, p.y * 14, 97)); };
  mats[kDark] = {rgb(0.28f, 0.29f, 0.31f), 0.5f, 30, 0.03f};
  mats[kTyre] = {rgb(0.36f, 0.36f, 0.37f), 0.2f, 20, 0.1f};
  mats[kHub] = {rgb(0.75f, 0.76f, 0.78f), 0.6f, 40};
  mats[kSolarR] = {style::kPanel, 0.9f, 60};
  mats[kSolarR].pattern = [](Vec3 p, Vec3, Rgba b) {
    float u = p.x * 5 - std::floor(p.x * 5), v = p.y * 5 - std::floor(p.y * 5);
    return (u < 0.07f || v < 0.07f) ? rgb(0.5f, 0.55f, 0.62f) : b;
  };
  mats[kLensR] = {rgb(0.05f, 0.07f, 0.10f), 1.2f, 90, 0, rgb(0.05f, 0.25f, 0.35f)};
  mats[kAccent] = {rgb(0.86f, 0.40f, 0.12f), 0.3f, 30};

  Mesh m;
  // Body: a white box wrapped in gold foil at the sides, solar deck on top.
  m.add(box({1.5f, 0.9f, 0.38f}, kBodyWhite, 0.12f).move({0, 0, 0.72f}));
  m.add(box({1.42f, 0.94f, 0.2f}, kFoilR, 0.1f).move({0, 0, 0.62f}));
  m.add(box({1.7f, 1.15f, 0.04f}, kSolarR).move({-0.05f, 0, 0.94f}));
  m.add(box({0.12f, 0.9f, 0.1f}, kAccent).move({0.72f, 0, 0.76f}));
  // Rocker-bogie legs and six wheels.
  for (float y : {-0.62f, 0.62f}) {
    m.add(rod({-0.1f, y * 0.78f, 0.62f}, {-0.62f, y, 0.28f}, 0.04f, kDark, 8));
    m.add(rod({-0.1f, y * 0.78f, 0.62f}, {0.35f, y, 0.45f}, 0.04f, kDark, 8));
    m.add(rod({0.35f, y, 0.45f}, {0.62f, y, 0.28f}, 0.04f, kDark, 8));
    m.add(rod({0.35f, y, 0.45f}, {0.0f, y, 0.28f}, 0.04f, kDark, 8));
    for (float x : {-0.62f, 0.0f, 0.62f}) {
      Mesh wheel = cylinder(0.24f, 0.24f, 0.18f, 28, kTyre);
      wheel.transform(rot_x(kPi / 2), {x, y + (y > 0 ? -0.09f : 0.09f), 0.24f});
      m.add(wheel);
      Mesh hub = cylinder(0.09f, 0.07f, 0.2f, 16, kHub);
      hub.transform(rot_x(kPi / 2), {x, y + (y > 0 ? -0.1f : 0.1f), 0.24f});
      m.add(hub);
    }
  }
  // Camera mast with a head whose two lenses look ahead like eyes.
  m.add(rod({0.55f, -0.25f, 0.95f}, {0.55f, -0.25f, 1.75f}, 0.05f, kBodyWhite, 10, false));
  m.add(box({0.22f, 0.5f, 0.22f}, kBodyWhite, 0.3f).move({0.6f, -0.25f, 1.88f}));
  m.add(box({0.04f, 0.5f, 0.05f}, kAccent).move({0.6f, -0.25f, 2.0f}));
  for (float dy : {-0.13f, 0.13f}) {
    Mesh lens = cylinder(0.07f, 0.06f, 0.08f, 20, kDark);
    lens.transform(rot_y(kPi / 2), {0.7f, -0.25f + dy, 1.88f});
    m.add(lens);
    m.add(ellipsoid({0.02f, 0.05f, 0.05f}, 16, 8, kLensR).move({0.79f, -0.25f + dy, 1.88f}));
  }
  // Antenna and a folded arm at the front.
  m.add(rod({-0.6f, 0.35f, 0.96f}, {-0.65f, 0.35f, 1.7f}, 0.015f, kDark, 6));
  m.add(ellipsoid({0.04f, 0.04f, 0.04f}, 10, 6, kAccent).move({-0.65f, 0.35f, 1.72f}));
  m.add(rod({0.76f, 0.25f, 0.6f}, {0.95f, 0.25f, 0.78f}, 0.035f, kDark, 8));
  m.add(rod({0.95f, 0.25f, 0.78f}, {0.88f, 0.1f, 0.98f}, 0.03f, kDark, 8));
  return m;
}

Artworks paint_rover() {
  std::vector<Material> mats;
  Mesh m = rover_model(mats);
  const int w = 358, h = 360;
  RenderOptions opt = style::mesh_options(3);
  // No cast shadow across the canvas edge: just a soft contact shadow.
  opt.ground_shadow = false;
  Canvas img = render(m, mats, orbit_camera(0.42f, 0.3f, 122.0f, {w * 0.44f, h * 0.8f}), w, h, opt);
  Sketch contact(w, h, 1);
  contact.fill(ellipse({w * 0.47f, h * 0.81f}, 150, 30), radial_gradient({w * 0.47f, h * 0.81f}, 150, rgb(0, 0, 0, 0.45f), rgb(0, 0, 0, 0)));
  Canvas shade = contact.resolve();
  blur(shade, 4);
  img.draw(shade, 0, 0, Blend::Behind);
  outline(img, rgb(0.08f, 0.08f, 0.1f, 0.5f), 1);
  return artworks(Artwork{"player/rover_right.png", img});
}

}  // namespace art
