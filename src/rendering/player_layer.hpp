#pragma once
// The player in the perspective view: the figure drawn into its own layer,
// masked by crater terrain in front of it, its shadow left out when the
// terrain hides more than a few of its pixels (so no shadow pokes out from
// behind a rim), and the bob over the ground picture that lifts it.

#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

#include "core/geometry.hpp"
#include "levels/crater_terrain.hpp"
#include "platform/surface.hpp"
#include "rendering/animated_sprite.hpp"
#include "rendering/perspective_camera.hpp"
#include "rendering/perspective_ground.hpp"
#include "rendering/sprite_shadow.hpp"
#include "rendering/surface_suspension.hpp"
#include "rendering/terrain_depth_mask.hpp"

namespace rendering {

// Pixels of `layer` inside `box` with alpha of at least 8: the figure's size.
long long count_figure_pixels(const platform::Surface& layer, const platform::Rect& box);

// Whether terrain hiding `hidden` figure pixels takes the shadow away too.
bool shadow_hidden_by(long long hidden, bool hide_when_occluded, int threshold);

class PlayerLayerRenderer {
 public:
  // What one frame's player layer is made from, all borrowed.
  struct Scene {
    const PerspectiveCamera& camera;
    AnimatedDirectionalSprite& sprite;
    const TerrainDepthMask& mask;
    double bias;  // terrain occlusion bias, metres
    Vec2 position;
    double feet_height;  // crater, rock and suspension lift under the feet
  };

  void prepare_player_layer(const Scene& scene, int screen_width, int screen_height);
  // Blends the prepared figure over the screen (nothing when there is none).
  void draw_player(platform::Surface& screen) const;
  void draw_player_shadow(platform::Surface& screen, const Scene& scene, const SpriteShadow::HeightAt& height_at);

  bool has_layer() const { return has_layer_; }
  const platform::Rect& layer_box() const { return box_; }
  long long hidden_pixels() const { return hidden_; }
  bool shadow_hidden() const { return hide_shadow_; }
  const SpriteShadow* shadow() const { return shadow_.get(); }

 private:
  void mask(const Scene& scene, platform::Surface& layer, const platform::Rect& box) const;

  platform::Surface layer_;
  platform::Rect box_{0, 0, 0, 0};
  bool has_layer_ = false;
  long long hidden_ = 0;
  bool hide_shadow_ = false;
  std::unique_ptr<SpriteShadow> shadow_;
};

// How deeply the ground picture's bumps move the player at a position: 1 on
// open ground, fading toward a crater's rim, 0 inside it.
struct CraterPlace {
  Vec2 origin;
  levels::Terrain terrain;
};
double ground_roughness_strength(const std::vector<CraterPlace>& craters, Vec2 position);

class GroundMotionController {
 public:
  // Brightness is sampled this far around the feet, metres.
  static constexpr double SAMPLE_RADIUS = 0.25;
  static constexpr double LOG_INTERVAL = 0.5;

  // All borrowed; diagnostics go to `log`.
  GroundMotionController(const GroundArtwork& ground, Vec2 world_centre, Vec2 world_size,
                         const std::vector<CraterPlace>& craters, std::ostream& log);

  void update(double dt, Vec2 position);
  void reset(Vec2 position);
  bool toggle_logging();
  bool logging() const { return logging_; }
  SurfaceSuspension& get_surface_suspension();
  double get_ground_roughness_strength(Vec2 position) const { return ground_roughness_strength(craters_, position); }
  // One "[SUSP] …" line every LOG_INTERVAL of accumulated dt while on.
  void log_surface_suspension(double dt, Vec2 position, const PerspectiveCamera* camera, double ground_height);

 private:
  std::optional<double> brightness(Vec2 position) const;

  const GroundArtwork& ground_;
  Vec2 centre_, size_;
  const std::vector<CraterPlace>& craters_;
  std::ostream& log_;
  std::unique_ptr<SurfaceSuspension> suspension_;
  bool logging_ = false;
  double since_log_ = 0;
};

}  // namespace rendering
