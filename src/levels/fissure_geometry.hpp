#pragma once
// Geometry of fissure hazards: where a fissure picture lies on the ground,
// its pixel mask of dangerous cells, and the two exact queries the game asks
// of it every frame (where a movement first enters danger, whether a disk
// touches danger). The queries never allocate unless they report a hit.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.hpp"
#include "levels/hazards.hpp"
#include "platform/grid.hpp"

namespace levels {

// Faults of fissure construction and bad query arguments.
class FissureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// 1 = dangerous. Row 0 is the top of the picture, column 0 its left edge.
using HazardMask = platform::Grid<std::uint8_t>;

// Vertices (x, y, z, u, v): world metres with z = 0, then texture coordinates.
using GroundVertex = std::array<double, 5>;

struct GroundQuad {
  std::vector<GroundVertex> vertices;
  std::vector<std::array<int, 3>> faces;
};

// Places the unit texture square on the ground: the anchor point of the
// texture stands at `position`, the texture is stretched to `size` metres and
// turned by `rotation_degrees` (x axis toward +y, clockwise on screen) about
// the anchor, then mirrored in texture space.
class GroundTransform {
 public:
  GroundTransform(Vec2 position, Vec2 size, Vec2 anchor, double rotation_degrees, bool flip_x, bool flip_y);

  Vec2 position() const { return position_; }
  Vec2 size() const { return size_; }
  Vec2 anchor() const { return anchor_; }
  double rotation_degrees() const { return rotation_degrees_; }
  bool flip_x() const { return flip_x_; }
  bool flip_y() const { return flip_y_; }

  // Texture coordinate of a world point; outside [0, 1] off the picture.
  Vec2 world_to_uv(Vec2 point) const;
  // The whole picture rectangle as two triangles.
  GroundQuad packed_quad() const;

 private:
  Vec2 position_, size_, anchor_;
  double rotation_degrees_;
  bool flip_x_, flip_y_;
  double cos_, sin_;
};

// The quad cut to the world rectangle [0, width] × [0, height]; a fan of
// triangles over what is left (nothing when the fissure lies outside).
GroundQuad clipped_ground_quad(const GroundTransform& transform, Vec2 world_size);

// Grows the dangerous cells by `distance` metres, measured between cell
// centres with the real (possibly non-square) cell size of the ground.
HazardMask dilate_world(const HazardMask& mask, Vec2 ground_size, double distance);

// Parameter range (t0, t1) of a→b inside [0, width] × [0, height], or nothing.
std::optional<std::pair<double, double>> segment_box(Vec2 a, Vec2 b, double width, double height);

// Exact disk test against the pixel rectangles of a mask in the fissure's own
// metres; touching counts. `uv` is the disk centre in texture coordinates.
bool mask_hits_disk(const HazardMask& mask, Vec2 uv, Vec2 ground_size, double radius);

// The dangerous cells of each mask row as runs of columns [first, end). A
// disk test then looks at the one or two dangerous cells of a row nearest the
// centre instead of every cell under the disk: beacon placement asks
// thousands of disks on a click, wide ones across fine masks.
struct MaskRuns {
  explicit MaskRuns(const HazardMask& mask);
  std::vector<std::uint32_t> row_first;  // row j's runs: runs[row_first[j], row_first[j + 1])
  std::vector<std::pair<int, int>> runs;
};

// The same answer as mask_hits_disk, from the mask's runs.
bool mask_hits_disk(const HazardMask& mask, const MaskRuns& runs, Vec2 uv, Vec2 ground_size, double radius);

class MaskHazard {
 public:
  MaskHazard(GroundTransform transform, std::shared_ptr<const HazardMask> mask, std::string label = "fissure");

  const GroundTransform& transform() const { return transform_; }
  const HazardMask& mask() const { return *mask_; }
  const std::shared_ptr<const HazardMask>& shared_mask() const { return mask_; }
  const std::string& label() const { return label_; }

  // Where along start→end (0..1) the segment first enters a dangerous cell.
  std::optional<double> hit_parameter(Vec2 start, Vec2 end) const;
  std::optional<HazardHit> hit_segment(Vec2 start, Vec2 end) const;
  bool hits_disk(Vec2 point, double radius) const;

 private:
  GroundTransform transform_;
  std::shared_ptr<const HazardMask> mask_;
  std::shared_ptr<const MaskRuns> runs_;
  std::string label_;
};

// The earliest hit over all hazards; on equal t the earlier hazard wins.
std::optional<HazardHit> first_hit(std::span<const MaskHazard> hazards, Vec2 start, Vec2 end);

}  // namespace levels
