#pragma once
// The angled top-down scene renderer, the default view of level play. It is
// display only: it draws the world, the player and the level's prepared
// gameplay data it is given, and the pictures it prepares from the level's
// content are shared by every renderer of the same level.

#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <filesystem>

#include "core/loading_progress.hpp"
#include "entities/player.hpp"
#include "instruments/scanner_view.hpp"
#include "levels/level_world.hpp"
#include "levels/prepared_level.hpp"
#include "platform/image.hpp"
#include "platform/picture.hpp"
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

// The prepared ground image's size for a world: four repeats per axis. A size
// over GROUND_BUDGET_BYTES is refused, however large.
std::pair<int, int> ground_target_size(double world_width, double world_height);

// Tile positions covering a clip rectangle: every (x, y) where the prepared
// image is copied, given the projected world origin.
std::vector<std::pair<int, int>> ground_tile_origins(int origin_x, int origin_y, int tile_w, int tile_h,
                                                     const platform::Rect& clip);

// Sort key of a draw entry: (y, tie rank); the player has rank 1.
struct DrawKey {
  double y;
  int rank;
};

// Scaled billboard pictures kept for a level's objects.
inline constexpr long long BILLBOARD_BUDGET_BYTES = 134217728;  // 128 MiB

// What the angled view prepares from a level's content alone; shared
// read-only by every renderer of the level.
class AngledSceneAssets final : public SceneAssets {
 public:
  AngledSceneAssets(const levels::LevelWorld& world, const levels::PreparedLevel& prepared,
                    const core::LoadingProgress& progress = nullptr);

  // The object's picture at its drawn size; null when it was not prepared
  // (an object that joined the world later).
  const platform::Picture* billboard(const levels::RuntimeObject& object, levels::BeaconState beacon_state) const;

  std::map<std::string, std::filesystem::path> paths;  // billboard artwork by key
  platform::Surface ground;
  platform::Color far_ground{};
  AngledFissureRenderer fissure_tiles;
  std::unique_ptr<AngledCraterRenderer> craters;
  std::unique_ptr<AngledCraterHeight> crater_height;
  // Its drawing layer is scratch reused from frame to frame; only the live
  // renderer draws, so sharing it is safe.
  std::unique_ptr<AngledCraterOcclusion> crater_occlusion;
  long long billboard_bytes = 0;

  // The artwork image of an object, cropped for the kinds that crop; null
  // when the object has no billboard artwork.
  std::shared_ptr<const platform::Image> image_for(const levels::RuntimeObject& object,
                                                   levels::BeaconState beacon_state) const;

 private:
  void prepare_ground(const levels::LevelWorld& world, const platform::Image& artwork);
  void prepare_billboards(const levels::LevelWorld& world);
  void add_billboard(const levels::RuntimeObject& object, levels::BeaconState beacon_state);

  std::map<std::pair<std::string, bool>, std::shared_ptr<const platform::Image>> images_;
  // One picture per (artwork, cropping, drawn size): objects that look alike share it.
  std::map<std::tuple<std::string, bool, int, int>, platform::Picture> pictures_;
  // The billboards a check measured against the budget without scaling them.
  std::set<std::tuple<std::string, bool, int, int>> measured_;
};

class AngledTopdownRenderer final : public SceneRenderer {
 public:
  // Uses `assets` when given, otherwise prepares them (reporting to `progress`).
  AngledTopdownRenderer(const SceneInputs& inputs, std::shared_ptr<const AngledSceneAssets> assets = nullptr,
                        const core::LoadingProgress& progress = nullptr);

  const SceneCamera& camera() const override { return camera_; }
  AnimatedDirectionalSprite& get_player_visual() override { return *sprite_; }
  // Gameplay's preparation the view draws from (tests compare its fissures).
  const levels::PreparedLevel& prepared() const { return *prepared_; }
  void update(double dt, Vec2 direction) override;
  void draw(platform::Surface& screen, const instruments::ScannerView& scanner) override;
  void reset() override;
  bool toggle_logging() override { return false; }

  const AngledTopdownCamera& angled_camera() const { return camera_; }
  const std::shared_ptr<const AngledSceneAssets>& assets() const { return assets_; }
  const platform::Surface& ground() const { return assets_->ground; }
  const AngledFissureRenderer& fissure_tiles() const { return assets_->fissure_tiles; }

  // The depth-ordered draw list: billboard objects and the player (null object).
  std::vector<levels::ObjectRef> draw_order() const;

 private:
  // A billboard object in the north-to-south order of the level's billboards.
  struct Standing {
    levels::ObjectRef object;
    double depth_y = 0;
    bool rock = false;       // drawn beneath everything
    bool may_front = false;  // a footprint's front line, where it has one, is its depth
    // Its picture for the beacon states on and off, found at its first draw.
    const platform::Picture* pictures[2] = {nullptr, nullptr};
  };
  // The billboards in north-to-south order, derived again only when the
  // world's objects change: a level of thousands of beacons is not sorted
  // every frame.
  const std::vector<Standing>& standing() const;
  // The draw order as positions in standing(); PLAYER stands for the player.
  static constexpr std::size_t PLAYER = static_cast<std::size_t>(-1);
  const std::vector<std::size_t>& ordered() const;

  void draw_ground(platform::Surface& screen) const;
  void draw_billboard(platform::Surface& screen, Standing& standing);
  const platform::Picture& billboard_picture(const levels::RuntimeObject& object);
  void draw_scanner(platform::Surface& screen, const instruments::ScannerView& scanner) const;
  void draw_player(platform::Surface& screen);

  std::shared_ptr<const levels::LevelWorld> world_;
  std::shared_ptr<const entities::Player> player_;
  std::shared_ptr<const levels::PreparedLevel> prepared_;
  std::shared_ptr<const AngledSceneAssets> assets_;
  AngledTopdownCamera camera_;
  LevelBillboards billboards_;
  std::unique_ptr<AnimatedDirectionalSprite> sprite_;
  // Pictures of objects that joined the world after the assets were prepared.
  std::map<std::tuple<std::string, bool, int, int>, platform::Picture> late_pictures_;
  mutable std::vector<Standing> standing_;
  mutable std::optional<std::uint64_t> standing_revision_;
  // Scratch of ordered(), kept to spare an allocation per frame.
  mutable std::vector<std::size_t> order_;
  mutable std::vector<std::pair<DrawKey, std::size_t>> moved_;
};

}  // namespace rendering
