#include "levels/campaign_routes.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/settings.hpp"

namespace campaign_map {

using levels::ObjectKind;
using levels::RuntimeObject;

Map load_map(const std::string& path) {
  Map map;
  map.world = std::make_unique<levels::LevelWorld>(levels::build_level_world(levels::load_level(path)));
  map.prepared = levels::prepare_level(*map.world);
  map.grid = std::make_unique<levels::WalkingGrid>(*map.world, map.prepared->fissures.get(), settings::PLAYER_RADIUS);
  return map;
}

namespace {

bool plays(const RuntimeObject& o, const std::string& role) {
  if (role == "ice") return o.kind == ObjectKind::Crater && o.artwork == "crater_ice";
  if (role == "debris") return o.kind == ObjectKind::Debris;
  if (role == "station") return o.kind == ObjectKind::Station;
  if (role == "final") return o.kind == ObjectKind::Base && o.artwork == "base";
  throw std::invalid_argument("unknown role " + role);
}

}  // namespace

const RuntimeObject& role(const levels::LevelWorld& world, const std::string& name) {
  const RuntimeObject* best = nullptr;
  for (const auto& o : world.objects)
    if (plays(*o, name) && (!best || distance(o->position, world.spawn) < distance(best->position, world.spawn)))
      best = o.get();
  if (!best) throw std::runtime_error("no candidate for " + name);
  return *best;
}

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
  for (const auto& o : world.objects)
    if (plays(*o, "ice")) sites.push_back(near_object(*o));
  return [sites](Vec2 p) { return std::any_of(sites.begin(), sites.end(), [p](const auto& near) { return near(p); }); };
}

std::vector<DayRoute> measure(const Map& map) {
  const levels::LevelWorld& w = *map.world;
  const Vec2 base = w.return_position;
  auto walk = [&](std::vector<levels::ReachTest> stops) { return map.grid->route(base, stops, base); };
  std::vector<DayRoute> out;
  out.push_back({1, "ice crater", true, walk({near_role(w, "ice")})});
  for (const auto& o : w.objects)
    if (plays(*o, "ice")) out.push_back({1, o->object_id, false, walk({near_object(*o)})});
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
