#pragma once
// Beacons the player sets down. They are runtime objects of kind beacon that
// the level does not know: they are kept in the progress document as a list
// of items and recreated on every restore. Placing one at the player's feet
// also finds the shortest safe way out of its collision circle.

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "levels/level_world.hpp"
#include "levels/object_presets.hpp"

namespace levels {

inline constexpr const char* PLAYER_BEACON_PREFIX = "player_beacon_";
inline constexpr std::size_t MAX_PLAYER_BEACON_ID = 100;  // characters
// The player is moved at most this far out of a beacon just set down: a
// placement is a small step aside, never a jump over a wall.
inline constexpr double MAX_EXIT_SHIFT = 2.0;
// Directions tried when looking for the way out.
inline constexpr int EXIT_DIRECTIONS = 96;
// Gap left between the player's disk and the beacon's circle after the move.
inline constexpr double EXIT_CLEARANCE = 0.015;
// Step of the disks that cover a path.
inline constexpr double PATH_STEP = 0.04;

// A refusal of a beacon item or of its place; the text is for the player.
class BeaconError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

inline constexpr const char* BEACON_LOCATION_BLOCKED = "Здесь маяк пересекает препятствие, разлом или границу.";

// One persisted beacon, validated.
struct BeaconItem {
  std::string id;
  Vec2 position;
  BeaconState state = BeaconState::On;
  double size = 0;
  double collision_radius = 0;
  Vec2 collision_offset{0, 0};
  Vec2 anchor{0.5, 0.5};
};

// Checks a persisted list (null gives an empty list) against ids already in
// use; every accepted id is taken for the items after it. Raises BeaconError.
std::vector<BeaconItem> decode_beacons(const Json& items, std::set<std::string> taken);

Json encode_beacon(const BeaconItem& item);
// The world's player beacons as persisted, in placement order.
Json serialize_beacons(const LevelWorld& world);

ObjectRef make_beacon_object(const BeaconItem& item);
// A new beacon, switched on, from the presets' beacon at `position` (whose
// id the caller chose free); its fields pass a saved beacon's checks.
ObjectRef make_player_beacon(const std::string& id, Vec2 position, const BeaconPreset& preset);
// Adds the beacon to every collection it belongs to; raises BeaconError
// ("ID маяка уже занят") when its id is in the world already.
void attach_beacon(LevelWorld& world, const ObjectRef& beacon);
// Raises BeaconError(BEACON_LOCATION_BLOCKED) unless the beacon's circle is free.
void check_beacon_location(const LevelWorld& world, const RuntimeObject& beacon, const HazardDiskQuery& hazard);
// Rebuilds the world's player beacons from a persisted list; the first
// fault raises BeaconError and leaves the beacons attached so far.
void restore_beacons(LevelWorld& world, const Json& items, const HazardDiskQuery& hazard);

// Every id a new beacon must not take: the level's own objects (collected
// debris included, so a save never repeats one) and the world's.
std::set<std::string> taken_object_ids(const LevelWorld& world);
// "player_beacon_" and the smallest number from 1 that is not taken.
std::string next_beacon_id(const LevelWorld& world);

// Whether a disk stands inside the rectangle, off the fissures and clear of
// every obstacle. `hazard` may be empty (no fissures).
bool disk_free(Vec2 point, double radius, const PlayableBounds& bounds, const std::vector<ObjectRef>& obstacles,
               const HazardDiskQuery& hazard);
// Whether a disk can slide straight from start to end under the same tests.
bool path_free(Vec2 start, Vec2 end, double radius, const PlayableBounds& bounds,
               const std::vector<ObjectRef>& obstacles, const HazardDiskQuery& hazard);
// The nearest point at most `max_shift` from the start where the player
// stands clear of the beacon and of everything else, reached by a free
// straight path; nothing when there is none. The start itself when it is
// already clear of the beacon and free.
std::optional<Vec2> find_exit(Vec2 start, double player_radius, const RuntimeObject& beacon,
                              const PlayableBounds& bounds, const std::vector<ObjectRef>& obstacles,
                              const HazardDiskQuery& hazard, double max_shift = MAX_EXIT_SHIFT);

}  // namespace levels
