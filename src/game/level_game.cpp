#include "game/level_game.hpp"

#include <array>
#include <iostream>

#include "campaign/briefing.hpp"
#include "core/display_settings.hpp"
#include "core/process_exit.hpp"
#include "core/settings.hpp"
#include "core/user_settings.hpp"
#include "core/translation.hpp"
#include "game/key_map.hpp"
#include "game/progress_runtime.hpp"
#include "platform/process.hpp"
#include "ui/play_marks.hpp"

namespace game {

using platform::Event;
using platform::Key;

namespace {

// How often the progress of a long preparation is drawn.
constexpr double LOADING_REDRAW_SECONDS = 0.1;
// Oxygen, percent: the breath quickens below the first; the alarm sounds at
// the second and more urgently at the third.
constexpr double FAST_BREATH_OXYGEN = 25.0;
constexpr double ALARM_OXYGEN = 20.0;
constexpr double CRITICAL_ALARM_OXYGEN = 10.0;
constexpr std::array SUIT_LOOPS{sound::SoundCue::Breath, sound::SoundCue::BreathFast, sound::SoundCue::OxygenAlarm,
                                sound::SoundCue::OxygenAlarmCritical};

// Plays `on` round and round and stops `off`.
void loop_one(sound::SoundEffects& effects, sound::SoundCue on, sound::SoundCue off) {
  effects.stop(off);
  effects.loop(on);
}

}  // namespace

LevelGame::LevelGame(const Level& level, std::shared_ptr<ui::LoadingScreen> loading)
    : clock(platform::monotonic_seconds) {
  display_ = &platform::Display::open(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT, settings::FULLSCREEN);
  display_->set_caption("Hollowmere - " + level.name.str());
  save_outing = [this] { return save_to_store(*this); };
  load_outing = [this](bool after_fall) { return load_from_store(*this, after_fall); };
  // The guard of a conversation reads the game's own input and clock,
  // whichever bundle is in.
  auto held = [this](const ui::DialogPanel::InputId& id) {
    return id.first ? input_.held_button(id.second) : input_.held(platform::Key(id.second));
  };
  play_ = std::make_unique<PlaySimulation>(level, static_cast<PlayHost&>(*this), [this] { return clock(); }, held,
                                           [this](const PlayBundle& bundle, const auto& prepared) {
                                             renderer_ = make_renderer(bundle, prepared);
                                           });
  view_ = std::make_unique<PlayView>(play_->world(), play_->rules().story());
  view_->bind(*play_);
  session_ = std::make_unique<LevelSession>(*this, std::move(loading));
  heard_ = heard_state();
  keys_changed();
}

void LevelGame::keys_changed() { input_.set_pad_bindings(KeyMap::current().pad_bindings()); }

void LevelGame::switch_renderer(settings::RendererKind kind) {
  if (kind == settings::LEVEL_RENDERER) return;
  const settings::RendererKind before = settings::LEVEL_RENDERER;
  std::swap(scene_assets_, spare_assets_);
  settings::LEVEL_RENDERER = kind;
  try {
    auto next = make_renderer(play_->bundle(), play_->factory().prepared());
    next->show_danger = renderer_->show_danger;
    renderer_ = std::move(next);
    std::cout << "[LEVEL V3] Renderer: " << settings::renderer_name(kind) << std::endl;
  } catch (const std::exception& e) {
    std::swap(scene_assets_, spare_assets_);
    settings::LEVEL_RENDERER = before;
    std::cout << "[LEVEL V3] Renderer " << settings::renderer_name(kind) << " not available: " << e.what() << std::endl;
  }
}

LevelGame::~LevelGame() = default;

core::LoadingProgress LevelGame::loading_progress() {
  auto last = std::make_shared<double>(-1.0);
  const double started = platform::monotonic_seconds();
  return [this, last, started](const core::LoadingStep& step) {
    const double now = platform::monotonic_seconds();
    if (!step.forced && *last >= 0 && now - *last < LOADING_REDRAW_SECONDS) return;
    for (const auto& event : input_.poll()) {
      // A load or a restart is the player's to take back; play goes on.
      if (building_aside_ && event.is_key_down(Key::Escape)) {
        std::cout << "[LOADING] cancelled by the player" << std::endl;
        throw LoadCancelled();
      }
      if (event.type == Event::Type::Quit || event.type == Event::Type::Terminate || event.is_key_down(Key::Escape)) {
        std::cout << "Loading cancelled" << std::endl;
        throw ProcessExit(1, "Loading cancelled");
      }
    }
    // The loading picture again; the plain count when even that fails.
    try {
      ui::draw_loading_composition(display_->screen(), now - started);
    } catch (const std::exception&) {
      ui::draw_loading_progress(display_->screen(), step);
    }
    display_->present();
    *last = now;
  };
}

std::unique_ptr<rendering::SceneRenderer> LevelGame::make_renderer(
    const PlayBundle& bundle, const std::shared_ptr<const levels::PreparedLevel>& prepared) {
  return rendering::make_scene_renderer(settings::LEVEL_RENDERER,
                                        {display_->screen(), bundle.world, bundle.player, prepared}, scene_assets_,
                                        loading_progress());
}

std::pair<std::unique_ptr<PlayBundle>, std::unique_ptr<rendering::SceneRenderer>> LevelGame::build_bundle() {
  std::unique_ptr<rendering::SceneRenderer> renderer;
  struct Aside {
    bool& flag;
    ~Aside() { flag = false; }
  } aside{building_aside_ = true};
  auto bundle = play_->factory().build(play_->rules(), [&](const PlayBundle& b, const auto& prepared) {
    renderer = make_renderer(b, prepared);
  });
  return {std::move(bundle), std::move(renderer)};
}

void LevelGame::install(std::unique_ptr<PlayBundle> bundle, std::unique_ptr<rendering::SceneRenderer> renderer,
                        bool after_fall, std::optional<std::string> dialog_object_id) {
  play_->install(std::move(bundle), after_fall, std::move(dialog_object_id));
  renderer_ = std::move(renderer);
  view_->reset();
  view_->bind(*play_);
  heard_ = heard_state();
  // A whole bundle was freed: its pages go back to the system.
  platform::release_free_memory();
}

void LevelGame::replace_level(const Level& level) {
  std::unique_ptr<rendering::SceneRenderer> renderer;
  // The scene's pictures belong to the level: made anew, the old ones kept
  // for the level that goes on when the new one is refused.
  std::shared_ptr<const rendering::SceneAssets> kept_assets = std::move(scene_assets_);
  scene_assets_.reset();
  try {
    play_->replace_level(level, [&](const PlayBundle& b, const auto& prepared) {
      renderer = make_renderer(b, prepared);
    });
  } catch (...) {
    scene_assets_ = std::move(kept_assets);
    throw;
  }
  renderer_ = std::move(renderer);
  // The new level's panels (its briefing's missions), renewed as a new game's.
  view_->set_story(play_->rules().story());
  view_->renew_panels(play_->world());
  view_->reset();
  view_->bind(*play_);
  heard_ = heard_state();
  display_->set_caption("Hollowmere - " + level.name.str());
  platform::release_free_memory();
}

void LevelGame::forget_level_caches() {
  play_->factory().forget_prepared();
  scene_assets_.reset();
  spare_assets_.reset();
}

void LevelGame::run(std::optional<long long> frames) {
  struct ShutdownGuard {
    bool active;
    ~ShutdownGuard() {
      if (active) platform::Display::shutdown();
    }
  } guard{!frames};
  for (long long frame = 0; running && (!frames || frame < *frames); ++frame) {
    // A smoke run draws as fast as it can, each frame taking no time.
    const double dt = frames ? 0.0 : clock_.tick(settings::FPS);
    if (each_frame) each_frame(*this);
    handle_events();
    if (!running) break;
    update(dt);
    draw();
  }
}

void LevelGame::handle_events() {
  for (const Event& event : input_.poll()) {
    if (event.type == Event::Type::Terminate) {
      std::cout << "[SESSION] The system asked the game to end" << std::endl;
      running = false;
      break;
    }
    view_->handle_event(*this, event);
    if (!running) break;
  }
}

void LevelGame::command(Command command) {
  if (play_->press(command)) {
    if (play_->magnetic_panel_asked) view_->panels.magnetic->visible = true;
    play_->magnetic_panel_asked = false;
    return;
  }
  switch (command) {
    case Command::Journal: show_message("Журнал исследований", play_->bundle().research_journal.build_text()); break;
    case Command::Tablet: view_->panels.tablet->open(); break;
    case Command::MagneticPanel: view_->panels.magnetic->visible = !view_->panels.magnetic->visible; break;
    case Command::Save: save_progress(); break;
    case Command::Load: load_progress(); break;
    case Command::Fullscreen: display_settings::toggle_fullscreen(); break;
    case Command::RendererLog: renderer_->toggle_logging(); break;
    default: break;
  }
}

bool LevelGame::save_progress() {
  if (auto error = save_outing()) {
    cue(sound::SoundCue::MenuRefused);
    show_message("Сохранение не выполнено", *error);
    return false;
  }
  return true;
}

bool LevelGame::load_progress() {
  if (auto error = load_outing(false)) {
    cue(sound::SoundCue::MenuRefused);
    show_message("Загрузка не выполнена", *error);
    return false;
  }
  return true;
}

void LevelGame::restart_from_level_start() {
  // Everything is built aside first: a failure leaves the current game as it was.
  auto [bundle, renderer] = build_bundle();
  // A new game's panels, renewed before the swap, so the sounds that follow
  // the panels take them as they start and nothing is heard for the change.
  view_->renew_panels(*bundle->world);
  install(std::move(bundle), std::move(renderer), true);
  // A new game: nothing of the old one's input or conversations is kept.
  play_->memory().danger_held = false;
  play_->talk().forget();
  session_->start_without_menu(*this);
  std::cout << "[LEVEL RESTART] restarted from the level start" << std::endl;
}

LoadCancelled::LoadCancelled() : std::runtime_error(text::tr("Загрузка отменена.")) {}

std::optional<std::string> LevelGame::restart_day() {
  try {
    if (slot_exists(*this, Slot::DayStart)) return load_from_store(*this, true, Slot::DayStart);
    restart_from_level_start();
  } catch (const std::exception& e) {
    std::cout << "[LEVEL RESTART] " << e.what() << std::endl;
    return std::string(e.what());
  }
  return std::nullopt;
}

void LevelGame::show_message(const std::string& title, const std::string& text) { view_->show_message(title, text); }

void LevelGame::show_death(const std::string& reason) { session_->show_death(*this, reason); }

void LevelGame::cue(sound::SoundCue cue) {
  if (session_) session_->effects.play(cue);
}

LevelGame::HeardState LevelGame::heard_state() const {
  const campaign::Campaign& c = play_->campaign();
  return {play_->talk().shown(), view_->tablet_open(), view_->panels.magnetic->visible, c.sleeping(),
          c.state().pending, c.state().phase};
}

void LevelGame::update_sounds(double dt) {
  using sound::SoundCue;
  const HeardState now = heard_state();
  session_->effects.update(dt, now.talking);
  if (now.talking != heard_.talking) cue(now.talking ? SoundCue::RadioIn : SoundCue::RadioOut);
  if (now.tablet != heard_.tablet) cue(now.tablet ? SoundCue::TabletOpen : SoundCue::TabletClose);
  if (now.magnetic_panel != heard_.magnetic_panel)
    cue(now.magnetic_panel ? SoundCue::PanelOpen : SoundCue::PanelClose);
  if (now.sleeping && !heard_.sleeping) cue(SoundCue::Sleep);
  if (now.scene == campaign::Scene::Morning && heard_.scene != campaign::Scene::Morning) cue(SoundCue::Morning);
  if (now.phase == campaign::Phase::Ended && heard_.phase != campaign::Phase::Ended) {
    const campaign::Ending ending = play_->campaign().state().ending;
    if (ending != campaign::Ending::None)
      cue(ending == campaign::Ending::Earth ? SoundCue::EndingEarth : SoundCue::EndingStay);
  }
  heard_ = now;
  update_suit_sounds();
}

void LevelGame::update_suit_sounds() {
  using sound::SoundCue;
  sound::SoundEffects& effects = session_->effects;
  // A pause holds the loops where they are.
  if (session_->in_mode(ui::MenuMode::Pause)) return;
  if (session_->paused() || play_->memory().fall_started) {
    for (const SoundCue loop : SUIT_LOOPS) effects.stop(loop);
    return;
  }
  const double oxygen = play_->bundle().vitals.oxygen;
  if (oxygen < FAST_BREATH_OXYGEN)
    loop_one(effects, SoundCue::BreathFast, SoundCue::Breath);
  else
    loop_one(effects, SoundCue::Breath, SoundCue::BreathFast);
  // Never over a line of dialogue.
  if (heard_.talking || oxygen > ALARM_OXYGEN) {
    effects.stop(SoundCue::OxygenAlarm);
    effects.stop(SoundCue::OxygenAlarmCritical);
  } else if (oxygen <= CRITICAL_ALARM_OXYGEN) {
    loop_one(effects, SoundCue::OxygenAlarmCritical, SoundCue::OxygenAlarm);
  } else {
    loop_one(effects, SoundCue::OxygenAlarm, SoundCue::OxygenAlarmCritical);
  }
}

void LevelGame::update(double dt) {
  // A tap of F6 counts once, in this update, whatever stops it early: a tap
  // on the death screen must not toggle the overlay after a restart.
  PlayInput input = KeyMap::current().read(input_);
  run_latch_.apply(input, user_settings::current().run_toggle);
  input_.clear_taps();

  LevelSession& session = *session_;
  session.music.update(session.in_mode(ui::MenuMode::Title), play_->campaign().soundtrack());
  if (session.transition.phase == TransitionPhase::Out) {
    session.update(*this, dt);
    update_sounds(dt);
    return;
  }
  const PlayStep step = play_->update(input, dt);
  update_sounds(dt);
  update_radio(step, dt);
  // The renderer follows play one way: the walk's animation and the overlay.
  if (step.danger_toggled) renderer_->toggle_danger();
  if (step.moved) renderer_->update(dt, step.direction);
}

void LevelGame::update_radio(const PlayStep& step, double dt) {
  ui::RadioStrip& strip = *view_->panels.radio;
  // A talk left unheard at the walk's end is not carried into the evening or the next day.
  if (play_->campaign().state().phase != campaign::Phase::Active) {
    strip.clear();
    return;
  }
  strip.update(dt, view_->radio_covered(*this));
  if (step.radio) strip.play(step.radio->lines);
}

void LevelGame::draw() {
  if (session_->paused()) {
    session_->draw(*this);
  } else {
    renderer_->draw(screen(), play_->bundle().scanner.view());
    view_->draw(*this, screen());
  }
  display_->present();
}

}  // namespace game
