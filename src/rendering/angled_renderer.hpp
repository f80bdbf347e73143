#pragma once
// The angled top-down scene renderer, the default view of level play. It is
// display only: it never moves the player or decides collisions. What it
// builds at construction that gameplay uses (the fissure layer, the
// artwork-derived collision shapes) is handed out through its accessors.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "entities/player.hpp"
#include "levels/fissure_hazards.hpp"
#include "levels/level_world.hpp"
#include "levels/rock_surfaces.hpp"
#include "platform/image.hpp"
#include "platform/surface.hpp"
#include "rendering/angled_camera.hpp"
#include "rendering/angled_craters.hpp"
#include "rendering/angled_fissure_renderer.hpp"
#include "rendering/animated_sprite.hpp"
#include "rendering/level_billboards.hpp"
#include "rendering/scene_renderer.hpp"

namespace rendering {

inline constexpr std::size_t GROUND_BUDGET_BYTES = 134217728;  // 128 MiB

// Average colour of the artwork's top rows, weighted by alpha; the fallback
// when they are all transparent.
platform::Color get_far_ground_color(const platform::Image& artwork, platform::Color fallback);

// The prepared ground image's size for a world: four repeats per axis.
std::pair<int, int> ground_target_size(double world_width, double world_height);

// Tile positions covering a clip rectangle: every (x, y) where the prepared
// image is copied, given the projected world origin.
std::vector<std::pair<int, int>> ground_tile_origins(int origin_x, int origin_y, int tile_w, int tile_h,
                                                     const platform::Rect& clip);

// Scanner area as the player sees it; nothing to draw when `radius` is 0.
struct ScannerView {
  bool enabled = false;
  double radius = 0.0;
};

// Sort key of a draw entry: (y, tie rank); the player has rank 1.
struct DrawKey {
  double y;
  int rank;
};

class AngledTopdownRenderer : public SceneRenderer {
 public:
  AngledTopdownRenderer(platform::Surface& screen, std::shared_ptr<levels::LevelWorld> world,
                        std::shared_ptr<const entities::Player> player);

  std::shared_ptr<const levels::HazardField> fissures() const override { return fissures_; }
  void update(double dt, Vec2 direction) override;
  void draw(platform::Surface& screen, bool debug) override;
  void reset() override;
  bool toggle_logging() override { return false; }
  void drop_billboard(const std::string& object_id) override { billboards_.visuals.erase(object_id); }

  void set_scanner(ScannerView scanner) { scanner_ = scanner; }

  const AngledTopdownCamera& camera() const { return camera_; }
  AnimatedDirectionalSprite& get_player_visual() { return *sprite_; }
  LevelBillboards& billboards() { return billboards_; }
  const platform::Surface& ground() const { return ground_; }
  const AngledFissureRenderer& fissure_tiles() const { return fissure_tiles_; }

  // The depth-ordered draw list: billboard objects and the player (null object).
  std::vector<levels::ObjectRef> draw_order() const;

 private:
  void prepare_ground(const platform::Image& artwork);
  void draw_ground(platform::Surface& screen) const;
  void draw_billboard(platform::Surface& screen, const levels::RuntimeObject& object);
  // The object's picture at its drawn size, scaled once and cached.
  const platform::Surface& scaled_billboard(const levels::RuntimeObject& object, const std::string& beacon_state);
  void draw_scanner(platform::Surface& screen) const;
  void draw_player(platform::Surface& screen);

  std::shared_ptr<levels::LevelWorld> world_;
  std::shared_ptr<const entities::Player> player_;
  AngledTopdownCamera camera_;
  LevelBillboards billboards_;
  std::unique_ptr<levels::RockSurfaces> rocks_;
  std::shared_ptr<levels::LevelFissures> fissures_;
  AngledFissureRenderer fissure_tiles_;
  std::unique_ptr<AngledCraterRenderer> craters_;
  std::unique_ptr<AngledCraterHeight> crater_height_;
  std::unique_ptr<AngledCraterOcclusion> crater_occlusion_;
  platform::Surface ground_;
  platform::Color far_ground_{};
  ScannerView scanner_;
  std::unique_ptr<AnimatedDirectionalSprite> sprite_;
  std::map<std::tuple<std::string, std::string, std::string, int, int>, platform::Surface> scaled_;
};

}  // namespace rendering
