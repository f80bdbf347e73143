#pragma once
// The player's body: a disk that walks the ground plane, slides along
// obstacles and stays inside the world.

#include <memory>
#include <optional>
#include <vector>

#include "core/geometry.hpp"
#include "levels/hazards.hpp"
#include "levels/level_world.hpp"

namespace entities {

class Player {
 public:
  Player(Vec2 position, double speed, double radius) : position(position), speed(speed), radius(radius) {}
  virtual ~Player() = default;

  // Moves the player for one frame in sub-steps of at most half the radius.
  virtual void update(Vec2 direction, double dt, Vec2 world_size,
                      const std::vector<levels::ObjectRef>* obstacles = nullptr, double speed_multiplier = 1.0);

  Vec2 position;
  double speed;
  double radius;

 protected:
  void clamp_to_world(Vec2 world_size);
  bool resolve_obstacles(const std::vector<levels::ObjectRef>& obstacles, Vec2 movement);
};

// The nearest position at which the disk lies inside the rectangle.
Vec2 clamp_position(Vec2 position, const levels::PlayableBounds& bounds, double radius);

// The player of level play: clamped to the playable rectangle and stopped at
// the first dangerous fissure point of its straight frame movement.
class LevelPlayer : public Player {
 public:
  using Player::Player;

  void update(Vec2 direction, double dt, Vec2 world_size, const std::vector<levels::ObjectRef>* obstacles = nullptr,
              double speed_multiplier = 1.0) override;

  std::optional<levels::PlayableBounds> bounds;
  // The renderer's fissure layer, shared so neither outlives the other's use.
  std::shared_ptr<const levels::HazardField> hazards;
  std::optional<levels::HazardHit> fall_hit;
};

}  // namespace entities
