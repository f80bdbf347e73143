/*
 * Models a crater as three nested ellipses and derives its ground height, ring outlines and a
 * triangle mesh. Ellipses work in offsets from the crater's origin, which contains, points and
 * mesh subtract or add, while height expects offsets already. The Terrain constructor enforces
 * strict nesting, and height relies on it when it decides by ring which slope applies. Bad rings
 * or heights throw TerrainError.
 */
#include "levels/crater_terrain.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "levels/level_format.hpp"

namespace levels {

namespace {

constexpr double PI = std::numbers::pi;

// Smoothstep of a / (a + b): 0 at the lower ring, 1 at the upper one.
double blend(double a, double b) {
  // Distances 1 and 3 give t = 0.25 and a result of 0.0625 * 2.5 = 0.15625. When both are 0 the
  // lower ring wins.
  const double t = a + b > 0 ? std::clamp(a / (a + b), 0.0, 1.0) : 0.0;
  return t * t * (3.0 - 2.0 * t);
}

// Blends centres and radii separately, so the rings in between move gradually from one centre to
// the other.
Ellipse lerp(const Ellipse& a, const Ellipse& b, double t) {
  auto mix = [t](double u, double v) { return u + (v - u) * t; };
  return Ellipse(mix(a.dx(), b.dx()), mix(a.dy(), b.dy()), mix(a.rx(), b.rx()), mix(a.ry(), b.ry()));
}

const Ellipse& ring_of(const std::map<std::string, Ellipse>& rings, const char* key) {
  const auto it = rings.find(key);
  if (it == rings.end()) throw TerrainError("Нужны три кольца: inner, rim, outer");
  return it->second;
}

}  // namespace

Ellipse::Ellipse(double dx, double dy, double rx, double ry) : dx_(dx), dy_(dy), rx_(rx), ry_(ry) {
  if (!(std::isfinite(dx) && std::isfinite(dy) && std::isfinite(rx) && std::isfinite(ry)))
    throw TerrainError("Параметры кольца должны быть конечными числами");
  if (!(rx > 0 && ry > 0)) throw TerrainError("Радиусы кольца должны быть положительными");
}

// 1 on the ring, below 1 inside, above 1 outside.
double Ellipse::norm(double x, double y) const {
  const double u = (x - dx_) / rx_, v = (y - dy_) / ry_;
  return std::sqrt(u * u + v * v);
}

// The angle is the ellipse's parameter and equals the direction from the centre only at the axes
// or when both radii are equal.
Vec2 Ellipse::point(double angle) const { return {dx_ + std::cos(angle) * rx_, dy_ + std::sin(angle) * ry_}; }

// Signed, negative inside, exact only for circles. With radii 8 and 2 the scale is 4, so a point
// 10 along the long axis gives 0.25 * 4 = 1, not 2; height uses it only in ratios.
double Ellipse::distance(double x, double y) const { return (norm(x, y) - 1.0) * std::sqrt(rx_ * ry_); }

// Finds the furthest sample of the inner ring, measured in the outer ring's norm, and adds an
// upper limit for the bulge within half a sample step. Concentric circles with ratio 0.99 pass
// (about 0.9961), but 0.995 fails (about 1.0011).
bool enclosed(const Ellipse& inner, const Ellipse& outer) {
  constexpr int SAMPLES = 512;
  double m = 0.0;
  for (int i = 0; i < SAMPLES; ++i) {
    const Vec2 p = inner.point(2.0 * PI * i / SAMPLES);
    m = std::max(m, outer.norm(p.x, p.y));
  }
  // Between two samples the inner ring can bulge a little further out.
  const double bound = std::max(inner.rx() / outer.rx(), inner.ry() / outer.ry()) * PI / SAMPLES;
  return m + bound < 0.9999999;
}

Terrain::Terrain(const std::map<std::string, Ellipse>& rings, double rim_height, double bowl_depth)
    : inner_(ring_of(rings, "inner")),
      rim_(ring_of(rings, "rim")),
      outer_(ring_of(rings, "outer")),
      rim_height_(rim_height),
      bowl_depth_(bowl_depth) {
  // A missing ring has already thrown in ring_of, so this catches surplus keys.
  if (rings.size() != ORDER.size()) throw TerrainError("Нужны три кольца: inner, rim, outer");
  if (!(std::isfinite(rim_height) && std::isfinite(bowl_depth) && rim_height >= 0 && bowl_depth >= 0))
    throw TerrainError("Высота и глубина должны быть неотрицательными");
  auto nested = [](const Ellipse& small, const Ellipse& large, const char* small_name, const char* large_name) {
    if (!enclosed(small, large))
      throw TerrainError(std::string(small_name) + " должно оставаться внутри «" + large_name +
                         "» с небольшим зазором");
  };
  // Two checks are enough: inner within rim and rim within outer puts inner within outer.
  nested(inner_, rim_, NAMES[0], NAMES[1]);
  nested(rim_, outer_, NAMES[1], NAMES[2]);
}

Terrain Terrain::from_crater(const CraterObject& crater) {
  std::map<std::string, Ellipse> rings;
  for (const auto& [key, ring] : crater.rings.json().items())
    rings.emplace(key, Ellipse(ring.at("dx").get<double>(), ring.at("dy").get<double>(), ring.at("rx").get<double>(),
                               ring.at("ry").get<double>()));
  return Terrain(rings, crater.rim_height.num(), crater.bowl_depth.num());
}

const Ellipse& Terrain::ring(const std::string& key) const {
  if (key == "inner") return inner_;
  if (key == "rim") return rim_;
  if (key == "outer") return outer_;
  throw std::invalid_argument("Unknown crater ring: " + key);
}

// Flat floor inside inner, a smooth rise to the rim, then a smooth fall to 0 at outer. With depth
// 3 and rim height 1, halfway up the inner slope gives -3 + 4 * 0.5 = -1.
double Terrain::height(double x, double y) const {
  if (outer_.norm(x, y) >= 1.0) return 0.0;
  if (inner_.norm(x, y) <= 1.0) return -bowl_depth_;
  if (rim_.norm(x, y) <= 1.0) {
    // Near a ring the distance can come out slightly negative through rounding; the floor at 0
    // keeps the blend's inputs valid.
    const double t = blend(std::max(0.0, inner_.distance(x, y)), std::max(0.0, -rim_.distance(x, y)));
    return -bowl_depth_ + (rim_height_ + bowl_depth_) * t;
  }
  const double t = blend(std::max(0.0, rim_.distance(x, y)), std::max(0.0, -outer_.distance(x, y)));
  return rim_height_ * (1.0 - t);
}

bool Terrain::contains(Vec2 origin, Vec2 world) const {
  // Strict, to match height, which is 0 from the outer ring onwards.
  return outer_.norm(world.x - origin.x, world.y - origin.y) < 1.0;
}

// An unknown key throws even when count is 0. A count of 0 or less gives an empty list, and the
// first point is not repeated at the end.
std::vector<Vec3> Terrain::points(Vec2 origin, const std::string& key, int count) const {
  const Ellipse& e = ring(key);
  const double z = key == "inner" ? -bowl_depth_ : key == "rim" ? rim_height_ : 0.0;
  std::vector<Vec3> out;
  out.reserve(static_cast<std::size_t>(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    const Vec2 p = e.point(2.0 * PI * i / count);
    out.push_back({origin.x + p.x, origin.y + p.y, z});
  }
  return out;
}

// Vertex 0 is the bowl's centre, followed by 2 * steps + 1 rings of equal size. The minimum of 24
// segments and 3 steps gives 1 + 7 * 24 = 169 vertices.
TerrainMesh Terrain::mesh(Vec2 origin, int segments, int steps) const {
  segments = std::max(24, segments);
  steps = std::max(3, steps);
  std::vector<Ellipse> rings{inner_};
  for (int j = 1; j <= steps; ++j) rings.push_back(lerp(inner_, rim_, static_cast<double>(j) / steps));
  // Starts at 1 because the loop before already ended on the rim.
  for (int j = 1; j <= steps; ++j) rings.push_back(lerp(rim_, outer_, static_cast<double>(j) / steps));

  TerrainMesh out;
  out.vertices.reserve(1 + rings.size() * static_cast<std::size_t>(segments));
  out.vertices.push_back({origin.x + inner_.dx(), origin.y + inner_.dy(), -bowl_depth_});
  for (const Ellipse& e : rings)
    for (int i = 0; i < segments; ++i) {
      const Vec2 p = e.point(2.0 * PI * i / segments);
      out.vertices.push_back({origin.x + p.x, origin.y + p.y, height(p.x, p.y)});
    }
  for (int i = 0; i < segments; ++i) out.triangles.push_back({0, 1 + i, 1 + (i + 1) % segments});
  for (int k = 0; k + 1 < static_cast<int>(rings.size()); ++k) {
    // Ring k starts at vertex 1 + k * segments. The modulo joins the last segment to the first,
    // and both triangles of a quad wind the same way as the central fan.
    const int a = 1 + k * segments, b = a + segments;
    for (int i = 0; i < segments; ++i) {
      const int n = (i + 1) % segments;
      out.triangles.push_back({a + i, b + i, b + n});
      out.triangles.push_back({a + i, b + n, a + n});
    }
  }
  return out;
}

// Writes the ring fields that from_crater reads; rim height and bowl depth are not included.
platform::Json Terrain::to_dict() const {
  platform::Json out = platform::Json::object();
  for (const char* key : ORDER) {
    const Ellipse& e = ring(key);
    out[key] = {{"dx", e.dx()}, {"dy", e.dy()}, {"rx", e.rx()}, {"ry", e.ry()}};
  }
  return out;
}

}  // namespace levels
