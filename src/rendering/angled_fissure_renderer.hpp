#pragma once
// Fissure pictures for the angled view, rasterised once into 256-pixel tiles
// in world-anchored pixel space (x * 40, y * 34): a plain set and a red
// danger set, each tile cropped to its visible pixels. A frame only copies
// the tiles that meet the screen.

#include <functional>
#include <vector>

#include "levels/fissure_hazards.hpp"
#include "platform/surface.hpp"
#include "rendering/angled_camera.hpp"

namespace rendering {

struct FissureTile {
  int left = 0, top = 0;  // world-anchored pixels
  platform::Surface image;
};

struct FissureCacheStats {
  double prepare_seconds = 0;
  int normal_tiles = 0;
  int danger_tiles = 0;
  long long cache_bytes = 0;
};

// Called while tiles are prepared: (done, total, bytes kept, forced). It may
// throw to cancel loading.
using FissureProgress = std::function<void(int done, int total, long long bytes, bool forced)>;

class AngledFissureRenderer {
 public:
  static constexpr int TILE_SIZE = 256;
  static constexpr long long MAX_BYTES = 268435456;  // 256 MiB
  static constexpr int MAX_CANDIDATES = 20000;

  void prepare(const levels::FissureLayer& layer, const FissureProgress& progress = nullptr);
  void draw(platform::Surface& target, const AngledTopdownCamera& camera, const levels::FissureLayer& layer,
            bool overlay) const;

  const std::vector<FissureTile>& plain_tiles() const { return plain_; }
  const std::vector<FissureTile>& danger_tiles() const { return danger_; }
  const FissureCacheStats& stats() const { return stats_; }

 private:
  const levels::FissureLayer* prepared_layer_ = nullptr;
  double sx_ = 0, sy_ = 0;
  std::vector<FissureTile> plain_, danger_;
  FissureCacheStats stats_;
};

// Rasterises one fissure item into an RGBA tile whose corner is at
// (tile_left, tile_top) in world-anchored pixels; nearest texel, no blending
// between triangles. Exposed for tests.
void rasterise_item(platform::Surface& tile, const levels::GroundQuad& quad, const levels::PremultipliedTexture& texture,
                    double sx, double sy, int tile_left, int tile_top);

}  // namespace rendering
