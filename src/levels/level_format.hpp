#pragma once
// Level documents, format v3: reading, validation and the canonical form.
//
// Records keep every value exactly as it was read (an integer stays an
// integer), so the canonical form hashed into save fingerprints does not
// depend on how we hold numbers. Typed access goes through `Value`, which is
// only meaningful once the level has been validated.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.hpp"
#include "levels/object_kind.hpp"
#include "platform/json.hpp"

namespace levels {

using Json = platform::Json;

class LevelValidationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Refuses the level being read with this message.
[[noreturn]] void refuse_level(const std::string& message);

// One value of a level document as read.
class Value {
 public:
  Value() = default;
  Value(Json json) : json_(std::move(json)) {}  // NOLINT: records are filled from JSON

  const Json& json() const { return json_; }

  double num() const;                // a validated number
  const std::string& str() const;    // a validated string
  Vec2 pair() const;                 // a validated [x, y]
  double at(std::size_t i) const;    // element of a validated numeric array
  bool truthy() const;               // the value's truth, for flags that are not type-checked
  bool is_null() const { return json_.is_null(); }

 private:
  Json json_;
};

inline constexpr const char* LEVEL_SCHEMA = "hollowmere.level";
inline constexpr int LEVEL_VERSION = 3;
// The whole campaign takes a few kilobytes; a level file past this is not one.
inline constexpr std::uintmax_t MAX_LEVEL_FILE_BYTES = std::uintmax_t{16} << 20;

struct WorldSettings {
  Value width{200.0};
  Value height{150.0};
  Value ground_z{0.0};
};

struct CameraSettings {
  Value height{10.0};
  Value horizon_y{130.0};
  Value focal_length{500.0};
  Value follow_distance{12.0};
  Value near_distance{1.0};
};

struct NavigationPoint {
  Value position;
  Value radius{0.0};
};

struct PlayerSettings {
  Value spawn;
  NavigationPoint navigation_fix;
  NavigationPoint return_to_base;
};

struct BoundsSettings {
  Value playable;
  Value service_zone{nullptr};
  Value collision{"clamp_player_circle_inside_playable_bounds"};

  double left() const { return playable.at(0); }
  double top() const { return playable.at(1); }
  double right() const { return playable.at(2); }
  double bottom() const { return playable.at(3); }
  bool contains(double x, double y) const { return left() <= x && x <= right() && top() <= y && y <= bottom(); }
};

struct FallSettings {
  Value mode{"short_fade_and_respawn"};
  Value fade_seconds{0.35};
  Value rgb_max{48};
  Value alpha_min{32};
  Value mask_dilation_m{0.12};
  Value test_entire_movement_segment{true};
};

// Keys common to every object type. Each record class stands for one kind
// (rocks and hills for their whole family); reading and writing go through
// one table of fields per kind.
struct LevelObject {
  Value id;
  Value label;
  Value type;
  Value position;
  Value dialogue_node{nullptr};
  Value dialogue_once{false};
  Value dialogue_auto{false};
  Value dialogue_journal{Json::object()};
  Value dialogue_effect{Json::object()};

  virtual ~LevelObject() = default;

  ObjectKind kind() const { return kind_; }
  const std::string& object_id() const { return id.str(); }

  // Every field, common ones first; fails on a non-finite number.
  Json to_dict() const;

  template <class T>
  const T* as() const {
    return dynamic_cast<const T*>(this);
  }

 protected:
  explicit LevelObject(ObjectKind kind) : kind_(kind) {}

 private:
  ObjectKind kind_;
};

struct CraterObject : LevelObject {
  CraterObject() : LevelObject(ObjectKind::Crater) {}

  Value size{4.0};
  Value artwork{"crater_test"};
  Value rim_height{0.7};
  Value bowl_depth{0.4};
  Value rings{Json::object()};
  Value render{Json::object()};
  Value anchor{Json::array({0.5, 1.0})};
  Value hill_collision{Json::object()};

  bool blocking() const;  // crater_test and crater_mini block along their outline
};

struct BeaconObject : LevelObject {
  BeaconObject() : LevelObject(ObjectKind::Beacon) {}

  Value state{"on"};
  Value size{2.0};
  Value collision_radius{0.5};
  Value collision_offset{Json::array({0.0, 0.0})};
};

struct BaseObject : LevelObject {
  BaseObject() : LevelObject(ObjectKind::Base) {}

  Value artwork{"base"};
  Value size{18.0};
  Value anchor{Json::array({0.5, 0.8})};
  Value collision_radius{5.0};
  Value collision_offset{Json::array({0.0, 0.0})};
};

struct StationObject : LevelObject {
  StationObject() : LevelObject(ObjectKind::Station) {}

  Value width{8.0};
  Value anchor{Json::array({0.5, 0.86})};
  Value collision_radius{1.6};
  Value collision_offset{Json::array({0.0, -0.6})};
};

struct FissureObject : LevelObject {
  FissureObject() : LevelObject(ObjectKind::Fissure) {}

  Value artwork{"fissure"};
  Value size{Json::array({90.0, 16.0})};
  Value rotation_degrees{0.0};
  Value flip_x{false};
  Value flip_y{false};
  Value crop_transparent{true};
  Value clip_to_world{true};
};

struct RockObject : LevelObject {
  RockObject() : LevelObject(ObjectKind::Rock) {}

  Value size{1.8};
  Value anchor{Json::array({0.5, 1.0})};
  Value lift_pixels{4.0};
};

struct HillObject : LevelObject {
  HillObject() : LevelObject(ObjectKind::Hill) {}

  Value size{6.0};
  Value anchor{Json::array({0.5, 1.0})};
  Value hill_collision{Json::object()};
};

struct DebrisObject : LevelObject {
  DebrisObject() : LevelObject(ObjectKind::Debris) {}

  Value size{3.5};
  Value anchor{Json::array({0.5, 0.75})};
  Value collision_radius{1.75};
  Value collision_offset{Json::array({0.0, 0.0})};
};

struct Level {
  Value id;
  Value name;
  WorldSettings world;
  CameraSettings camera;
  PlayerSettings player;
  BoundsSettings bounds;
  FallSettings fall;
  // Records are never changed after loading, so copies of a level share them.
  std::vector<std::shared_ptr<const LevelObject>> objects;
  // Radio zones (levels/radio_zones.hpp), as read; null when the map has none,
  // and then left out of the canonical form so older saves still match.
  Value radio{nullptr};
  // The legacy player.respawn value, kept only so older saves can be matched.
  std::optional<Json> legacy_respawn;

  // Checks the whole level; the first fault raises LevelValidationError.
  // Normalises the playable and service-zone values to floating point.
  void validate();
  Json to_dict() const;
};

Level level_from_dict(const Json& data);
Level load_level(const std::filesystem::path& path);

// The journal entry an object's dialogue grants when it completes. A text
// the level leaves out or gives as null is absent; the title may be any
// value, and only a non-empty text among them is shown.
struct JournalReward {
  std::optional<std::string> id;
  std::optional<std::string> text;
  Json title;
  std::optional<std::string> status;
  std::optional<std::string> category;

  std::optional<std::string> title_text() const;
};

// What a saved game keeps of the journal: so many entries, each text at most
// so many characters (code points). A level whose rewards could break them
// would make every save after that dialogue fail, so it is refused at load.
inline constexpr std::size_t JOURNAL_ENTRY_LIMIT = 10000;
inline constexpr std::size_t JOURNAL_TEXT_LIMIT = 20000;
// Entry ids of dialogue rewards begin with this, apart from object ids.
inline constexpr std::string_view DIALOGUE_JOURNAL_PREFIX = "dialogue:";

// The journal entry a completed dialogue grants, with every default filled:
// the id gets the prefix, the category "Диалог", the title the object's
// label (also for a blank or non-text title), the status "Завершён".
struct JournalRewardEntry {
  std::string id, category, title, status, text;
};
JournalRewardEntry reward_entry(const JournalReward& reward, const std::string& object_id, const std::string& label);

// What an object's completed dialogue does to the object itself.
struct DialogueEffect {
  std::optional<BeaconState> beacon_state;  // a beacon takes it
};

// The blocking outline of a hill or a blocking crater, metres; what is
// absent takes the shape's default.
struct HillOutline {
  std::optional<double> front_width, back_radius, back_height, front_depth_gain;
  bool operator==(const HillOutline&) const = default;
};

// An object's hill_collision value read once at load: an object of the four
// keys, each a number. Raises LevelValidationError naming `object_id` for
// anything else; the ranges are the validation's.
HillOutline read_hill_outline(const Json& outline, const std::string& object_id);

// An object's dialogue_journal value checked and read; nothing for an empty
// one. `object_id` names the object in the LevelValidationError of a fault.
std::optional<JournalReward> read_journal_reward(const Json& journal, const std::string& object_id);
// An object's dialogue_effect value checked and read; null and {} mean none.
DialogueEffect read_dialogue_effect(const Json& effect, const std::string& object_id);

// Text of a JSON value for validation messages: null as "None", booleans as
// "True" / "False", numbers as written (3, 2.5), text as is.
std::string value_text(const Json& value);

}  // namespace levels
