/*
 * Builds panel furniture out of layered fills on a Sketch, so within each helper the later fills
 * cover the earlier ones. Plates and rings share one path: the signed distance to a rounded
 * rectangle and the direction of its nearest edge become a bevel normal, which is then tinted and
 * lit for each sample. Lettering takes another path, from a table of polylines through a small
 * parser to stroked, united shapes. No state is kept between calls; variation comes from the seeds
 * and the sample position.
 */
#include "art/kit.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "art/style.hpp"
#include "raster/noise.hpp"

namespace art::kit {

// Depends only on seed and i, so values can be asked for in any order; the same pair repeats the
// same fraction even for another a and b.
float jitter(uint32_t seed, int i, float a, float b) { return a + (b - a) * unit(hash2(i, 7919, seed)); }

// Negative inside, zero on the outline, positive outside. For a box 0,0 to 100,40 with r 10, the
// point (50,4) has dx -40 and dy 6, giving 6 - 10 = -4: four units inside the top edge. The radius
// must not exceed half the shorter side.
float distance(const RRect& q, Vec2 p) {
  float cx = (q.x0 + q.x1) * 0.5f, cy = (q.y0 + q.y1) * 0.5f;
  float hx = (q.x1 - q.x0) * 0.5f - q.r, hy = (q.y1 - q.y0) * 0.5f - q.r;
  float dx = std::fabs(p.x - cx) - hx, dy = std::fabs(p.y - cy) - hy;
  float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - q.r;
}

// Outward direction of the nearest edge (the distance field's gradient).
static Vec2 outward(const RRect& q, Vec2 p) {
  float cx = (q.x0 + q.x1) * 0.5f, cy = (q.y0 + q.y1) * 0.5f;
  float hx = (q.x1 - q.x0) * 0.5f - q.r, hy = (q.y1 - q.y0) * 0.5f - q.r;
  float sx = p.x < cx ? -1.0f : 1.0f, sy = p.y < cy ? -1.0f : 1.0f;
  float dx = std::fabs(p.x - cx) - hx, dy = std::fabs(p.y - cy) - hy;
  // Only the corner zones have both offsets positive, so the vector passed to normalize is never
  // zero.
  if (dx > 0 && dy > 0) return normalize(Vec2{dx * sx, dy * sy});
  return dx > dy ? Vec2{sx, 0} : Vec2{0, sy};
}

ShapeRef shape(const RRect& q) { return rect(q.x0, q.y0, q.x1, q.y1, q.r); }

// The lambda copies q and f, so the paint stays valid after the caller's rectangle and finish are
// gone.
Paint plate(const RRect& q, const Finish& f) {
  const Vec3 light = style::screen_light();
  return [=](Vec2 p) {
    float d = distance(q, p);
    float inside = -d;
    Vec2 g = outward(q, p);
    float t = f.bevel > 0 ? clamp01(inside / f.bevel) : 1.0f;
    // The tilt is steepest on the outline and gone where the bevel ends: bevel 4, relief 1 and a
    // depth of 1 give t 0.25 and slope 1.05. Negative relief leans the normal inwards, which makes
    // the plate look sunken.
    float slope = (1.0f - t) * 1.4f * f.relief;
    Vec3 n = normalize(Vec3{g.x * slope, g.y * slope, 1.0f});
    Rgba a = f.albedo;
    if (f.brushed > 0) {
      // Noise that changes 40 times faster down than across gives long horizontal brush strokes.
      float b = gradient_noise(p.x * 0.02f, p.y * 0.8f, f.seed);
      a = scale_rgb(a, 1.0f + f.brushed * b);
    }
    if (f.grain > 0) {
      // Fine speckle, one hash per sample: these plates cover large areas.
      float g = unit(hash2(static_cast<int>(std::floor(p.x * 1.5f)), static_cast<int>(std::floor(p.y * 1.5f)), f.seed + 11));
      a = scale_rgb(a, 1.0f + f.grain * 1.2f * (g - 0.5f));
    }
    // Soot and wear: darker in the inner corners, lighter bare metal on edges.
    float soot = f.grime * (1.0f - smoothstep(0, 26, inside - f.bevel));
    // Grime is at full strength over the bevel and fades out 26 units further in; the noise makes
    // it blotchy but keeps at least 0.4 of it.
    if (soot > 0) a = scale_rgb(a, 1.0f - soot * (0.4f + 0.6f * value_noise(p.x * 0.05f, p.y * 0.05f, f.seed + 5)));
    if (f.wear > 0 && t < 1) {
      float rim = 1.0f - t;
      float w = rim * smoothstep(0.45f, 0.8f, value_noise(p.x * 0.09f, p.y * 0.09f, f.seed + 9));
      a = mix_rgb(a, add_rgb(a, 0.35f), f.wear * w);
    }
    Rgba c = style::lit(a, n, light, 1, 1, f.gloss, 18);
    // The paint itself is opaque; a translucent plate comes from the opacity given to the fill.
    c.a = 1;
    return c;
  };
}

void fill_plate(Sketch& s, const RRect& q, const Finish& f, float opacity) { s.fill(shape(q), plate(q, f), Blend::Over, opacity); }

// The ring grows inwards from q. With width 6, the outer 3 units carry the raised bevel and the
// inner 3 get the sunken lip on top.
void brass_ring(Sketch& s, const RRect& q, float width, uint32_t seed, Rgba metal) {
  Finish f;
  f.albedo = metal, f.bevel = width * 0.5f, f.gloss = 0.35f, f.brushed = 0.12f, f.grain = 0.06f, f.wear = 0.5f, f.grime = 0.1f;
  f.seed = seed;
  s.fill(subtract(shape(q), shape(q.inset(width))), plate(q, f));
  // The inner lip falls away from the light: a sunken bevel inside the ring.
  RRect in = q.inset(width * 0.5f);
  Finish lip = f;
  lip.relief = -0.7f, lip.bevel = width * 0.5f, lip.wear = 0;
  s.fill(subtract(shape(in), shape(q.inset(width))), plate(in, lip), Blend::Over, 0.6f);
}

void scratches(Sketch& s, Box b, int count, uint32_t seed, float opacity) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    Vec2 a{rng.range(b.x0, b.x1), rng.range(b.y0, b.y1)};
    // Six in ten scratches run within about 20 degrees of horizontal, the rest at any angle.
    float ang = rng.uniform() < 0.6f ? rng.range(-0.35f, 0.35f) : rng.range(0.0f, kPi);
    float len = rng.range(6, 40);
    std::vector<Vec2> pts;
    for (int k = 0; k <= 4; ++k) {
      float u = k / 4.0f;
      // Every step draws two random numbers, even k = 0 where the length is zero. Adding, dropping
      // or reordering draws changes all scratches that follow for the same seed.
      Vec2 dir{std::cos(ang + u * rng.range(-0.2f, 0.2f)), std::sin(ang + u * rng.range(-0.2f, 0.2f))};
      pts.push_back(a + dir * (len * u));
    }
    float o = opacity * rng.range(0.3f, 1.0f);
    s.fill(stroke(pts, rng.range(0.5f, 1.0f)), rgb(0.85f, 0.82f, 0.76f), Blend::Atop, o);
  }
}

void rivet(Sketch& s, Vec2 c, float r, Rgba metal) {
  s.fill(circle(c + Vec2{r * 0.25f, r * 0.35f}, r * 1.1f), rgb(0, 0, 0, 0.45f));
  s.fill(circle(c, r), style::sphere(c, r, r, metal, 0.6f, 0.05f, 3));
}

void screw(Sketch& s, Vec2 c, float r, float angle) {
  rivet(s, c, r, style::kMetal);
  Vec2 d{std::cos(angle) * r * 0.75f, std::sin(angle) * r * 0.75f};
  // The slot has a minimum width so it stays visible on small heads: r 2.4 would give 0.67 and is
  // raised to 0.8.
  s.fill(stroke({c - d, c + d}, std::max(0.8f, r * 0.28f)), rgb(0.08f, 0.08f, 0.09f, 0.85f));
}

void glow(Sketch& s, Vec2 c, float rx, float ry, Rgba colour, float strength) {
  s.fill(ellipse(c, rx, ry), [=](Vec2 p) {
    float dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
    float d = std::sqrt(dx * dx + dy * dy);
    // Strength falls to zero exactly at the ellipse's edge, so no rim shows; halfway out about 22
    // % is left. Both radii must be non-zero.
    float k = std::pow(std::max(0.0f, 1.0f - d), 2.2f) * strength;
    return with_alpha(colour, clamp01(k));
  });
}

void glow(Sketch& s, Vec2 c, float r, Rgba colour, float strength) { glow(s, c, r, r, colour, strength); }

void lamp(Sketch& s, Vec2 c, float r, Rgba colour, bool lit) {
  // The halo goes down first so that the bezel and glass cover its bright middle.
  if (lit) glow(s, c, r * 4.0f, colour, 0.45f);
  s.fill(circle(c, r * 1.45f), style::sphere(c, r * 1.45f, r * 1.45f, kBrassDark, 0.5f));
  s.fill(circle(c, r * 1.1f), rgb(0.03f, 0.03f, 0.03f));
  Rgba glass = lit ? colour : scale_rgb(colour, 0.22f);
  s.fill(circle(c, r), [=](Vec2 p) {
    float d = length(p - c) / r;
    // A lit lamp is nearly white at the centre and reaches its own colour at about 0.83 of the
    // radius.
    Rgba k = mix_rgb(lit ? mix_rgb(glass, rgb(1, 0.97f, 0.88f), 0.7f) : add_rgb(glass, 0.05f), glass, clamp01(d * 1.2f));
    return k;
  });
  // A glint on the lamp glass.
  s.fill(circle(c + Vec2{-r * 0.35f, -r * 0.38f}, r * 0.28f), rgb(1, 1, 1, lit ? 0.8f : 0.35f));
}

namespace {

// Glyphs are centre lines on a grid 6 units high, with y running down from the cap line at 0 to
// the baseline at 6.
struct Glyph {
  char ch;
  float width;       // in grid units
  const char* path;  // polylines "x,y x,y|x,y ..."
};

// clang-format off
const Glyph kGlyphs[] = {
  {'A', 4, "0,6 0,1.3 1.3,0 2.7,0 4,1.3 4,6|0,3.6 4,3.6"},
  {'B', 4, "0,3 0,0 2.9,0 3.8,0.9 3.8,2.1 2.9,3 0,3 0,6 3,6 4,5 4,4 3,3"},
  {'C', 4, "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5"},
  {'D', 4, "0,0 0,6 2.8,6 4,4.8 4,1.2 2.8,0 0,0"},
  {'E', 3.6f, "3.6,0 0,0 0,6 3.6,6|0,3 2.8,3"},
  {'F', 3.6f, "3.6,0 0,0 0,6|0,3 2.8,3"},
  {'G', 4, "4,1 3,0 1,0 0,1 0,5 1,6 3,6 4,5 4,3.4 2.2,3.4"},
  {'H', 4, "0,0 0,6|4,0 4,6|0,3 4,3"},
  {'I', 0, "0,0 0,6"},
  {'K', 4, "0,0 0,6|4,0 0.6,3.3|1.7,2.6 4,6"},
  {'L', 3.6f, "0,0 0,6 3.6,6"},
  {'M', 4.6f, "0,6 0,0 2.3,3.6 4.6,0 4.6,6"},
  {'N', 4, "0,6 0,0 4,6 4,0"},
  {'O', 4, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0"},
  {'P', 4, "0,6 0,0 3,0 4,1 4,2.2 3,3.2 0,3.2"},
  {'R', 4, "0,6 0,0 3,0 4,1 4,2.1 3,3.1 0,3.1|2.1,3.1 4,6"},
  {'S', 4, "4,1 3,0 1,0 0,1 0,2 1,3 3,3 4,4 4,5 3,6 1,6 0,5"},
  {'T', 4, "0,0 4,0|2,0 2,6"},
  {'U', 4, "0,0 0,5 1,6 3,6 4,5 4,0"},
  {'V', 4, "0,0 2,6 4,0"},
  {'W', 5, "0,0 1.2,6 2.5,1.8 3.8,6 5,0"},
  {'X', 4, "0,0 4,6|4,0 0,6"},
  {'Y', 4, "0,0 2,3 4,0|2,3 2,6"},
  {'0', 4, "1,0 3,0 4,1 4,5 3,6 1,6 0,5 0,1 1,0|3.6,0.6 0.4,5.4"},
  {'1', 2, "0,1 1.2,0 1.2,6"},
  {'2', 4, "0,1 1,0 3,0 4,1 4,2.4 0,6 4,6"},
  {'3', 4, "0,0 4,0 1.8,2.6 3,2.6 4,3.6 4,5 3,6 1,6 0,5"},
  {'4', 4, "3,6 3,0 0,4.2 4,4.2"},
  {'5', 4, "4,0 0.3,0 0,2.8 3,2.8 4,3.8 4,5 3,6 1,6 0,5"},
  {'6', 4, "3.6,0 1.6,0 0,2 0,5 1,6 3,6 4,5 4,3.8 3,2.8 0.2,2.8"},
  {'7', 4, "0,0 4,0 1.4,6"},
  {'8', 4, "1,3 0,2 0,1 1,0 3,0 4,1 4,2 3,3 1,3 0,4 0,5 1,6 3,6 4,5 4,4 3,3"},
  {'9', 4, "0.4,6 2.4,6 4,4 4,1 3,0 1,0 0,1 0,2.2 1,3.2 3.8,3.2"},
  {'-', 2.6f, "0,3.2 2.6,3.2"},
  {'.', 0, "0,5.9 0,6"},
  {'/', 3, "0,6 3,0"},
  {' ', 2.4f, ""},
};
// clang-format on

const Glyph* find(char c) {
  // The match is exact and the table has no lower-case letters; callers must handle the null
  // result.
  for (const Glyph& g : kGlyphs)
    if (g.ch == c) return &g;
  return nullptr;
}

std::vector<std::vector<Vec2>> parse(const char* path) {
  std::vector<std::vector<Vec2>> lines(1);
  std::string s(path);
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '|') {
      lines.emplace_back();
      ++i;
      continue;
    }
    if (s[i] == ' ') {
      ++i;
      continue;
    }
    size_t used = 0;
    float x = std::stof(s.substr(i), &used);
    // For "3.6,0 0,0" stof consumes 3 characters and the extra one skips the comma, so y is read
    // from index 4. A comma must directly follow each x.
    i += used + 1;  // the comma
    float y = std::stof(s.substr(i), &used);
    i += used;
    lines.back().push_back({x, y});
  }
  return lines;
}

}  // namespace

float text_width(std::string_view text, const Lettering& l) {
  float u = l.cap / 6.0f, w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = find(text[i]);
    // Spacing is added between letters but not after the last, so centred text sits evenly. "HI"
    // at cap 12 and tracking 0.6 gives 8 + 3.2 + 0 = 11.2.
    w += (g ? g->width : 4.0f) * u + (i + 1 < text.size() ? (l.tracking + 1.0f) * u : 0.0f);
  }
  return w;
}

// The point at is the top left of the centre lines, so strokes reach half their thickness beyond
// it.
ShapeRef text_shape(std::string_view text, Vec2 at, const Lettering& l) {
  float u = l.cap / 6.0f, x = at.x;
  ShapeRef all;
  for (char ch : text) {
    const Glyph* g = find(ch);
    if (!g) g = find(' ');
    // A blank has an empty path, for which parse would return one polyline without points; it only
    // advances x.
    if (*g->path)
      for (const auto& line : parse(g->path)) {
        std::vector<Vec2> pts;
        for (Vec2 p : line) pts.push_back({x + p.x * u, at.y + p.y * u});
        ShapeRef st = stroke(pts, l.weight * l.cap);
        // Uniting the strokes lets a translucent paint cover crossings once instead of darkening
        // them.
        all = all ? unite(all, st) : st;
      }
    x += (g->width + l.tracking + 1.0f) * u;
  }
  // Empty or blank text still yields a shape, a rectangle of zero size, so callers can fill the
  // result without a check.
  return all ? all : rect(at.x, at.y, at.x, at.y);
}

void letters(Sketch& s, std::string_view text, Vec2 at, const Lettering& l, const Paint& paint, bool embossed) {
  float o = std::max(0.7f, l.cap * 0.045f);
  // Embossed letters cast a shadow down-right; engraved ones are cut in,
  // so their upper-left walls are in shadow.
  Vec2 dark = embossed ? Vec2{o, o} : Vec2{-o, -o};
  s.fill(text_shape(text, at + dark, l), rgb(0.0f, 0.0f, 0.0f, 0.7f));
  // The highlight lies opposite the shadow at 0.6 of its offset; the face is painted last and
  // leaves only thin edges of both showing.
  s.fill(text_shape(text, at - dark * 0.6f, l), rgb(1.0f, 0.95f, 0.85f, embossed ? 0.35f : 0.12f));
  s.fill(text_shape(text, at, l), paint);
}

}  // namespace art::kit
