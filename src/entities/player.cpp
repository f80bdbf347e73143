#include "entities/player.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace entities {

namespace {

Vec2 divided(Vec2 v, double d) { return {v.x / d, v.y / d}; }

// Passes per sub-step; a pass that corrects nothing ends them early.
constexpr int RESOLUTION_PASSES = 4;
// Corrections one footprint may make in a single pass.
constexpr int FOOTPRINT_CORRECTIONS = 8;
// Below this squared distance the player counts as standing on a circle's centre.
constexpr double CENTRE_EPSILON_SQ = 1e-12;
// Pushed-out players end just beyond contact, so the next pass sees no overlap.
constexpr double PUSH_MARGIN = 1e-06;

}  // namespace

void Player::update(Vec2 direction, double dt, Vec2 world_size, const std::vector<levels::ObjectRef>* obstacles,
                    double speed_multiplier) {
  const double length = direction.length();
  if (length > 0) direction = divided(direction, length);  // diagonals are not faster

  const Vec2 movement = direction * (speed * speed_multiplier * dt);
  const double travelled = movement.length();
  const double max_step = radius * 0.5;
  if (!std::isfinite(max_step) || !(max_step > 0)) throw std::invalid_argument("Invalid player radius");
  // Short steps keep a fast frame from carrying the disk across a thin obstacle.
  const double step_count = std::max(1.0, std::ceil(travelled / max_step));
  if (!std::isfinite(step_count) || step_count > 1e9) throw std::invalid_argument("Invalid player movement");
  const auto steps = static_cast<std::int64_t>(step_count);
  const Vec2 step = divided(movement, step_count);

  for (std::int64_t i = 0; i < steps; ++i) {
    position = position + step;
    for (int pass = 0; pass < RESOLUTION_PASSES; ++pass) {
      clamp_to_world(world_size);
      if (!obstacles || !resolve_obstacles(*obstacles, step)) break;
    }
    clamp_to_world(world_size);
  }
}

void Player::clamp_to_world(Vec2 world_size) {
  position.x = std::max(radius, std::min(position.x, world_size.x - radius));
  position.y = std::max(radius, std::min(position.y, world_size.y - radius));
}

bool Player::resolve_obstacles(const std::vector<levels::ObjectRef>& obstacles, Vec2 movement) {
  bool corrected = false;
  for (const auto& obstacle : obstacles) {
    if (obstacle->hill_shape) {
      for (int attempt = 0; attempt < FOOTPRINT_CORRECTIONS; ++attempt) {
        const auto freed = obstacle->hill_shape->resolve(position, radius);
        if (!freed) break;
        position = *freed;
        corrected = true;
      }
      continue;
    }
    const Vec2 centre = obstacle->position + obstacle->collision_offset;
    const double required = radius + obstacle->collision_radius;
    const Vec2 away = position - centre;
    const double dist_sq = away.x * away.x + away.y * away.y;
    if (dist_sq >= required * required) continue;
    Vec2 push;
    if (dist_sq > CENTRE_EPSILON_SQ) {
      push = divided(away, std::sqrt(dist_sq));
    } else if (const double moved = movement.length(); moved > 0) {
      // On the centre there is no outward direction: back out the way we came.
      push = divided(movement, -moved);
    } else {
      push = {1.0, 0.0};
    }
    position = centre + push * (required + PUSH_MARGIN);
    corrected = true;
  }
  return corrected;
}

Vec2 clamp_position(Vec2 position, const levels::PlayableBounds& bounds, double radius) {
  const double r = radius;
  if (!(r > 0) || bounds.right - bounds.left < 2 * r || bounds.bottom - bounds.top < 2 * r)
    throw std::invalid_argument("Invalid player radius/playable area");
  return {std::max(bounds.left + r, std::min(position.x, bounds.right - r)),
          std::max(bounds.top + r, std::min(position.y, bounds.bottom - r))};
}

void LevelPlayer::update(Vec2 direction, double dt, Vec2 world_size,
                         const std::vector<levels::ObjectRef>* obstacles, double speed_multiplier) {
  const Vec2 start = position;
  Player::update(direction, dt, world_size, obstacles, speed_multiplier);
  Vec2 end = bounds ? clamp_position(position, *bounds, radius) : position;
  // Only the straight frame segment of the centre is tested, not the path
  // the obstacles bent it into.
  if (hazards) {
    if (auto hit = hazards->hit_segment(start, end)) {
      end = hit->point;
      fall_hit = std::move(hit);
    }
  }
  position = end;
}

}  // namespace entities
