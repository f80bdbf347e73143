#pragma once
// Blocking footprints cut from artwork. Hills and blocking craters block along
// a polygon: the silhouette's lowest opaque pixels form the front wall, and a
// half-ellipse behind it closes the area. Debris blocks along its opaque
// pixels laid flat on the ground as solid squares.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "levels/hazards.hpp"
#include "levels/level_world.hpp"
#include "platform/grid.hpp"
#include "platform/image.hpp"

namespace levels {

// A fault of artwork-derived geometry; stops the level (or the restore) from starting.
class CollisionShapeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Artwork image path by the objects' kind text (hill_small, blocked_crater_crater_test, rock_large, ...).
using ArtworkPaths = std::map<std::string, std::filesystem::path>;

// The kinds whose footprints or heights come from artwork, keyed as objects
// name them, taken from the asset catalogue.
ArtworkPaths collision_artwork_paths();

// Even-odd rule.
bool inside_polygon(Vec2 point, const std::vector<Vec2>& vertices);

struct NearestEdgePoint {
  double distance_sq = 0.0;
  Vec2 point;
  Vec2 normal;  // outward normal of the edge the point lies on
};

class HillShape final : public FootprintShape {
 public:
  // Fails with "Degenerate hill footprint" for fewer than three vertices or a
  // vanishing area.
  explicit HillShape(std::vector<Vec2> vertices, std::vector<Vec2> front = {});

  const std::vector<Vec2>& vertices() const { return vertices_; }
  const std::vector<Vec2>& front() const { return front_; }
  int orientation() const { return orientation_; }

  NearestEdgePoint nearest(Vec2 point) const;
  bool hits_disk(Vec2 point, double radius) const override;
  std::optional<Vec2> resolve(Vec2 point, double radius) const override;
  // Distance to the outline, 0 inside.
  double distance_to_solid(Vec2 point) const override;
  // The front line's y at world x; nothing beyond its ends. Draw order uses it.
  std::optional<double> front_y_at(double x) const override;

 private:
  std::vector<Vec2> vertices_;
  std::vector<Vec2> front_;
  int orientation_ = 1;
};

// Builds the footprint of one hill or blocking crater from its (uncropped)
// image. Its kind text names it in messages.
HillShape build_hill_shape(const platform::Image& image, const RuntimeObject& object);

// Loads the footprint of every hill and blocking crater of the world and
// attaches it as the object's hill_shape.
std::map<std::string, std::shared_ptr<const HillShape>> load_hill_shapes(LevelWorld& world, const ArtworkPaths& paths);

// Solid pixels of a mask: 1 solid, 0 free, at (column, row).
using SolidMask = platform::Grid<std::uint8_t>;

// Pixels whose alpha is above the threshold.
SolidMask solid_mask(const platform::Image& image, int threshold);

struct MaskEdge {
  double x0, y0, x1, y1;  // a unit segment of the outline
  double nx, ny;          // outward normal
};

class DebrisMaskShape final : public FootprintShape {
 public:
  // The footprint `width` metres wide (the whole mask), its image point
  // `anchor` standing on position + offset.
  DebrisMaskShape(const SolidMask& mask, double width, Vec2 position, Vec2 anchor, Vec2 offset);

  int rows() const { return mask_.height; }
  int cols() const { return mask_.width; }
  double unit() const { return unit_; }
  double left() const { return left_; }
  double top() const { return top_; }
  const SolidMask& mask() const { return mask_; }
  const std::vector<MaskEdge>& edges() const { return edges_; }
  std::size_t solid_count() const { return solid_count_; }

  // True when the point lies in a solid pixel.
  bool inside(Vec2 point) const;
  // Fails with "Invalid player radius" for a negative or non-finite radius.
  // Touching a pixel square is not a hit.
  bool hits_disk(Vec2 point, double radius) const override;
  std::optional<Vec2> resolve(Vec2 point, double radius) const override;
  double distance_to_solid(Vec2 point) const override;

 private:
  // Smallest squared distance from the point to a solid square in the given
  // (already clamped) rows and columns; infinity when there is none.
  double nearest_square_sq(Vec2 point, int row0, int row1, int col0, int col1, double stop_below) const;
  bool cell_of(Vec2 point, int& row, int& col) const;

  SolidMask mask_;
  double unit_ = 0.0, left_ = 0.0, top_ = 0.0;
  std::size_t solid_count_ = 0;
  std::vector<MaskEdge> edges_;
  // Per cell, the nearest solid column of its row at or left of it (-1 when
  // none) and at or right of it (cols when none): a row's nearest square is
  // found in constant time, so a disk test costs one step per row.
  std::vector<std::int32_t> solid_left_, solid_right_;
  // Edges filed by blocks of BUCKET × BUCKET pixels (the block of the pixel
  // they bound), so resolve can look at the outline near the disk first.
  static constexpr int BUCKET = 8;
  int bucket_cols_ = 0, bucket_rows_ = 0;
  std::vector<std::uint32_t> bucket_first_;  // bucket b holds bucket_edges_[first[b], first[b + 1])
  std::vector<std::uint32_t> bucket_edges_;
};

// Loads the debris footprint (uncropped, alpha above `threshold` is solid) for
// every debris object of the world and attaches it as both hill_shape and
// debris_shape. Loads nothing when the world has no debris.
std::map<std::string, std::shared_ptr<const DebrisMaskShape>> load_debris_shapes(
    LevelWorld& world, const std::filesystem::path& debris_path, int threshold = 127);

// Footprints for a mask already in memory; the loader's work after reading the file.
std::map<std::string, std::shared_ptr<const DebrisMaskShape>> attach_debris_shapes(LevelWorld& world,
                                                                                    const platform::Image& image,
                                                                                    int threshold = 127);

}  // namespace levels
