#pragma once
// The rules of play that differ between the campaign and a free level, one
// decision tree each: what E does where the player stands and what the
// prompt says about it, whose air the player breathes, when a walk ends at
// the base and which objects speak by themselves. Play asks its rules and
// never which kind of level it is on.

#include <memory>
#include <string>

#include "levels/level_format.hpp"
#include "levels/level_world.hpp"

namespace game {

class PlaySimulation;
struct PlayBundle;

class PlayRules {
 public:
  virtual ~PlayRules() = default;
  // The story's panels, scenes, days and ration: the campaign's kind of play.
  virtual bool story() const = 0;
  // Fits out a new bundle: the suit's oxygen for the outing.
  virtual void outfit(PlayBundle& bundle) const = 0;
  // E: true when the rules took the press; otherwise the object near the
  // player answers it.
  virtual bool interact(PlaySimulation& sim) const = 0;
  // The prompt line where the player stands; empty for none.
  virtual std::string prompt(const PlaySimulation& sim) const = 0;
  // The player stands at the base: the campaign's return circle, a free
  // level's base point.
  virtual bool at_base(const PlaySimulation& sim) const = 0;
  // The night's fade; true while it holds the frame.
  virtual bool update_sleep(PlaySimulation& sim, double dt) const = 0;
  // At the base with nothing on screen: the day may end by itself. False
  // when that opened a conversation, which then has the frame.
  virtual bool arrive(PlaySimulation& sim) const = 0;
  // A walk of `walked` metres: the suit's air and the drift. False to end
  // the frame (the base's own air, a defeat).
  virtual bool breathe(PlaySimulation& sim, double dt, double walked) const = 0;
  // An object whose dialogue may start by itself when the player arrives.
  virtual bool speaks_by_itself(const PlaySimulation& sim, const levels::RuntimeObject& object) const = 0;
};

std::unique_ptr<PlayRules> make_play_rules(const levels::Level& level);

}  // namespace game
