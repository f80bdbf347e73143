// Dialogue portraits: busts of the base's crew in their suits (helmets off,
// the brass neck ring showing), and the rover Mak-o seen close up. Painted
// facing left; the captain, who always stands on the left of the dialogue,
// is mirrored to face right. Cool light from the upper left, warm light
// from the suits' own lamps and the base's interior from the right.

#include <algorithm>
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

constexpr int PW = 358, PH = 360;

enum class Hair { Short, Bald, Bun, Swept, Crop };

struct Person {
  Rgba skin, hair, suit, trim;
  Hair style;
  float build;  // shoulder width factor
  float age;    // 0 young .. 1 old: lines and grey
  float jaw;    // jaw width factor
  bool beard, glasses, headset, goggles, female;
  uint32_t seed;
  bool stubble = false;
};

const Vec3 kKey = normalize(Vec3{-0.55f, -0.6f, 0.6f});

// Two lights: the cool key from the upper left and a warm rim from the right.
Rgba lit2(Rgba albedo, Vec3 n, float gloss = 0.0f) {
  Rgba c = style::lit(albedo, n, kKey, 1, 1, gloss, 20);
  float rim = std::pow(clamp01(1.0f - n.z), 1.6f) * clamp01(n.x * 1.2f + 0.1f);
  float warm = clamp01(dot(n, normalize(Vec3{0.85f, -0.1f, 0.35f})));
  c.r += (0.55f * rim + 0.16f * warm) * albedo.r * 1.2f + 0.05f * rim;
  c.g += (0.34f * rim + 0.10f * warm) * albedo.g * 1.2f + 0.03f * rim;
  c.b += (0.12f * rim + 0.03f * warm) * albedo.b * 1.2f;
  return c;
}

// Shades a flat shape as part of an ellipsoid around c.
Paint round(Vec2 c, float rx, float ry, Rgba albedo, float gloss = 0.0f, float grain = 0.0f, uint32_t seed = 1) {
  return [=](Vec2 p) {
    float nx = (p.x - c.x) / rx, ny = (p.y - c.y) / ry;
    float r2 = std::min(nx * nx + ny * ny, 0.97f);
    Vec3 n = normalize(Vec3{nx, ny, std::sqrt(1.0f - r2)});
    Rgba a = grain > 0 ? style::grain(albedo, p, grain, seed) : albedo;
    return lit2(a, n, gloss);
  };
}

void suit(Sketch& s, const Person& P, Vec2 C) {
  const float bw = 150 * P.build;
  const Vec2 tc{C.x + 10, PH + 80.0f};
  // Sloping shoulders, rounded by drawing their outline as a thick stroke.
  const float top = C.y + 118, sh = C.y + 146;
  std::vector<Vec2> outline_pts{{tc.x - bw + 46, PH + 60.0f}, {tc.x - bw + 46, sh}, {tc.x - bw * 0.35f, top}, {tc.x + bw * 0.35f, top},
                                {tc.x + bw - 46, sh}, {tc.x + bw - 46, PH + 60.0f}};
  ShapeRef torso = unite(stroke(outline_pts, 92), polygon(outline_pts));
  s.fill(torso, [=](Vec2 p) {
    float fold = gradient_noise(p.x * 0.03f, p.y * 0.012f, P.seed) * 0.1f;
    float nx = clamp01(std::fabs(p.x - tc.x) / (bw + 6)) * (p.x < tc.x ? -1.0f : 1.0f);
    float ny = (p.y - (C.y + 230)) / 160.0f;
    Vec3 n = normalize(Vec3{nx, ny - 0.45f, std::sqrt(std::max(0.08f, 1 - nx * nx))});
    return lit2(scale_rgb(P.suit, 1.0f + fold), n, 0.1f);
  });
  // Shoulder panels and a chest plate in the trim colour.
  for (int side = 0; side < 2; ++side) {
    float dir = side ? 1.0f : -1.0f;
    Vec2 a{tc.x + dir * (bw - 70), C.y + 128}, b{tc.x + dir * (bw - 34), C.y + 166}, c{tc.x + dir * (bw - 26), PH + 10.0f};
    s.fill(stroke({a, b, c}, 14), [=](Vec2) { return lit2(P.trim, normalize(Vec3{dir * 0.55f, -0.25f, 0.8f}), 0.2f); });
  }
  RRect chest{tc.x - 52, C.y + 172, tc.x + 40, PH + 20.0f, 8};
  Finish f;
  f.albedo = P.trim, f.bevel = 3, f.wear = 0.3f, f.seed = P.seed + 1, f.brushed = 0.05f;
  fill_plate(s, chest, f);
  // The suit's warm status lamps and a hose connector.
    const float ly = chest.y0 + 18;
  lamp(s, {chest.x0 + 16, ly}, 4, kAmber, true);
  lamp(s, {chest.x0 + 34, ly}, 4, rgb(0.45f, 0.9f, 0.5f), true);
  s.fill(rect(chest.x0 + 50, ly - 6, chest.x1 - 10, ly + 6, 2), rgb(0.05f, 0.05f, 0.05f, 0.8f));
  s.fill(rect(chest.x0 + 52, ly - 4, chest.x0 + 52 + (chest.x1 - chest.x0 - 64) * 0.7f, ly + 4, 1.5f), kAmber, Blend::Over, 0.85f);
  Vec2 hose{tc.x + bw * 0.55f, chest.y0 + 20};
  s.fill(circle(hose, 17), style::sphere(hose, 17, 17, kBrass, 0.6f));
  s.fill(circle(hose, 9), rgb(0.06f, 0.06f, 0.06f));
  glow(s, {chest.x0 + 25, ly}, 40, kAmber, 0.2f);
}

void neck_and_ring(Sketch& s, const Person& P, Vec2 C) {
  // The neck ring of the suit: a brass collar the helmet locks onto. Its
  // back half is behind the neck, its front half in front.
  Vec2 rc{C.x + 10, C.y + 116};
  const float rx = 78, ry = 24;
  ShapeRef inner = ellipse(rc + Vec2{0, -3}, rx - 16, ry - 8);
  ShapeRef ring = subtract(ellipse(rc, rx, ry), inner);
  Paint brass = [=](Vec2 p) {
    float u = (p.x - rc.x) / rx, v = (p.y - rc.y) / ry;
    float r = std::sqrt(u * u + v * v);
    float across = (r - 0.78f) / 0.22f;
    Vec3 n = normalize(Vec3{u * across * 0.8f, v * across * 0.8f - 0.3f, 1});
    return lit2(style::grain(kBrass, p, 0.06f, P.seed + 3), n, 0.7f);
  };
  s.fill(ellipse(rc + Vec2{0, 8}, rx + 8, ry + 8), rgb(0, 0, 0, 0.35f));
  s.fill(inner, rgb(0.05f, 0.045f, 0.04f));
  s.fill(intersect(ring, rect(0, 0, PW, rc.y - 2)), brass);
  Vec2 a{C.x + 6, C.y + 50}, b{C.x + 10, rc.y};
  float w = 27 * P.jaw * (P.female ? 0.85f : 1.0f);
  ShapeRef neck = unite(intersect(capsule(a, b, w), rect(0, 0, PW, rc.y)), intersect(inner, rect(b.x - w, 0, b.x + w, PH)));
  s.fill(neck, [=](Vec2 p) {
    float t = (p.x - (a.x + b.x) * 0.5f) / (w + 2);
    Vec3 n = normalize(Vec3{t, 0.1f, std::sqrt(std::max(0.05f, 1 - t * t))});
    // Darker down into the collar.
    return scale_rgb(lit2(P.skin, n), 0.82f - 0.3f * smoothstep(rc.y - 20, rc.y + 10, p.y));
  });
  // Shadow under the jaw.
  s.fill(ellipse({C.x - 2, C.y + 70}, 40, 16), rgb(0.15f, 0.07f, 0.04f), Blend::Atop, 0.35f);
  s.fill(intersect(ring, rect(0, rc.y - 2, PW, PH)), brass);
  for (int i = 0; i < 9; ++i) {
    float ang = kPi * (0.1f + 0.8f * i / 8.0f);
    Vec2 q = rc + Vec2{std::cos(ang) * (rx - 8), std::sin(ang) * (ry - 4)};
    rivet(s, q, 2.6f, style::kMetal);
  }
  glow(s, rc + Vec2{rx * 0.8f, -4}, 30, 14, kAmber, 0.3f);
}

void head(Sketch& s, const Person& P, Vec2 C) {
  const float rx = P.female ? 52 : 57, ry = P.female ? 68 : 72;
  // Skull, jaw and nose as one silhouette, shaded as one rounded form.
  ShapeRef skull = ellipse(C, rx, ry);
  ShapeRef jaw = ellipse({C.x - 10, C.y + 34}, 44 * P.jaw, 38 * (0.9f + 0.1f * P.jaw));
  ShapeRef nose = polygon({{C.x - 44, C.y - 14}, {C.x - 64, C.y + 20}, {C.x - 60, C.y + 25}, {C.x - 44, C.y + 28}});
  ShapeRef chin = ellipse({C.x - 36, C.y + 54}, 17 * P.jaw, 15);
  ShapeRef face = unite(unite(skull, jaw), unite(nose, chin));
  Vec2 hc{C.x + 4, C.y + 8};
  s.fill(face, [=](Vec2 p) {
    float nx = (p.x - hc.x) / (rx + 8), ny = (p.y - hc.y) / (ry + 12);
    float r2 = std::min(nx * nx + ny * ny, 0.97f);
    Vec3 n = normalize(Vec3{nx, ny, std::sqrt(1.0f - r2)});
    Rgba a = style::grain(P.skin, p, 0.025f, P.seed + 5, 2);
    // Warmer cheeks and nose, a cooler, darker jaw.
    float cheek = std::exp(-(std::pow((p.x - (C.x - 20)) / 22, 2.0f) + std::pow((p.y - (C.y + 18)) / 16, 2.0f)));
    a = mix_rgb(a, rgb(a.r * 1.08f, a.g * 0.86f, a.b * 0.82f), cheek * 0.45f);
    float jawline = smoothstep(C.y + 25, C.y + 65, p.y);
    a = scale_rgb(a, 1.0f - 0.06f * jawline);
    Rgba c = lit2(a, n, 0.06f);
    // Light scattered inside the skin keeps its shadows warm.
    float shade = 1.0f - clamp01(dot(n, kKey) * 1.5f);
    c.r += 0.16f * a.r * shade, c.g += 0.06f * a.g * shade, c.b += 0.02f * a.b * shade;
    return c;
  });
  // Nose shading: the side away from the key light.
  s.fill(polygon({{C.x - 44, C.y - 10}, {C.x - 50, C.y + 24}, {C.x - 40, C.y + 27}}), rgb(0.25f, 0.12f, 0.07f), Blend::Atop, 0.25f);
  s.fill(ellipse({C.x - 50, C.y + 25}, 6, 3), rgb(0.2f, 0.08f, 0.05f), Blend::Atop, 0.5f);
  // Ear.
  Vec2 ec{C.x + 26, C.y + 8};
  s.fill(ellipse(ec, 11, 17, -0.15f), round(ec, 11, 17, scale_rgb(P.skin, 0.95f)));
  s.fill(ellipse(ec + Vec2{1, 1}, 5, 10, -0.15f), rgb(0.3f, 0.12f, 0.08f), Blend::Atop, 0.4f);
  // Eyes: the far one narrower, near the silhouette.
  struct Eye {
    Vec2 c;
    float w;
  };
  const Eye eyes[2] = {{{C.x - 40, C.y - 4}, 7.5f}, {{C.x - 8, C.y - 4}, 11.5f}};
  for (const Eye& e : eyes) {
    s.fill(ellipse(e.c + Vec2{0, -1}, e.w + 3, 7.5f), rgb(0.25f, 0.1f, 0.06f), Blend::Atop, 0.3f);
    ShapeRef white = intersect(ellipse(e.c, e.w, 5.0f), ellipse(e.c + Vec2{0, 2}, e.w * 1.1f, 6));
    s.fill(white, rgb(0.88f, 0.86f, 0.82f));
    Vec2 iris = e.c + Vec2{-e.w * 0.38f, 0.2f};
    s.fill(intersect(circle(iris, 4.6f), white), rgb(0.22f, 0.16f, 0.1f));
    s.fill(intersect(circle(iris, 2.2f), white), rgb(0.03f, 0.03f, 0.03f));
    s.fill(circle(iris + Vec2{-1.4f, -1.6f}, 1.1f), rgb(1, 1, 1, 0.9f));
    // Upper lid line and its shadow.
    s.fill(stroke({e.c + Vec2{-e.w, 0.5f}, e.c + Vec2{0, -5.5f}, e.c + Vec2{e.w, -0.5f}}, 2.0f), rgb(0.12f, 0.06f, 0.04f, 0.9f));
    if (P.age > 0.4f)
      s.fill(stroke({e.c + Vec2{-e.w * 0.7f, 7}, e.c + Vec2{e.w * 0.6f, 8}}, 1.0f), rgb(0.3f, 0.14f, 0.08f, 0.35f * P.age));
    // Eyebrow.
    Rgba brow = mix_rgb(P.hair, rgb(0.7f, 0.7f, 0.68f), P.age * 0.5f);
    s.fill(stroke({e.c + Vec2{-e.w - 2, -9}, e.c + Vec2{-1, -13}, e.c + Vec2{e.w + 2, -11}}, P.female ? 2.6f : 4.2f), brow);
  }
  // Mouth and lips.
  Vec2 m{C.x - 30, C.y + 40};
  Rgba lip = P.female ? rgb(0.62f, 0.28f, 0.26f) : rgb(0.45f, 0.22f, 0.18f);
  s.fill(ellipse(m + Vec2{0, 3}, 12, 3.5f), lip, Blend::Atop, 0.55f);
  s.fill(stroke({m + Vec2{-13, 0}, m + Vec2{-2, 1}, m + Vec2{12, -1}}, 1.8f), rgb(0.18f, 0.07f, 0.05f, 0.9f));
  // Age: forehead lines and the fold from the nose.
  if (P.age > 0.3f) {
    float k = (P.age - 0.3f) / 0.7f;
    for (int i = 0; i < 3; ++i)
      s.fill(stroke({{C.x - 42, C.y - 34 - i * 7.0f}, {C.x - 20, C.y - 37 - i * 7.0f}, {C.x + 4, C.y - 34 - i * 7.0f}}, 1.2f), rgb(0.3f, 0.14f, 0.08f, 0.3f * k));
    s.fill(stroke({{C.x - 40, C.y + 24}, {C.x - 44, C.y + 36}, {C.x - 42, C.y + 46}}, 1.4f), rgb(0.3f, 0.14f, 0.08f, 0.4f * k));
  }
  if (P.beard || P.stubble) {
    ShapeRef area = intersect(face, polygon({{C.x + 24, C.y + 8}, {C.x - 2, C.y + 20}, {C.x - 42, C.y + 30}, {C.x - 70, C.y + 30}, {C.x - 70, C.y + 110}, {C.x + 40, C.y + 110}}));
    ShapeRef beard = unite(area, ellipse({C.x - 24, C.y + 62}, 30, 22));
    if (P.stubble && !P.beard) {
      // A short beard: hair colour laid thinly over the skin.
      s.fill(area, [=](Vec2 p) { return with_alpha(P.hair, 0.45f + 0.2f * value_noise(p.x * 0.8f, p.y * 0.8f, P.seed + 8)); }, Blend::Atop);
      s.fill(stroke({m + Vec2{-14, -6}, m + Vec2{0, -8}, m + Vec2{14, -7}}, 4.5f), scale_rgb(P.hair, 0.9f), Blend::Over, 0.8f);
      return;
    }
    s.fill(beard, [=](Vec2 p) {
      float strand = 0.8f + 0.2f * gradient_noise(p.x * 0.5f, p.y * 0.12f, P.seed + 9);
      Vec3 n = normalize(Vec3{(p.x - C.x) / 70, (p.y - C.y) / 90, 0.8f});
      return lit2(scale_rgb(P.hair, strand), n, 0.05f);
    });
    s.fill(ellipse({C.x - 30, C.y + 35}, 18, 5.5f, 0.08f), round({C.x - 30, C.y + 35}, 18, 5.5f, scale_rgb(P.hair, 0.75f)));
    s.fill(stroke({m + Vec2{-10, 4}, m + Vec2{10, 3}}, 2.4f), rgb(0.12f, 0.05f, 0.04f, 0.8f));
  }
}

ShapeRef hair_shape(const Person& P, Vec2 C) {
  const float rx = P.female ? 52 : 57, ry = P.female ? 68 : 72;
  ShapeRef cap = ellipse(C + Vec2{6, -6}, rx + 6, ry + 5);
  switch (P.style) {
    case Hair::Bald:
      // A fringe around the back only.
      return intersect(cap, polygon({{C.x + 14, C.y - 30}, {C.x + 90, C.y - 40}, {C.x + 90, C.y + 30}, {C.x + 38, C.y + 26}, {C.x + 20, C.y - 6}}));
    case Hair::Crop:
      return intersect(ellipse(C + Vec2{5, -4}, rx + 3, ry + 2),
                       polygon({{C.x - 90, C.y - 120}, {C.x + 90, C.y - 120}, {C.x + 90, C.y + 28}, {C.x + 38, C.y + 22}, {C.x + 18, C.y - 10},
                                {C.x - 12, C.y - 40}, {C.x - 56, C.y - 38}}));
    case Hair::Swept: {
      ShapeRef top = intersect(ellipse(C + Vec2{8, -12}, rx + 10, ry + 6),
                               polygon({{C.x - 90, C.y - 120}, {C.x + 90, C.y - 120}, {C.x + 90, C.y + 40}, {C.x + 40, C.y + 30}, {C.x + 18, C.y - 8},
                                        {C.x - 20, C.y - 36}, {C.x - 62, C.y - 30}}));
      return unite(top, ellipse({C.x - 20, C.y - 62}, 46, 18, -0.2f));
    }
    case Hair::Bun: {
      ShapeRef top = intersect(ellipse(C + Vec2{6, -5}, rx + 5, ry + 4),
                               polygon({{C.x - 90, C.y - 120}, {C.x + 90, C.y - 120}, {C.x + 90, C.y + 44}, {C.x + 40, C.y + 36}, {C.x + 16, C.y - 4},
                                        {C.x - 14, C.y - 44}, {C.x - 58, C.y - 28}}));
      return unite(top, circle({C.x + 52, C.y - 46}, 25));
    }
    case Hair::Short:
    default:
      return intersect(cap, polygon({{C.x - 90, C.y - 120}, {C.x + 90, C.y - 120}, {C.x + 90, C.y + 30}, {C.x + 40, C.y + 26}, {C.x + 20, C.y - 8},
                                     {C.x - 8, C.y - 42}, {C.x - 58, C.y - 36}}));
  }
}

void hair(Sketch& s, const Person& P, Vec2 C) {
  ShapeRef h = hair_shape(P, C);
  Vec2 hc{C.x + 8, C.y - 10};
  s.fill(h, [=](Vec2 p) {
    // Strands run back from the hairline.
    float strand = 0.75f + 0.25f * gradient_noise(p.x * 0.08f + p.y * 0.02f, p.y * 0.35f - p.x * 0.1f, P.seed + 11);
    float grey = P.age * smoothstep(C.x - 10, C.x + 40, p.x) * 0.8f;
    Rgba a = mix_rgb(P.hair, rgb(0.72f, 0.72f, 0.70f), grey);
    float nx = (p.x - hc.x) / 80, ny = (p.y - hc.y) / 90;
    Vec3 n = normalize(Vec3{nx, ny, std::sqrt(std::max(0.05f, 1 - nx * nx - ny * ny))});
    return lit2(scale_rgb(a, strand), n, 0.25f);
  });
}

void accessories(Sketch& s, const Person& P, Vec2 C) {
  if (P.glasses) {
    Rgba frame = rgb(0.12f, 0.1f, 0.08f);
    s.fill(subtract(rect(C.x - 24, C.y - 13, C.x + 8, C.y + 6, 5), rect(C.x - 21, C.y - 10, C.x + 5, C.y + 3, 3.5f)), frame);
    s.fill(subtract(rect(C.x - 52, C.y - 13, C.x - 33, C.y + 6, 4), rect(C.x - 50, C.y - 10, C.x - 35, C.y + 3, 3)), frame);
    s.fill(stroke({{C.x - 33, C.y - 6}, {C.x - 24, C.y - 6}}, 2.2f), frame);
    s.fill(stroke({{C.x + 8, C.y - 6}, {C.x + 28, C.y - 2}}, 2.6f), frame);
    s.fill(rect(C.x - 20, C.y - 9, C.x - 8, C.y - 6, 1), rgb(1, 1, 1, 0.25f));
  }
  if (P.headset) {
    // Operator's headset: a band over the head, ear cup, boom with a lit mic.
    s.fill(stroke({{C.x + 24, C.y - 4}, {C.x + 22, C.y - 50}, {C.x + 2, C.y - 78}}, 5), rgb(0.16f, 0.16f, 0.17f));
    Vec2 cup{C.x + 27, C.y + 6};
    s.fill(ellipse(cup, 16, 20), style::sphere(cup, 16, 20, rgb(0.22f, 0.22f, 0.24f), 0.5f));
    s.fill(ellipse(cup, 9, 12), style::sphere(cup, 9, 12, kBrass, 0.6f));
    s.fill(stroke({cup + Vec2{-6, 14}, {C.x - 10, C.y + 44}, {C.x - 26, C.y + 50}}, 3), rgb(0.16f, 0.16f, 0.17f));
    lamp(s, {C.x - 28, C.y + 50}, 3.2f, kAmber, true);
  }
  if (P.goggles) {
    // Work goggles pushed up on the forehead.
    s.fill(stroke({{C.x - 50, C.y - 44}, {C.x + 10, C.y - 52}, {C.x + 52, C.y - 38}}, 8), rgb(0.2f, 0.16f, 0.12f));
    for (Vec2 g : {Vec2{C.x - 34, C.y - 50}, Vec2{C.x + 2, C.y - 54}}) {
      s.fill(circle(g, 14), style::sphere(g, 14, 14, kBrass, 0.6f));
      s.fill(circle(g, 10), [=](Vec2 p) {
        float t = length(p - g) / 10;
        return mix_rgb(rgb(0.35f, 0.55f, 0.55f), rgb(0.06f, 0.12f, 0.14f), t);
      });
      s.fill(circle(g + Vec2{-3, -4}, 3), rgb(1, 1, 1, 0.6f));
    }
  }
}

Canvas bust(const Person& P) {
  Sketch s(PW, PH, 2);
  const Vec2 C{180, 124};
  if (P.style == Hair::Bun) {
    // Loose strands behind the neck.
    s.fill(ellipse({C.x + 46, C.y + 40}, 26, 60, -0.2f), round({C.x + 46, C.y + 40}, 26, 60, scale_rgb(P.hair, 0.7f)));
  }
  suit(s, P, C);
  neck_and_ring(s, P, C);
  head(s, P, C);
  hair(s, P, C);
  accessories(s, P, C);
  Canvas img = s.resolve();
  outline(img, rgb(0.05f, 0.04f, 0.03f, 0.6f), 1);
  return img;
}

// The rover seen close from the front left, its camera head looking at us.
Canvas rover_bust() {
  std::vector<Material> mats;
  Mesh m = rover_model(mats);
  RenderOptions opt = style::mesh_options(3);
  opt.ground_shadow = false;
  // Turned to face left, framed on the mast head and the front of the body.
  Canvas big = render(m, mats, orbit_camera(2.1f, 0.22f, 185.0f, {300, 430}), 600, 600, opt);
  // Crop around the camera head: the mast top sits near the upper middle.
  int x0, y0, x1, y1;
  big.alpha_bounds(0.5f, x0, y0, x1, y1);
  Canvas img = big.cropped(std::clamp((x0 + x1) / 2 - PW / 2, 0, 600 - PW), std::max(0, y0 - 6), PW, PH);
  outline(img, rgb(0.05f, 0.05f, 0.06f, 0.6f), 1);
  return img;
}

}  // namespace

Artworks paint_portraits() {
  const Person captain{rgb(0.80f, 0.62f, 0.50f), rgb(0.16f, 0.12f, 0.09f), rgb(0.88f, 0.88f, 0.86f), rgb(0.20f, 0.26f, 0.42f),
                       Hair::Short, 1.05f, 0.45f, 1.1f, false, false, false, false, false, 1101, true};
  const Person engineer{rgb(0.70f, 0.50f, 0.38f), rgb(0.50f, 0.24f, 0.12f), rgb(0.86f, 0.50f, 0.22f), rgb(0.24f, 0.22f, 0.20f),
                        Hair::Bald, 1.1f, 0.75f, 1.2f, true, false, false, true, false, 1102};
  const Person researcher{rgb(0.88f, 0.70f, 0.60f), rgb(0.36f, 0.17f, 0.10f), rgb(0.90f, 0.91f, 0.92f), rgb(0.12f, 0.42f, 0.44f),
                          Hair::Bun, 0.88f, 0.1f, 0.85f, false, false, false, false, true, 1103};
  const Person controller{rgb(0.62f, 0.45f, 0.36f), rgb(0.12f, 0.11f, 0.11f), rgb(0.32f, 0.33f, 0.36f), rgb(0.55f, 0.45f, 0.30f),
                          Hair::Swept, 0.97f, 0.9f, 1.0f, false, true, true, false, false, 1104};
  return artworks(Artwork{"portraits/captain.png", bust(captain).flipped_x()}, Artwork{"portraits/engineer.png", bust(engineer)},
                  Artwork{"portraits/researcher.png", bust(researcher)}, Artwork{"portraits/controller.png", bust(controller)},
                  Artwork{"portraits/dore.png", rover_bust()});
}

}  // namespace art
