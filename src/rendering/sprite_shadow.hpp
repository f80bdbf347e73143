#pragma once
// The astronaut's long shadow: the figure's silhouette, cut into horizontal
// runs once per frame picture, laid on the ground away from the sun. Each
// run becomes one small quad, so the shadow costs a few hundred quads
// however large it lies on screen.

#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "core/geometry.hpp"
#include "platform/image.hpp"
#include "platform/surface.hpp"
#include "rendering/perspective_camera.hpp"

namespace rendering {

// Pixels [begin, end) of one row of a downscaled silhouette.
struct SilhouetteRun {
  int row = 0, begin = 0, end = 0;
  bool operator==(const SilhouetteRun&) const = default;
};

struct Silhouette {
  int width = 0, height = 0;
  std::vector<SilhouetteRun> runs;
};

// The frame scaled (nearest neighbour) to at most `mask_height` rows, its
// pixels with alpha above `threshold` listed as runs row by row.
Silhouette silhouette_of(const platform::Image& frame, int mask_height, int threshold);

struct ShadowOptions {
  Vec2 direction{1.0, -0.5};
  double length_factor = 1.2;
  double width_factor = 1.0;
  int alpha = 245;
  platform::Color color{8, 10, 13, 255};
  int mask_height = 128;
  int alpha_threshold = 48;

  static ShadowOptions play();
};

class SpriteShadow {
 public:
  // Fails with "Shadow direction must be a nonzero world-space vector".
  explicit SpriteShadow(const ShadowOptions& options);

  Vec2 direction() const { return direction_; }
  const ShadowOptions& options() const { return options_; }

  // Crater height under a world point.
  using HeightAt = std::function<double(Vec2)>;
  // Hides the layer's pixels behind terrain inside a box.
  using Occlude = std::function<void(platform::Surface&, const platform::Rect&)>;

  // Ground point of silhouette corner (column, row) of a w × h silhouette of
  // a frame of the given aspect (width / height).
  Vec2 ground_point(double column, double row, int w, int h, double aspect, Vec2 player, double world_height,
                    Vec2 anchor) const;

  const Silhouette& silhouette(const platform::Image& frame);

  void draw(platform::Surface& surface, const PerspectiveCamera& camera, const platform::Image& frame, Vec2 player,
            double world_height, Vec2 anchor, const HeightAt& height_at, const Occlude& occlude);

  // The screen box the last draw touched (empty when it drew nothing).
  const platform::Rect& last_box() const { return box_; }

 private:
  ShadowOptions options_;
  Vec2 direction_;
  std::map<std::tuple<const platform::Image*, int, int>, Silhouette> cache_;
  platform::Surface layer_;
  // Per-draw scratch: camera-space corners with a stamp telling which are
  // this draw's, and the projected quads' points.
  struct Corner {
    double x = 0, depth = 0, z = 0;
    unsigned stamp = 0;
  };
  std::vector<Corner> corners_;
  unsigned stamp_ = 0;
  std::vector<Vec2> points_;          // every quad's points, back to back
  std::vector<std::size_t> quad_ends_;  // end of each quad in points_
  std::vector<float> coverage_;          // share of each pixel of the box covered
  platform::Rect box_{0, 0, 0, 0};
};

}  // namespace rendering
