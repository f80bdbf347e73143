#include "levels/level_game.hpp"

#include <iostream>
#include <stdexcept>

#include "core/settings.hpp"
#include "rendering/angled_renderer.hpp"

namespace levels {

using platform::Event;
using platform::Key;

LevelGame::LevelGame(const Level& level) : level_(level) {
  display_ = &platform::Display::open(settings::SCREEN_WIDTH, settings::SCREEN_HEIGHT, settings::FULLSCREEN);
  display_->set_caption("Hollowmere - " + level_.name.str());
  components_ = build_components();
}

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
  next->player->hazards = next->renderer->fissures();

  HazardDiskQuery hazard;
  if (auto fissures = next->renderer->fissures())
    hazard = [fissures](Vec2 p, double r) { return fissures->hit_disk(p, r); };
  validate_reference_points(world, next->player->radius, hazard);
  world.player_beacons.clear();
  return next;
}

void LevelGame::replace_components(std::unique_ptr<GameComponents> next) { components_ = std::move(next); }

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
    // Until the pause menu exists, a close request ends the run.
    if (event.type == Event::Type::Quit) running = false;
    else handle_key(event);
    if (!running) break;
  }
}

void LevelGame::handle_key(const Event& event) {
  if (event.type != Event::Type::KeyDown) return;
  if (event.key == Key::F4) renderer().toggle_logging();
}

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
  // Menus, transitions, sleep, dialogues and campaign panels stop the update
  // before this point once they exist.

  // F6 toggles the danger overlay once per press.
  const bool danger = input_.held(Key::F6);
  if (danger && !s.danger_held) renderer().toggle_danger();
  s.danger_held = danger;

  if (s.fall_started) {
    std::cout << "[BLOCK] fall_started" << std::endl;
    return;
  }
  if (s.wait_release) {
    std::cout << "[BLOCK] wait_release" << std::endl;
    if (any_movement_key_held()) return;
    s.wait_release = false;
  }

  update_movement(dt);

  if (player().fall_hit && !s.fall_started) s.fall_started = platform::monotonic_seconds();
}

void LevelGame::update_movement(double dt) {
  const Vec2 direction = movement_direction();
  auto& world = this->world();
  player().update(direction, dt, world.size(), &world.obstacles, speed_factor());
  renderer().update(dt, direction);
}

void LevelGame::draw() {
  renderer().draw(screen(), false);
  display_->present();
}

}  // namespace levels
