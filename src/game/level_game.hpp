#pragma once
// The level game: the one game object of a run. It owns every component of
// play in one replaceable bundle; a restore or a restart builds a new bundle
// aside and swaps it in whole, so code that needs a component looks it up on
// the game at the time of use and never keeps it across frames. What depends
// only on the level's content is prepared once and shared by every bundle.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign.hpp"
#include "campaign/outing_vitals.hpp"
#include "campaign/research_journal.hpp"
#include "core/loading_progress.hpp"
#include "dialogue/object_dialogues.hpp"
#include "entities/player.hpp"
#include "game/campaign_steps.hpp"
#include "game/dialogue_progress.hpp"
#include "game/dialogue_scripts.hpp"
#include "game/level_briefing.hpp"
#include "game/level_session.hpp"
#include "game/overlays.hpp"
#include "instruments/magnetometer.hpp"
#include "core/settings.hpp"
#include "instruments/geological_scanner.hpp"
#include "levels/level_format.hpp"
#include "levels/level_world.hpp"
#include "levels/prepared_level.hpp"
#include "navigation/inertial_navigation.hpp"
#include "navigation/route_history.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "progress/progress_store.hpp"
#include "rendering/scene_renderer.hpp"
#include "ui/dialog_panel.hpp"
#include "ui/loading_screen.hpp"
#include "ui/magnetic_panel.hpp"
#include "ui/message_panel.hpp"
#include "ui/navigation_tablet.hpp"
#include "ui/vitals_hud.hpp"

namespace game {

using levels::Level;
using levels::LevelWorld;
using levels::ObjectRef;
using levels::Json;

// The components of play: everything a restart or a restore replaces.
struct GameComponents {
  std::shared_ptr<LevelWorld> world;
  std::shared_ptr<entities::LevelPlayer> player;
  std::unique_ptr<rendering::SceneRenderer> renderer;
  std::unique_ptr<ui::MessagePanel> message_panel;
  std::unique_ptr<ui::NavigationTablet> navigation_tablet;
  std::unique_ptr<ui::MagneticPanel> magnetic_panel;
  std::unique_ptr<ui::DialogPanel> dialog_panel;
  std::unique_ptr<LevelBriefing> briefing;  // drawn and asked on free levels only
  // Present on every level, enabled only on the campaign's.
  std::unique_ptr<campaign::Campaign> campaign;
  campaign::ResearchJournal research_journal;
  campaign::OutingVitals vitals;
  std::unique_ptr<ui::VitalsHUD> vitals_hud;
  dialogue::ObjectDialogues dialogues;
  instruments::GeologicalScanner scanner{settings::GEO_SCAN_RADIUS};
  // The world's geological sites; levels place none yet.
  std::vector<instruments::GeologicalSite> geological_sites;
  // Dead reckoning: the sensor's constants are read when the bundle is built.
  navigation::MovementSensor sensor = navigation::MovementSensor::from_settings();
  navigation::InertialNavigation navigation;
  navigation::RouteHistory route_history;
  // Reads the game's clock, so tests can drive its notices and holds.
  instruments::Magnetometer magnetometer{nullptr};
};

// What play keeps from one frame to the next and never saves.
struct FrameState {
  std::optional<std::string> nearby_object_id;
  std::optional<double> fall_started;  // monotonic seconds
  bool wait_release = false;
  bool danger_held = false;      // F6 at the previous update
  bool debris_key_held = false;  // the E-key latch
  std::optional<std::string> dialog_node_pending;
  std::optional<std::string> dialog_object_id;
};

// Preparation that depends only on the level's content, kept across bundles.
struct LevelCaches {
  std::shared_ptr<const levels::PreparedLevel> prepared;
  std::shared_ptr<const rendering::SceneAssets> scene;
};

class LevelGame {
 public:
  // `level` must be validated. Opens (or reuses) the display and builds every
  // component; any failure propagates. The game starts in the title menu,
  // drawn over `loading` when start-up had one.
  explicit LevelGame(const Level& level, std::shared_ptr<ui::LoadingScreen> loading = nullptr);
  ~LevelGame();

  void run();

  // Saving and loading the outing: the briefing's start, the campaign's
  // steps and F5/F9 all go through these two (tests put their own in).
  // Each returns nothing on success or the text the player is shown.
  using ProgressAction = std::function<std::optional<std::string>()>;
  ProgressAction save_outing, load_outing;
  // Where the outing is saved: the per-user folder's slot of the level.
  progress::ProgressStore progress_store;
  // F5 and F9: on failure the message "Сохранение не выполнено" or
  // "Загрузка не выполнена" with the text. True on success.
  bool save_progress();
  bool load_progress();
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
  const GameComponents& state() const { return *components_; }
  FrameState& frame() { return frame_; }
  const FrameState& frame() const { return frame_; }
  const LevelCaches& caches() const { return caches_; }
  // The next bundle prepares the level's data again (after its artwork
  // changed on disk, and in tests of preparation).
  void forget_level_caches() { caches_ = {}; }
  const Level& level() const { return level_; }
  // The dialogue scripts of the level, loaded and checked at construction.
  const DialoguePrograms& dialogue_programs() const { return dialogue_programs_; }
  // The scripts' digests, from the files as they were when the game started.
  const ScriptDigests& script_digests() const { return script_digests_; }
  // The default program, loaded now if the level did not need it at start.
  std::shared_ptr<const dialogue::YarnProgram> default_dialogue_program() { return default_program(dialogue_programs_); }
  platform::Input& input() { return input_; }
  const platform::Input& input() const { return input_; }
  platform::Surface& screen() { return display_->screen(); }
  void present() { display_->present(); }
  // Title, pause and death menus, transitions and music.
  LevelSession& session() { return *session_; }
  const LevelSession& session() const { return *session_; }

  // Builds a complete new set of components for the level, reusing the
  // level's caches; the caller swaps it in when every part has been built.
  std::unique_ptr<GameComponents> build_components();
  void replace_components(std::unique_ptr<GameComponents> next);
  // Registers the bundle's manual map to its world and gives the map view
  // the player's beacons to show.
  void bind_manual_map(GameComponents& bundle);
  // The progress display of long preparations: drawn at most every 0.1 s,
  // reading the game's own input (so no key release is lost); Esc or the
  // close request ends the program.
  core::LoadingProgress loading_progress();

  // Interaction with the world.
  ObjectRef find_nearby_object() const;
  ObjectRef nearby_object() const;  // as refreshed by the last update
  bool try_interact();
  bool try_navigation_fix();
  // Sets a beacon down at the player's feet, moves the player clear of it and
  // says how it went; every refusal leaves the game as it was.
  std::string place_beacon();
  // The presets file read at every placement; the catalogue's by default.
  std::filesystem::path object_presets_path;
  // A true movement of the player reaches the instruments: the magnetometer,
  // then the movement sensor into the estimate, then the route.
  void advance_instruments(Vec2 actual_movement);
  // The final walk's extra eastward drift of the estimate (not counted as
  // path since the fix); the route records the moved estimate.
  void drift_estimate_east(double metres);
  // N records (at the estimate) and B restarts the comparison, both showing
  // the magnetic panel; V steps through the samples or drops a pending
  // look-alike.
  void use_magnetometer(platform::Key key);
  bool open_research_journal();
  // The free levels' base point: the navigation fix's place.
  bool at_base() const;
  // The prompt line for the current situation; empty when there is none.
  std::string interaction_prompt() const;
  void show_message(const std::string& title, const std::string& text);
  bool message_shown() const { return components_->message_panel->is_visible(); }
  bool tablet_open() const { return components_->navigation_tablet->is_open(); }
  bool dialogue_shown() const { return components_->dialog_panel->is_visible(); }
  LevelBriefing& briefing() { return *components_->briefing; }
  // The briefing belongs to free levels; the campaign has its own panels.
  bool briefing_open() const { return !campaign_level() && components_->briefing->is_open(); }
  bool campaign_level() const;
  campaign::Campaign& campaign() { return *components_->campaign; }
  const campaign::Campaign& campaign() const { return *components_->campaign; }
  campaign::CampaignHost& campaign_host() { return *campaign_host_; }
  // The campaign's return point: where a day's walk ends.
  bool campaign_at_base() const;
  campaign::Surroundings campaign_surroundings() const;
  // Starts a story scene in the dialogue panel, tied to no object.
  void open_story_scene(const campaign::StoryScene& scene, const dialogue::StoryVariables& variables);
  // Takes a debris object out of the world and the scene; false when it was gone.
  bool collect_debris(const std::string& object_id);
  // After the dialogue panel closed: the object's dialogue counts as
  // finished, and the E press that closed it does not interact too.
  void dialogue_closed();
  // A fault of the running script met in the middle of a conversation.
  void dialogue_failed(const std::exception& error);
  instruments::ManualMap& manual_map() { return components_->magnetic_panel->manual_view.model; }
  // Opens the death screen (once) with the reason the outing ended.
  void show_death(const std::string& reason) { session_->show_death(*this, reason); }
  bool death_shown() const { return session_->in_mode(ui::MenuMode::Death); }
  // A fresh game from the level's start; on failure the current one goes on.
  void restart_from_level_start();
  // Marks an object's dialogue completed and applies its journal reward and
  // beacon effect.
  void finish_object_dialogue(const std::string& object_id);
  // The keys of play, after every overlay above them has passed the event.
  void handle_play_key(const platform::Event& event);
  // The fall's fade over the scene, while a fall runs.
  void draw_fall_fade();
  void draw_interaction_prompt();
  // The tablet with the estimate, the base and, while it is open, the route.
  void draw_navigation_tablet();
  // The magnetic panel with the instrument and the navigation data; the
  // route only while the panel shows its navigation tab.
  void draw_magnetic_panel();

  // The held movement keys as a direction (y grows southward) and the speed factor.
  Vec2 movement_direction() const;
  double speed_factor() const;
  bool any_movement_key_held() const;

 private:
  // The update's steps, in order; each returns false to end the update.
  bool step_pending_dialogue();
  bool step_open_dialogue(double dt);
  bool step_auto_dialogue();
  bool step_fall();
  bool step_wait_release();
  bool step_defeat();
  bool step_campaign_base();
  // Moves the player; the distance walked.
  double step_move(double dt);
  bool step_campaign_walk(double walked);
  bool step_oxygen(double dt, double walked);
  bool step_record_fall();

  bool held_by_overlays(PlayHold hold) const;
  bool open_pending_dialogue();
  ObjectRef find_auto_dialogue();
  void refresh_nearby_object();
  // A story scene the campaign holds open without a dialogue on screen (a
  // scene with nothing to say) is finished at once, or the day would stall.
  void settle_campaign_scene();

  Level level_;
  platform::Display* display_;  // process-wide; lives until shutdown
  platform::Input input_;
  platform::FrameClock clock_;
  LevelCaches caches_;
  std::unique_ptr<GameComponents> components_;
  FrameState frame_;
  std::vector<std::unique_ptr<Overlay>> overlays_;
  DialoguePrograms dialogue_programs_;
  ScriptDigests script_digests_;
  std::unique_ptr<GameCampaignHost> campaign_host_;
  std::unique_ptr<LevelSession> session_;
};

}  // namespace game
