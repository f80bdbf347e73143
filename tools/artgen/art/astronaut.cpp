// The astronaut: twelve frames (left, right and back views; idle and two
// walk poses each) on one 96 x 152 canvas with the feet at the bottom
// centre. White suit, gold visor, life-support backpack; modelled as a
// posable mesh so every view is lit by the same sun.

#include <cmath>

#include "art/artwork.hpp"
#include "art/style.hpp"
#include "raster/effects.hpp"
#include "raster/mesh.hpp"

namespace art {

namespace {

constexpr int kW = 96, kH = 152;

enum { kSuit, kSuitDark, kVisorMat, kHelmet, kPack, kGlove, kBoot, kStripe, kPanelMat, kMatCount };

std::vector<Material> suit_materials() {
  std::vector<Material> m(kMatCount);
  m[kSuit] = {rgb(1.0f, 1.0f, 0.98f), 0.2f, 12, 0.04f};
  m[kSuitDark] = {rgb(0.86f, 0.87f, 0.88f), 0.2f, 12, 0.04f};
  m[kVisorMat] = {style::kVisor, 1.2f, 70, 0.0f};
  m[kVisorMat].pattern = [](Vec3 p, Vec3, Rgba b) { return scale_rgb(b, 0.8f + 0.45f * clamp01((p.z - 1.72f) * 6)); };
  m[kHelmet] = {rgb(0.95f, 0.95f, 0.94f), 0.6f, 50, 0.0f};
  m[kPack] = {rgb(0.86f, 0.86f, 0.85f), 0.3f, 30, 0.04f};
  m[kGlove] = {rgb(0.58f, 0.60f, 0.64f), 0.2f, 20, 0.05f};
  m[kBoot] = {rgb(0.45f, 0.46f, 0.48f), 0.2f, 20, 0.06f};
  m[kStripe] = {rgb(0.86f, 0.38f, 0.12f), 0.2f, 20, 0.0f};
  m[kPanelMat] = {rgb(0.30f, 0.32f, 0.36f), 0.5f, 40, 0.0f};
  return m;
}

struct Pose {
  float hip[2];   // leg swing forward (+) / back (-), radians; [0] left, [1] right
  float knee[2];  // knee bend
  float lift[2];  // foot lift, metres
  float arm[2];   // arm swing
  float lean;     // forward lean of the body
};

// One leg or arm: a chain of rods from `top`, swinging in the x-z plane.
Vec3 limb(Mesh& m, Vec3 top, float swing, float bend, float l1, float l2, float r1, float r2, int mat) {
  Vec3 knee = top + Vec3{std::sin(swing) * l1, 0, -std::cos(swing) * l1};
  float s2 = swing - bend;
  Vec3 foot = knee + Vec3{std::sin(s2) * l2, 0, -std::cos(s2) * l2};
  m.add(rod(top, knee, r1, mat, 14));
  m.add(rod(knee, foot, r2, mat, 14));
  return foot;
}

// The figure faces +x; y is its left-right axis (+y its right side).
Mesh astronaut(const Pose& p) {
  Mesh m;
  const float hip_z = 0.92f;
  for (int side = 0; side < 2; ++side) {
    float y = side ? 0.11f : -0.11f;
    Vec3 top{0, y, hip_z + p.lift[side]};
    Vec3 ankle = limb(m, top, p.hip[side], p.knee[side], 0.43f, 0.40f, 0.125f, 0.105f, side ? kSuit : kSuitDark);
    // Boots: a rounded block under the ankle, toe forward.
    Mesh boot = box({0.32f, 0.17f, 0.13f}, kBoot, 0.4f);
    boot.move({ankle.x + 0.05f, ankle.y, std::max(0.065f, ankle.z - 0.03f)});
    m.add(boot);
  }
  Mat3 lean = rot_y(p.lean);
  Vec3 pelvis{0, 0, hip_z + 0.05f};
  Mesh body;
  body.add(ellipsoid({0.18f, 0.24f, 0.16f}, 20, 10, kSuit).move({0, 0, 0.0f}));
  body.add(ellipsoid({0.21f, 0.27f, 0.34f}, 24, 12, kSuit).move({0.0f, 0, 0.3f}));
  body.add(box({0.08f, 0.22f, 0.14f}, kPanelMat, 0.3f).move({0.2f, 0, 0.34f}));
  // Backpack with its lid and a small antenna.
  body.add(box({0.2f, 0.44f, 0.58f}, kPack, 0.25f).move({-0.29f, 0, 0.36f}));
  body.add(box({0.04f, 0.3f, 0.08f}, kPanelMat).move({-0.4f, 0, 0.5f}));
  body.add(rod({-0.33f, 0.15f, 0.64f}, {-0.35f, 0.15f, 0.86f}, 0.014f, kPanelMat, 6));
  // Helmet: a white shell with a gold visor on the face side.
  body.add(cylinder(0.1f, 0.1f, 0.06f, 16, kSuitDark).move({0, 0, 0.6f}));
  body.add(ellipsoid({0.19f, 0.185f, 0.19f}, 28, 16, kHelmet).move({0.0f, 0, 0.8f}));
  body.add(ellipsoid({0.15f, 0.16f, 0.13f}, 28, 16, kVisorMat).move({0.07f, 0, 0.8f}));
  body.transform(lean, pelvis);
  m.add(body);
  for (int side = 0; side < 2; ++side) {
    float y = side ? 0.31f : -0.31f;
    Vec3 shoulder = lean * Vec3{0.0f, y, 0.5f} + pelvis;
    Vec3 hand = limb(m, shoulder, p.arm[side], -0.35f, 0.3f, 0.27f, 0.09f, 0.08f, side ? kSuit : kSuitDark);
    m.add(ellipsoid({0.08f, 0.07f, 0.085f}, 12, 8, kGlove).move(hand));
    // Mission stripe on the upper arm.
    Vec3 band = shoulder + Vec3{std::sin(p.arm[side]) * 0.1f, 0, -std::cos(p.arm[side]) * 0.1f};
    m.add(rod(band, band + Vec3{std::sin(p.arm[side]) * 0.04f, 0, -std::cos(p.arm[side]) * 0.04f}, 0.095f, kStripe, 14, false));
  }
  return m;
}

// `facing` is the figure's heading on the ground (0 = east, pi/2 = south).
Canvas frame(const Pose& pose, float facing) {
  Mesh m = astronaut(pose);
  // Whatever the pose, the lowest boot rests on the ground.
  float lowest = 1e9f;
  for (const Vertex& v : m.v) lowest = std::min(lowest, v.p.z);
  m.transform(rot_z(facing), {0, 0, -lowest});
  RenderOptions opt = style::mesh_options(4);
  opt.ground_shadow = false;
  // The suit is white cloth: a little more fill light than bare metal gets.
  opt.shade = [](Rgba albedo, Vec3 n, float vis, const Material& mt, Vec3 viewer) {
    Rgba c = style::lit(albedo, n, style::sun(), vis, 1.0f, mt.gloss, mt.shininess, viewer);
    Rgba f = scale_rgb(albedo, 0.16f);
    return Rgba{c.r + f.r, c.g + f.g, c.b + f.b, c.a};
  };
  // The lowest point of the figure on screen lands on the bottom row.
  Camera cam = orbit_camera(0, 0.26f, 76.0f, {kW * 0.5f, 0.0f});
  float bottom = -1e9f;
  for (const Vertex& v : m.v) bottom = std::max(bottom, dot(v.p, cam.down));
  cam.origin.y = kH - 0.3f - bottom * cam.ppm;
  Canvas img = render(m, suit_materials(), cam, kW, kH, opt);
  // A soft dark edge keeps the white suit readable on bright ground.
  outline(img, rgb(0.10f, 0.10f, 0.12f, 0.55f), 1);
  return img;
}

}  // namespace

Artworks paint_astronaut() {
  const Pose idle{{0.06f, -0.06f}, {0.05f, 0.05f}, {0, 0}, {0.08f, -0.08f}, 0.03f};
  const Pose stride_a{{0.48f, -0.42f}, {0.15f, 0.55f}, {0, 0.02f}, {-0.45f, 0.5f}, 0.1f};
  const Pose stride_b{{-0.42f, 0.48f}, {0.55f, 0.15f}, {0.02f, 0}, {0.5f, -0.45f}, 0.1f};
  const float east = 0, west = kPi, north_west = -kPi * 0.72f, north_east = -kPi * 0.28f;
  return artworks(
      Artwork{"player/idle_right.png", frame(idle, east)},
      Artwork{"player/walk_right_1.png", frame(stride_a, east)},
      Artwork{"player/walk_right_2.png", frame(stride_b, east)},
      Artwork{"player/idle_left.png", frame(idle, west)},
      Artwork{"player/walk_left_1.png", frame(stride_a, west)},
      Artwork{"player/walk_left_2.png", frame(stride_b, west)},
      Artwork{"player/idle_right_back.png", frame(idle, north_east)},
      Artwork{"player/walk_right_back1.png", frame(stride_a, north_east)},
      Artwork{"player/walk_right_back2.png", frame(stride_b, north_east)},
      Artwork{"player/idle_left_back.png", frame(idle, north_west)},
      Artwork{"player/walk_left_back1.png", frame(stride_a, north_west)},
      Artwork{"player/walk_left_back2.png", frame(stride_b, north_west)});
}

}  // namespace art
