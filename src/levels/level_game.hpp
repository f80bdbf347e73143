#pragma once
// The level game: the one game object of a run. It owns every component of
// play in one replaceable bundle; a restore or a restart builds a new bundle
// aside and swaps it in whole, so code that needs a component looks it up on
// the game at the time of use and never keeps it across frames.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/outing_vitals.hpp"
#include "core/research_journal.hpp"
#include "entities/player.hpp"
#include "levels/level_format.hpp"
#include "levels/level_world.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "rendering/scene_renderer.hpp"
#include "ui/art_screen.hpp"
#include "ui/message_panel.hpp"
#include "ui/skin.hpp"
#include "ui/vitals_hud.hpp"

namespace levels {

// Everything a restart replaces.
struct GameComponents {
  std::shared_ptr<LevelWorld> world;
  std::shared_ptr<entities::LevelPlayer> player;
  std::unique_ptr<rendering::SceneRenderer> renderer;
  std::unique_ptr<ui::MessagePanel> message_panel;
  core::ResearchJournal research_journal;
  core::OutingVitals vitals;
  std::unique_ptr<ui::VitalsHUD> vitals_hud;
  std::unique_ptr<ui::ArtScreen> death_art;
  // Set while the death screen is up: why the outing ended.
  std::optional<std::string> death_reason;

  std::optional<std::string> nearby_object_id;
  std::optional<double> fall_started;  // monotonic seconds
  bool wait_release = false;
  bool danger_held = false;  // F6 at the previous update
  bool debris_key_held = false;  // the E-key latch
  std::optional<std::string> dialog_node_pending;
  std::optional<std::string> dialog_object_id;
  std::set<std::string> completed_dialogues;
  std::optional<std::string> auto_dialog_last_id;
};

class LevelGame {
 public:
  // `level` must be validated. Opens (or reuses) the display and builds every
  // component; any failure propagates.
  explicit LevelGame(const Level& level);

  void run();
  void handle_events();
  void update(double dt);
  void draw();

  bool running = true;
  // Time source of falls, in seconds; tests drive it by hand.
  std::function<double()> clock;

  LevelWorld& world() { return *components_->world; }
  entities::LevelPlayer& player() { return *components_->player; }
  rendering::SceneRenderer& renderer() { return *components_->renderer; }
  GameComponents& state() { return *components_; }
  const Level& level() const { return level_; }
  platform::Input& input() { return input_; }
  platform::Surface& screen() { return display_->screen(); }

  // Builds a complete new set of components for the level; the caller swaps
  // it in when every part has been built.
  std::unique_ptr<GameComponents> build_components() const;
  void replace_components(std::unique_ptr<GameComponents> next);

  // Interaction with the world.
  levels::ObjectRef find_nearby_object() const;
  levels::ObjectRef nearby_object() const;  // as refreshed by the last update
  bool try_interact();
  bool try_navigation_fix();
  bool open_research_journal();
  bool at_base() const;
  // The prompt line for the current situation; empty when there is none.
  std::string interaction_prompt() const;
  void show_message(const std::string& title, const std::string& text);
  bool message_shown() const { return components_->message_panel->is_visible(); }
  // Opens the death screen (once) with the reason the outing ended.
  void show_death(const std::string& reason);
  bool death_shown() const { return components_->death_reason.has_value(); }
  // A fresh game from the level's start; on failure the current one goes on.
  void restart_from_level_start();
  // Journal reward and beacon effect of an object's finished dialogue.
  void finish_object_dialogue(const std::string& object_id);

  // The held movement keys as a direction (y grows southward) and the speed factor.
  Vec2 movement_direction() const;
  double speed_factor() const;
  bool any_movement_key_held() const;

 private:
  void handle_key(const platform::Event& event);
  void handle_death_event(const platform::Event& event);
  bool check_defeat();
  void draw_fall_fade();
  void update_movement(double dt);
  bool open_pending_dialogue();
  levels::ObjectRef find_auto_dialogue();
  void draw_interaction_prompt();

  Level level_;
  platform::Display* display_;  // process-wide; lives until shutdown
  platform::Input input_;
  platform::FrameClock clock_;
  std::unique_ptr<GameComponents> components_;
};

}  // namespace levels
