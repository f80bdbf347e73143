#include "levels/level_format.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/asset_paths.hpp"
#include "core/numbers.hpp"
#include "platform/text.hpp"

namespace levels {

const std::vector<std::string> OBJECT_TYPES = {"crater",     "beacon",      "base",       "station",   "fissure",
                                               "debris",     "rock_small",  "rock_medium", "rock_large", "rock_flat",
                                               "rock_cluster", "hill_small", "hill_large"};
const std::vector<std::string> ROCK_TYPES = {"rock_small", "rock_medium", "rock_large", "rock_flat", "rock_cluster"};
const std::vector<std::string> HILL_TYPES = {"hill_small", "hill_large"};

namespace {

[[noreturn]] void fail(const std::string& message) { throw LevelValidationError(message); }

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}


}  // namespace

// ---------------------------------------------------------------- Value

double Value::num() const {
  if (!json_.is_number()) throw std::logic_error("level value is not a number: " + json_.dump());
  return json_.get<double>();
}

const std::string& Value::str() const {
  if (!json_.is_string()) throw std::logic_error("level value is not a string: " + json_.dump());
  return json_.get_ref<const std::string&>();
}

Vec2 Value::pair() const { return {at(0), at(1)}; }

double Value::at(std::size_t i) const {
  if (!json_.is_array() || i >= json_.size() || !json_[i].is_number())
    throw std::logic_error("level value is not a numeric array: " + json_.dump());
  return json_[i].get<double>();
}

bool Value::truthy() const {
  switch (json_.type()) {
    case Json::value_t::null: return false;
    case Json::value_t::boolean: return json_.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return json_.get<double>() != 0.0;
    case Json::value_t::string: return !json_.get_ref<const std::string&>().empty();
    case Json::value_t::array:
    case Json::value_t::object: return !json_.empty();
    default: return true;
  }
}

std::string value_text(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "None";
    case Json::value_t::boolean: return v.get<bool>() ? "True" : "False";
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::number_float: return numbers::format_float(v.get<double>());
    default: return v.dump();
  }
}

// ---------------------------------------------------------------- building

namespace {

std::vector<std::string> sorted_unknown_keys(const Json& object, const std::set<std::string>& allowed) {
  std::vector<std::string> unknown;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!allowed.count(it.key())) unknown.push_back(it.key());
  // Byte order of UTF-8 is code point order.
  std::sort(unknown.begin(), unknown.end());
  return unknown;
}

const Json& require_object(const Json& data, const std::string& key, const std::string& path) {
  if (!data.contains(key)) fail("Missing required key: " + path);
  const Json& value = data.at(key);
  if (!value.is_object()) fail(path + " must be an object");
  return value;
}

const Json& require(const Json& data, const std::string& key, const std::string& path) {
  if (!data.contains(key)) fail("Missing required key: " + path);
  return data.at(key);
}

// Fills a record whose every key is optional and whose unlisted keys fail.
void fill_closed(const Json& data, const std::string& section, const std::vector<std::pair<std::string, Value*>>& fields) {
  std::set<std::string> allowed;
  for (auto& [key, _] : fields) allowed.insert(key);
  auto unknown = sorted_unknown_keys(data, allowed);
  if (!unknown.empty()) fail("Unknown " + section + " fields: " + platform::join(unknown, ", "));
  for (auto& [key, target] : fields)
    if (data.contains(key)) *target = Value(data.at(key));
}

NavigationPoint build_navigation_point(const Json& player, const std::string& key) {
  const Json& data = require_object(player, key, "player." + key);
  NavigationPoint point;
  auto unknown = sorted_unknown_keys(data, {"position", "radius"});
  if (!unknown.empty()) fail("Unknown navigation point fields: " + platform::join(unknown, ", "));
  point.position = require(data, "position", "player." + key + ".position");
  if (data.contains("radius")) point.radius = data.at("radius");
  return point;
}

using FieldList = std::vector<std::pair<std::string, Value*>>;

FieldList common_fields(LevelObject& o) {
  return {{"id", &o.id},
          {"label", &o.label},
          {"type", &o.type},
          {"position", &o.position},
          {"dialogue_node", &o.dialogue_node},
          {"dialogue_once", &o.dialogue_once},
          {"dialogue_auto", &o.dialogue_auto},
          {"dialogue_journal", &o.dialogue_journal},
          {"dialogue_effect", &o.dialogue_effect}};
}

template <class T>
std::pair<std::shared_ptr<LevelObject>, FieldList> make_record(FieldList (*own)(T&)) {
  auto record = std::make_shared<T>();
  return {record, own(*record)};
}

FieldList crater_fields(CraterObject& o) {
  return {{"size", &o.size},         {"artwork", &o.artwork}, {"rim_height", &o.rim_height},
          {"bowl_depth", &o.bowl_depth}, {"rings", &o.rings},   {"render", &o.render},
          {"anchor", &o.anchor},     {"hill_collision", &o.hill_collision}};
}
FieldList beacon_fields(BeaconObject& o) {
  return {{"state", &o.state},
          {"size", &o.size},
          {"collision_radius", &o.collision_radius},
          {"collision_offset", &o.collision_offset}};
}
FieldList base_fields(BaseObject& o) {
  return {{"artwork", &o.artwork},
          {"size", &o.size},
          {"anchor", &o.anchor},
          {"collision_radius", &o.collision_radius},
          {"collision_offset", &o.collision_offset}};
}
FieldList station_fields(StationObject& o) {
  return {{"width", &o.width},
          {"anchor", &o.anchor},
          {"collision_radius", &o.collision_radius},
          {"collision_offset", &o.collision_offset}};
}
FieldList fissure_fields(FissureObject& o) {
  return {{"artwork", &o.artwork},   {"size", &o.size},
          {"rotation_degrees", &o.rotation_degrees}, {"flip_x", &o.flip_x},
          {"flip_y", &o.flip_y},     {"crop_transparent", &o.crop_transparent},
          {"clip_to_world", &o.clip_to_world}};
}
FieldList rock_fields(RockObject& o) {
  return {{"size", &o.size}, {"anchor", &o.anchor}, {"lift_pixels", &o.lift_pixels}};
}
FieldList hill_fields(HillObject& o) {
  return {{"size", &o.size}, {"anchor", &o.anchor}, {"hill_collision", &o.hill_collision}};
}
FieldList debris_fields(DebrisObject& o) {
  return {{"size", &o.size},
          {"anchor", &o.anchor},
          {"collision_radius", &o.collision_radius},
          {"collision_offset", &o.collision_offset}};
}

std::pair<std::shared_ptr<LevelObject>, FieldList> new_record(const std::string& type) {
  if (type == "crater") return make_record<CraterObject>(crater_fields);
  if (type == "beacon") return make_record<BeaconObject>(beacon_fields);
  if (type == "base") return make_record<BaseObject>(base_fields);
  if (type == "station") return make_record<StationObject>(station_fields);
  if (type == "fissure") return make_record<FissureObject>(fissure_fields);
  if (type == "debris") return make_record<DebrisObject>(debris_fields);
  if (contains(ROCK_TYPES, type)) return make_record<RockObject>(rock_fields);
  return make_record<HillObject>(hill_fields);
}

std::shared_ptr<const LevelObject> build_object(const Json& data, std::size_t index) {
  const std::string path = "objects[" + std::to_string(index) + "]";
  if (!data.is_object()) fail(path + " must be an object");
  const Json& type = require(data, "type", path + ".type");
  if (!type.is_string() || !contains(OBJECT_TYPES, type.get<std::string>()))
    fail("Unsupported object type: " + value_text(type));
  const std::string type_name = type.get<std::string>();
  auto [record, own] = new_record(type_name);
  FieldList fields = common_fields(*record);
  fields.insert(fields.end(), own.begin(), own.end());
  std::set<std::string> allowed;
  for (auto& [key, _] : fields) allowed.insert(key);
  auto unknown = sorted_unknown_keys(data, allowed);
  if (!unknown.empty()) fail("Unknown " + type_name + " fields: " + platform::join(unknown, ", "));
  for (const char* key : {"id", "label", "position"}) require(data, key, path + "." + key);
  for (auto& [key, target] : fields)
    if (data.contains(key)) *target = Value(data.at(key));
  return record;
}

}  // namespace

Level level_from_dict(const Json& data) {
  if (!data.is_object()) fail("Level document must be a JSON object");
  const Json schema = data.contains("schema") ? data.at("schema") : Json();
  if (!data.contains("schema")) fail("Missing required key: schema");
  if (!(schema.is_string() && schema.get<std::string>() == LEVEL_SCHEMA))
    fail("Unsupported level schema: " + value_text(schema));
  const Json& version = require(data, "version", "version");
  if (!(version.is_number() && version.get<double>() == LEVEL_VERSION))
    fail("Unsupported level version: " + value_text(version));

  Level level;
  level.id = require(data, "id", "id");
  level.name = require(data, "name", "name");
  fill_closed(require_object(data, "world", "world"), "world",
              {{"width", &level.world.width}, {"height", &level.world.height}, {"ground_z", &level.world.ground_z}});
  fill_closed(require_object(data, "camera", "camera"), "camera",
              {{"height", &level.camera.height},
               {"horizon_y", &level.camera.horizon_y},
               {"focal_length", &level.camera.focal_length},
               {"follow_distance", &level.camera.follow_distance},
               {"near_distance", &level.camera.near_distance}});
  const Json& player = require_object(data, "player", "player");
  level.player.spawn = require(player, "spawn", "player.spawn");
  level.player.navigation_fix = build_navigation_point(player, "navigation_fix");
  level.player.return_to_base = build_navigation_point(player, "return_to_base");
  const Json& bounds = require_object(data, "bounds", "bounds");
  level.bounds.playable = require(bounds, "playable", "bounds.playable");
  if (bounds.contains("service_zone")) level.bounds.service_zone = bounds.at("service_zone");
  if (bounds.contains("collision")) level.bounds.collision = bounds.at("collision");
  const Json& fall = require_object(data, "fall", "fall");
  fill_closed(fall, "fall",
              {{"mode", &level.fall.mode},
               {"fade_seconds", &level.fall.fade_seconds},
               {"rgb_max", &level.fall.rgb_max},
               {"alpha_min", &level.fall.alpha_min},
               {"mask_dilation_m", &level.fall.mask_dilation_m},
               {"test_entire_movement_segment", &level.fall.test_entire_movement_segment}});

  if (data.contains("objects")) {
    const Json& objects = data.at("objects");
    if (!objects.is_array()) fail("objects must be an array");
    for (std::size_t i = 0; i < objects.size(); ++i) level.objects.push_back(build_object(objects[i], i));
  }
  if (player.contains("respawn")) level.legacy_respawn = player.at("respawn");
  level.validate();
  return level;
}

Level load_level(const std::filesystem::path& path) {
  return level_from_dict(
      platform::load_json_file(path, /*skip_bom=*/true, platform::MAX_JSON_DEPTH, MAX_LEVEL_FILE_BYTES));
}

// ---------------------------------------------------------------- validation

namespace {

double check_number(const Value& v, const std::string& name) {
  if (!v.json().is_number()) fail(name + " must be a number");
  const double d = v.json().get<double>();
  if (!std::isfinite(d)) fail(name + " must be finite");
  return d;
}

double check_positive(const Value& v, const std::string& name) {
  const double d = check_number(v, name);
  if (!(d > 0)) fail(name + " must be positive");
  return d;
}

double check_not_negative(const Value& v, const std::string& name) {
  const double d = check_number(v, name);
  if (!(d >= 0)) fail(name + " must not be negative");
  return d;
}

Vec2 check_pair(const Value& v, const std::string& name) {
  if (!v.json().is_array() || v.json().size() != 2) fail(name + " must be [x, y]");
  return {check_number(Value(v.json()[0]), name + "[0]"), check_number(Value(v.json()[1]), name + "[1]")};
}

void check_anchor(const Value& v, const std::string& name) {
  Vec2 a = check_pair(v, name);
  if (a.x < 0 || a.x > 1 || a.y < 0 || a.y > 1) fail(name + " must be within [0, 1]");
}

bool non_blank_string(const Json& v) { return v.is_string() && !platform::is_blank(v.get_ref<const std::string&>()); }

bool null_or_non_blank(const Json& v) { return v.is_null() || non_blank_string(v); }

void check_byte(const Value& v, const std::string& message) {
  const Json& j = v.json();
  if (!(j.is_number_integer() || j.is_number_unsigned())) fail(message);
  if (j.is_number_unsigned() ? j.get<std::uint64_t>() > 255 : (j.get<std::int64_t>() < 0 || j.get<std::int64_t>() > 255))
    fail(message);
}

Json to_floats(const Json& values) {
  Json out = Json::array();
  for (const auto& v : values) out.push_back(v.get<double>());
  return out;
}

void validate_navigation_point(const NavigationPoint& point, const BoundsSettings& bounds) {
  Vec2 p = check_pair(point.position, "navigation point position");
  check_not_negative(point.radius, "navigation point radius");
  if (!bounds.contains(p.x, p.y)) fail("Navigation point is outside playable bounds");
}

void validate_common(const LevelObject& o, const WorldSettings& world) {
  if (!non_blank_string(o.id.json())) fail("Object id must be a non-empty string");
  if (!non_blank_string(o.label.json())) fail("Object label must be a non-empty string");
  const std::string& id = o.id.str();
  if (!null_or_non_blank(o.dialogue_node.json())) fail(id + ".dialogue_node must be a non-empty string or null");
  if (!o.dialogue_once.json().is_boolean()) fail(id + ".dialogue_once must be a boolean");
  if (!o.dialogue_auto.json().is_boolean()) fail(id + ".dialogue_auto must be a boolean");

  const Json& journal = o.dialogue_journal.json();
  if (!journal.is_object()) fail(id + ".dialogue_journal must be an object");
  auto unknown = sorted_unknown_keys(journal, {"id", "text", "title", "status", "category"});
  if (!unknown.empty()) fail(id + ".dialogue_journal contains unknown fields: " + platform::join(unknown, ", "));
  for (const char* key : {"id", "text", "status", "category"})
    if (journal.contains(key) && !null_or_non_blank(journal.at(key)))
      fail(id + ".dialogue_journal." + key + " must be a non-empty string or null");

  // Null and {} both mean "no effect"; anything else must be an object.
  const Json& effect = o.dialogue_effect.json();
  if (!effect.is_null() && !(effect.is_object() && effect.empty())) {
    if (!effect.is_object()) fail(id + ".dialogue_effect must be an object");
    auto unknown_effect = sorted_unknown_keys(effect, {"beacon_state"});
    if (!unknown_effect.empty())
      fail(id + ".dialogue_effect contains unknown fields: " + platform::join(unknown_effect, ", "));
    if (effect.contains("beacon_state")) {
      const Json& state = effect.at("beacon_state");
      if (!(state.is_null() || state == "on" || state == "off"))
        fail(id + ".dialogue_effect.beacon_state must be on or off");
    }
  }
  if (!(o.type.json().is_string() && contains(OBJECT_TYPES, o.type.str())))
    fail("Unsupported object type: " + value_text(o.type.json()));
  Vec2 p = check_pair(o.position, id + ".position");
  if (p.x < 0 || p.x > world.width.num() || p.y < 0 || p.y > world.height.num()) fail(id + " is outside world bounds");
}

void validate_crater(const CraterObject& o) {
  const std::string& id = o.id.str();
  check_positive(o.size, id + ".size");
  const auto& artworks = asset_paths::catalogue().CRATER_ARTWORKS;
  if (!(o.artwork.json().is_string() && artworks.count(o.artwork.str())))
    fail("Unknown crater artwork: " + value_text(o.artwork.json()));
  check_anchor(o.anchor, id + ".anchor");
  const Json& hc = o.hill_collision.json();
  if (!hc.is_object()) fail(id + ".hill_collision must be a dictionary");
  if (!sorted_unknown_keys(hc, {"back_height", "back_radius", "front_width", "front_depth_gain"}).empty())
    fail(id + ".hill_collision contains unknown fields");
  for (auto it = hc.begin(); it != hc.end(); ++it) {
    const std::string name = id + ".hill_collision." + it.key();
    if (it.value().is_boolean()) fail(name + " must be a number");
    if (it.key() == "front_depth_gain")
      check_not_negative(Value(it.value()), name);
    else
      check_positive(Value(it.value()), name);
  }
  check_not_negative(o.rim_height, id + ".rim_height");
  check_not_negative(o.bowl_depth, id + ".bowl_depth");
  const Json& rings = o.rings.json();
  auto exact_keys = [](const Json& j, const std::set<std::string>& keys) {
    if (!j.is_object() || j.size() != keys.size()) return false;
    for (auto& k : keys)
      if (!j.contains(k)) return false;
    return true;
  };
  if (!exact_keys(rings, {"inner", "rim", "outer"})) fail(id + " must define inner, rim and outer rings");
  for (const char* ring : {"inner", "rim", "outer"}) {
    const Json& r = rings.at(ring);
    const std::string prefix = id + "." + ring;
    if (!exact_keys(r, {"dx", "dy", "rx", "ry"})) fail(prefix + " must define dx, dy, rx and ry");
    for (const char* key : {"dx", "dy", "rx", "ry"}) check_number(Value(r.at(key)), prefix + "." + key);
    for (const char* key : {"rx", "ry"}) check_positive(Value(r.at(key)), prefix + "." + key);
  }
}

void validate_beacon(const BeaconObject& o) {
  const std::string& id = o.id.str();
  if (!(o.state.json() == "on" || o.state.json() == "off")) fail(id + ".state must be on or off");
  const double size = check_positive(o.size, id + ".size");
  const double radius = check_positive(o.collision_radius, id + ".collision_radius");
  if (radius > size) fail(id + ".collision_radius cannot exceed visual size");
  check_pair(o.collision_offset, id + ".collision_offset");
}

void validate_base(const BaseObject& o) {
  const std::string& id = o.id.str();
  const auto& artworks = asset_paths::catalogue().BASE_ARTWORKS;
  if (!(o.artwork.json().is_string() && artworks.count(o.artwork.str())))
    fail("Unknown base artwork: " + value_text(o.artwork.json()));
  check_positive(o.size, id + ".size");
  check_anchor(o.anchor, id + ".anchor");
  check_positive(o.collision_radius, id + ".collision_radius");
  check_pair(o.collision_offset, id + ".collision_offset");
}

void validate_station(const StationObject& o) {
  const std::string& id = o.id.str();
  check_positive(o.width, id + ".width");
  check_anchor(o.anchor, id + ".anchor");
  check_positive(o.collision_radius, id + ".collision_radius");
  check_pair(o.collision_offset, id + ".collision_offset");
}

void validate_fissure(const FissureObject& o) {
  const std::string& id = o.id.str();
  const auto& artworks = asset_paths::catalogue().FISSURE_ARTWORKS;
  if (!(o.artwork.json().is_string() && artworks.count(o.artwork.str())))
    fail("Unknown fissure artwork: " + value_text(o.artwork.json()));
  const Json& size = o.size.json();
  if (!size.is_array() || size.size() != 2) fail(id + ".size must be [width, height]");
  check_positive(Value(size[0]), id + ".size[0]");
  check_positive(Value(size[1]), id + ".size[1]");
  check_number(o.rotation_degrees, id + ".rotation_degrees");
}

void validate_rock(const RockObject& o) {
  const std::string& id = o.id.str();
  if (!contains(ROCK_TYPES, o.type.str())) fail("Unsupported rock type: " + o.type.str());
  check_positive(o.size, id + ".size");
  check_anchor(o.anchor, id + ".anchor");
  check_not_negative(o.lift_pixels, id + ".lift_pixels");
}

void validate_hill(const HillObject& o) {
  const std::string& id = o.id.str();
  if (!contains(HILL_TYPES, o.type.str())) fail("Unsupported hill type: " + o.type.str());
  check_positive(o.size, id + ".size");
  check_anchor(o.anchor, id + ".anchor");
  const Json& hc = o.hill_collision.json();
  const std::string key_set_message =
      id + ".hill_collision must define front_width, back_radius and back_height; front_depth_gain is optional";
  if (!hc.is_object()) fail(key_set_message);
  for (const char* key : {"front_width", "back_radius", "back_height"})
    if (!hc.contains(key)) fail(key_set_message);
  if (!sorted_unknown_keys(hc, {"front_width", "back_radius", "back_height", "front_depth_gain"}).empty())
    fail(key_set_message);
  for (const char* key : {"front_width", "back_radius", "back_height"})
    check_positive(Value(hc.at(key)), id + ".hill_collision." + key);
  if (hc.contains("front_depth_gain")) {
    const Json& gain = hc.at("front_depth_gain");
    if (gain.is_boolean()) fail(id + ".hill_collision.front_depth_gain must be a number, not bool");
    check_not_negative(Value(gain), id + ".hill_collision.front_depth_gain");
  }
}

void validate_debris(const DebrisObject& o) {
  const std::string& id = o.id.str();
  check_positive(o.size, id + ".size");
  check_anchor(o.anchor, id + ".anchor");
  check_positive(o.collision_radius, id + ".collision_radius");
  check_pair(o.collision_offset, id + ".collision_offset");
}

}  // namespace

void Level::validate() {
  if (!non_blank_string(id.json())) fail("Level id must be a non-empty string");
  if (!non_blank_string(name.json())) fail("Level name must be a non-empty string");

  const double world_width = check_positive(world.width, "world.width");
  const double world_height = check_positive(world.height, "world.height");
  check_number(world.ground_z, "world.ground_z");

  check_positive(camera.height, "camera.height");
  check_number(camera.horizon_y, "camera.horizon_y");
  check_positive(camera.focal_length, "camera.focal_length");
  check_positive(camera.follow_distance, "camera.follow_distance");
  check_positive(camera.near_distance, "camera.near_distance");

  const Json& playable = bounds.playable.json();
  if (!playable.is_array() || playable.size() != 4) fail("bounds.playable must contain four values");
  for (const auto& v : playable) check_number(Value(v), "bounds value");
  bounds.playable = Value(to_floats(playable));
  if (!(0 <= bounds.left() && bounds.left() < bounds.right() && bounds.right() <= world_width))
    fail("Invalid horizontal playable bounds");
  if (!(0 <= bounds.top() && bounds.top() < bounds.bottom() && bounds.bottom() <= world_height))
    fail("Invalid vertical playable bounds");
  if (!(bounds.collision.json() == "clamp_player_circle_inside_playable_bounds" || bounds.collision.json() == "none"))
    fail("Unsupported bounds collision mode");
  const Json& zone = bounds.service_zone.json();
  if (!zone.is_null()) {
    if (!zone.is_array() || zone.size() != 4) fail("bounds.service_zone must contain four values");
    for (const auto& v : zone) check_number(Value(v), "service zone value");
    bounds.service_zone = Value(to_floats(zone));
  }

  validate_navigation_point(player.navigation_fix, bounds);
  validate_navigation_point(player.return_to_base, bounds);
  Vec2 spawn = check_pair(player.spawn, "player.spawn");
  if (!bounds.contains(spawn.x, spawn.y)) fail("player.spawn is outside playable bounds");

  if (fall.mode.json() != "short_fade_and_respawn") fail("Unsupported fall response mode");
  check_positive(fall.fade_seconds, "fall.fade_seconds");
  check_byte(fall.rgb_max, "fall.rgb_max must be an integer from 0 to 255");
  check_byte(fall.alpha_min, "fall.alpha_min must be an integer from 0 to 255");
  check_not_negative(fall.mask_dilation_m, "fall.mask_dilation_m");

  std::set<std::string> ids, labels;
  for (const auto& object : objects) {
    validate_common(*object, world);
    if (auto* c = object->as<CraterObject>()) validate_crater(*c);
    else if (auto* b = object->as<BeaconObject>()) validate_beacon(*b);
    else if (auto* base = object->as<BaseObject>()) validate_base(*base);
    else if (auto* s = object->as<StationObject>()) validate_station(*s);
    else if (auto* f = object->as<FissureObject>()) validate_fissure(*f);
    else if (auto* r = object->as<RockObject>()) validate_rock(*r);
    else if (auto* h = object->as<HillObject>()) validate_hill(*h);
    else if (auto* d = object->as<DebrisObject>()) validate_debris(*d);
    if (!ids.insert(object->id.str()).second) fail("Duplicate object id: " + object->id.str());
    if (!labels.insert(object->label.str()).second) fail("Duplicate object label: " + object->label.str());
  }
}

// ---------------------------------------------------------------- canonical form

namespace {

// Copies a value into the canonical form, refusing non-finite numbers.
Json canonical(const Value& v) {
  const Json& j = v.json();
  std::function<void(const Json&)> check = [&](const Json& x) {
    if (x.is_number_float() && !std::isfinite(x.get<double>()))
      throw LevelValidationError("Level value is not finite: " + value_text(x));
    if (x.is_structured())
      for (const auto& child : x) check(child);
  };
  check(j);
  return j;
}

}  // namespace

Json LevelObject::to_dict() const {
  Json out = Json::object();
  out["id"] = canonical(id);
  out["label"] = canonical(label);
  out["type"] = canonical(type);
  out["position"] = canonical(position);
  out["dialogue_node"] = canonical(dialogue_node);
  out["dialogue_once"] = canonical(dialogue_once);
  out["dialogue_auto"] = canonical(dialogue_auto);
  out["dialogue_journal"] = canonical(dialogue_journal);
  out["dialogue_effect"] = canonical(dialogue_effect);
  add_own_fields(out);
  return out;
}

#define HM_FIELD(name) out[#name] = canonical(name)

void CraterObject::add_own_fields(Json& out) const {
  HM_FIELD(size); HM_FIELD(artwork); HM_FIELD(rim_height); HM_FIELD(bowl_depth);
  HM_FIELD(rings); HM_FIELD(render); HM_FIELD(anchor); HM_FIELD(hill_collision);
}
void BeaconObject::add_own_fields(Json& out) const {
  HM_FIELD(state); HM_FIELD(size); HM_FIELD(collision_radius); HM_FIELD(collision_offset);
}
void BaseObject::add_own_fields(Json& out) const {
  HM_FIELD(artwork); HM_FIELD(size); HM_FIELD(anchor); HM_FIELD(collision_radius); HM_FIELD(collision_offset);
}
void StationObject::add_own_fields(Json& out) const {
  HM_FIELD(width); HM_FIELD(anchor); HM_FIELD(collision_radius); HM_FIELD(collision_offset);
}
void FissureObject::add_own_fields(Json& out) const {
  HM_FIELD(artwork); HM_FIELD(size); HM_FIELD(rotation_degrees); HM_FIELD(flip_x);
  HM_FIELD(flip_y); HM_FIELD(crop_transparent); HM_FIELD(clip_to_world);
}
void RockObject::add_own_fields(Json& out) const { HM_FIELD(size); HM_FIELD(anchor); HM_FIELD(lift_pixels); }
void HillObject::add_own_fields(Json& out) const { HM_FIELD(size); HM_FIELD(anchor); HM_FIELD(hill_collision); }
void DebrisObject::add_own_fields(Json& out) const {
  HM_FIELD(size); HM_FIELD(anchor); HM_FIELD(collision_radius); HM_FIELD(collision_offset);
}

#undef HM_FIELD

bool CraterObject::blocking() const {
  return artwork.json() == "crater_test" || artwork.json() == "crater_mini";
}

double HillObject::front_depth_gain() const {
  const Json& hc = hill_collision.json();
  return hc.is_object() && hc.contains("front_depth_gain") ? hc.at("front_depth_gain").get<double>() : 0.9;
}

Json Level::to_dict() const {
  auto point = [](const NavigationPoint& p) {
    Json out = Json::object();
    out["position"] = canonical(p.position);
    out["radius"] = canonical(p.radius);
    return out;
  };
  Json out = Json::object();
  out["schema"] = LEVEL_SCHEMA;
  out["version"] = LEVEL_VERSION;
  out["id"] = canonical(id);
  out["name"] = canonical(name);
  out["world"] = {{"width", canonical(world.width)},
                  {"height", canonical(world.height)},
                  {"ground_z", canonical(world.ground_z)}};
  out["camera"] = {{"height", canonical(camera.height)},
                   {"horizon_y", canonical(camera.horizon_y)},
                   {"focal_length", canonical(camera.focal_length)},
                   {"follow_distance", canonical(camera.follow_distance)},
                   {"near_distance", canonical(camera.near_distance)}};
  out["player"] = {{"spawn", canonical(player.spawn)},
                   {"navigation_fix", point(player.navigation_fix)},
                   {"return_to_base", point(player.return_to_base)}};
  out["bounds"] = {{"playable", canonical(bounds.playable)},
                   {"service_zone", canonical(bounds.service_zone)},
                   {"collision", canonical(bounds.collision)}};
  out["fall"] = {{"mode", canonical(fall.mode)},
                 {"fade_seconds", canonical(fall.fade_seconds)},
                 {"rgb_max", canonical(fall.rgb_max)},
                 {"alpha_min", canonical(fall.alpha_min)},
                 {"mask_dilation_m", canonical(fall.mask_dilation_m)},
                 {"test_entire_movement_segment", canonical(fall.test_entire_movement_segment)}};
  Json objects_out = Json::array();
  for (const auto& object : objects) objects_out.push_back(object->to_dict());
  out["objects"] = std::move(objects_out);
  return out;
}

}  // namespace levels
