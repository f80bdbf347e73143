#pragma once
// The level game: the shell of a run. It owns the display, the input, the
// clock and the loop, the session around play (menus, death screen, music),
// the view over the scene and the renderer, and swaps in the bundles that
// play builds aside. Play itself is the simulation; what E does and what the
// prompt says are its rules; conversations are its director.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/settings.hpp"
#include "core/loading_progress.hpp"
#include "game/key_map.hpp"
#include "game/level_session.hpp"
#include "game/play_simulation.hpp"
#include "game/play_view.hpp"
#include "levels/level_format.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"
#include "progress/progress_store.hpp"
#include "rendering/scene_renderer.hpp"
#include "ui/loading_screen.hpp"

namespace game {

// Esc during a load's or a restart's preparation: that load is given up.
struct LoadCancelled : std::runtime_error {
  LoadCancelled();
};

class LevelGame final : private PlayHost {
 public:
  // `level` must be validated. Opens (or reuses) the display and builds every
  // component; any failure propagates. The game starts in the title menu,
  // drawn over `loading` when start-up had one.
  explicit LevelGame(const Level& level, std::shared_ptr<ui::LoadingScreen> loading = nullptr);
  ~LevelGame() override;

  // The loop until the player or the system ends it; `frames` stops it
  // after that many frames (smoke runs).
  void run(std::optional<long long> frames = std::nullopt);
  void handle_events();
  void update(double dt);
  void draw();

  PlaySimulation& play() { return *play_; }
  const PlaySimulation& play() const { return *play_; }
  PlayView& view() { return *view_; }
  const PlayView& view() const { return *view_; }
  LevelSession& session() { return *session_; }
  const LevelSession& session() const { return *session_; }
  platform::Input& input() { return input_; }
  platform::Surface& screen() { return display_->screen(); }
  rendering::SceneRenderer& renderer() { return *renderer_; }
  const Level& level() const { return play_->level(); }

  // A pressed command after every panel over play passed it on.
  void command(Command command);
  // F5 and F9: on failure the message "Сохранение не выполнено" or
  // "Загрузка не выполнена" with the text. True on success.
  bool save_progress();
  bool load_progress();
  // A fresh game from the level's start; on failure the current one goes on.
  void restart_from_level_start();
  // The death screen's second way back: the state of the campaign's latest
  // morning, or the level's start when there is none (a free level, an old
  // save). The player's text on failure; the current game then goes on.
  std::optional<std::string> restart_day();
  // Swaps in a bundle built aside, with a renderer of its own; the panels
  // close and play's memory starts afresh.
  void install(std::unique_ptr<PlayBundle> bundle, std::unique_ptr<rendering::SceneRenderer> renderer,
               bool after_fall, std::optional<std::string> dialog_object_id = std::nullopt);
  // A new bundle built aside with its renderer; nothing of the game changes.
  std::pair<std::unique_ptr<PlayBundle>, std::unique_ptr<rendering::SceneRenderer>> build_bundle();
  // Another level in place of this one (saved again under --watch), built
  // aside: a failure propagates and leaves the game as it was. The player
  // stays where they stand when the new level lets them.
  void replace_level(const Level& level);
  // Draws the scene with another renderer from the next frame on: the
  // level's prepared data is the one play has, and each view's pictures are
  // kept, so switching back costs nothing. On failure the view stays.
  void switch_renderer(settings::RendererKind kind);
  // The player's table changed: the controller's buttons follow it.
  void keys_changed();
  // The next bundle prepares the level's data again (after its artwork
  // changed on disk, and in tests of preparation).
  void forget_level_caches();
  const std::shared_ptr<const rendering::SceneAssets>& scene_assets() const { return scene_assets_; }

  // Saving and loading the outing: the briefing's start, the campaign's
  // steps, the menus, the death screen and F5/F9 all go through these two
  // (tests put their own in). Each returns nothing on success or the text
  // the player is shown; a load after a fall makes movement wait for the
  // keys to be released.
  std::function<std::optional<std::string>()> save_outing;
  std::function<std::optional<std::string>(bool after_fall)> load_outing;
  // Where the outing is saved: the per-user folder's slot of the level.
  progress::ProgressStore progress_store;
  bool running = true;
  // Run at the start of every frame of the loop (--watch looks at its files).
  std::function<void(LevelGame&)> each_frame;
  // Time source of falls, in seconds; tests drive it by hand.
  std::function<double()> clock;

 private:
  std::unique_ptr<rendering::SceneRenderer> make_renderer(const PlayBundle& bundle,
                                                          const std::shared_ptr<const levels::PreparedLevel>& prepared);

  // The radio strip counts down and takes the talk play started.
  void update_radio(const PlayStep& step, double dt);

  // PlayHost
  void show_message(const std::string& title, const std::string& text) override;
  bool message_shown() const override { return view_->message_open(); }
  PlayHolds holds() const override { return view_->holds(*this); }
  void show_death(const std::string& reason) override;
  std::optional<std::string> save() override { return save_outing(); }
  void quit() override { running = false; }
  void cue(sound::SoundCue cue) override;

  // The sounds that follow a state rather than an event: the suit's loops,
  // the radio's clicks, the panels, the days. Compared with the last frame.
  void update_sounds(double dt);
  void update_suit_sounds();
  // What the last frame showed, so a change is heard once; a new bundle
  // starts from what it holds.
  struct HeardState {
    bool talking = false;
    bool tablet = false;
    bool magnetic_panel = false;
    bool sleeping = false;
    campaign::Scene scene = campaign::Scene::None;
    campaign::Phase phase = campaign::Phase::Base;
  };
  HeardState heard_state() const;
  bool radio_quiet() const override { return view_->radio_covered(*this) || view_->panels.radio->busy(); }

  // The progress display of long preparations: drawn at most every 0.1 s,
  // reading the game's own input (so no key release is lost); Esc or the
  // close request ends the program.
  core::LoadingProgress loading_progress();

  // A bundle is being built for a load or a restart: Esc gives it up.
  bool building_aside_ = false;
  platform::Display* display_;  // process-wide; lives until shutdown
  platform::Input input_;
  platform::FrameClock clock_;
  std::shared_ptr<const rendering::SceneAssets> scene_assets_;
  // The pictures of the view not in use, kept for a switch back.
  std::shared_ptr<const rendering::SceneAssets> spare_assets_;
  RunLatch run_latch_;
  std::unique_ptr<PlaySimulation> play_;
  std::unique_ptr<rendering::SceneRenderer> renderer_;
  std::unique_ptr<PlayView> view_;
  std::unique_ptr<LevelSession> session_;
  HeardState heard_;
};

}  // namespace game
