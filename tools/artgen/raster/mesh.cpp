/*
 * Builds triangle meshes from simple solids and renders them to a transparent cut-out picture. The
 * builders emit vertices with normals and a material index per triangle; add and transform then
 * assemble them into larger objects. render runs the shared raster loop twice, once from the
 * camera to find the front triangle at each sample and once from the sun to build a depth map. It
 * then shades the stored hits, using the sun map for visibility, and lays the ground shadow behind
 * the result. Material indices in the mesh must be valid positions in the list given to render.
 */
#include "raster/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "raster/effects.hpp"
#include "raster/noise.hpp"

namespace art {

// The columns are the images of the axes, so a positive angle turns y towards z here, z towards x
// in rot_y, and x towards y in rot_z.
Mat3 rot_x(float a) {
  float c = std::cos(a), s = std::sin(a);
  return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
}
Mat3 rot_y(float a) {
  float c = std::cos(a), s = std::sin(a);
  return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}
Mat3 rot_z(float a) {
  float c = std::cos(a), s = std::sin(a);
  return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}
Mat3 scaling(Vec3 s) { return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}}; }
Mat3 aim_z(Vec3 dir) {
  Vec3 z = normalize(dir);
  // The helper must not be parallel to z, or the cross product would vanish; near-vertical
  // directions therefore use the x axis.
  Vec3 helper = std::fabs(z.z) < 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  Vec3 x = normalize(cross(helper, z));
  Vec3 y = cross(z, x);
  return {x, y, z};
}

namespace {

// Keeps normals perpendicular under uneven scaling: stretching x by 2 halves the x part of a
// normal before it is normalised. A singular matrix yields zero columns, and normalize then turns
// the normals into +z.
Mat3 inverse_transpose(const Mat3& m) {
  // Columns of the inverse transpose are the cross products of the columns.
  Vec3 a = m.c0, b = m.c1, c = m.c2;
  Vec3 r0 = cross(b, c), r1 = cross(c, a), r2 = cross(a, b);
  float det = dot(a, r0);
  float inv = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
  return {r0 * inv, r1 * inv, r2 * inv};
}

}  // namespace

void Mesh::add(const Mesh& m) {
  // Appended triangles must point past the vertices already here. Material indices are not
  // shifted, so both meshes have to share one material list.
  int base = static_cast<int>(v.size());
  v.insert(v.end(), m.v.begin(), m.v.end());
  for (Tri tr : m.t) t.push_back({tr.a + base, tr.b + base, tr.c + base, tr.mat});
}

Mesh& Mesh::transform(const Mat3& m, Vec3 tr) {
  Mat3 nm = inverse_transpose(m);
  for (Vertex& x : v) x.p = m * x.p + tr, x.n = normalize(nm * x.n);
  return *this;
}


Mesh box(Vec3 s, int mat, float bevel) {
  Mesh m;
  Vec3 h = s * 0.5f;
  // Bevelled boxes get slightly rounded normals so their edges catch light.
  auto n = [&](Vec3 face, Vec3 corner) { return bevel > 0 ? normalize(face + corner * bevel) : face; };
  const Vec3 F[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& f : F) {
    // u has to be perpendicular to the face normal, so the z faces use x and the others use z.
    // Each face owns four vertices, which keeps its normals separate from its neighbours'.
    Vec3 u = std::fabs(f.z) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    Vec3 w = cross(f, u);
    Vec3 c{f.x * h.x, f.y * h.y, f.z * h.z};
    Vec3 uu{u.x * h.x, u.y * h.y, u.z * h.z}, ww{w.x * h.x, w.y * h.y, w.z * h.z};
    Vec3 p[4] = {c - uu - ww, c + uu - ww, c + uu + ww, c - uu + ww};
    int i = static_cast<int>(m.v.size());
    for (const Vec3& q : p) m.v.push_back({q, n(f, normalize(Vec3{q.x / h.x, q.y / h.y, q.z / h.z}))});
    // Keep the winding consistent; the renderer does not cull anyway.
    m.t.push_back({i, i + 1, i + 2, mat}), m.t.push_back({i, i + 2, i + 3, mat});
  }
  return m;
}

Mesh cylinder(float r0, float r1, float h, int seg, int mat, bool caps) {
  Mesh m;
  // Tilts side normals upwards when the top is narrower: r0 = 2, r1 = 1, h = 1 gives slope 1, a 45
  // degree normal. h must not be zero.
  float slope = (r0 - r1) / h;
  // The first column is repeated at the seam, so the triangle loop needs no wrap-around. Bottom
  // vertices sit at even indices and top ones at odd.
  for (int i = 0; i <= seg; ++i) {
    float a = 2 * kPi * i / seg;
    Vec3 d{std::cos(a), std::sin(a), 0};
    Vec3 n = normalize(Vec3{d.x, d.y, slope});
    m.v.push_back({d * r0, n});
    m.v.push_back({d * r1 + Vec3{0, 0, h}, n});
  }
  for (int i = 0; i < seg; ++i) {
    int a = 2 * i;
    m.t.push_back({a, a + 2, a + 3, mat}), m.t.push_back({a, a + 3, a + 1, mat});
  }
  if (caps) {
    for (int top = 0; top < 2; ++top) {
      float r = top ? r1 : r0, z = top ? h : 0;
      Vec3 n{0, 0, top ? 1.0f : -1.0f};
      // Caps get their own vertices because their flat normals must not blend with those of the
      // side.
      int c = static_cast<int>(m.v.size());
      m.v.push_back({{0, 0, z}, n});
      for (int i = 0; i <= seg; ++i) {
        float a = 2 * kPi * i / seg;
        m.v.push_back({{std::cos(a) * r, std::sin(a) * r, z}, n});
      }
      for (int i = 0; i < seg; ++i) m.t.push_back({c, c + 1 + i, c + 2 + i, mat});
    }
  }
  return m;
}

namespace {

// Latitude bands of an ellipsoid surface; `latitude(j)` gives ring j's angle.
template <class Latitude>
Mesh ellipsoid_bands(Vec3 rad, int seg, int rings, int mat, Latitude latitude) {
  Mesh m;
  for (int j = 0; j <= rings; ++j) {
    float phi = latitude(j);
    for (int i = 0; i <= seg; ++i) {
      float th = 2 * kPi * i / seg;
      Vec3 u{std::cos(phi) * std::cos(th), std::cos(phi) * std::sin(th), std::sin(phi)};
      // Dividing by the radii gives the true ellipsoid normal, where scaling by them would tilt it
      // wrongly; each radius must be non-zero.
      m.v.push_back({{u.x * rad.x, u.y * rad.y, u.z * rad.z}, normalize(Vec3{u.x / rad.x, u.y / rad.y, u.z / rad.z})});
    }
  }
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < seg; ++i) {
      // A ring holds seg + 1 vertices, so b lies directly above a on the next ring. Triangles that
      // collapse at a pole have no area and are skipped by raster.
      int a = j * (seg + 1) + i, b = a + seg + 1;
      m.t.push_back({a, a + 1, b + 1, mat}), m.t.push_back({a, b + 1, b, mat});
    }
  return m;
}

}  // namespace

Mesh ellipsoid(Vec3 rad, int seg, int rings, int mat) {
  return ellipsoid_bands(rad, seg, rings, mat, [&](int j) { return kPi * j / rings - kPi / 2; });
}

Mesh dome(Vec3 rad, int seg, int rings, int mat) {
  // Latitudes run from the equator to the pole, and the underside stays open with no base disc.
  return ellipsoid_bands(rad, seg, rings, mat, [&](int j) { return kPi / 2 * j / rings; });
}

Mesh rod(Vec3 a, Vec3 b, float r, int mat, int segments, bool rounded) {
  Vec3 d = b - a;
  float len = std::sqrt(dot(d, d));
  // The minimum length keeps the cylinder's slope division valid when a and b coincide.
  Mesh m = cylinder(r, r, std::max(len, 1e-4f), segments, mat, !rounded);
  if (rounded) {
    // Whole ellipsoids close the ends, so a rounded rod reaches r beyond both points: length 2
    // with r = 0.5 spans 3 overall.
    Mesh cap0 = ellipsoid({r, r, r}, segments, segments / 2, mat);
    Mesh cap1 = cap0;
    cap1.move({0, 0, len});
    m.add(cap0), m.add(cap1);
  }
  m.transform(aim_z(d), a);
  return m;
}

Mesh plate(float w, float d, float thickness, int mat) { return box({w, d, thickness}, mat); }

Camera angled_camera(float ppm, Vec2 origin) {
  // k and c are the sine and cosine of the elevation. One metre along y covers 0.85 * ppm pixels,
  // and one metre of height about 0.53 * ppm.
  const float k = 0.85f, c = std::sqrt(1 - k * k);
  return {{1, 0, 0}, {0, k, -c}, {0, c, k}, ppm, origin};
}

Camera orbit_camera(float yaw, float elev, float ppm, Vec2 origin) {
  // Viewer direction: from the south (+y) rotated by yaw towards the east (+x).
  Vec3 toward{std::sin(yaw) * std::cos(elev), std::cos(yaw) * std::cos(elev), std::sin(elev)};
  Vec3 right = normalize(cross(Vec3{0, 0, 1}, toward));
  // At yaw 0 the cross product is (-1, 0, 0), the viewer's left, so it is negated to put east on
  // the right.
  right = -right;
  Vec3 down = cross(toward, right);
  if (down.z > 0) down = -down;
  return {right, down, toward, ppm, origin};
}

namespace {

// Larger depth means nearer to the viewer, or to the sun in the shadow map.
struct Projected {
  float x, y, depth;
};

// Rasterises every triangle into a depth buffer; `visit` gets (pixel, tri, barycentrics, depth).
template <class Proj, class Visit>
void raster(const Mesh& mesh, int W, int H, Proj proj, Visit visit) {
  std::vector<Projected> pv(mesh.v.size());
  for (size_t i = 0; i < mesh.v.size(); ++i) pv[i] = proj(mesh.v[i].p);
  for (size_t ti = 0; ti < mesh.t.size(); ++ti) {
    const Tri& t = mesh.t[ti];
    const Projected &A = pv[t.a], &B = pv[t.b], &C = pv[t.c];
    // Twice the signed area. Dividing the weights by it makes them positive inside the triangle
    // for either winding, so nothing is culled.
    float area = (B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x);
    if (std::fabs(area) < 1e-9f) continue;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({A.x, B.x, C.x}))));
    int x1 = std::min(W - 1, static_cast<int>(std::ceil(std::max({A.x, B.x, C.x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({A.y, B.y, C.y}))));
    int y1 = std::min(H - 1, static_cast<int>(std::ceil(std::max({A.y, B.y, C.y}))));
    float inv = 1.0f / area;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        float w0 = ((B.x - px) * (C.y - py) - (B.y - py) * (C.x - px)) * inv;
        float w1 = ((C.x - px) * (A.y - py) - (C.y - py) * (A.x - px)) * inv;
        float w2 = 1 - w0 - w1;
        // The small tolerance keeps pixel centres on a shared edge from being missed by both
        // triangles through rounding.
        const float eps = -1e-4f;
        if (w0 < eps || w1 < eps || w2 < eps) continue;
        visit(x, y, ti, w0, w1, w2, w0 * A.depth + w1 * B.depth + w2 * C.depth);
      }
  }
}

}  // namespace

Canvas render(const Mesh& mesh, const std::vector<Material>& mats, const Camera& cam, int w, int h, const RenderOptions& opt) {
  const int ss = opt.ss, W = w * ss, H = h * ss;
  const float s = cam.ppm * ss;
  auto proj = [&](Vec3 p) {
    return Projected{(cam.origin.x * ss + dot(p, cam.right) * s), (cam.origin.y * ss + dot(p, cam.down) * s), dot(p, cam.toward)};
  };
  const float none = -std::numeric_limits<float>::infinity();
  // Buffers are kept per thread: fresh memory is slow to fault in, and each
  // worker paints several pictures.
  thread_local std::vector<float> depth, smap;
  thread_local std::vector<int> tri;
  thread_local std::vector<Vec3> bary;
  depth.assign(static_cast<size_t>(W) * H, none);
  tri.assign(depth.size(), -1);
  // Old contents may remain here, which does no harm because bary is read only where tri holds a
  // triangle.
  bary.resize(depth.size());
  raster(mesh, W, H, proj, [&](int x, int y, size_t ti, float a, float b, float c, float d) {
    size_t i = static_cast<size_t>(y) * W + x;
    // The comparison is strict, so at equal depth the earlier triangle in the mesh wins.
    if (d > depth[i]) depth[i] = d, tri[i] = static_cast<int>(ti), bary[i] = {a, b, c};
  });

  // Shadow map from the sun: an orthographic depth image along the light.
  const Vec3 sun = normalize(opt.sun);
  Vec3 sr = normalize(cross(Vec3{0, 0, 1}, sun)), sd = cross(sun, sr);
  float mnx = 1e30f, mxx = -1e30f, mny = 1e30f, mxy = -1e30f;
  for (const Vertex& v : mesh.v) {
    float a = dot(v.p, sr), b = dot(v.p, sd);
    mnx = std::min(mnx, a), mxx = std::max(mxx, a), mny = std::min(mny, b), mxy = std::max(mxy, b);
  }
  const float sres = s * 0.75f;  // shadow texels per metre
  const int SW = std::min(4096, static_cast<int>((mxx - mnx) * sres) + 4), SH = std::min(4096, static_cast<int>((mxy - mny) * sres) + 4);
  // The scale is recomputed from the capped size so the whole mesh still fits, with a two-texel
  // margin. At 90 texels per metre, 10 m needs 904 texels; 100 m is capped at 4096 and drops to
  // about 41 per metre.
  const float sx = (SW - 4) / std::max(mxx - mnx, 1e-3f), sy = (SH - 4) / std::max(mxy - mny, 1e-3f);
  auto sproj = [&](Vec3 p) { return Projected{(dot(p, sr) - mnx) * sx + 2, (dot(p, sd) - mny) * sy + 2, dot(p, sun)}; };
  smap.assign(static_cast<size_t>(SW) * SH, none);
  if (!mesh.v.empty())
    raster(mesh, SW, SH, sproj, [&](int x, int y, size_t, float, float, float, float d) {
      float& o = smap[static_cast<size_t>(y) * SW + x];
      o = std::max(o, d);
    });
  // Three texels' worth of depth, about 0.033 m at 90 texels per metre, stops surfaces from
  // shadowing themselves through the map's coarse steps.
  const float bias = 3.0f / std::min(sx, sy);
  auto sunlit = [&](Vec3 p) {
    Projected q = sproj(p);
    float lit = 0;
    // Four taps around the point soften the shadow edge.
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx) {
        int ix = static_cast<int>(q.x - 0.5f) + dx, iy = static_cast<int>(q.y - 0.5f) + dy;
        // Outside the map there is no geometry to cast a shadow, so the tap counts as lit.
        if (ix < 0 || iy < 0 || ix >= SW || iy >= SH) {
          lit += 1;
          continue;
        }
        lit += q.depth >= smap[static_cast<size_t>(iy) * SW + ix] - bias ? 1.0f : 0.0f;
      }
    return lit / 4.0f;
  };

  // Screen to world on the ground plane z = 0.
  const float det = cam.right.x * cam.down.y - cam.right.y * cam.down.x;
  // Shade the samples of each final pixel and average them straight away,
  // so no full-size supersampled picture is ever held.
  Canvas out(w, h), shadow_img(w, h);
  const float inv = 1.0f / (ss * ss);
  for (int oy = 0; oy < h; ++oy)
    for (int ox = 0; ox < w; ++ox) {
      float r = 0, g = 0, bsum = 0, a = 0, shade_a = 0;
      int empty = 0;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx2 = 0; sx2 < ss; ++sx2) {
          const int x = ox * ss + sx2, y = oy * ss + sy;
          size_t i = static_cast<size_t>(y) * W + x;
          if (tri[i] < 0) {
            ++empty;
            continue;
          }
          const Tri& t = mesh.t[tri[i]];
          const Vertex &A = mesh.v[t.a], &B = mesh.v[t.b], &C = mesh.v[t.c];
          Vec3 b = bary[i];
          Vec3 p = A.p * b.x + B.p * b.y + C.p * b.z;
          Vec3 n = normalize(A.n * b.x + B.n * b.y + C.n * b.z);
          if (dot(n, cam.toward) < 0) n = -n;  // inner faces seen through openings
          const Material& m = mats[static_cast<size_t>(t.mat)];
          Rgba base = m.pattern ? m.pattern(p, n, m.albedo) : m.albedo;
          if (m.grain > 0) {
            // Grain is computed from the world position, so it sticks to the surface: smooth noise
            // plus a value that is constant in cells of 1/60 m.
            float gn = gradient_noise(p.x * 9 + p.z * 5, p.y * 9 - p.z * 4, 7) * 0.6f +
                       (unit(hash3(static_cast<int>(std::floor(p.x * 60)), static_cast<int>(std::floor(p.y * 60)), static_cast<int>(std::floor(p.z * 60)), 8)) - 0.5f);
            base = scale_rgb(base, 1 + m.grain * gn);
          }
          // The lookup starts 1.5 samples off the surface along its normal, a further guard
          // against self-shadowing.
          float vis = sunlit(p + n * (1.5f / s));
          Rgba c = opt.shade(base, n, vis, m, cam.toward);
          // Own light is added after shading, so it remains visible in shadow.
          c.r += m.emissive.r, c.g += m.emissive.g, c.b += m.emissive.b;
          if (m.glow) {
            Rgba e = m.glow(p);
            c.r += e.r, c.g += e.g, c.b += e.b;
          }
          // Clamping before averaging keeps one very bright sample from dominating the pixel.
          // Alpha comes from the base colour, not from the shader.
          c = clamp_rgba(with_alpha(c, base.a));
          r += c.r * c.a, g += c.g * c.a, bsum += c.b * c.a, a += c.a;
        }
      // Shadows on the ground are blurred anyway: one sample per pixel will do.
      if (empty > 0 && opt.ground_shadow && std::fabs(det) > 1e-6f) {
        // Inverts the camera projection for z = 0. With the angled camera at 40 pixels per metre,
        // a point 34 pixels below the origin has v = 0.85 and lands at y = 1. A view along the
        // horizon has det near 0 and is skipped.
        float u = (ox + 0.5f) / cam.ppm - cam.origin.x / cam.ppm, v = (oy + 0.5f) / cam.ppm - cam.origin.y / cam.ppm;
        Vec3 gp{(u * cam.down.y - v * cam.right.y) / det, (v * cam.right.x - u * cam.down.x) / det, 0};
        // Weighted by the uncovered samples: full shadow at opacity 0.55 with 3 of 9 samples empty
        // ends as alpha 0.183.
        shade_a = (1 - sunlit(gp)) * opt.shadow_opacity * empty;
      }
      // Colour is divided by the covered alpha and alpha by the full sample count, so 6 opaque
      // hits out of 9 give their mean colour at alpha 0.667.
      if (a > 0) out.at(ox, oy) = {r / a, g / a, bsum / a, a * inv};
      if (shade_a > 0) shadow_img.at(ox, oy) = rgb(0.02f, 0.025f, 0.04f, shade_a * inv);
    }
  if (opt.ground_shadow) {
    // Blurring the shadow on its own canvas leaves the object's edges sharp.
    blur(shadow_img, opt.shadow_blur);
    out.draw(shadow_img, 0, 0, Blend::Behind);
  }
  return out;
}

}  // namespace art
