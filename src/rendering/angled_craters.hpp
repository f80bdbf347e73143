#pragma once
// Walkable craters in the angled view. The picture lies flat on the ground;
// the player still seems to walk down into the bowl and vanish behind the
// near rim because the sprite is lifted by the terrain height under it and
// its pixels are tested against depth atlases of the terrain, all prepared
// once when the renderer is built.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.hpp"
#include "levels/level_world.hpp"
#include "platform/encoded_surface.hpp"
#include "platform/grid.hpp"
#include "platform/surface.hpp"
#include "rendering/angled_camera.hpp"
#include "rendering/crater_visuals.hpp"

namespace rendering {

class AnimatedDirectionalSprite;

struct FlatCraterPicture {
  double y = 0;
  std::string id;
  Vec2 position;
  Vec2 anchor;
  // At its drawn size. Run-length encoded on its first draw, after which its
  // pixels can no longer be read: the type allows drawing only.
  platform::EncodedSurface picture;
  // The picture laid over the ground beneath it (and the craters drawn
  // before it), opaque, so drawing it is a plain copy; placed at `offset`
  // from the ground's origin. Empty until settled on a ground.
  platform::Surface on_ground;
  int offset_x = 0, offset_y = 0;
};

class AngledCraterRenderer {
 public:
  static constexpr long long MAX_BYTES = 134217728;  // 128 MiB

  explicit AngledCraterRenderer(const levels::LevelWorld& world);
  // Built over visuals already made (tests, and a renderer that shares them).
  explicit AngledCraterRenderer(LevelVisuals visuals);

  void draw(platform::Surface& target, const AngledTopdownCamera& camera) const;
  // The tiled ground (whose origin is the world origin) with the craters
  // settled on it, each pixel of the clip rectangle copied once: from the
  // crater drawn last over it, or else from the ground. Gives what drawing
  // the ground's tiles and then draw() gives.
  void draw_with_ground(platform::Surface& target, const AngledTopdownCamera& camera,
                        const platform::Surface& ground) const;
  // Bakes every picture over the tiled ground image (whose origin is the
  // world origin), so a frame copies craters instead of blending their soft
  // aprons. Call once, after the depth atlases have read the pictures.
  void settle_on_ground(const platform::Surface& ground);

  const LevelVisuals& visuals() const { return visuals_; }
  const std::vector<FlatCraterPicture>& entries() const { return entries_; }
  // The flat picture of a crater; null when there is none.
  const FlatCraterPicture* entry(const std::string& id) const;

 private:
  LevelVisuals visuals_;
  std::vector<FlatCraterPicture> entries_;
};

class AngledCraterHeight {
 public:
  explicit AngledCraterHeight(const AngledCraterRenderer& craters);

  // The crater that gives the height at a world position (the one the
  // position lies deepest in) and that height; (nothing, 0) off every crater.
  std::pair<std::optional<std::string>, double> sample(Vec2 position) const;
  // Screen point of the player's feet: the projection lifted by the height.
  Vec2 player_point(const AngledTopdownCamera& camera, Vec2 position) const;

  double z_scale() const { return z_scale_; }

 private:
  std::vector<LevelVisuals::Pair> craters_;  // by identifier
  double z_scale_;
};

// Top-left of a flat crater picture `width` × `height` from the ground's
// origin, whole pixels: the picture, the ground baked under it and its depth
// atlas all sit on the ground's pixel grid, so they never part by a pixel
// whatever the camera's fraction.
struct PixelOffset {
  int x = 0, y = 0;
};
PixelOffset flat_picture_offset(Vec2 position, Vec2 anchor, int width, int height);

struct CraterDepthAtlas {
  int left = 0, top = 0;  // world-anchored pixels
  platform::Grid<float> depth;
};

// Called before each crater's atlas (done, total, bytes so far, forced); it
// may throw to cancel loading.
using CraterDepthProgress = std::function<void(int done, int total, long long bytes, bool forced)>;

class AngledCraterOcclusion {
 public:
  static constexpr long long MAX_BYTES = 134217728;  // 128 MiB
  static constexpr double DEPTH_BIAS = 0.08;          // view-depth metres

  explicit AngledCraterOcclusion(const AngledCraterRenderer& craters, const CraterDepthProgress& progress = nullptr);

  // Draws the sprite's current frame with its feet at `ground` (screen
  // pixels), minus the pixels crater terrain covers. `player` is the
  // player's world position.
  void draw_player(platform::Surface& target, const AngledTopdownCamera& camera, Vec2 player,
                   AnimatedDirectionalSprite& sprite, Vec2 ground);
  // The same for a frame already scaled to PIXELS_PER_METER, with its anchor
  // as fractions of the frame.
  void draw_player(platform::Surface& target, const AngledTopdownCamera& camera, Vec2 player,
                   const platform::Surface& frame, Vec2 anchor, Vec2 ground);

  const std::vector<CraterDepthAtlas>& atlases() const { return atlases_; }
  long long cache_bytes() const { return bytes_; }

 private:
  // Screen pixels to world-anchored pixels: the ground's origin, rounded as
  // the ground and the crater pictures are placed.
  PixelOffset screen_shift(const platform::Surface& target, const AngledTopdownCamera& camera) const;

  double k_, c_, z_scale_;
  std::vector<CraterDepthAtlas> atlases_;
  long long bytes_ = 0;
  platform::Surface layer_;  // reused from frame to frame
};

// Rasterises one crater's terrain into a depth atlas in world-anchored
// pixels and keeps only the pixels where `picture` (placed with `anchor` on
// the crater's position) is visible. An atlas of more than `budget` bytes is
// refused before it is allocated. Exposed for tests.
CraterDepthAtlas crater_depth_atlas(const CraterVisual& visual, const platform::Surface& picture, Vec2 anchor,
                                    long long budget = AngledCraterOcclusion::MAX_BYTES);

}  // namespace rendering
