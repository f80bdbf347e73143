/*
 * Runs one level from window to game over: a frame loop takes input, advances the simulation and
 * draws. Everything a playthrough changes sits in one set of components, built from the level, so
 * a restart builds a second set and swaps it in. Key presses act at once or leave a pending
 * dialogue node that the next update consumes. Update is a chain of early returns in which a
 * pending dialogue, a fall, a wait for released keys, an open message and defeat each hold back
 * movement, so the order of those checks decides what wins.
 */
#include "levels/level_game.hpp"

#include <iostream>
#include <stdexcept>

#include "core/asset_paths.hpp"
#include "core/settings.hpp"
#include "platform/draw.hpp"
#include "rendering/angled_renderer.hpp"

namespace levels {

using platform::Event;
using platform::Key;

// The display has to be open before the components are built, because the renderer is constructed
// on its screen.
LevelGame::LevelGame(const Level& level) : clock(platform::monotonic_seconds), level_(level) {
  display_ = &platform::Display::open(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT, settings::FULLSCREEN);
  display_->set_caption("Hollowmere - " + level_.name.str());
  components_ = build_components();
}

// Works only on the new set and leaves the running one alone, which is what lets a restart fail
// harmlessly. The order matters: the renderer needs the world and the player, and the fissures
// then come from the renderer. Throws when the configured renderer is not the angled one or when a
// step it calls throws.
std::unique_ptr<GameComponents> LevelGame::build_components() const {
  auto next = std::make_unique<GameComponents>();
  next->world = std::make_shared<LevelWorld>(build_level_world(level_));
  auto& world = *next->world;
  next->player = std::make_shared<entities::LevelPlayer>(world.spawn, settings::PLAYER_SPEED, settings::PLAYER_RADIUS);
  if (settings::LEVEL_RENDERER == settings::ANGLED_TOPDOWN)
    next->renderer = std::make_unique<rendering::AngledTopdownRenderer>(display_->screen(), next->world, next->player);
  else
    throw std::runtime_error("Scene renderer not available in this build: " + settings::LEVEL_RENDERER);
  next->player->bounds = world.playable_bounds;
  // The player and the reference point check below use the same fissures as the renderer, so what
  // is drawn and what is fallen into agree.
  next->player->hazards = next->renderer->fissures();

  HazardDiskQuery hazard;
  if (auto fissures = next->renderer->fissures())
    hazard = [fissures](Vec2 p, double r) { return fissures->hit_disk(p, r); };
  // Comes after the player is made, since the points are checked for a disk of the player's
  // radius. On a level without fissures the hazard query stays empty.
  validate_reference_points(world, next->player->radius, hazard);
  world.player_beacons.clear();
  next->message_panel = std::make_unique<ui::MessagePanel>(ui::make_font(settings::UI_FONT_SIZE),
                                                           ui::make_font(settings::UI_TITLE_SIZE));
  next->death_art = std::make_unique<ui::ArtScreen>(asset_paths::catalogue().GAME_OVER_SCREEN_IMG);
  next->vitals_hud = std::make_unique<ui::VitalsHUD>();
  return next;
}

// The old set is destroyed here, so a reference obtained from state(), world() or player() before
// this call must not be used after it.
void LevelGame::replace_components(std::unique_ptr<GameComponents> next) { components_ = std::move(next); }

void LevelGame::run() {
  // Shuts the display down however run() is left, by a normal end or by an exception. The display
  // cannot be drawn to after that.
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

// The state is tested again for each event, because one event can change who receives the next: a
// click that restarts the level sends the rest of the same batch to ordinary play.
void LevelGame::handle_events() {
  for (const Event& event : input_.poll()) {
    if (death_shown()) {
      handle_death_event(event);
      if (!running) break;
      continue;
    }
    // An open message takes every event, the close request included.
    if (message_shown()) {
      state().message_panel->handle_event(event);
      continue;
    }
    // Until the pause menu exists, a close request ends the run.
    if (event.type == Event::Type::Quit)
      running = false;
    else
      handle_key(event);
    if (!running) break;
  }
}

// The close request is tested before the message here, the reverse of ordinary play, so the game
// can be quit even while a restart error is showing. Otherwise an open message takes the event,
// and only a mouse press with no message restarts.
void LevelGame::handle_death_event(const Event& event) {
  if (event.type == Event::Type::Quit) {
    running = false;  // nothing is saved from the death screen
    return;
  }
  if (message_shown()) {
    state().message_panel->handle_event(event);
    return;
  }
  if (event.type != Event::Type::MouseDown) return;
  // Without saved outings the way back is the level's start.
  try {
    restart_from_level_start();
  } catch (const std::exception& e) {
    std::cout << "[LEVEL RESTART] " << e.what() << std::endl;
    show_message("Уровень не перезапущен", e.what());
  }
}

// The first reason stays; later calls do nothing until a restart brings fresh components. An open
// message is closed because it would otherwise take the click meant to restart.
void LevelGame::show_death(const std::string& reason) {
  GameComponents& s = state();
  if (s.death_reason) return;
  s.message_panel->close();
  s.death_reason = reason;
  std::cout << "[DEATH] " << reason << std::endl;
}

void LevelGame::restart_from_level_start() {
  // Everything is built aside first: a failure leaves the current game as it was.
  std::unique_ptr<GameComponents> next = build_components();
  next->fall_started.reset();
  // Keys still held from before the restart would move the new player at once, so movement waits
  // until they are released.
  next->wait_release = true;
  next->player->fall_hit.reset();
  replace_components(std::move(next));
  std::cout << "[LEVEL RESTART] restarted from the level start" << std::endl;
}

// Returns true once death has been declared, and the caller must then stop its update.
bool LevelGame::check_defeat() {
  if (auto reason = state().vitals.defeat_reason()) {
    show_death(*reason);
    return true;
  }
  return false;
}

void LevelGame::handle_key(const Event& event) {
  if (event.type != Event::Type::KeyDown) return;
  switch (event.key) {
    case Key::F4: renderer().toggle_logging(); break;
    case Key::J: open_research_journal(); break;
    case Key::R: try_navigation_fix(); break;
    case Key::E: try_interact(); break;
    // F5/F9 (save, load), Tab (tablet), G (scanner), M/N/B/V (magnetometer)
    // join here with their components.
    default: break;
  }
}

void LevelGame::show_message(const std::string& title, const std::string& text) {
  state().message_panel->open(title, text);
}

// Starting from the interaction distance makes it an inclusive limit: an object exactly that far
// away still counts. Null when nothing is in reach.
levels::ObjectRef LevelGame::find_nearby_object() const {
  double best = settings::INTERACTION_DISTANCE;
  levels::ObjectRef found;
  const Vec2 p = components_->player->position;
  for (const auto& object : components_->world->interactive_objects) {
    if (!object->can_interact()) continue;
    const double d = interaction_distance(*object, p, components_->player->radius);
    // Equal distances: the later object in world order wins.
    if (d <= best) {
      best = d;
      found = object;
    }
  }
  return found;
}

levels::ObjectRef LevelGame::nearby_object() const {
  const auto& id = components_->nearby_object_id;
  return id ? components_->world->objects.find(*id) : nullptr;
}

// Returns true when an object took the key press. A dialogue comes before the object's own action,
// so a beacon with a node toggles only once a dialogue marked as once has been completed.
bool LevelGame::try_interact() {
  GameComponents& s = state();
  if (s.fall_started || s.wait_release || s.debris_key_held) return false;
  const levels::ObjectRef object = find_nearby_object();
  std::cout << "[TRY INTERACT] " << (object ? object->object_id : "None")
            << " node=" << (object && !object->dialogue_node.empty() ? object->dialogue_node : "None") << std::endl;
  if (!object) return false;
  if (!object->dialogue_node.empty() && !(object->dialogue_once && object->dialogue_completed)) {
    s.dialog_node_pending = object->dialogue_node;
    s.dialog_object_id = object->object_id;
    // Latches E so that further key events while it stays down do nothing; update() clears this
    // when the key is up. A press that finds no object leaves the latch open.
    s.debris_key_held = true;
    return true;
  }
  s.debris_key_held = true;
  if (object->kind == "beacon") {
    object->beacon_state = object->beacon_state == "on" ? "off" : "on";
    std::cout << "[BEACON] " << object->object_id << " " << object->beacon_state << std::endl;
  } else if (object->kind == "debris") {
    if (collect_debris(world(), *object)) {
      renderer().drop_billboard(object->object_id);
      std::cout << "[DEBRIS] collected " << object->object_id << std::endl;
    }
    // The nearest object may just have been collected, and update() can return before movement
    // refreshes the id, so the prompt's target is recomputed here.
    const auto nearby = find_nearby_object();
    s.nearby_object_id = nearby ? std::optional<std::string>(nearby->object_id) : std::nullopt;
  }
  return true;
}

bool LevelGame::try_navigation_fix() {
  const auto& w = world();
  if (distance(player().position, w.navigation_fix_position) > w.navigation_fix_radius) {
    show_message("Navigation", "Move closer to the navigation reference point.");
    return false;
  }
  // The estimate jumps to the fix point and the route starts a new segment
  // here once the navigation instruments exist.
  show_message("Navigation", "Position corrected; a new route segment has started.");
  return true;
}

bool LevelGame::open_research_journal() {
  show_message("Журнал исследований", state().research_journal.build_text());
  return true;
}

bool LevelGame::at_base() const {
  return distance(components_->player->position, components_->world->base_position()) <= settings::BASE_RETURN_DISTANCE;
}

// Being at the base outranks a nearby object. The object is the one stored after the last movement
// or collection, not searched for again while drawing.
std::string LevelGame::interaction_prompt() const {
  if (at_base()) return "E — вернуться к команде";
  if (auto object = nearby_object()) return "E — действие: " + object->label;
  return {};
}

// The completion is recorded even when the world has no object with this id; the journal entry and
// the beacon effect need the object.
void LevelGame::finish_object_dialogue(const std::string& object_id) {
  GameComponents& s = state();
  s.completed_dialogues.insert(object_id);
  const levels::ObjectRef object = world().objects.find(object_id);
  if (!object) return;
  object->dialogue_completed = true;
  const Json& journal = object->dialogue_journal;
  if (journal.is_object() && !journal.empty()) {
    // A key that is missing, not a string or empty gives the fallback.
    auto text_or = [&](const char* key, const std::string& fallback) {
      return journal.contains(key) && journal.at(key).is_string() && !journal.at(key).get<std::string>().empty()
                 ? journal.at(key).get<std::string>()
                 : fallback;
    };
    std::string id = text_or("id", object->object_id);
    // The prefix is added only once: without an id of its own, object "rock_7" gives
    // "dialogue:rock_7", while "dialogue:intro" stays as it is. An id already in the journal is
    // not added again, so repeating a dialogue makes no duplicate.
    if (id.rfind("dialogue:", 0) != 0) id = "dialogue:" + id;
    if (!s.research_journal.contains(id))
      s.research_journal.add({id, text_or("category", "Диалог"), text_or("title", object->label),
                              text_or("status", "Завершён"), text_or("text", "")});
  }
  const Json& effect = object->dialogue_effect;
  if (object->kind == "beacon" && effect.is_object() && effect.contains("beacon_state") &&
      effect.at("beacon_state").is_string() && !effect.at("beacon_state").get<std::string>().empty())
    object->beacon_state = effect.at("beacon_state").get<std::string>();
}

// Requires a pending node, which update() checks. The node is copied first because the reset
// destroys the stored string.
bool LevelGame::open_pending_dialogue() {
  GameComponents& s = state();
  const std::string node = *s.dialog_node_pending;
  std::cout << "[DIALOG PENDING] " << node << std::endl;
  s.dialog_node_pending.reset();
  // The dialogue panel and its scripts arrive with the dialogue system; until
  // then a pending node cannot open, and the player is told so.
  const std::string error = "Dialogue scripts are not available: " + node;
  std::cout << "[DIALOG] ERROR: " << error << std::endl;
  s.dialog_object_id.reset();
  show_message("Диалог не открыт", error);
  return false;
}

// Also changes state: the last opened id is forgotten when the player is near nothing or another
// object is nearest. Standing beside object A therefore opens its dialogue once; walking away and
// returning opens it again, unless it is marked once and completed.
levels::ObjectRef LevelGame::find_auto_dialogue() {
  GameComponents& s = state();
  const levels::ObjectRef object = find_nearby_object();
  if (!object || (s.auto_dialog_last_id && *s.auto_dialog_last_id != object->object_id)) s.auto_dialog_last_id.reset();
  if (!object) return nullptr;
  const bool qualifies = object->dialogue_auto && !object->dialogue_node.empty() &&
                         !(object->dialogue_once && object->dialogue_completed) &&
                         s.auto_dialog_last_id != object->object_id;
  return qualifies ? object : nullptr;
}

// Opposite keys cancel, so A with D gives x = 0. D with S gives (1, 1), which is not normalised
// here.
Vec2 LevelGame::movement_direction() const {
  auto held = [&](Key a, Key b) { return (input_.held(a) || input_.held(b)) ? 1.0 : 0.0; };
  return {held(Key::D, Key::Right) - held(Key::A, Key::Left), held(Key::S, Key::Down) - held(Key::W, Key::Up)};
}

double LevelGame::speed_factor() const {
  return (input_.held(Key::LeftShift) || input_.held(Key::RightShift)) ? settings::PLAYER_SPEED_BOOST : 1.0;
}

bool LevelGame::any_movement_key_held() const {
  for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::Up, Key::Down, Key::Left, Key::Right, Key::LeftShift,
                Key::RightShift})
    if (input_.held(k)) return true;
  return false;
}

void LevelGame::update(double dt) {
  GameComponents& s = state();
  if (s.death_reason) return;
  // Menus, transitions and sleep stop the update here once they exist.

  if (s.dialog_node_pending) {
    open_pending_dialogue();
    return;
  }
  // An open dialogue and the campaign's panels stop the update here once they exist.

  if (!s.fall_started && !s.wait_release && !message_shown()) {
    if (auto object = find_auto_dialogue()) {
      std::cout << "[BLOCK] auto_dialog: " << object->object_id << std::endl;
      // Remembered before the dialogue is opened, so a node that fails to open does not bring its
      // error back on every update while the player stays near.
      s.auto_dialog_last_id = object->object_id;
      s.dialog_node_pending = object->dialogue_node;
      s.dialog_object_id = object->object_id;
      return;
    }
  }
  if (!input_.held(Key::E)) s.debris_key_held = false;

  // F6 toggles the danger overlay once per press.
  const bool danger = input_.held_or_tapped(Key::F6);
  // Taps are dropped once read, so a short press counts for one update. The early returns above
  // leave them for the next one.
  input_.clear_taps();
  if (danger && !s.danger_held) renderer().toggle_danger();
  s.danger_held = danger;

  // During the fall neither movement nor oxygen use runs. With a fade of 0.35 s and a fall begun
  // at 10.0, death is shown by the first update at 10.35 or later.
  if (s.fall_started) {
    std::cout << "[BLOCK] fall_started" << std::endl;
    if (clock() - *s.fall_started >= level_.fall.fade_seconds.num()) show_death("Падение в разлом");
    return;
  }
  // Tested before the open message, so releasing the keys is noticed even while a message is
  // showing. The shift keys count as movement keys here.
  if (s.wait_release) {
    std::cout << "[BLOCK] wait_release" << std::endl;
    if (any_movement_key_held()) return;
    s.wait_release = false;
  }
  if (message_shown()) return;
  if (check_defeat()) return;

  update_movement(dt);

  // A negative dt is clamped to zero so it cannot give oxygen back. Defeat is tested again right
  // after, and so takes precedence over a fissure hit in the same update.
  s.vitals.consume(std::max(0.0, dt), settings::LEVEL_OXYGEN_SECONDS);
  if (check_defeat()) return;

  if (player().fall_hit && !s.fall_started) {
    const auto& hit = *player().fall_hit;
    std::cout << "[FISSURE HIT] " << hit.label << " at " << hit.point.x << " " << hit.point.y << std::endl;
    s.fall_started = clock();
  }
}

// The nearest object is looked up after the move, so the prompt matches the position about to be
// drawn.
void LevelGame::update_movement(double dt) {
  const Vec2 direction = movement_direction();
  auto& world = this->world();
  player().update(direction, dt, world.size(), &world.obstacles, speed_factor());
  renderer().update(dt, direction);
  const auto nearby = find_nearby_object();
  state().nearby_object_id = nearby ? std::optional<std::string>(nearby->object_id) : std::nullopt;
}

void LevelGame::draw() {
  GameComponents& s = state();
  // The death picture replaces the whole scene, but the message panel is still drawn over it so
  // that a failed restart can be read.
  if (s.death_reason) {
    s.death_art->draw(screen());
    s.message_panel->draw(screen());
    display_->present();
    return;
  }
  renderer().draw(screen(), false);
  // The bars give way to an open dialogue once dialogues exist.
  s.vitals_hud->draw(screen(), s.vitals);
  if (!message_shown()) draw_interaction_prompt();
  s.message_panel->draw(screen());
  // Drawn last so that the darkening covers the bars and the messages too.
  if (s.fall_started) draw_fall_fade();
  display_->present();
}

void LevelGame::draw_fall_fade() {
  const double fade = level_.fall.fade_seconds.num();
  const double elapsed = clock() - *state().fall_started;
  // A zero fade is fully black at once and avoids the division. Halfway through, the share is 0.5
  // and alpha is 127, truncated from 127.5.
  const double share = fade > 0 ? std::min(1.0, elapsed / fade) : 1.0;
  const int alpha = static_cast<int>(255 * std::max(0.0, share));
  if (alpha > 0) screen().blend_rect({0, 0, screen().width(), screen().height()}, {0, 0, 0, std::uint8_t(alpha)});
}

void LevelGame::draw_interaction_prompt() {
  const std::string prompt = interaction_prompt();
  if (prompt.empty()) return;
  const auto& font = state().message_panel->font();
  const platform::Surface& text = ui::rendered_text(*font, prompt, {235, 225, 183, 255});
  const int w = text.width(), h = text.height();
  // Centres the text and keeps its lower edge 78 pixels above the bottom. On a 1280 by 720 screen,
  // a 200 by 20 text lands at (540, 622) and its box at (528, 614), sized 224 by 36.
  const int x = screen().width() / 2 - w / 2, y = screen().height() - 78 - h;
  platform::fill_rounded_rect(screen(), {x - 12, y - 8, w + 24, h + 16}, 6, {20, 27, 34, 255});
  screen().blit(text, x, y);
}

}  // namespace levels
