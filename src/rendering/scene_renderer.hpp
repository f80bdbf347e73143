#pragma once
// What the level game needs from a scene renderer. Both the angled top-down
// view and the perspective view meet it. A renderer receives the world, the
// player and the level's prepared gameplay data read-only and only draws:
// it never changes the world, reads input or decides what happens.

#include <memory>
#include <string>

#include "core/geometry.hpp"
#include "core/loading_progress.hpp"
#include "core/settings.hpp"
#include "entities/player.hpp"
#include "instruments/scanner_view.hpp"
#include "levels/hazards.hpp"
#include "levels/level_world.hpp"
#include "levels/prepared_level.hpp"
#include "platform/surface.hpp"
#include "rendering/scene_camera.hpp"

namespace rendering {

class AnimatedDirectionalSprite;

// Pictures a view prepares from a level's content alone (ground, fissure
// tiles, crater pictures and depth, scaled billboards). Built once per level
// and shared read-only by every renderer of that level, so a restart or a
// restore draws at once instead of preparing for seconds.
class SceneAssets {
 public:
  virtual ~SceneAssets() = default;
};

class SceneRenderer {
 public:
  virtual ~SceneRenderer() = default;
  virtual const SceneCamera& camera() const = 0;
  virtual AnimatedDirectionalSprite& get_player_visual() = 0;
  virtual void update(double dt, Vec2 direction) = 0;
  virtual void draw(platform::Surface& screen, const instruments::ScannerView& scanner) = 0;
  virtual void reset() = 0;
  // Switches the renderer's diagnostics; false when it has none.
  virtual bool toggle_logging() = 0;
  void toggle_danger() { show_danger = !show_danger; }

  bool show_danger = false;
};

// Everything a renderer is built from.
struct SceneInputs {
  platform::Surface& screen;
  std::shared_ptr<const levels::LevelWorld> world;
  std::shared_ptr<const entities::Player> player;
  std::shared_ptr<const levels::PreparedLevel> prepared;
};

// The renderer of `kind`. `assets` is the level's shared picture cache: used
// when it was made for this kind of view, otherwise prepared now (reporting
// to `progress`) and stored there.
std::unique_ptr<SceneRenderer> make_scene_renderer(settings::RendererKind kind, const SceneInputs& inputs,
                                                   std::shared_ptr<const SceneAssets>& assets,
                                                   const core::LoadingProgress& progress = nullptr);

}  // namespace rendering
