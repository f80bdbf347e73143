#pragma once
// The campaign map's day routes, measured as a careful player walks them
// (shortest walks over the map's walkable ground). Shared by the map's test
// and by the measuring program that prints them while the map is laid out.

#include <memory>
#include <string>
#include <vector>

#include "campaign/campaign_state.hpp"
#include "levels/prepared_level.hpp"
#include "levels/walking_routes.hpp"

namespace campaign_map {

// The campaign's rationing: each day's route, the reserve on it, and the
// walk one full tank lasts, as the campaign itself keeps them.
using campaign::OXYGEN_MARGIN;
using campaign::OXYGEN_METERS_PER_TANK;
using campaign::ROUTE_METERS;

// Metres a day's suit lasts outside the return circle.
inline double walking_allowance(int day) { return ROUTE_METERS[day - 1] * OXYGEN_MARGIN[day - 1]; }

struct Map {
  std::unique_ptr<levels::LevelWorld> world;
  std::shared_ptr<const levels::PreparedLevel> prepared;
  std::unique_ptr<levels::WalkingGrid> grid;
};
Map load_map(const std::string& path);

// The story's places as the campaign picks them: the candidate nearest the spawn.
const levels::RuntimeObject& role(const levels::LevelWorld& world, const std::string& name);

// Where the campaign counts the player as near a place.
levels::ReachTest near_role(const levels::LevelWorld& world, const std::string& name);
levels::ReachTest near_object(const levels::RuntimeObject& object);

struct DayRoute {
  int day;
  std::string name;
  bool compared;  // the walk ROUTE_METERS stands for; the others must only fit the oxygen
  levels::WalkedRoute walk;
};
// Every walk of the four days, from the return point back to it.
std::vector<DayRoute> measure(const Map& map);

}  // namespace campaign_map
