/*
 * Measures the walks a campaign map asks of the player on each day. load_map() reads a level and
 * builds the walking grid over it; measure() then routes from the return position past one or more
 * stops and back. Stops are predicates on a point, made by near_object() and near_role(), with the
 * story's places taken from the campaign's own choice of roles.
 */
#include "levels/campaign_routes.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "campaign/campaign.hpp"
#include "core/settings.hpp"

namespace campaign_map {

using levels::RuntimeObject;

Map load_map(const std::string& path) {
  Map map;
  map.world = std::make_unique<levels::LevelWorld>(levels::build_level_world(levels::load_level(path)));
  map.prepared = levels::prepare_level(*map.world);
  // Built last, since it needs the world and the fissures held by prepared.
  map.grid = std::make_unique<levels::WalkingGrid>(*map.world, map.prepared->fissures.get(), settings::PLAYER_RADIUS);
  return map;
}

const RuntimeObject& role(const levels::LevelWorld& world, const std::string& name) {
  // The campaign's own choice, so the map is measured between the places the game uses.
  const auto roles = campaign::choose_roles(world);
  for (const auto place :
       {campaign::Place::Ice, campaign::Place::Debris, campaign::Place::Station, campaign::Place::Final})
    if (campaign::place_name(place) == name) return *world.objects.find(roles.id(place));
  throw std::invalid_argument("unknown role " + name);
}

// For debris the returned test refers to o, so the world must outlive it; the other form copies
// its numbers. There a collision radius of 10 gives a reach of 12 m plus the player's radius, and
// small objects get at least 3 m.
levels::ReachTest near_object(const RuntimeObject& o) {
  const double r = settings::PLAYER_RADIUS;
  if (o.debris_shape) return [&o, r](Vec2 p) { return o.debris_shape->distance_to_solid(p) <= r + 3.0; };
  const Vec2 centre = o.position + o.collision_offset;
  const double reach = std::max(3.0, o.collision_radius + r + 2.0);
  return [centre, reach](Vec2 p) { return distance(p, centre) <= reach; };
}

levels::ReachTest near_role(const levels::LevelWorld& world, const std::string& name) {
  if (name != "ice") return near_object(role(world, name));
  // Any ice crater will do.
  std::vector<levels::ReachTest> sites;
  for (const auto& id : campaign::choose_roles(world).ice_sites) sites.push_back(near_object(*world.objects.find(id)));
  return [sites](Vec2 p) { return std::any_of(sites.begin(), sites.end(), [p](const auto& near) { return near(p); }); };
}

// Entries marked true are the ones held against the day's planned length; on day 3 that is the
// station alone, not the walk that also passes the debris.
std::vector<DayRoute> measure(const Map& map) {
  const levels::LevelWorld& w = *map.world;
  const Vec2 base = w.return_position;
  auto walk = [&](std::vector<levels::ReachTest> stops) { return map.grid->route(base, stops, base); };
  std::vector<DayRoute> out;
  out.push_back({1, "ice crater", true, walk({near_role(w, "ice")})});
  for (const auto& id : campaign::choose_roles(w).ice_sites)
    out.push_back({1, id, false, walk({near_object(*w.objects.find(id))})});
  // The crew's suggested way to the ice passes the western beacon.
  if (auto west = w.objects.find("beacon_west"))
    out.push_back({1, "ice crater via beacon_west", false, walk({near_object(*west), near_role(w, "ice")})});
  out.push_back({2, "debris", true, walk({near_role(w, "debris")})});
  out.push_back({3, "station", true, walk({near_role(w, "station")})});
  out.push_back({3, "debris, then station", false, walk({near_role(w, "debris"), near_role(w, "station")})});
  out.push_back({4, "far building", true, walk({near_role(w, "final")})});
  return out;
}

}  // namespace campaign_map
