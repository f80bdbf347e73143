/*
 * Puts player beacons into a running level through place_beacon and checks the text it returns
 * together with what changed in the world, on the map and in the instruments. A beacon goes where
 * the player stands, so a placement needs two things: room for the beacon's own circle, and a free
 * spot nearby to which the player is moved. The fixture's make() builds a level from a list of
 * objects and has to run before the other helpers; calling it again replaces the game.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <set>

#include "game/level_game.hpp"
#include "levels/player_beacons.hpp"
#include "progress/level_progress.hpp"
#include "rendering/angled_renderer.hpp"
#include "support/level_fixtures.hpp"
#include "support/process_runner.hpp"

using fixtures::Json;
using game::LevelGame;

namespace {

constexpr const char* PLACED = "Маяк установлен.";
// How far from a fresh beacon's centre the player's centre ends up: 0.45 on the player's side, the
// preset's collision radius of 0.5, and the clearance. A preset with another radius needs its own
// sum, as with 0.3 further down.
constexpr double EXCLUSION = 0.45 + 0.5 + levels::EXIT_CLEARANCE;

class BeaconPlacementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // The presets path is swapped for one in the temporary folder once the game exists, so a test
  // can rewrite or delete the file without touching the game's own.
  void make(Json objects = Json::array()) {
    game = std::make_unique<LevelGame>(fixtures::make_level(std::move(objects)));
    game->session().start_without_menu(*game);
    game->play().object_presets_path = presets_dir.path() / "object_presets.json";
    write_presets(R"({"version": 1, "presets": [{"key": "beacon", "title": "Маяк", "parameters":
                     {"type": "beacon", "size": 2.0, "collision_radius": 0.5}}]})");
  }
  void write_presets(const std::string& text) { std::ofstream(game->play().object_presets_path) << text; }

  // Asked for afresh at each use, because make() and a load can replace what the query is built
  // from.
  levels::HazardDiskQuery hazard() {
    return game->play().factory().prepared()->hazard_query();
  }
  // The first point east of `from` along its row where a beacon's circle
  // would no longer be free.
  Vec2 first_blocked_east(Vec2 from) {
    const auto& w = game->play().world();
    // Steps of 0.01 put the answer at most that far beyond the real edge. The point returned is
    // itself blocked; a caller who wants a free one must step back from it.
    for (Vec2 p = from; p.x < 90; p.x += 0.01)
      if (!levels::disk_free(p, 0.5, w.playable_bounds, w.obstacles, hazard())) return p;
    ADD_FAILURE() << "nothing blocks east of " << from.x;
    return from;
  }
  // Whatever was placed and wherever the player went: the player stands
  // free of everything, the new beacon included.
  void expect_player_free() {
    const auto& w = game->play().world();
    EXPECT_TRUE(
        levels::disk_free(game->play().player().position, game->play().player().radius, w.playable_bounds, w.obstacles, hazard()));
  }

  test_support::TempDir presets_dir;
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(BeaconPlacementTest, InTheOpenTheBeaconJoinsTheWorldMapSceneAndInstruments) {
  make();
  game->play().player().position = {30, 30};  // away from the base, whose prompt comes first
  const Vec2 start = game->play().player().position;
  // Read after the player was set down by hand, so the later difference holds the placement's own
  // shift and nothing else.
  const double walked = game->play().bundle().sensor.distance_travelled();
  EXPECT_EQ(game->play().place_beacon(), PLACED);

  const auto beacon = game->play().world().objects.find("player_beacon_1");
  ASSERT_TRUE(beacon);
  EXPECT_EQ(beacon->position, start);
  EXPECT_EQ(game->play().world().player_beacons.size(), 1u);
  EXPECT_EQ(game->play().world().obstacles.back(), beacon);
  // Moved east (the first of equally short ways) onto the exclusion circle,
  // and the move reached the instruments as a step.
  EXPECT_NEAR(game->play().player().position.x, start.x + EXCLUSION, 1e-12);
  EXPECT_NEAR(game->play().player().position.y, start.y, 1e-12);
  EXPECT_NEAR(game->play().bundle().sensor.distance_travelled() - walked, EXCLUSION, 1e-9);
  EXPECT_GT(game->play().bundle().navigation.estimated_position().x, start.x);

  // The interaction search finds it, the map lists it, the scene draws it.
  ASSERT_TRUE(game->play().nearby_object());
  EXPECT_EQ(game->play().nearby_object()->object_id, "player_beacon_1");
  EXPECT_EQ(game->play().interaction_prompt(), "E — действие: Маяк 1");
  const auto shown = game->view().panels.magnetic->manual_view.beacon_provider();
  ASSERT_EQ(shown.beacons.size(), 1u);
  EXPECT_EQ(shown.beacons[0].id, "player_beacon_1");
  EXPECT_EQ(shown.beacons[0].position, start);
  auto* angled = dynamic_cast<rendering::AngledTopdownRenderer*>(&game->renderer());
  ASSERT_NE(angled, nullptr);
  const auto order = angled->draw_order();
  EXPECT_NE(std::find(order.begin(), order.end(), beacon), order.end());
  game->draw();

  // E switches it like an authored beacon, and the map follows.
  EXPECT_TRUE(game->play().try_interact());
  EXPECT_EQ(beacon->beacon_state, levels::BeaconState::Off);
  // Asks the provider again, since `shown` is a copy taken before the switch.
  EXPECT_FALSE(game->view().panels.magnetic->manual_view.beacon_provider().beacons[0].on);
  game->draw();
}

TEST_F(BeaconPlacementTest, BesideObstaclesAndInACornerAnotherWayIsTaken) {
  const struct {
    const char* name;
    Json objects;
  } cases[] = {
      {"hill", Json::array({fixtures::hill("h", 56.0, 44.0, {{"size", 6.0}})})},
      {"debris", Json::array({fixtures::object("debris", "d", 55.0, 40.0, {{"size", 3.5}})})},
      {"fissure",
       Json::array({fixtures::object("fissure", "f", 60.0, 40.0,
                                     {{"artwork", "fissure"}, {"size", {3.0, 12.0}}, {"rotation_degrees", 90.0}})})},
      {"corner", Json::array()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.objects);
    // Right beside what blocks to the east; in the corner, the east edge.
    const Vec2 start =
        std::string(c.name) == "corner" ? Vec2{89.4, 10.6} : first_blocked_east({50.0, 40.0}) - Vec2{0.05, 0.0};
    game->play().player().position = start;
    EXPECT_EQ(game->play().place_beacon(), PLACED);
    const Vec2 end = game->play().player().position;
    EXPECT_NE(end, (start + Vec2{EXCLUSION, 0.0}));  // east, the open-ground answer, is blocked
    EXPECT_GE(distance(end, start), EXCLUSION - 1e-9);
    EXPECT_LE(distance(end, start), levels::MAX_EXIT_SHIFT);
    expect_player_free();
  }
}

TEST_F(BeaconPlacementTest, RefusalsChangeNothing) {
  // A ring of authored beacons around (30, 30): no free spot within 2 m.
  Json ring = Json::array();
  // Neighbours stand about 0.42 apart with a radius of 0.4 each, so their circles overlap and
  // leave no gap. Inside, 1.6 - 0.4 = 1.2 is free: enough for the new beacon's 0.5, but the moved
  // player would reach out to 0.95 + 0.45 = 1.4 even before the clearance. Outside, the nearest
  // free centre is about 2.4 away.
  for (int i = 0; i < 24; ++i) {
    const double a = 2 * M_PI * i / 24;
    ring.push_back(fixtures::object("beacon", "r" + std::to_string(i), 30 + 1.6 * std::cos(a), 30 + 1.6 * std::sin(a),
                                    {{"size", 0.5}, {"collision_radius", 0.4}}));
  }
  ring.push_back(fixtures::object("fissure", "f", 70.0, 40.0,
                                  {{"artwork", "fissure"}, {"size", {3.0, 12.0}}, {"rotation_degrees", 90.0}}));
  make(ring);
  const std::size_t objects = game->play().world().objects.size();
  // The travelled distance is compared with plain zero: no placement succeeds before these checks,
  // and setting the position by hand is not counted as walking.
  auto expect_unchanged = [&](Vec2 at) {
    EXPECT_EQ(game->play().world().objects.size(), objects);
    EXPECT_TRUE(game->play().world().player_beacons.empty());
    EXPECT_EQ(game->play().player().position, at);
    EXPECT_EQ(game->play().bundle().sensor.distance_travelled(), 0.0);
  };
  game->play().player().position = {30, 30};
  EXPECT_EQ(game->play().place_beacon(), "Нет безопасного места для небольшого сдвига.");
  expect_unchanged({30, 30});
  // Its own circle on the edge of the playable area.
  game->play().player().position = {10.46, 40};
  // 10.46 - 0.5 = 9.96 puts the beacon's circle just over the edge, so the answer is about the
  // beacon's own spot and not about the player's shift.
  EXPECT_EQ(game->play().place_beacon(), levels::BEACON_LOCATION_BLOCKED);
  expect_unchanged({10.46, 40});
  // Its own circle touching the fissure.
  const Vec2 touching = first_blocked_east({60, 40});
  game->play().player().position = touching;
  EXPECT_EQ(game->play().place_beacon(), levels::BEACON_LOCATION_BLOCKED);
  expect_unchanged(touching);
  // Not while a message or the tablet is open, nor while the game waits for
  // the movement keys to be released.
  game->play().player().position = {50, 40};
  // Each entry can switch its obstruction on and off again, so they are tried one at a time and
  // the last placement shows that none lingers. A fall already under way is the fourth.
  const std::function<void(bool)> holds[] = {
      [&](bool on) { on ? game->view().show_message("t", "x") : game->view().panels.message->close(); },
      [&](bool on) { on ? game->view().panels.tablet->open() : game->view().panels.tablet->close(); },
      [&](bool on) { game->play().memory().wait_release = on; },
      [&](bool on) { game->play().memory().fall_started = on ? std::optional<double>(0.0) : std::nullopt; },
  };
  for (const auto& hold : holds) {
    hold(true);
    EXPECT_EQ(game->play().place_beacon(), "Установка сейчас недоступна.");
    expect_unchanged({50, 40});
    hold(false);
  }
  EXPECT_EQ(game->play().place_beacon(), PLACED);  // and once they are gone it works
}

TEST_F(BeaconPlacementTest, ThePresetsFileIsReadAtEveryPlacement) {
  make();
  // The answer depends on how far the file gets: a size given as text makes the preset as unfit as
  // a missing one, while a size of 0 is a number and is refused with its own message.
  const struct {
    const char* name;
    std::string text;  // empty: no file at all
    std::string answer;
  } cases[] = {
      {"missing", "", "Нет файла заготовок объектов."},
      {"not JSON", "{\"version\": 1, ", "Файл заготовок объектов не читается."},
      {"wrong type", R"({"version": 1, "presets": {}})", "В файле заготовок нет годного маяка."},
      {"no beacon", R"({"version": 1, "presets": []})", "В файле заготовок нет годного маяка."},
      {"size as text",
       R"({"version": 1, "presets": [{"key": "beacon", "title": "M", "parameters": {"type": "beacon", "size": "2", "collision_radius": 0.5}}]})",
       "В файле заготовок нет годного маяка."},
      {"size zero",
       R"({"version": 1, "presets": [{"key": "beacon", "title": "M", "parameters": {"type": "beacon", "size": 0, "collision_radius": 0.5}}]})",
       "Маяк должен иметь положительный размер и коллизию"},
  };
  EXPECT_EQ(game->play().place_beacon(), PLACED);
  for (const auto& c : cases) {
    if (c.text.empty())
      std::filesystem::remove(game->play().object_presets_path);
    else
      write_presets(c.text);
    const Vec2 at = game->play().player().position;
    EXPECT_EQ(game->play().place_beacon(), c.answer) << c.name;
    EXPECT_EQ(game->play().player().position, at) << c.name;
    EXPECT_EQ(game->play().world().player_beacons.size(), 1u) << c.name;
  }
  // Mended: the next placement takes the new size and the next number.
  write_presets(R"({"version": 1, "presets": [{"key": "beacon", "title": "Маяк", "parameters":
                   {"type": "beacon", "size": 1.5, "collision_radius": 0.3, "anchor": [0.5, 0.9]}}]})");
  game->play().player().position = {30, 30};
  EXPECT_EQ(game->play().place_beacon(), PLACED);
  // The number is 2 although six attempts were refused in between, so a refusal uses up no id.
  const auto second = game->play().world().objects.find("player_beacon_2");
  ASSERT_TRUE(second);
  // The preset's size becomes the object's radius; its collision_radius of 0.3 shows in the exit
  // distance checked below.
  EXPECT_EQ(second->radius, 1.5);
  EXPECT_EQ(second->anchor, (Vec2{0.5, 0.9}));
  EXPECT_NEAR(distance(game->play().player().position, {30, 30}), 0.45 + 0.3 + levels::EXIT_CLEARANCE, 1e-12);
}

TEST_F(BeaconPlacementTest, IdsStayUniqueAcrossASaveAndALoad) {
  make();
  game->play().player().position = {30, 30};
  ASSERT_EQ(game->play().place_beacon(), PLACED);
  game->play().player().position = {60, 50};
  ASSERT_EQ(game->play().place_beacon(), PLACED);
  // Beacons are placed switched on, so one is turned off to show that the state is saved and not
  // just rebuilt as a default.
  game->play().world().player_beacons[0]->beacon_state = levels::BeaconState::Off;
  const Json saved = levels::serialize_beacons(game->play().world());
  std::set<std::string> level_ids;
  for (const auto& object : game->level().objects) level_ids.insert(object->object_id());
  EXPECT_NO_THROW(progress::check_player_beacons(saved, level_ids));

  // A load builds a new world and puts the saved beacons back.
  {
    auto [bundle, renderer] = game->build_bundle();
    game->install(std::move(bundle), std::move(renderer), false);
  }
  // Has to follow install: the beacons go into the world that is current at the call, and hazard()
  // is evaluated for that same state.
  levels::restore_beacons(game->play().world(), saved, hazard());
  EXPECT_EQ(levels::serialize_beacons(game->play().world()), saved);
  EXPECT_EQ(game->play().world().objects.find("player_beacon_1")->beacon_state, levels::BeaconState::Off);
  game->play().player().position = {40, 20};
  ASSERT_EQ(game->play().place_beacon(), PLACED);
  const Json again = levels::serialize_beacons(game->play().world());
  ASSERT_EQ(again.size(), 3u);
  // Numbering goes on after the restored beacons; starting again at 1 would collide with an id
  // already in the world.
  EXPECT_EQ(again[2]["id"], "player_beacon_3");
  EXPECT_NO_THROW(progress::check_player_beacons(again, level_ids));
  // The progress check refuses a repeated id with the beacons' message.
  Json repeated = again;
  repeated[2]["id"] = "player_beacon_1";
  // Caught by hand because the message matters as well as the type; ADD_FAILURE covers the case of
  // no exception at all.
  try {
    progress::check_player_beacons(repeated, level_ids);
    ADD_FAILURE() << "a repeated id was accepted";
  } catch (const progress::SectionError& e) {
    EXPECT_STREQ(e.what(), "Повторный или некорректный ID маяка");
  }
}
