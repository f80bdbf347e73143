#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/play_simulation.hpp"
#include "support/level_fixtures.hpp"

using game::Command;
using game::PlayInput;
using game::PlaySimulation;

namespace {

// A screen that only listens: play runs with no display at all.
class RecordingHost final : public game::PlayHost {
 public:
  std::vector<std::string> messages;
  std::optional<std::string> death;
  bool message_open = false;
  int saves = 0;

  void show_message(const std::string& title, const std::string& text) override {
    messages.push_back(title + ": " + text);
    message_open = true;
  }
  bool message_shown() const override { return message_open; }
  game::PlayHolds holds() const override { return {false, false, message_open}; }
  void show_death(const std::string& reason) override { death = reason; }
  std::optional<std::string> save() override {
    ++saves;
    return std::nullopt;
  }
  void quit() override {}
};

class PlaySimulationTest : public ::testing::Test {
 protected:
  static constexpr double DT = 1.0 / 60.0;

  void make(fixtures::Json objects) {
    sim = std::make_unique<PlaySimulation>(fixtures::make_level(std::move(objects)), host, [this] { return now; });
  }
  // Holds `command` for `seconds` of play, one 60 Hz frame at a time.
  void hold(Command command, double seconds) {
    PlayInput input;
    input.hold(command);
    for (double t = 0; t < seconds; t += DT) {
      now += DT;
      sim->update(input, DT);
    }
    idle();
  }
  void walk_west_to(double x) {
    PlayInput input;
    input.hold(Command::MoveLeft);
    for (int frame = 0; frame < 6000 && sim->player().position.x > x; ++frame) {
      now += DT;
      sim->update(input, DT);
    }
    idle();
  }
  // A frame with nothing held, so E and the keys count as released.
  void idle() {
    now += DT;
    sim->update(PlayInput{}, DT);
  }
  void press(Command command) {
    sim->press(command);
    idle();
  }

  RecordingHost host;
  double now = 0.0;
  std::unique_ptr<PlaySimulation> sim;
};

}  // namespace

TEST_F(PlaySimulationTest, AShortFreeLevelOutingPlaysWithoutADisplay) {
  // Spawn (50, 40): a switched-off beacon to the east, debris beyond it and
  // a talking beacon to the west; the reference point is at the spawn.
  make(fixtures::Json::array(
      {fixtures::object("beacon", "lamp", 56.0, 40.0, {{"state", "off"}}),
       fixtures::object("debris", "scrap", 64.0, 40.0, {{"size", 2.0}}),
       fixtures::object("beacon", "talker", 40.0, 40.0, {{"dialogue_node", "Intro"}})}));
  const double oxygen_at_start = sim->bundle().vitals.oxygen;

  // The fix is taken at the reference point, and said so.
  press(Command::NavigationFix);
  ASSERT_EQ(host.messages.size(), 1u);
  host.message_open = false;

  // A recording starts and the magnetic panel is asked for.
  press(Command::MagnetometerRecord);
  EXPECT_TRUE(sim->bundle().magnetometer.recording());
  EXPECT_TRUE(sim->magnetic_panel_asked);

  // East to the beacon: E switches it on.
  hold(Command::MoveRight, 1.2);
  const Vec2 at_beacon = sim->player().position;
  EXPECT_GT(at_beacon.x, 52.0);
  ASSERT_NE(sim->nearby_object(), nullptr);
  EXPECT_EQ(sim->nearby_object()->object_id, "lamp");
  EXPECT_EQ(sim->interaction_prompt(), "E — действие: Label lamp");
  press(Command::Interact);
  EXPECT_EQ(sim->world().objects.find("lamp")->beacon_state, levels::BeaconState::On);

  // On past it to the debris (around the beacon's circle), E takes it.
  hold(Command::MoveDown, 0.5);
  hold(Command::MoveRight, 2.5);
  hold(Command::MoveUp, 0.5);
  ASSERT_NE(sim->nearby_object(), nullptr);
  EXPECT_EQ(sim->nearby_object()->object_id, "scrap");
  press(Command::Interact);
  EXPECT_EQ(sim->world().objects.find("scrap"), nullptr);
  EXPECT_EQ(sim->world().collected_debris_count, 1);

  // The recording stops; the walk reached the estimate, the route and the air.
  press(Command::MagnetometerRecord);
  EXPECT_FALSE(sim->bundle().magnetometer.recording());
  EXPECT_GT(sim->bundle().navigation.estimated_position().x, 60.0);
  EXPECT_GT(sim->bundle().route_history.to_data(sim->bundle().navigation.estimated_position()).dump().size(), 10u);
  EXPECT_LT(sim->bundle().vitals.oxygen, oxygen_at_start);

  // Back west round the beacon to the talking one: E asks for its
  // conversation, which the next frame opens with the level's script, and
  // the director knows whose.
  hold(Command::MoveDown, 0.5);
  walk_west_to(42.0);
  hold(Command::MoveUp, 0.5);
  ASSERT_NE(sim->nearby_object(), nullptr);
  EXPECT_EQ(sim->nearby_object()->object_id, "talker");
  sim->press(Command::Interact);
  EXPECT_EQ(sim->talk().pending_node(), std::optional<std::string>("Intro"));
  idle();
  EXPECT_TRUE(sim->talk().shown());
  EXPECT_EQ(sim->talk().object_id(), std::optional<std::string>("talker"));
  EXPECT_FALSE(host.death);
}

TEST_F(PlaySimulationTest, AMessageHoldsTheWalkAndTheAirButNotTheCommands) {
  make(fixtures::Json::array());
  host.message_open = true;
  const Vec2 start = sim->player().position;
  const double oxygen = sim->bundle().vitals.oxygen;
  hold(Command::MoveRight, 0.5);
  EXPECT_EQ(sim->player().position, start);
  EXPECT_EQ(sim->bundle().vitals.oxygen, oxygen);
  press(Command::Scanner);
  EXPECT_TRUE(sim->bundle().scanner.is_enabled());
  host.message_open = false;
  hold(Command::MoveRight, 0.5);
  EXPECT_GT(sim->player().position.x, start.x);
  EXPECT_LT(sim->bundle().vitals.oxygen, oxygen);
}
