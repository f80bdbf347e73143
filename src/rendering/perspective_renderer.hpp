#pragma once
// The perspective scene renderer: a walker's view from a camera a few
// metres above the ground, a fixed distance south of the player, looking
// north to a horizon with sky and mountains. It meets the same contract as
// the angled view. Objects and the player stand as upright billboards drawn
// far to near; crater terrain, when drawn, leaves an inverse-depth buffer
// against which every billboard is masked.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "levels/crater_terrain.hpp"
#include "platform/grid.hpp"
#include "platform/image.hpp"
#include "platform/surface.hpp"
#include "rendering/animated_sprite.hpp"
#include "rendering/crater_meshes.hpp"
#include "rendering/crater_visuals.hpp"
#include "rendering/level_billboards.hpp"
#include "rendering/perspective_camera.hpp"
#include "rendering/perspective_fissures.hpp"
#include "rendering/perspective_ground.hpp"
#include "rendering/player_layer.hpp"
#include "rendering/row_workers.hpp"
#include "rendering/scene_renderer.hpp"
#include "rendering/terrain_depth_mask.hpp"

namespace rendering {

// Everything the perspective view draws from a level's content alone,
// loaded when the first renderer of the level is built so that a missing
// or empty picture fails the build (and `--check`), never a frame.
class PerspectiveSceneAssets final : public SceneAssets {
 public:
  explicit PerspectiveSceneAssets(const levels::LevelWorld& world);

  std::shared_ptr<const platform::Image> sky, mountains, horizon_line;  // mountains and line may be null
  std::shared_ptr<const GroundArtwork> ground;
  // Walkable craters and their meshes, built with the level renderer's values.
  std::shared_ptr<const LevelVisuals> craters;
  std::shared_ptr<const CraterMeshes> crater_meshes;

  // An object's billboard picture in screen format; null when it was not
  // prepared (an object of a kind that joined the world later).
  const platform::Surface* billboard(const levels::RuntimeObject& object, levels::BeaconState beacon_state) const;

 private:
  void add_billboard(const levels::RuntimeObject& object, levels::BeaconState beacon_state);
  void index_pictures();

  std::map<std::string, std::filesystem::path> paths_;
  std::map<std::pair<std::string, bool>, platform::Surface> pictures_;
  // The same pictures by artwork key, cropped or not, and the beacons' two:
  // found every frame without building a key.
  std::map<std::string, const platform::Surface*, std::less<>> by_key_[2];
  const platform::Surface* beacon_on_ = nullptr;
  const platform::Surface* beacon_off_ = nullptr;
};

// The crater mesh values of the level renderer: segments around the ring,
// steps between consecutive ellipses and the apron's reach.
int crater_mesh_segments();
int crater_mesh_radial_steps();
inline constexpr double CRATER_APRON_FACTOR = 1.3;

// Threads that share the ground and crater passes of a frame, the drawing
// thread included: two cores are the least a machine we run on has.
inline constexpr int PERSPECTIVE_DRAW_THREADS = 2;

// The station's split column: the largest screen x of its projected
// collision circle, or nothing when the circle lies behind the near plane.
std::optional<double> station_split(const PerspectiveCamera& camera, const levels::RuntimeObject& station);

class LevelRenderer final : public SceneRenderer {
 public:
  LevelRenderer(const SceneInputs& inputs, std::shared_ptr<const PerspectiveSceneAssets> assets = nullptr);

  const SceneCamera& camera() const override { return camera_; }
  AnimatedDirectionalSprite& get_player_visual() override { return *sprite_; }
  void update(double dt, Vec2 direction) override;
  void draw(platform::Surface& screen, const instruments::ScannerView& scanner) override;
  void reset() override;
  bool toggle_logging() override { return motion_->toggle_logging(); }

  const PerspectiveCamera& perspective_camera() const { return camera_; }
  const TerrainDepthMask& depth_mask() const { return depth_mask_; }
  const MultiCraterRenderer& crater_meshes() const { return mesh_; }
  const PlayerLayerRenderer& player_layer() const { return player_layer_; }
  GroundMotionController& ground_motion() { return *motion_; }

  // Crater terrain height under a world position: the crater whose outer
  // ellipse holds it most deeply (ties to the smaller label); 0 off craters.
  double ground_height_at(Vec2 position) const;

  // One entry of the far-to-near order of depth objects.
  enum class Part { Whole, StationBody, StationTail, Shadow, Player };
  struct DrawItem {
    double key;
    Part part;
    levels::ObjectRef object;  // null for the shadow and the player
    std::optional<double> split;
  };
  // Rocks first in entry order, then everything else by key (stable).
  const std::vector<DrawItem>& draw_order();

  // A test may hand the mask an inverse-depth buffer of its own in place of
  // the crater meshes' (screen-sized; null gives the meshes' back).
  void set_terrain_depth(const platform::Grid<float>* inverse_depth) { terrain_depth_ = inverse_depth; }

  // Threads drawing the frame's rows (at least 1); the pixels are the same
  // for any count.
  void set_draw_threads(int threads);
  int draw_threads() const { return workers_->threads(); }

 private:
  void draw_scanner(platform::Surface& screen, const instruments::ScannerView& scanner);
  void draw_item(platform::Surface& screen, const DrawItem& item);
  void draw_billboard(platform::Surface& screen, const levels::RuntimeObject& object, const platform::Rect& region);
  // Feet height and the figure's layer for this frame.
  PlayerLayerRenderer::Scene player_scene();
  // Draws `picture` scaled to `rect`, masked by crater terrain in front of
  // an actor `depth` metres away, inside `region`.
  void draw_masked(platform::Surface& screen, const platform::Surface& picture, const platform::Rect& rect,
                   const platform::Rect& region, double depth);
  const platform::Surface& picture_for(const levels::RuntimeObject& object);
  void prepare_order();
  void file_craters();

  std::shared_ptr<const levels::LevelWorld> world_;
  std::shared_ptr<const entities::Player> player_;
  std::shared_ptr<const levels::PreparedLevel> prepared_;
  std::shared_ptr<const PerspectiveSceneAssets> assets_;
  PerspectiveCamera camera_;
  StaticHorizon horizon_;
  std::optional<HorizonLine> line_;
  LevelBillboards billboards_;
  PerspectiveFissures fissure_pass_;
  MultiCraterRenderer mesh_;
  TerrainDepthMask depth_mask_;
  const platform::Grid<float>* terrain_depth_ = nullptr;
  platform::Surface object_layer_;
  std::unique_ptr<AnimatedDirectionalSprite> sprite_;
  struct Crater {
    std::string label;
    Vec2 origin;
    levels::Terrain terrain;
  };
  std::vector<Crater> craters_;
  // Craters by square cells of the ground their outer ellipse's box meets,
  // so a height asks only the few craters near the point.
  struct CraterCells {
    double left = 0, top = 0, size = 1;
    int columns = 0, rows = 0;
    std::vector<std::vector<std::uint32_t>> cells;
    const std::vector<std::uint32_t>* at(Vec2 position) const;
  };
  CraterCells crater_cells_;
  std::vector<CraterPlace> crater_places_;
  std::unique_ptr<GroundMotionController> motion_;
  PlayerLayerRenderer player_layer_;
  // Pictures of objects whose artwork joined the world after the assets.
  std::map<std::pair<std::string, bool>, platform::Surface> late_pictures_;
  // Per-frame scratch, kept to spare allocations.
  std::vector<int> boundary_;
  std::optional<std::uint64_t> entries_revision_;
  // The draw order's parts, worked out when the objects change: rocks, the
  // items always keyed by their own depth (already in order) and the
  // entries whose key follows the player; each with its place among all
  // items, which settles ties as a stable sort would.
  struct Placed {
    DrawItem item;
    std::size_t place;
  };
  std::vector<DrawItem> rocks_;
  std::vector<Placed> fixed_;
  std::vector<Placed> moving_;  // the entry's item, its key worked out each frame
  std::size_t items_ = 0;
  std::vector<Placed> moved_;  // per frame: the moving items, the shadow and the player, sorted
  std::vector<DrawItem> order_;
  std::vector<WorldPoint> circle_;
  std::vector<Vec2> projected_;
  std::vector<unsigned char> outline_;
  std::unique_ptr<RowWorkers> workers_;
  std::vector<ClipBox> fissure_written_;
};

}  // namespace rendering
