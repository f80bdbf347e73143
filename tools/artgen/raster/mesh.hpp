#pragma once
// A small triangle-mesh renderer for man-made things (buildings, machines,
// the astronaut): orthographic cameras, a depth buffer, smooth normals,
// sun shadows from a shadow map and soft shadows cast on the ground. The
// ground itself stays transparent, so the result is a cut-out picture.

#include <functional>
#include <vector>

#include "raster/canvas.hpp"

namespace art {

inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }

struct Mat3 {
  Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1};  // columns
  Vec3 operator*(Vec3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
  Mat3 operator*(const Mat3& o) const { return {(*this) * o.c0, (*this) * o.c1, (*this) * o.c2}; }
};
Mat3 rot_x(float a);
Mat3 rot_y(float a);
Mat3 rot_z(float a);
Mat3 scaling(Vec3 s);
// A rotation that takes the z axis onto `dir`.
Mat3 aim_z(Vec3 dir);

struct Vertex {
  Vec3 p, n;
};
struct Tri {
  int a, b, c, mat;
};

struct Mesh {
  std::vector<Vertex> v;
  std::vector<Tri> t;
  void add(const Mesh& m);
  // Applies p -> m p + t; normals follow (inverse transpose).
  Mesh& transform(const Mat3& m, Vec3 t = {});
  Mesh& move(Vec3 t) { return transform(Mat3{}, t); }
};

// Builders; all shapes are centred on the origin unless noted.
Mesh box(Vec3 size, int mat, float bevel = 0.0f);
// Along z from 0 to h; `r1` is the top radius (a frustum when it differs).
Mesh cylinder(float r0, float r1, float h, int segments, int mat, bool caps = true);
Mesh ellipsoid(Vec3 radii, int segments, int rings, int mat);
// Upper half of an ellipsoid, standing on z = 0.
Mesh dome(Vec3 radii, int segments, int rings, int mat);
// A rod from a to b (cylinder with round ends when `rounded`).
Mesh rod(Vec3 a, Vec3 b, float r, int mat, int segments = 12, bool rounded = true);
// A thin flat plate of w x d, normal +z, centred.
Mesh plate(float w, float d, float thickness, int mat);

struct Material {
  Rgba albedo;
  float gloss = 0.0f;
  float shininess = 30.0f;
  float grain = 0.0f;
  Rgba emissive{0, 0, 0, 0};  // added light (rgb), independent of the sun
  // Optional surface pattern: gets the world point and normal, returns the albedo.
  std::function<Rgba(Vec3 p, Vec3 n, Rgba base)> pattern;
  // Optional light of its own by position (windows, lamps); rgb is added.
  std::function<Rgba(Vec3 p)> glow;
};

struct Camera {
  Vec3 right, down, toward;  // screen axes and the direction to the viewer
  float ppm;                 // pixels per metre
  Vec2 origin;               // where the world origin lands (final pixels)
};
// The game's angled view (about 58 degrees from the south).
Camera angled_camera(float ppm, Vec2 origin);
// Looking at the scene from `yaw` (0 = from the south, positive towards
// the east) and `elevation` above the horizon.
Camera orbit_camera(float yaw, float elevation, float ppm, Vec2 origin);

// Turns a surface's albedo into its lit colour: normal, sun visibility,
// material and the direction to the viewer.
using MeshShader = std::function<Rgba(Rgba albedo, Vec3 n, float sun_visibility, const Material& m, Vec3 viewer)>;

struct RenderOptions {
  Vec3 sun{0, 0, 1};  // direction to the sun
  MeshShader shade;   // required
  int ss = 3;
  bool ground_shadow = true;
  float shadow_opacity = 0.55f;
  float shadow_blur = 1.5f;  // final pixels
};

Canvas render(const Mesh& mesh, const std::vector<Material>& mats, const Camera& cam, int w, int h,
              const RenderOptions& opt = {});

}  // namespace art
