#pragma once
// What an authored object is, read once from its type name.
//
// Rocks and hills come in several types and blocking craters in several
// artworks; their kind is the family, while the full text ("rock_small",
// "blocked_crater_crater_test") stays beside it, because it names the
// artwork and appears in messages.

#include <array>
#include <optional>
#include <string_view>

namespace levels {

enum class ObjectKind { Crater, Beacon, Base, Station, Fissure, Debris, Rock, Hill, BlockedCrater };

struct ObjectType {
  std::string_view name;
  ObjectKind kind;
};

// The thirteen type names a level document may give, in the format's order.
inline constexpr std::array<ObjectType, 13> OBJECT_TYPES = {{
    {"crater", ObjectKind::Crater},
    {"beacon", ObjectKind::Beacon},
    {"base", ObjectKind::Base},
    {"station", ObjectKind::Station},
    {"fissure", ObjectKind::Fissure},
    {"debris", ObjectKind::Debris},
    {"rock_small", ObjectKind::Rock},
    {"rock_medium", ObjectKind::Rock},
    {"rock_large", ObjectKind::Rock},
    {"rock_flat", ObjectKind::Rock},
    {"rock_cluster", ObjectKind::Rock},
    {"hill_small", ObjectKind::Hill},
    {"hill_large", ObjectKind::Hill},
}};

// A blocking crater's kind text is this followed by its artwork name.
inline constexpr std::string_view BLOCKED_CRATER_PREFIX = "blocked_crater_";

// The kind a document type name stands for; nothing for a name the format
// does not know.
constexpr std::optional<ObjectKind> object_kind_of_type(std::string_view type) {
  for (const ObjectType& known : OBJECT_TYPES)
    if (known.name == type) return known.kind;
  return std::nullopt;
}

// A beacon is lit or dark; levels and saves write it "on" or "off".
enum class BeaconState { On, Off };

constexpr std::string_view beacon_state_name(BeaconState state) { return state == BeaconState::On ? "on" : "off"; }

// The state a document's text stands for; nothing for any other text.
constexpr std::optional<BeaconState> parse_beacon_state(std::string_view text) {
  if (text == "on") return BeaconState::On;
  if (text == "off") return BeaconState::Off;
  return std::nullopt;
}

constexpr BeaconState toggled(BeaconState state) {
  return state == BeaconState::On ? BeaconState::Off : BeaconState::On;
}

}  // namespace levels
