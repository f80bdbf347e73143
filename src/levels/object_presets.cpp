/*
 * Turns a JSON document of named parameter sets into a map by key, and takes one set out of that
 * map as a beacon's measurements. Loading from disk adds only a reason to file errors; the
 * structural checks sit in read_object_presets, which stops at the first fault. beacon_preset
 * takes a map that has passed those checks and tests just what a beacon needs beyond them.
 */
#include "levels/object_presets.hpp"

#include <set>

#include "platform/files.hpp"
#include "platform/json.hpp"

namespace levels {

namespace {

[[noreturn]] void invalid(const std::string& message) {
  throw ObjectPresetError(ObjectPresetError::Reason::Invalid, message);
}

}  // namespace

std::map<std::string, Json> load_object_presets(const std::filesystem::path& path) {
  Json document;
  try {
    document = platform::load_json_file(path);
  } catch (const platform::MissingFileError& e) {
    throw ObjectPresetError(ObjectPresetError::Reason::Missing, e.what());
  } catch (const std::runtime_error& e) {
    throw ObjectPresetError(ObjectPresetError::Reason::Unreadable, e.what());
  }
  // Called outside the try block: an ObjectPresetError is itself a std::runtime_error, so thrown
  // inside it would be caught and relabelled Unreadable.
  return read_object_presets(document);
}

std::map<std::string, Json> read_object_presets(const Json& document) {
  if (!document.is_object()) invalid("Object presets must be an object");
  const auto version = document.find("version");
  if (version == document.end() || !version->is_number() || *version != OBJECT_PRESETS_VERSION)
    invalid("Unsupported object preset version");
  const auto presets = document.find("presets");
  if (presets == document.end() || !presets->is_array()) invalid("Object presets must be a list");
  std::map<std::string, Json> out;
  std::set<std::string> titles;  // compared as JSON text: a title need not be a string
  for (const Json& preset : *presets) {
    if (!preset.is_object()) invalid("Object preset must be an object");
    const auto key = preset.find("key");
    if (key == preset.end() || !key->is_string()) invalid("Object preset key must be a string");
    const std::string name = key->get<std::string>();
    const auto title = preset.find("title");
    if (title == preset.end()) invalid("Object preset title is missing: " + name);
    // The dumped text keeps its JSON type, so the number 1 and the string "1" are different
    // titles. The key is tested first, and one repeated key or title refuses the whole document.
    if (out.count(name) || !titles.insert(title->dump()).second) invalid("Duplicate preset: " + name);
    const auto parameters = preset.find("parameters");
    if (parameters == preset.end() || !parameters->is_object()) invalid("Preset parameters must be an object: " + name);
    // These three belong to one placed object, while a preset may serve many.
    if (parameters->contains("id") || parameters->contains("label") || parameters->contains("position"))
      invalid("Preset contains instance identity: " + name);
    const auto type = parameters->find("type");
    if (type == parameters->end() || !type->is_string()) invalid("Preset type is missing: " + name);
    out.emplace(name, preset);
  }
  return out;
}

BeaconPreset beacon_preset(const std::map<std::string, Json>& presets) {
  const auto found = presets.find(BEACON_PRESET_KEY);
  if (found == presets.end()) invalid("No beacon preset");
  // A map from read_object_presets has this entry as an object; in a map built otherwise, at()
  // would throw the JSON library's own error, not ObjectPresetError.
  const Json& parameters = found->second.at("parameters");
  auto number = [&](const char* name) {
    const auto value = parameters.find(name);
    if (value == parameters.end() || !value->is_number()) invalid(std::string("Beacon preset needs a numeric ") + name);
    return value->get<double>();
  };
  BeaconPreset out;
  out.size = number("size");
  out.collision_radius = number("collision_radius");
  out.collision_offset = parameters.value("collision_offset", Json::array({0.0, 0.0}));
  out.anchor = parameters.value("anchor", Json::array({0.5, 0.5}));
  return out;
}

}  // namespace levels
