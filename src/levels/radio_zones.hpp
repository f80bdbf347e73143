#pragma once
// Radio zones: circles authored on a map where a voice on the radio speaks up
// while the player walks through. A zone names the script node to play, the
// days it may play on, an optional story condition and the leg of the walk
// (out to the day's task, home after it). The level only checks the shape;
// the campaign checks the node and the condition against its scripts.

#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "platform/json.hpp"

namespace levels {

// The whole campaign needs a few dozen; a map with more is not ours.
inline constexpr std::size_t MAX_RADIO_ZONES = 200;
// Larger than a day's whole route: such a circle would be no place at all.
inline constexpr double MAX_RADIO_RADIUS = 60.0;
inline constexpr int RADIO_FIRST_DAY = 1;
inline constexpr int RADIO_LAST_DAY = 4;

enum class RadioLeg { Any, Out, Home };

struct RadioZone {
  std::string id;
  Vec2 position;
  double radius = 0.0;
  std::string node;
  std::vector<int> days;  // ascending, without repeats
  std::string when;       // a story condition; empty: always
  RadioLeg leg = RadioLeg::Any;
};

// The zones of a level's `radio` value; null gives none. A fault raises
// LevelValidationError naming the zone's place in the list. `world_size` is
// the world rectangle's width and height: a centre must lie within it.
std::vector<RadioZone> read_radio_zones(const platform::Json& radio, Vec2 world_size);

}  // namespace levels
