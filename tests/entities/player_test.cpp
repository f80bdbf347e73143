#include "entities/player.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "support/level_fixtures.hpp"

using entities::LevelPlayer;
using entities::Player;
using levels::ObjectRef;

namespace {

const Vec2 WORLD{100.0, 80.0};

ObjectRef circle(double x, double y, double collision_radius, Vec2 offset = {0, 0}) {
  auto o = std::make_shared<levels::RuntimeObject>();
  o->object_id = "circle";
  fixtures::set_kind(*o, "beacon");
  o->position = {x, y};
  o->collision_radius = collision_radius;
  o->collision_offset = offset;
  return o;
}

// A footprint whose answers the test decides; it records where it was asked.
class ScriptedShape : public levels::FootprintShape {
 public:
  explicit ScriptedShape(std::function<std::optional<Vec2>(Vec2)> answer) : answer_(std::move(answer)) {}
  bool hits_disk(Vec2, double) const override { return false; }
  std::optional<Vec2> resolve(Vec2 point, double) const override {
    asked.push_back(point);
    return answer_(point);
  }
  double distance_to_solid(Vec2) const override { return 0.0; }

  mutable std::vector<Vec2> asked;

 private:
  std::function<std::optional<Vec2>(Vec2)> answer_;
};

ObjectRef footprint(std::shared_ptr<const levels::FootprintShape> shape) {
  auto o = std::make_shared<levels::RuntimeObject>();
  o->object_id = "hill";
  fixtures::set_kind(*o, "hill_small");
  o->hill_shape = std::move(shape);
  return o;
}

// A straight fissure edge along x = line_x; the segment is dangerous from there on.
class FissureLine : public levels::HazardField {
 public:
  explicit FissureLine(double line_x) : line_x_(line_x) {}
  std::optional<levels::HazardHit> hit_segment(Vec2 start, Vec2 end) const override {
    segments.emplace_back(start, end);
    if (start.x >= line_x_ || end.x < line_x_) return std::nullopt;
    const double t = (line_x_ - start.x) / (end.x - start.x);
    return levels::HazardHit{t, {line_x_, start.y + t * (end.y - start.y)}, "Трещина у базы"};
  }
  bool hit_disk(Vec2 point, double radius) const override { return point.x + radius >= line_x_; }

  mutable std::vector<std::pair<Vec2, Vec2>> segments;

 private:
  double line_x_;
};

}  // namespace

// ---------------------------------------------------------------- free movement

TEST(Player, DirectionIsNormalised) {
  const std::pair<Vec2, Vec2> cases[] = {
      {{1, 1}, {0.3 / std::sqrt(2.0), 0.3 / std::sqrt(2.0)}},
      {{5, 0}, {0.3, 0}},
      {{0, -1}, {0, -0.3}},
      {{-3, 4}, {-0.18, 0.24}},
  };
  for (auto [direction, moved] : cases) {
    Player player({50, 40}, 3.0, 0.5);
    player.update(direction, 0.1, WORLD);
    EXPECT_NEAR(player.position.x, 50 + moved.x, 1e-12) << direction.x << "," << direction.y;
    EXPECT_NEAR(player.position.y, 40 + moved.y, 1e-12) << direction.x << "," << direction.y;
  }
  Player boosted({50, 40}, 3.0, 0.5);
  boosted.update({1, 0}, 0.1, WORLD, nullptr, 2.0);
  EXPECT_NEAR(boosted.position.x, 50.6, 1e-12);
}

TEST(Player, MovesInSubStepsOfHalfTheRadius) {
  // 1.5 m with radius 0.5: six steps of 0.25 m, one quiet pass each.
  auto shape = std::make_shared<ScriptedShape>([](Vec2) { return std::nullopt; });
  std::vector<ObjectRef> obstacles{footprint(shape)};
  Player player({50, 40}, 3.0, 0.5);
  player.update({1, 0}, 0.5, WORLD, &obstacles);
  ASSERT_EQ(shape->asked.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(shape->asked[i].x, 50.25 + 0.25 * i, 1e-12) << i;

  shape->asked.clear();
  player.speed = 3.2;  // 1.6 m needs a seventh step
  player.update({1, 0}, 0.5, WORLD, &obstacles);
  EXPECT_EQ(shape->asked.size(), 7u);

  shape->asked.clear();
  player.update({0, 0}, 0.1, WORLD, &obstacles);
  EXPECT_EQ(shape->asked.size(), 1u);
}

TEST(Player, ThinObstacleIsNotSkipped) {
  // A 1.5 m frame would jump clean over a 0.05 m post; sub-steps catch it.
  std::vector<ObjectRef> obstacles{circle(50.8, 40, 0.05)};
  Player player({50, 40}, 3.0, 0.5);
  player.update({1, 0}, 0.5, WORLD, &obstacles);
  EXPECT_NEAR(player.position.x, 50.8 - 0.55 - 1e-06, 1e-9);
  EXPECT_DOUBLE_EQ(player.position.y, 40);
}

TEST(Player, FootprintCorrectionsAreBounded) {
  // A shape that never lets go: 8 corrections per pass, 4 passes per step.
  auto shape = std::make_shared<ScriptedShape>([](Vec2 p) { return Vec2{p.x, p.y + 0.01}; });
  std::vector<ObjectRef> obstacles{footprint(shape)};
  Player player({50, 40}, 1.0, 0.5);
  player.update({0, 0}, 0.1, WORLD, &obstacles);
  EXPECT_EQ(shape->asked.size(), 32u);
  EXPECT_NEAR(player.position.y, 40.32, 1e-9);
}

TEST(Player, FootprintCorrectionIsAppliedAndRechecked) {
  // Pushes once to y = 45, then is satisfied: two passes, the second quiet.
  auto shape = std::make_shared<ScriptedShape>([](Vec2 p) -> std::optional<Vec2> {
    if (p.y < 45) return Vec2{p.x, 45};
    return std::nullopt;
  });
  std::vector<ObjectRef> obstacles{footprint(shape)};
  Player player({50, 40}, 1.0, 0.5);
  player.update({1, 0}, 0.1, WORLD, &obstacles);
  EXPECT_NEAR(player.position.x, 50.1, 1e-12);
  EXPECT_EQ(player.position.y, 45);
  EXPECT_EQ(shape->asked.size(), 3u);  // correct, confirm; next pass confirms again
}

TEST(Player, CirclePushOut) {
  struct Case {
    const char* name;
    Vec2 start;
    Vec2 direction;
    double dt;
    Vec2 expected;
  };
  // Circle at (50, 40) radius 0.5 and player radius 0.5: required distance 1.
  const double out = 1.0 + 1e-06;
  const Case cases[] = {
      // Steps exactly onto the centre while walking east: backed out west.
      {"on centre moving east", {49.75, 40}, {1, 0}, 0.25, {50 - out, 40}},
      {"on centre moving south", {50, 39.75}, {0, 1}, 0.25, {50, 40 - out}},
      {"on centre standing", {50, 40}, {0, 0}, 0.25, {50 + out, 40}},
      {"overlap standing", {50, 40.2}, {0, 0}, 0.25, {50, 40 + out}},
      {"overlap moving", {48.8, 40}, {1, 0}, 0.25, {50 - out, 40}},
  };
  for (const auto& c : cases) {
    std::vector<ObjectRef> obstacles{circle(50, 40, 0.5)};
    Player player(c.start, 1.0, 0.5);
    player.update(c.direction, c.dt, WORLD, &obstacles);
    EXPECT_NEAR(player.position.x, c.expected.x, 1e-12) << c.name;
    EXPECT_NEAR(player.position.y, c.expected.y, 1e-12) << c.name;
  }
}

TEST(Player, CircleCentreIncludesOffset) {
  std::vector<ObjectRef> obstacles{circle(50, 45, 1.6, {0, -5})};
  Player player({50, 40.5}, 1.0, 0.5);
  player.update({0, 0}, 0.1, WORLD, &obstacles);
  EXPECT_NEAR(player.position.y, 40 + 2.1 + 1e-06, 1e-12);
}

TEST(Player, StopsAtWorldEdges) {
  const std::pair<Vec2, Vec2> cases[] = {
      {{-1, 0}, {0.5, 40}},
      {{1, 0}, {99.5, 40}},
      {{0, -1}, {50, 0.5}},
      {{0, 1}, {50, 79.5}},
  };
  for (auto [direction, expected] : cases) {
    Player player({50, 40}, 100.0, 0.5);
    player.update(direction, 1.0, WORLD);
    EXPECT_EQ(player.position, expected) << direction.x << "," << direction.y;
  }
}

// ---------------------------------------------------------------- level rules

TEST(Player, ClampPosition) {
  const levels::PlayableBounds bounds{10, 10, 90, 70};
  const std::pair<Vec2, Vec2> cases[] = {
      {{50, 40}, {50, 40}},     {{0, 40}, {10.5, 40}}, {{95, 40}, {89.5, 40}},
      {{50, -3}, {50, 10.5}},   {{50, 80}, {50, 69.5}}, {{0, 100}, {10.5, 69.5}},
  };
  for (auto [in, expected] : cases) EXPECT_EQ(entities::clamp_position(in, bounds, 0.5), expected) << in.x << "," << in.y;
}

TEST(Player, ClampPositionRejectsDiskThatCannotFit) {
  struct Case {
    levels::PlayableBounds bounds;
    double radius;
  };
  const Case cases[] = {
      {{10, 10, 10.8, 70}, 0.45},
      {{10, 10, 90, 10.8}, 0.45},
      {{10, 10, 90, 70}, 0.0},
      {{10, 10, 90, 70}, -1.0},
  };
  for (const auto& c : cases) {
    try {
      entities::clamp_position({50, 40}, c.bounds, c.radius);
      ADD_FAILURE() << "no error for radius " << c.radius;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Invalid player radius/playable area");
    }
  }
}

TEST(Player, LevelPlayerStopsAtPlayableEdge) {
  LevelPlayer player({12, 40}, 3.0, 0.5);
  player.bounds = levels::PlayableBounds{10, 10, 90, 70};
  player.update({-1, 0}, 1.0, WORLD);
  EXPECT_EQ(player.position, (Vec2{10.5, 40}));

  // Without bounds only the world holds it.
  LevelPlayer free_player({12, 40}, 30.0, 0.5);
  free_player.update({-1, 0}, 1.0, WORLD);
  EXPECT_EQ(free_player.position, (Vec2{0.5, 40}));
}

TEST(Player, LevelPlayerInTooNarrowPlayableAreaFails) {
  LevelPlayer player({10.4, 40}, 3.0, 0.45);
  player.bounds = levels::PlayableBounds{10, 10, 10.8, 70};
  EXPECT_THROW(player.update({0, 0}, 0.1, WORLD), std::invalid_argument);
}

TEST(Player, CrossingAFissureStopsAtTheHit) {
  auto fissure = std::make_shared<FissureLine>(52.0);
  LevelPlayer player({50, 40}, 3.0, 0.5);
  player.hazards = fissure;
  player.update({1, 0}, 1.0, WORLD);

  EXPECT_EQ(player.position, (Vec2{52, 40}));
  ASSERT_TRUE(player.fall_hit);
  EXPECT_EQ(player.fall_hit->point, (Vec2{52, 40}));
  EXPECT_DOUBLE_EQ(player.fall_hit->t, 2.0 / 3.0);
  EXPECT_EQ(player.fall_hit->label, "Трещина у базы");
  // One straight segment for the whole frame, not one per sub-step.
  ASSERT_EQ(fissure->segments.size(), 1u);
  EXPECT_EQ(fissure->segments[0].first, (Vec2{50, 40}));
  EXPECT_EQ(fissure->segments[0].second, (Vec2{53, 40}));
}

TEST(Player, MovementShortOfAFissureKeepsFallHit) {
  const levels::HazardHit earlier{0.5, {1, 2}, "old"};
  for (bool had_hit : {false, true}) {
    LevelPlayer player({50, 40}, 1.5, 0.5);
    player.hazards = std::make_shared<FissureLine>(52.0);
    if (had_hit) player.fall_hit = earlier;
    player.update({1, 0}, 1.0, WORLD);
    EXPECT_EQ(player.position, (Vec2{51.5, 40}));
    EXPECT_EQ(player.fall_hit.has_value(), had_hit);
    if (had_hit) {
      EXPECT_EQ(player.fall_hit->label, "old");
    }
  }
}

TEST(Player, HazardSegmentEndsAtTheClampedPosition) {
  // The playable edge stops the player before the fissure beyond it.
  auto fissure = std::make_shared<FissureLine>(89.8);
  LevelPlayer player({88, 40}, 3.0, 0.5);
  player.bounds = levels::PlayableBounds{10, 10, 90, 70};
  player.hazards = fissure;
  player.update({1, 0}, 1.0, WORLD);
  EXPECT_EQ(player.position, (Vec2{89.5, 40}));
  EXPECT_FALSE(player.fall_hit);
  ASSERT_EQ(fissure->segments.size(), 1u);
  EXPECT_EQ(fissure->segments[0].second, (Vec2{89.5, 40}));
}

TEST(Player, WalksAgainstObstaclesOfABuiltWorld) {
  levels::LevelWorld world = levels::build_level_world(fixtures::make_level({
      fixtures::object("beacon", "b", 52, 40),
      fixtures::object("rock_small", "pebble", 51, 40),
  }));
  LevelPlayer player(world.spawn, 3.0, 0.45);
  player.bounds = world.playable_bounds;
  player.update({1, 0}, 1.0, world.size(), &world.obstacles);
  // Rocks never block; the beacon's 0.5 m circle does.
  EXPECT_NEAR(player.position.x, 52 - 0.95 - 1e-06, 1e-9);
}
