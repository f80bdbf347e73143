#pragma once
// The per-level progress document: its identity and limits, and the checks
// every document passes before any of it is used, whether it was just read
// from the slot or just captured from the game (a save that would not load
// is never written).

#include <cstddef>
#include <functional>
#include <set>
#include <string>

#include "core/geometry.hpp"
#include "levels/level_format.hpp"
#include "levels/level_world.hpp"
#include "platform/json.hpp"
#include "progress/fingerprint.hpp"
#include "progress/progress_error.hpp"

namespace progress {

inline constexpr const char* PROGRESS_SCHEMA = "hollowmere.level_progress";
inline constexpr int PROGRESS_VERSION = 1;

// Bounds on what a document may hold; a hostile file must not make a load
// build millions of route points or journal entries.
inline constexpr std::size_t MAX_ROUTE_POINTS = 200000;
inline constexpr std::size_t MAX_JOURNAL_ENTRIES = levels::JOURNAL_ENTRY_LIMIT;
inline constexpr std::size_t MAX_JOURNAL_TEXT = levels::JOURNAL_TEXT_LIMIT;  // code points per field
inline constexpr std::string_view DIALOGUE_JOURNAL_PREFIX = levels::DIALOGUE_JOURNAL_PREFIX;

// How far the saved route may end from the saved estimate: both were written
// from the same numbers, so only text round-off separates them.
inline constexpr double ROUTE_END_TOLERANCE = 1e-6;
// How far a saved disk may reach into an obstacle's circle: the collision
// push leaves the player exactly touching, give or take round-off.
inline constexpr double CONTACT_TOLERANCE = 1e-6;

// Checks of sections whose rules belong to their owners. Each raises
// SectionError (or ProgressError) with the owner's message; validate_payload
// passes it on as ProgressError with the same message.
struct SectionChecks {
  // The `manual_map` section (null when absent) against the magnetometer's
  // `samples` (an empty array when it has none).
  std::function<void(const platform::Json& manual_map, const platform::Json& samples)> manual_map;
  // The `player_beacons` section (null when absent) against the ids the
  // level's own objects already use.
  std::function<void(const platform::Json& player_beacons, const std::set<std::string>& level_ids)> player_beacons;
};

// The beacons' own check of the `player_beacons` section, for SectionChecks.
void check_player_beacons(const platform::Json& player_beacons, const std::set<std::string>& level_ids);

// The `journal` section: at most MAX_JOURNAL_ENTRIES entries, each an
// object of exactly the five text fields, none longer than MAX_JOURNAL_TEXT,
// its id a level object's (`is_level_object`) or a dialogue reward's, and
// each id once. Raises ProgressError.
void check_journal(const platform::Json& journal, const std::function<bool(const std::string&)>& is_level_object);

// Checks the document against the level and the field sources, section by
// section in a fixed order; the first fault raises ProgressError. The
// `campaign`, `vitals`, `briefing` and `dialogue` sections are left to their
// owners. Both checks must be given. Returns the document.
const platform::Json& validate_payload(const platform::Json& document, const levels::Level& level,
                                       MagneticSources sources, const SectionChecks& checks);

// Whether the player's disk may stand at a saved position: inside the
// playable rectangle, clear of every obstacle (touching a circle passes) and
// of every fissure. Raises ProgressError. `hazard` may be empty only for a
// world without fissures.
void validate_position(const levels::LevelWorld& world, Vec2 position, double player_radius,
                       const levels::HazardDiskQuery& hazard);

}  // namespace progress
