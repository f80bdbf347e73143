/*
 * Checks that the billboard entries built from a level's objects run from north to south, and that
 * asking for a crater's artwork key throws.
 */
#include "rendering/level_billboards.hpp"

#include <gtest/gtest.h>

#include "levels/level_world.hpp"
#include "support/level_fixtures.hpp"

using rendering::LevelBillboards;

namespace {

std::shared_ptr<levels::LevelWorld> shared_world_of(fixtures::Json objects) {
  return std::make_shared<levels::LevelWorld>(levels::build_level_world(fixtures::make_level(std::move(objects))));
}

}  // namespace

TEST(LevelBillboards, EntriesRunNorthToSouthKeepingWorldOrderAndBeaconsSortByTheirFoot) {
  // The base and the twin tie at y 30, so they must keep the order given here. The beacon shares
  // that y and is listed before both, but its offset of 0.5 puts its foot at 30.5, so it comes
  // last.
  auto world = shared_world_of(fixtures::Json::array({
      fixtures::object("station", "north", 30.0, 20.0),
      fixtures::object("beacon", "beacon", 40.0, 30.0, {{"collision_offset", {0.0, 0.5}}}),
      fixtures::object("base", "base", 60.0, 30.0),
      fixtures::object("station", "twin", 20.0, 30.0),
  }));
  LevelBillboards billboards(world);
  std::vector<std::string> ids;
  for (const auto& entry : billboards.entries()) ids.push_back(entry.object->object_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"north", "base", "twin", "beacon"}));
  levels::RuntimeObject crater;
  fixtures::set_kind(crater, "crater");
  EXPECT_THROW(LevelBillboards::artwork_key(crater), std::runtime_error);
}

