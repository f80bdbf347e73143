#pragma once
// Where the four-day campaign stands: the day, its phase, the tasks done, the
// open story scene and the base's supplies. Everything here is saved; a saved
// record is checked field by field before any of it is taken.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/story_variables.hpp"
#include "platform/json.hpp"

namespace campaign {

// Metres of walking one full suit tank (100 % oxygen) lasts. The campaign
// rations by distance, so this belongs to it and not to the configuration.
inline constexpr double OXYGEN_METERS_PER_TANK = 750.0;
// Each day's route from the base to its task and back, metres, and the
// reserve given on top of it: the first walk is short and taught, so it gets less.
inline constexpr std::array<double, 4> ROUTE_METERS = {158.51, 286.14, 237.22, 480.32};
inline constexpr std::array<double, 4> OXYGEN_MARGIN = {1.2, 1.4, 1.4, 1.4};
// Base stock and batteries, as the saved record bounds them.
inline constexpr double MAX_OXYGEN_STOCK = 300.0;
inline constexpr int MAX_BATTERIES = 10;
inline constexpr std::size_t MAX_ICE_BEACONS = 3;

// The story's milestones, each earned once; a saved state holds them by name.
enum class StoryFlag { Ice1, Ice2, Metal, Beacon2, Record1, Record2, ReturnIce, ReturnDebris };
// Their names, in the enum's order.
inline constexpr std::array<std::string_view, 8> FLAGS = {"ice1",    "ice2",    "metal",      "beacon2",
                                                          "record1", "record2", "return_ice", "return_debris"};
std::string_view flag_name(StoryFlag flag);
// The flag a saved name stands for; nothing for any other text.
std::optional<StoryFlag> parse_flag(std::string_view name);

enum class Phase { Base, Active, Evening, Ended };
// The story scene now open; None when no scene is.
enum class Scene { None, Morning, Evening, Ice1, Metal, Beacon2, Record1, Record2 };
enum class Ending { None, Earth, Stay };

// The texts the saved record and the story use for them.
std::string_view phase_name(Phase phase);
std::string_view scene_name(Scene scene);
std::string_view ending_name(Ending ending);

struct CampaignState {
  int day = 1;  // 1 to 4
  Phase phase = Phase::Base;
  std::vector<StoryFlag> flags;  // earned, in order, without repeats
  bool morning_done = false;
  int evening_index = 0;  // evening talks held today, 0 to 2
  Scene pending = Scene::None;
  int batteries = 2;          // one per outing
  double oxygen_stock = 0.0;  // percent of a tank, kept at the base
  Ending ending = Ending::None;
  // Always complete: every variable of the story, 0 until the story sets it.
  dialogue::StoryVariables story_variables = dialogue::validate_variables(dialogue::StoryVariables{});
  std::vector<std::string> ice_beacons;  // ice craters where the ice beacon stands
  std::string pending_ice;               // the ice crater whose scene is open

  bool has_flag(StoryFlag flag) const;
  // Adds a flag once; a flag held already stays where it was earned.
  void add_flag(StoryFlag flag);

  bool operator==(const CampaignState&) const = default;

  // The saved `campaign` section: exactly the twelve fields.
  platform::Json to_data() const;
  // Absent (or null) data gives a new campaign. A record that cannot be taken
  // raises progress::SectionError with the player's message. When given,
  // `ice_beacons_saved` tells whether the record had its ice beacons: older
  // saves lack them and the campaign then places the first one itself.
  static CampaignState from_data(const platform::Json* data, bool* ice_beacons_saved = nullptr);
};

}  // namespace campaign
