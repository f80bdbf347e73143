#pragma once
// The height field of a walkable crater: a flat floor inside the `inner`
// ellipse, a rise to the crest on `rim` and a fall back to the plain at
// `outer`. It only shapes the picture (the player sinks into bowls and hides
// behind rims); movement and collision never read it.
//
// Ring coordinates are metres relative to the crater's position; the queries
// that take world points are given that position as `origin`.

#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "platform/json.hpp"

namespace levels {

struct CraterObject;

class TerrainError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// An axis-aligned ellipse offset from the crater's position.
class Ellipse {
 public:
  Ellipse(double dx, double dy, double rx, double ry);

  double dx() const { return dx_; }
  double dy() const { return dy_; }
  double rx() const { return rx_; }
  double ry() const { return ry_; }

  // Below 1 inside, 1 on the ring.
  double norm(double x, double y) const;
  Vec2 point(double angle) const;
  // Approximate signed distance in metres, negative inside.
  double distance(double x, double y) const;

 private:
  double dx_, dy_, rx_, ry_;
};

// True when `inner` lies inside `outer` with a small margin to spare.
bool enclosed(const Ellipse& inner, const Ellipse& outer);

struct TerrainMesh {
  std::vector<Vec3> vertices;  // world metres, z up
  std::vector<std::array<int, 3>> triangles;
};

class Terrain {
 public:
  static constexpr std::array<const char*, 3> ORDER{"inner", "rim", "outer"};
  // The ring names the player's messages use, in ORDER.
  static constexpr std::array<const char*, 3> NAMES{"Дно", "Вал", "Внешний склон"};

  Terrain(const std::map<std::string, Ellipse>& rings, double rim_height, double bowl_depth);
  // From a validated crater record.
  static Terrain from_crater(const CraterObject& crater);

  const Ellipse& inner() const { return inner_; }
  const Ellipse& rim() const { return rim_; }
  const Ellipse& outer() const { return outer_; }
  const Ellipse& ring(const std::string& key) const;
  double rim_height() const { return rim_height_; }
  double bowl_depth() const { return bowl_depth_; }

  // Height in metres at a point relative to the crater's position.
  double height(double x, double y) const;
  double world_height(Vec2 origin, Vec2 world) const { return height(world.x - origin.x, world.y - origin.y); }
  // Strictly inside the outer ring.
  bool contains(Vec2 origin, Vec2 world) const;
  std::vector<Vec3> points(Vec2 origin, const std::string& ring, int count = 96) const;
  TerrainMesh mesh(Vec2 origin, int segments = 48, int steps = 8) const;
  platform::Json to_dict() const;

 private:
  Ellipse inner_, rim_, outer_;
  double rim_height_, bowl_depth_;
};

}  // namespace levels
