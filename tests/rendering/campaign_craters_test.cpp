// The campaign's walkable craters in the angled view: deep and steep enough
// that the near (south) rim hides the legs of an astronaut standing on the
// floor beside it, while the rest of the floor shows the astronaut whole.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "levels/level_format.hpp"
#include "rendering/angled_craters.hpp"

using rendering::AngledCraterHeight;
using rendering::AngledCraterOcclusion;
using rendering::AngledCraterRenderer;
using rendering::AngledTopdownCamera;

namespace {

constexpr int FIGURE_HEIGHT = 152;  // the astronaut's 3.8 m at 40 px per metre

// Where the figure stands on a crater's floor.
enum class Spot { BesideSouthWall, Middle, NorthPart };

// A world point on the floor, read from the crater's own rings so the test
// follows the level's data.
Vec2 on_floor(const rendering::CraterVisual& crater, Spot spot) {
  const auto& floor = crater.terrain.inner();
  const Vec2 middle{crater.position.x + floor.dx(), crater.position.y + floor.dy()};
  switch (spot) {
    case Spot::BesideSouthWall:
      return {middle.x, middle.y + floor.ry() - 0.25};
    case Spot::Middle:
      return middle;
    case Spot::NorthPart:
      return {middle.x, middle.y - 0.6 * floor.ry()};
  }
  return middle;
}

// Rows of the white figure, counted up from its feet, that are hidden in the
// column `dx` pixels from its middle; -1 when a hidden row lies above a drawn
// one, which no rim in front of the feet can do.
int hidden_from_feet(const platform::Surface& screen, Vec2 feet, int dx) {
  const int x = static_cast<int>(std::nearbyint(feet.x)) + dx;
  const int bottom = static_cast<int>(std::nearbyint(feet.y)) - 1;
  auto drawn = [&](int row) { return screen.pixel(x, bottom - row).r == 255; };
  int hidden = 0;
  while (hidden < FIGURE_HEIGHT && !drawn(hidden)) ++hidden;
  for (int row = hidden; row < FIGURE_HEIGHT; ++row)
    if (!drawn(row)) return -1;
  return hidden;
}

}  // namespace

TEST(CraterCampaign, NearRimHidesTheLegsOfAnAstronautOnTheFloorBesideIt) {
  const auto world = levels::build_level_world(levels::load_level("maps/campaign.level.json"));
  testing::internal::CaptureStdout();
  const AngledCraterRenderer craters(world);
  const AngledCraterHeight height(craters);
  AngledCraterOcclusion occlusion(craters);
  testing::internal::GetCapturedStdout();
  auto crater = [&](const std::string& id) -> const rendering::CraterVisual& {
    for (const auto& [object, visual] : craters.visuals().craters())
      if (object->object_id == id) return *visual;
    throw std::runtime_error("no crater " + id);
  };
  platform::Surface figure(20, FIGURE_HEIGHT);
  figure.fill({255, 255, 255, 255});

  // Hidden rows in the figure's middle column. The legs are its lowest
  // 50-odd rows; the smaller crater is the same shape scaled down, so its
  // rim hides proportionally less.
  const struct {
    const char* crater;
    Spot spot;
    int min_hidden, max_hidden;
  } cases[] = {
      {"ice_north", Spot::BesideSouthWall, 50, 80},
      {"ice_north", Spot::Middle, 0, 0},
      {"ice_north", Spot::NorthPart, 0, 0},
      {"crater_wide", Spot::BesideSouthWall, 50, 80},
      {"crater_wide", Spot::Middle, 0, 0},
      {"ice_south", Spot::BesideSouthWall, 36, 60},
      {"ice_south", Spot::Middle, 0, 0},
  };
  for (const auto& c : cases) {
    const Vec2 at = on_floor(crater(c.crater), c.spot);
    SCOPED_TRACE(testing::Message() << c.crater << " at " << at.x << ", " << at.y);
    ASSERT_EQ(height.sample(at).first, std::optional<std::string>(c.crater));
    ASSERT_DOUBLE_EQ(height.sample(at).second, -crater(c.crater).terrain.bowl_depth()) << "not on the floor";

    platform::Surface screen(1280, 720);
    screen.fill({0, 0, 0, 255});
    const AngledTopdownCamera camera(1280, 720, at);
    const Vec2 feet = height.player_point(camera, at);
    occlusion.draw_player(screen, camera, at, figure, {0.5, 1.0}, feet);

    const int hidden = hidden_from_feet(screen, feet, 0);
    EXPECT_GE(hidden, c.min_hidden);
    EXPECT_LE(hidden, c.max_hidden);
    // Whole rows go: the figure's sides are hidden as well (by a rim that
    // curves, a few rows more or less).
    for (int dx : {-9, 9}) {
      const int side = hidden_from_feet(screen, feet, dx);
      EXPECT_GE(side, c.min_hidden > 0 ? c.min_hidden - 8 : 0) << "column " << dx;
      EXPECT_LE(side, c.max_hidden > 0 ? c.max_hidden + 8 : 0) << "column " << dx;
    }
  }
}
