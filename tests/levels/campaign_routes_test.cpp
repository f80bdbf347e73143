#include "levels/campaign_routes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>

#include <algorithm>
#include <set>

#include "core/settings.hpp"
#include "levels/radio_zones.hpp"
#include "support/level_fixtures.hpp"

namespace {

using fixtures::Json;

// The grid walk itself, on a small open level: its lengths are what the
// campaign map's test relies on.
TEST(WalkingRoutes, MeasuresStraightWalksAndDetoursAroundObstacles) {
  constexpr double R = settings::PLAYER_RADIUS;
  // A base whose 10 m collision circle stands between the two ends of the walk.
  auto world = levels::build_level_world(
      fixtures::make_level(Json::array({fixtures::object("base", "wall", 50, 40, {{"collision_radius", 10.0}})})));
  const levels::WalkingGrid grid(world, nullptr, R);
  const auto at = [](Vec2 goal) -> levels::ReachTest { return [goal](Vec2 p) { return distance(p, goal) <= 0.5; }; };

  const struct {
    const char* name;
    Vec2 from, to;
    double expected;
  } cases[] = {
      {"straight east", {15, 15}, {85, 15}, 70.0},
      {"straight along a steep diagonal", {15, 15}, {40, 65}, std::hypot(25.0, 50.0)},
      // Tangent, arc round the circle grown by the player's radius, tangent.
      {"round the obstacle",
       {20, 40},
       {80, 40},
       [] {
         const double r = 10.0 + R, d = 30.0;
         return 2.0 * std::sqrt(d * d - r * r) + r * (std::numbers::pi - 2.0 * std::acos(r / d));
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // There and back: the stop is reached within half a metre of `to`.
    const auto walk = grid.route(c.from, {at(c.to)}, c.from);
    EXPECT_NEAR(walk.length, 2.0 * (c.expected - 0.5), 0.01 * 2.0 * c.expected);
    ASSERT_FALSE(walk.path.empty());
    for (const Vec2& p : walk.path) EXPECT_TRUE(grid.walkable(p)) << p.x << ", " << p.y;
  }
  EXPECT_FALSE(grid.walkable({50, 40}));
  EXPECT_FALSE(grid.walkable({10.2, 40})) << "the disk must stay inside the playable area";
  EXPECT_TRUE(std::isinf(grid.route({15, 15}, {at({50, 40})}, {15, 15}).length));
  EXPECT_THROW(grid.route({50, 40}, {}, {15, 15}), std::invalid_argument);
}

// The radio zones the story places on the day's walks must lie on them, or a
// careful player never hears them; a few answer a player who strays.
void expect_radio_zones_on_walks(const levels::Level& level, const std::vector<campaign_map::DayRoute>& routes) {
  const std::set<std::string> off_the_walk = {"d1_north", "d3_south_beacon"};
  const auto zones = levels::read_radio_zones(level.radio.json(), {level.world.width.num(), level.world.height.num()});
  EXPECT_GE(zones.size(), 20u);
  for (const auto& zone : zones) {
    double nearest = 1e9;
    Vec2 at{};
    for (const auto& r : routes) {
      if (std::find(zone.days.begin(), zone.days.end(), r.day) == zone.days.end()) continue;
      for (const Vec2& p : r.walk.path)
        if (distance(p, zone.position) < nearest) {
          nearest = distance(p, zone.position);
          at = p;
        }
    }
    EXPECT_EQ(nearest <= zone.radius, !off_the_walk.count(zone.id))
        << zone.id << ": its days' walks come nearest at " << at.x << ", " << at.y << " (" << nearest << " m)";
  }
}

// The campaign rations each day's oxygen by the route it expects the player
// to walk, so the map must give each day that walk.
class CampaignMap : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::internal::CaptureStdout();
    map_ = new campaign_map::Map(campaign_map::load_map("maps/campaign.level.json"));
    testing::internal::GetCapturedStdout();
  }
  static void TearDownTestSuite() {
    delete map_;
    map_ = nullptr;
  }
  static campaign_map::Map* map_;
};
campaign_map::Map* CampaignMap::map_ = nullptr;

TEST_F(CampaignMap, RolesArePlayedByTheStoryObjects) {
  const auto& w = *map_->world;
  const struct {
    const char* role;
    const char* id;
  } cases[] = {{"ice", "ice_south"}, {"debris", "debris_field"}, {"station", "station"}, {"final", "far_building"}};
  for (const auto& c : cases) EXPECT_EQ(campaign_map::role(w, c.role).object_id, c.id) << c.role;
  // The home base is drawn with the other artwork, so it never takes the far building's role.
  EXPECT_EQ(w.objects.find("home_base")->artwork, "base2");
  EXPECT_NO_THROW(levels::validate_reference_points(w, settings::PLAYER_RADIUS, map_->prepared->hazard_query()));
}

TEST_F(CampaignMap, EachDayWalksCloseToItsRouteAndWithinItsOxygen) {
  const auto routes = campaign_map::measure(*map_);
  // A player steers with eight key directions, so a real walk can be up to
  // 1 / cos(22.5 deg) longer than the shortest one; the suit must last even then.
  const double key_steering = 1.0 / std::cos(std::numbers::pi / 8.0);
  // Within the return circle no oxygen is used, once leaving and once coming back.
  const double free_walk = 2.0 * map_->world->level.player.return_to_base.radius.num();
  for (const auto& r : routes) {
    const double route = campaign_map::ROUTE_METERS[r.day - 1];
    std::cout << "day " << r.day << " " << r.name << ": " << r.walk.length << " m (route " << route << " m)\n";
    SCOPED_TRACE(testing::Message() << "day " << r.day << ", " << r.name << ": " << r.walk.length << " m");
    ASSERT_TRUE(std::isfinite(r.walk.length));
    // 5 %: the measured walk is the ideal one, and a player's own walk adds
    // several per cent to it anyway; closer than that a route length says no more.
    if (r.compared) {
      EXPECT_NEAR(r.walk.length, route, 0.05 * route);
    }
    EXPECT_LE(r.walk.length * key_steering - free_walk, campaign_map::walking_allowance(r.day));
  }
  // Measured once for both: the walks take the longest part of this suite.
  expect_radio_zones_on_walks(map_->world->level, routes);
}

TEST_F(CampaignMap, BeaconSitesHaveRoomForABeacon) {
  // The ice beacon and the second beacon are set where the player stands at
  // the ice craters and the debris; the ground around must be clear.
  const auto& w = *map_->world;
  for (const char* id : {"ice_north", "ice_south", "debris_field"}) {
    const auto& site = *w.objects.find(id);
    const auto near = campaign_map::near_object(site);
    int clear = 0;
    for (double dy = -6; dy <= 6; dy += 0.5)
      for (double dx = -6; dx <= 6; dx += 0.5) {
        const Vec2 p = site.position + Vec2{dx, dy};
        bool room = near(p);
        for (double a = 0; room && a < 2 * std::numbers::pi; a += std::numbers::pi / 8)
          room = map_->grid->walkable(p + Vec2{std::cos(a), std::sin(a)} * 2.5);
        clear += room;
      }
    EXPECT_GE(clear, 8) << id;
  }
}

}  // namespace
