#pragma once
// The object presets file: named parameter sets for objects made in play.
// Play reads only the `beacon` preset, and reads the file at every
// placement, so an edited file takes effect without a restart.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "levels/level_format.hpp"

namespace levels {

inline constexpr int OBJECT_PRESETS_VERSION = 1;
inline constexpr const char* BEACON_PRESET_KEY = "beacon";

// A presets file that cannot be used. The reason tells an absent file from
// an unreadable or a wrong one; the message is a short English one for the log.
class ObjectPresetError : public std::runtime_error {
 public:
  enum class Reason { Missing, Unreadable, Invalid };
  ObjectPresetError(Reason reason, const std::string& message) : std::runtime_error(message), reason(reason) {}
  Reason reason;
};

// Presets by key, each a private copy of its entry (key, title, parameters).
std::map<std::string, Json> load_object_presets(const std::filesystem::path& path);
// The same checks on a document already read.
std::map<std::string, Json> read_object_presets(const Json& document);

// The `beacon` preset's parameters as a beacon item takes them: `size` and
// `collision_radius` as numbers, `collision_offset` and `anchor` as given or
// their defaults (the item's own checks judge those). Raises
// ObjectPresetError(Invalid) when there is no such preset or a size is not a
// number.
struct BeaconPreset {
  double size = 0;
  double collision_radius = 0;
  Json collision_offset;
  Json anchor;
};
BeaconPreset beacon_preset(const std::map<std::string, Json>& presets);

}  // namespace levels
