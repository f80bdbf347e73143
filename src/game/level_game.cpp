#include "game/level_game.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "campaign/briefing.hpp"
#include "campaign/story_scenes.hpp"
#include "core/display_settings.hpp"
#include "core/process_exit.hpp"
#include "core/settings.hpp"
#include "dialogue/yarn_dialogue.hpp"
#include "game/progress_runtime.hpp"
#include "levels/object_presets.hpp"
#include "levels/player_beacons.hpp"
#include "navigation/navigation_fix.hpp"
#include "platform/process.hpp"
#include "ui/loading_screen.hpp"
#include "ui/play_overlays.hpp"

namespace game {

using platform::Event;
using platform::Key;

namespace {

// How often the progress of a long preparation is drawn.
constexpr double LOADING_REDRAW_SECONDS = 0.1;

}  // namespace

LevelGame::LevelGame(const Level& level, std::shared_ptr<ui::LoadingScreen> loading)
    : clock(platform::monotonic_seconds),
      object_presets_path(asset_paths::catalogue().OBJECT_PRESETS_PATH),
      level_(level) {
  display_ = &platform::Display::open(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT, settings::FULLSCREEN);
  display_->set_caption("Hollowmere - " + level_.name.str());
  save_outing = [this] { return save_to_store(*this); };
  load_outing = [this] { return load_from_store(*this, false); };
  campaign_host_ = std::make_unique<GameCampaignHost>(*this);
  components_ = build_components();
  overlays_ = make_play_overlays();
  dialogue_programs_ = load_level_dialogues(world(), level_.id.str());
  script_digests_ = digest_scripts();
  session_ = std::make_unique<LevelSession>(*this, std::move(loading));
}

LevelGame::~LevelGame() = default;

core::LoadingProgress LevelGame::loading_progress() {
  auto last = std::make_shared<double>(-1.0);
  const double started = platform::monotonic_seconds();
  return [this, last, started](const core::LoadingStep& step) {
    const double now = platform::monotonic_seconds();
    if (!step.forced && *last >= 0 && now - *last < LOADING_REDRAW_SECONDS) return;
    for (const auto& event : input_.poll()) {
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

std::unique_ptr<GameComponents> LevelGame::build_components() {
  auto next = std::make_unique<GameComponents>();
  next->world = std::make_shared<LevelWorld>(levels::build_level_world(level_));
  auto& world = *next->world;
  // A campaign map missing one of the story's places stops here, before the
  // long preparation.
  next->campaign = std::make_unique<campaign::Campaign>(world);
  // Gameplay's own preparation comes first and is kept for the level.
  if (caches_.prepared)
    caches_.prepared->attach(world);
  else
    caches_.prepared = levels::prepare_level(world);
  next->player = std::make_shared<entities::LevelPlayer>(world.spawn, settings::PLAYER_SPEED, settings::PLAYER_RADIUS);
  next->player->bounds = world.playable_bounds;
  next->player->hazards = caches_.prepared->fissures;
  next->navigation = navigation::InertialNavigation(world.spawn);
  next->route_history = navigation::RouteHistory(world.spawn, settings::NAV_ROUTE_SAMPLE_DISTANCE);
  next->magnetometer = instruments::Magnetometer([this] { return clock(); });
  next->magnetometer.sync(next->player->position);
  next->renderer = rendering::make_scene_renderer(
      settings::LEVEL_RENDERER, {display_->screen(), next->world, next->player, caches_.prepared}, caches_.scene,
      loading_progress());
  levels::validate_reference_points(world, next->player->radius, caches_.prepared->hazard_query());
  next->message_panel = std::make_unique<ui::MessagePanel>(ui::make_font(settings::UI_FONT_SIZE),
                                                           ui::make_font(settings::UI_TITLE_SIZE));
  next->navigation_tablet = std::make_unique<ui::NavigationTablet>(ui::make_font(settings::UI_FONT_SIZE),
                                                                   ui::make_font(settings::UI_TITLE_SIZE));
  next->navigation_tablet->map_center = world.spawn;
  next->magnetic_panel = std::make_unique<ui::MagneticPanel>();
  bind_manual_map(*next);
  next->vitals_hud = std::make_unique<ui::VitalsHUD>();
  // The guard reads the game's own input and clock, whichever bundle is in.
  next->dialog_panel = std::make_unique<ui::DialogPanel>(
      [this](const ui::DialogPanel::InputId& id) {
        return id.first ? input_.held_button(id.second) : input_.held(platform::Key(id.second));
      },
      [this] { return clock(); });
  next->briefing = std::make_unique<LevelBriefing>(ui::make_font(settings::UI_FONT_SIZE),
                                                   ui::make_font(settings::UI_TITLE_SIZE),
                                                   campaign::level_missions(world.level));
  // The suit leaves the base with the day's ration.
  if (next->campaign->enabled()) next->vitals.oxygen = next->campaign->oxygen_limit();
  return next;
}

bool LevelGame::campaign_level() const { return level_.id.str() == campaign::CAMPAIGN_LEVEL_ID; }

bool LevelGame::save_progress() {
  if (auto error = save_outing()) {
    show_message("Сохранение не выполнено", *error);
    return false;
  }
  return true;
}

bool LevelGame::load_progress() {
  if (auto error = load_outing()) {
    show_message("Загрузка не выполнена", *error);
    return false;
  }
  return true;
}

void LevelGame::bind_manual_map(GameComponents& bundle) {
  auto& view = bundle.magnetic_panel->manual_view;
  const auto& world = *bundle.world;
  view.model.bind(instruments::map_projection(world).bounds, instruments::legacy_projection(world));
  // Looked up at the time of drawing: a restore replaces the world.
  view.beacon_provider = [this] {
    const LevelWorld& current = this->world();
    ui::MapBeacons out{{}, instruments::map_projection(current)};
    for (const auto& beacon : current.player_beacons)
      out.beacons.push_back({beacon->object_id, beacon->position, beacon->beacon_state == "on"});
    return out;
  };
  view.on_place_beacon = [this] { return place_beacon(); };
}

void LevelGame::replace_components(std::unique_ptr<GameComponents> next) {
  components_ = std::move(next);
  platform::release_free_memory();
}

void LevelGame::run() {
  struct ShutdownGuard {
    ~ShutdownGuard() { platform::Display::shutdown(); }
  } guard;
  while (running) {
    const double dt = clock_.tick(settings::FPS);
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
    for (const auto& overlay : overlays_)
      if (overlay->handle_event(*this, event)) break;
    if (!running) break;
  }
}

void LevelGame::restart_from_level_start() {
  // Everything is built aside first: a failure leaves the current game as it was.
  std::unique_ptr<GameComponents> next = build_components();
  replace_components(std::move(next));
  frame_ = FrameState{};
  frame_.wait_release = true;
  session_->start_without_menu(*this);
  std::cout << "[LEVEL RESTART] restarted from the level start" << std::endl;
}

void LevelGame::handle_play_key(const Event& event) {
  if (event.type != Event::Type::KeyDown) return;
  switch (event.key) {
    case Key::F4: renderer().toggle_logging(); break;
    case Key::J: open_research_journal(); break;
    case Key::R: try_navigation_fix(); break;
    case Key::E: try_interact(); break;
    case Key::Tab: state().navigation_tablet->open(); break;
    case Key::M: state().magnetic_panel->visible = !state().magnetic_panel->visible; break;
    case Key::N:
    case Key::B:
    case Key::V: use_magnetometer(event.key); break;
    case Key::G: state().scanner.toggle(); break;
    case Key::F5: save_progress(); break;
    case Key::F9: load_progress(); break;
    case Key::F11: display_settings::toggle_fullscreen(); break;
    default: break;
  }
}

void LevelGame::show_message(const std::string& title, const std::string& text) {
  state().message_panel->open(title, text);
}

ObjectRef LevelGame::find_nearby_object() const {
  double best = settings::INTERACTION_DISTANCE;
  ObjectRef found;
  const Vec2 p = components_->player->position;
  for (const auto& object : components_->world->interactive_objects) {
    if (!object->can_interact()) continue;
    const double d = levels::interaction_distance(*object, p, components_->player->radius);
    // Equal distances: the later object in world order wins.
    if (d <= best) {
      best = d;
      found = object;
    }
  }
  return found;
}

ObjectRef LevelGame::nearby_object() const {
  const auto& id = frame_.nearby_object_id;
  return id ? components_->world->objects.find(*id) : nullptr;
}

void LevelGame::refresh_nearby_object() {
  const auto nearby = find_nearby_object();
  frame_.nearby_object_id = nearby ? std::optional<std::string>(nearby->object_id) : std::nullopt;
}

bool LevelGame::try_interact() {
  if (frame_.fall_started || frame_.wait_release || frame_.debris_key_held) return false;
  if (campaign().enabled() && campaign().interact(campaign_host(), campaign_surroundings())) {
    frame_.debris_key_held = true;
    settle_campaign_scene();
    return true;
  }
  const ObjectRef object = find_nearby_object();
  std::cout << "[TRY INTERACT] " << (object ? object->object_id : "None")
            << " node=" << (object && !object->dialogue_node.empty() ? object->dialogue_node : "None") << std::endl;
  if (!object) return false;
  if (!object->dialogue_node.empty() && !(object->dialogue_once && object->dialogue_completed)) {
    frame_.dialog_node_pending = object->dialogue_node;
    frame_.dialog_object_id = object->object_id;
    frame_.debris_key_held = true;
    return true;
  }
  frame_.debris_key_held = true;
  if (object->kind == levels::ObjectKind::Beacon) {
    object->beacon_state = object->beacon_state == "on" ? "off" : "on";
    std::cout << "[BEACON] " << object->object_id << " " << object->beacon_state << std::endl;
  } else if (object->kind == levels::ObjectKind::Debris) {
    collect_debris(object->object_id);
  }
  return true;
}

bool LevelGame::collect_debris(const std::string& object_id) {
  const ObjectRef object = world().objects.find(object_id);
  const bool removed = object && levels::collect_debris(world(), *object);
  if (removed) {
    renderer().drop_billboard(object_id);
    std::cout << "[DEBRIS] collected " << object_id << std::endl;
  }
  refresh_nearby_object();
  return removed;
}

bool LevelGame::try_navigation_fix() {
  const auto& w = world();
  const navigation::FixPoint fix{w.navigation_fix_position, w.navigation_fix_radius};
  if (!fix.reaches(player().position)) {
    show_message(navigation::FIX_TITLE, navigation::FIX_TOO_FAR);
    return false;
  }
  auto& navigation = state().navigation;
  const Vec2 previous = navigation.estimated_position();
  navigation.correct_position(fix.position);
  state().route_history.start_new_segment(previous, navigation.estimated_position());
  show_message(navigation::FIX_TITLE, navigation::FIX_TAKEN);
  return true;
}

std::string LevelGame::place_beacon() {
  if (message_shown() || tablet_open() || frame_.fall_started || frame_.wait_release)
    return "Установка сейчас недоступна.";

  // The file is read at every placement; what is wrong with it is told in
  // the log, the player gets a short answer and nothing is placed.
  levels::BeaconPreset preset;
  try {
    preset = levels::beacon_preset(levels::load_object_presets(object_presets_path));
  } catch (const levels::ObjectPresetError& e) {
    std::cout << "[BEACON] presets refused: " << e.what() << std::endl;
    switch (e.reason) {
      case levels::ObjectPresetError::Reason::Missing: return "Нет файла заготовок объектов.";
      case levels::ObjectPresetError::Reason::Unreadable: return "Файл заготовок объектов не читается.";
      case levels::ObjectPresetError::Reason::Invalid: break;
    }
    return "В файле заготовок нет годного маяка.";
  }

  LevelWorld& world = this->world();
  entities::LevelPlayer& player = this->player();
  const std::string id = levels::next_beacon_id(world);
  Json item = Json::object();
  item["id"] = id;
  item["position"] = Json::array({player.position.x, player.position.y});
  item["state"] = "on";
  item["size"] = preset.size;
  item["collision_radius"] = preset.collision_radius;
  item["collision_offset"] = preset.collision_offset;
  item["anchor"] = preset.anchor;

  const auto fissures = renderer().fissures();
  const levels::HazardDiskQuery hazard =
      fissures ? levels::HazardDiskQuery([fissures](Vec2 p, double r) { return fissures->hit_disk(p, r); }) : nullptr;
  ObjectRef beacon;
  const Vec2 start = player.position;
  std::optional<Vec2> end;
  try {
    const auto items = levels::decode_beacons(Json::array({item}), levels::taken_object_ids(world));
    beacon = levels::make_beacon_object(items.front());
    levels::check_beacon_location(world, *beacon, hazard);
    end = levels::find_exit(start, player.radius, *beacon, world.playable_bounds, world.obstacles, hazard);
  } catch (const levels::BeaconError& e) {
    std::cout << "[BEACON] refused " << id << ": " << e.what() << std::endl;
    return e.what();
  }
  if (!end) {
    std::cout << "[BEACON] refused " << id << ": no exit" << std::endl;
    return "Нет безопасного места для небольшого сдвига.";
  }

  levels::attach_beacon(world, beacon);
  const Vec2 shift = *end - start;
  if (std::hypot(shift.x, shift.y) > 1e-10) {
    player.position = *end;
    advance_instruments(shift);
  }
  refresh_nearby_object();
  std::cout << "[BEACON] placed " << id << " at " << beacon->position.x << " " << beacon->position.y << " player at "
            << player.position.x << " " << player.position.y << std::endl;
  return "Маяк установлен.";
}

void LevelGame::advance_instruments(Vec2 actual_movement) {
  auto& bundle = state();
  bundle.magnetometer.update(actual_movement, bundle.player->position);
  bundle.navigation.update(bundle.sensor.measure(actual_movement));
  bundle.route_history.record(bundle.navigation.estimated_position());
}

void LevelGame::use_magnetometer(Key key) {
  auto& magnetometer = state().magnetometer;
  if (key == Key::N) {
    state().magnetic_panel->visible = true;
    magnetometer.toggle_recording(state().navigation.estimated_position());
  } else if (key == Key::B) {
    state().magnetic_panel->visible = true;
    magnetometer.toggle_comparing();
  } else {
    magnetometer.cycle_reference();
  }
}

void LevelGame::drift_estimate_east(double metres) {
  auto& bundle = state();
  bundle.navigation.estimated_x += metres;
  bundle.route_history.record(bundle.navigation.estimated_position());
}

bool LevelGame::open_research_journal() {
  show_message("Журнал исследований", state().research_journal.build_text());
  return true;
}

bool LevelGame::at_base() const {
  return distance(components_->player->position, components_->world->base_position()) <= settings::BASE_RETURN_DISTANCE;
}

bool LevelGame::campaign_at_base() const {
  const auto& w = *components_->world;
  return distance(components_->player->position, w.return_position) <= w.return_radius;
}

campaign::Surroundings LevelGame::campaign_surroundings() const {
  const auto& p = *components_->player;
  return campaign().surroundings(*components_->world, p.position, p.radius, campaign_at_base());
}

std::string LevelGame::interaction_prompt() const {
  if (campaign().enabled()) {
    const campaign::Campaign& c = campaign();
    if (c.panel_open() || dialogue_shown()) return {};
    const campaign::CampaignState& st = c.state();
    const campaign::Surroundings around = campaign_surroundings();
    const bool done = campaign::task_done(st);
    if (around.at_base) return done ? "E — вернуться к команде" : "Задание ещё не выполнено: " + campaign::objective(st);
    if (st.day == 1 && around.nearby_ice) {
      const auto& beacons = st.ice_beacons;
      if (std::find(beacons.begin(), beacons.end(), *around.nearby_ice) != beacons.end())
        return "Маяк уже установлен — вернитесь на базу";
      return done ? "E — поставить маяк у кратера" : "E — добыть лёд и поставить маяк";
    }
    const campaign::Place goal = campaign::target(st);
    if (goal != campaign::Place::Base && around.near(goal)) return "E — " + campaign::objective(st);
    return {};
  }
  if (at_base()) return "E — вернуться к команде";
  if (auto object = nearby_object()) return "E — действие: " + object->label;
  return {};
}

void LevelGame::finish_object_dialogue(const std::string& object_id) {
  GameComponents& s = state();
  s.dialogues.completed.insert(object_id);
  const ObjectRef object = world().objects.find(object_id);
  if (!object) return;
  object->dialogue_completed = true;
  if (const auto& reward = object->dialogue_journal) {
    // The level was checked at load: the entry fits a saved journal.
    auto entry = levels::reward_entry(*reward, object->object_id, object->label);
    s.research_journal.add({std::move(entry.id), std::move(entry.category), std::move(entry.title),
                            std::move(entry.status), std::move(entry.text)});
  }
  const auto& new_state = object->dialogue_effect.beacon_state;
  if (object->kind == levels::ObjectKind::Beacon && new_state) object->beacon_state = *new_state;
}

bool LevelGame::open_pending_dialogue() {
  const std::string node = *frame_.dialog_node_pending;
  std::cout << "[DIALOG PENDING] " << node << std::endl;
  const std::optional<std::string> object_id = frame_.dialog_object_id;
  frame_.dialog_node_pending.reset();
  auto& panel = *state().dialog_panel;
  try {
    panel.open_yarn(node, {}, default_program(dialogue_programs_));
  } catch (const std::exception& e) {
    std::cout << "[DIALOG] ERROR: " << e.what() << std::endl;
    panel.close();
    frame_.dialog_object_id.reset();
    show_message("Диалог не открыт", e.what());
    return false;
  }
  frame_.dialog_object_id = object_id;
  // A node with nothing to say ends at once; it still counts as talked through.
  if (!panel.is_visible()) dialogue_closed();
  return true;
}

void LevelGame::dialogue_closed() {
  std::cout << "[DIALOG] finished " << frame_.dialog_object_id.value_or("None") << std::endl;
  if (frame_.dialog_object_id) {
    finish_object_dialogue(*frame_.dialog_object_id);
    frame_.dialog_object_id.reset();
  }
  // The story's scenes end here: the campaign takes the story's variables
  // when the closed conversation ran the story.
  const auto& yarn = state().dialog_panel->yarn();
  std::optional<dialogue::StoryVariables> story;
  if (yarn && yarn->is_story()) story = yarn->variables;
  campaign().finish_dialog(campaign_host(), story);
  frame_.debris_key_held = true;
  settle_campaign_scene();
}

void LevelGame::open_story_scene(const campaign::StoryScene& scene, const dialogue::StoryVariables& variables) {
  std::cout << "[CAMPAIGN SCENE] " << scene.pending << " day " << scene.day << " at " << scene.start << std::endl;
  frame_.dialog_object_id.reset();
  std::vector<std::string> boundary;
  if (scene.boundary) boundary.push_back(*scene.boundary);
  // Every scene was started once when the level loaded, so a failure here is
  // a fault of the game, not of the script: it ends the run.
  state().dialog_panel->open_yarn(scene.start, std::move(boundary), dialogue_programs_.story_program, variables);
}

void LevelGame::settle_campaign_scene() {
  if (campaign().enabled() && campaign().state().pending != campaign::Scene::None && !dialogue_shown())
    dialogue_closed();
}

void LevelGame::dialogue_failed(const std::exception& error) {
  std::cout << "[DIALOG] ERROR: " << error.what() << std::endl;
  state().dialog_panel->close();
  frame_.dialog_object_id.reset();
  frame_.debris_key_held = true;
  show_message("Диалог прерван", error.what());
}

ObjectRef LevelGame::find_auto_dialogue() {
  auto& memory = state().dialogues.auto_last_id;
  const ObjectRef object = find_nearby_object();
  // The story's places speak through the campaign's scenes only.
  if (object && campaign().enabled() && campaign().roles().includes(object->object_id)) return nullptr;
  if (!object || (memory && *memory != object->object_id)) memory.reset();
  if (!object) return nullptr;
  const bool qualifies = object->dialogue_auto && !object->dialogue_node.empty() &&
                         !(object->dialogue_once && object->dialogue_completed) && memory != object->object_id;
  return qualifies ? object : nullptr;
}

Vec2 LevelGame::movement_direction() const {
  auto held = [&](Key a, Key b) { return (input_.held(a) || input_.held(b)) ? 1.0 : 0.0; };
  const Vec2 keys{held(Key::D, Key::Right) - held(Key::A, Key::Left), held(Key::S, Key::Down) - held(Key::W, Key::Up)};
  if (keys.x != 0.0 || keys.y != 0.0) return keys;
  // The controller's stick when no key walks.
  return {input_.stick_x(), input_.stick_y()};
}

double LevelGame::speed_factor() const {
  const double boost =
      (input_.held(Key::LeftShift) || input_.held(Key::RightShift)) ? settings::PLAYER_SPEED_BOOST : 1.0;
  // Keys walk at full speed; the stick's tilt scales it up to that.
  const Vec2 direction = movement_direction();
  const double tilt = std::hypot(direction.x, direction.y);
  return boost * (input_.stick_tilted() && tilt < 1.0 ? tilt : 1.0);
}

bool LevelGame::any_movement_key_held() const {
  for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::Up, Key::Down, Key::Left, Key::Right, Key::LeftShift,
                Key::RightShift})
    if (input_.held(k)) return true;
  return input_.stick_tilted();
}

bool LevelGame::held_by_overlays(PlayHold hold) const {
  return std::any_of(overlays_.begin(), overlays_.end(),
                     [&](const auto& overlay) { return overlay->holds_play(*this) == hold; });
}

// ---------------------------------------------------------------- update

void LevelGame::update(double dt) {
  // A tap of F6 counts once, in this update, whatever stops it early: a tap
  // on the death screen must not toggle the overlay after a restart.
  const bool danger = input_.held_or_tapped(Key::F6);
  input_.clear_taps();

  LevelSession& session = *session_;
  session.music.update(session.in_mode(ui::MenuMode::Title), campaign().soundtrack());
  if (session.transition.phase == TransitionPhase::Out) {
    session.update(*this, dt);
    return;
  }
  if (held_by_overlays(PlayHold::Simulation)) return;
  if (campaign().enabled() && campaign().update_sleep(campaign_host(), dt)) return;
  if (frame_.dialog_node_pending) {
    step_pending_dialogue();
    return;
  }
  if (!step_open_dialogue(dt)) return;
  if (!step_campaign_base()) return;
  // A panel waiting for the player (the briefing, the campaign's) holds the rest.
  if (held_by_overlays(PlayHold::Panel)) return;
  if (!step_auto_dialogue()) return;
  if (!input_.held(Key::E)) frame_.debris_key_held = false;
  if (danger && !frame_.danger_held) renderer().toggle_danger();
  frame_.danger_held = danger;
  if (!step_fall()) return;
  if (!step_wait_release()) return;
  if (held_by_overlays(PlayHold::Movement)) return;
  if (!step_defeat()) return;
  const double walked = step_move(dt);
  if (!step_campaign_walk(walked)) return;
  if (!step_oxygen(dt, walked)) return;
  step_record_fall();
}

bool LevelGame::step_pending_dialogue() { return open_pending_dialogue(); }

bool LevelGame::step_open_dialogue(double dt) {
  if (!dialogue_shown()) return true;
  state().dialog_panel->update(dt);
  return false;
}

bool LevelGame::step_auto_dialogue() {
  if (frame_.fall_started || frame_.wait_release || message_shown()) return true;
  const ObjectRef object = find_auto_dialogue();
  if (!object) return true;
  std::cout << "[BLOCK] auto_dialog: " << object->object_id << std::endl;
  state().dialogues.auto_last_id = object->object_id;
  frame_.dialog_node_pending = object->dialogue_node;
  frame_.dialog_object_id = object->object_id;
  return false;
}

bool LevelGame::step_campaign_base() {
  if (!campaign().enabled() || dialogue_shown() || message_shown()) return true;
  campaign().auto_base(campaign_host(), campaign_surroundings());
  settle_campaign_scene();
  return !dialogue_shown();
}

bool LevelGame::step_fall() {
  if (!frame_.fall_started) return true;
  std::cout << "[BLOCK] fall_started" << std::endl;
  if (clock() - *frame_.fall_started >= level_.fall.fade_seconds.num()) show_death("Падение в разлом");
  return false;
}

bool LevelGame::step_wait_release() {
  if (!frame_.wait_release) return true;
  std::cout << "[BLOCK] wait_release" << std::endl;
  if (any_movement_key_held()) return false;
  frame_.wait_release = false;
  return true;
}

bool LevelGame::step_defeat() {
  if (auto reason = state().vitals.defeat_reason()) {
    show_death(*reason);
    return false;
  }
  return true;
}

double LevelGame::step_move(double dt) {
  const Vec2 direction = movement_direction();
  auto& world = this->world();
  const Vec2 before = player().position;
  player().update(direction, dt, world.size(), &world.obstacles, speed_factor());
  const Vec2 moved = player().position - before;
  advance_instruments(moved);
  state().scanner.update(dt, player().position, state().geological_sites);
  renderer().update(dt, direction);
  refresh_nearby_object();
  return std::hypot(moved.x, moved.y);
}

bool LevelGame::step_campaign_walk(double walked) {
  if (!campaign().enabled()) return true;
  // The base's own air: no oxygen used and no drift there.
  if (campaign_at_base()) return false;
  const auto& st = campaign().state();
  // The last walk home is navigated with a growing error.
  if (st.day == 4 && st.has_flag("record2")) drift_estimate_east(campaign::FINAL_DRIFT_PER_METRE * walked);
  return true;
}

bool LevelGame::step_oxygen(double dt, double walked) {
  if (campaign().enabled())
    campaign().consume_oxygen(campaign_host(), walked);
  else
    state().vitals.consume(std::max(0.0, dt), settings::LEVEL_OXYGEN_SECONDS);
  return step_defeat();
}

bool LevelGame::step_record_fall() {
  if (player().fall_hit && !frame_.fall_started) {
    const auto& hit = *player().fall_hit;
    std::cout << "[FISSURE HIT] " << hit.label << " at " << hit.point.x << " " << hit.point.y << std::endl;
    frame_.fall_started = clock();
  }
  return true;
}

// ---------------------------------------------------------------- drawing

void LevelGame::draw() {
  if (session_->paused()) {
    session_->draw(*this);
    return;
  }
  renderer().draw(screen(), state().scanner.view(), false);
  std::vector<Overlay*> layers;
  for (const auto& overlay : overlays_) layers.push_back(overlay.get());
  std::stable_sort(layers.begin(), layers.end(), [](Overlay* a, Overlay* b) { return a->layer() < b->layer(); });
  for (Overlay* overlay : layers) overlay->draw(*this, screen());
  display_->present();
}

void LevelGame::draw_fall_fade() {
  if (!frame_.fall_started) return;
  const double fade = level_.fall.fade_seconds.num();
  const double elapsed = clock() - *frame_.fall_started;
  ui::draw_fade(screen(), fade > 0 ? std::min(1.0, elapsed / fade) : 1.0);
}

void LevelGame::draw_navigation_tablet() {
  GameComponents& s = state();
  const bool open = s.navigation_tablet->is_open();
  s.navigation_tablet->draw(screen(), world().base_position(), s.navigation.estimated_position(),
                            s.navigation.distance_since_fix, open ? &s.route_history : nullptr);
}

void LevelGame::draw_magnetic_panel() {
  GameComponents& s = state();
  ui::MagneticPanel& panel = *s.magnetic_panel;
  const bool route_shown = panel.visible && panel.active_tab == 1;
  const ui::PanelNavigation navigation{world().base_position(), s.navigation.estimated_position(),
                                       s.navigation.distance_since_fix, route_shown ? &s.route_history : nullptr};
  panel.draw(screen(), s.magnetometer, *s.navigation_tablet, navigation);
}

void LevelGame::draw_interaction_prompt() {
  ui::draw_prompt(screen(), *state().message_panel->font(), interaction_prompt());
}

}  // namespace game
