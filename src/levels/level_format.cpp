/*
 * Reads a JSON level document into a Level, refuses it with a LevelValidationError at the first
 * fault found, and writes a Level back to JSON. Field tables pair a reader and a writer per key;
 * level_from_dict and to_dict walk the same tables, and an object's type text picks the table for
 * its record. Reading stores most values unchecked, so Level::validate has to run before code
 * relies on Value accessors such as num() and str(), which throw std::logic_error on a wrong type.
 * Validation itself is ordered: world size, then bounds, then the points and objects measured
 * against them.
 */
#include "levels/level_format.hpp"
#include "levels/radio_zones.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "core/asset_paths.hpp"
#include "core/numbers.hpp"
#include "levels/crater_terrain.hpp"
#include "platform/text.hpp"

namespace levels {

// The single throw behind most refusals here; the local fail() below forwards to it.
void refuse_level(const std::string& message) { throw LevelValidationError(message); }

namespace {

// Marked noreturn so that code after a failed test can rely on what was tested: read_object
// dereferences `kind` right after its check without an else branch.
[[noreturn]] void fail(const std::string& message) { refuse_level(message); }

}  // namespace

// ---------------------------------------------------------------- Value

double Value::num() const {
  // A logic_error rather than a LevelValidationError: a wrong type at this point means the caller
  // read the value before it was validated, not that a document is being refused.
  if (!json_.is_number()) throw std::logic_error("level value is not a number: " + json_.dump());
  return json_.get<double>();
}

// Returns a reference into the held JSON, so it stays good only while this Value lives and is not
// reassigned. Copy the string if it must outlast that.
const std::string& Value::str() const {
  if (!json_.is_string()) throw std::logic_error("level value is not a string: " + json_.dump());
  return json_.get_ref<const std::string&>();
}

// Takes elements 0 and 1 and ignores further ones; check_pair is what insists on exactly two.
Vec2 Value::pair() const { return {at(0), at(1)}; }

double Value::at(std::size_t i) const {
  // The array and size tests must come before the index, because indexing a const JSON array past
  // its end is undefined behaviour rather than an exception.
  if (!json_.is_array() || i >= json_.size() || !json_[i].is_number())
    throw std::logic_error("level value is not a numeric array: " + json_.dump());
  return json_[i].get<double>();
}

// Null, false, zero, "", [] and {} count as false. The test looks at the type and not the
// spelling, so the string "0" and the array [0] are true.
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

// Text for messages, not for saving: a string comes out without quotes, null as None and true as
// True. Only the outermost value is treated this way; containers go through dump(), so [null]
// prints as [null] and not [None].
std::string value_text(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "None";
    case Json::value_t::boolean: return v.get<bool>() ? "True" : "False";
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::number_float: return numbers::format_float(v.get<double>());
    default: return v.dump();
  }
}

// ---------------------------------------------------------------- field tables

namespace {

// Expects an object, since asking an array iterator for its key throws. The callers test
// is_object() first, which also lets them give a message of their own. An empty result means the
// key set holds nothing unexpected.
std::vector<std::string> sorted_unknown_keys(const Json& object, const std::set<std::string>& allowed) {
  std::vector<std::string> unknown;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!allowed.count(it.key())) unknown.push_back(it.key());
  // Byte order of UTF-8 is code point order.
  std::sort(unknown.begin(), unknown.end());
  return unknown;
}

// Copies a value into the canonical form, refusing non-finite numbers.
Json canonical(const Value& v) {
  const Json& j = v.json();
  // A std::function because the lambda has to call itself to walk nested arrays and objects. The
  // walk ends before the copy is returned, so a bad number deep inside, say in a crater's rings,
  // stops the whole write. Left in, the JSON library would print it as null and the value would be
  // lost silently.
  std::function<void(const Json&)> check = [&](const Json& x) {
    if (x.is_number_float() && !std::isfinite(x.get<double>()))
      throw LevelValidationError("Level value is not finite: " + value_text(x));
    if (x.is_structured())
      for (const auto& child : x) check(child);
  };
  check(j);
  // The copy keeps the number type it was read with: 90 is written as 90 and 90.5 as 90.5.
  return j;
}

// One key of a level record: how its value is read (given the value and its
// path in the document) and how it is written. Reading and writing walk the
// same table, so a key cannot be known to one direction only.
template <class Record>
struct Field {
  // The bare key, without its path; read_fields builds the dotted path for messages.
  std::string key;
  bool required = false;
  // Called only when the key is present, so an absent optional key leaves the record's default
  // untouched.
  std::function<void(Record&, const Json& value, const std::string& path)> read;
  std::function<Json(const Record&)> write;
};

template <class Record>
using Fields = std::vector<Field<Record>>;

// Spelled as an enum so that a table entry reads Need::Required instead of a bare true.
enum class Need { Optional, Required };

// A key whose value is kept as read.
template <class Record>
Field<Record> value(const char* key, Value Record::*member, Need need = Need::Optional) {
  // Reading makes no type check: a string given for "width" is stored as it is and refused later
  // by validate(). Writing goes through canonical(), so a non-finite number put into the record by
  // code is caught on the way out.
  return {key, need == Need::Required,
          [member](Record& record, const Json& v, const std::string&) { record.*member = Value(v); },
          [member](const Record& record) { return canonical(record.*member); }};
}

// Reads the keys of `fields` from `data`, the object at `path`. With a
// `closed_as` name the record refuses keys it does not list; without one it
// ignores them.
template <class Record>
void read_fields(const Json& data, Record& record, const Fields<Record>& fields, const std::string& path,
                 const std::optional<std::string>& closed_as) {
  // Unknown keys are looked for before anything is read or found missing. A misspelt required key
  // such as "positon" is therefore reported as unknown, which shows the reader the actual typo,
  // and not as a missing "position".
  if (closed_as) {
    std::set<std::string> allowed;
    for (const auto& field : fields) allowed.insert(field.key);
    const auto unknown = sorted_unknown_keys(data, allowed);
    if (!unknown.empty()) fail("Unknown " + *closed_as + " fields: " + platform::join(unknown, ", "));
  }
  for (const auto& field : fields) {
    // The top level passes an empty path, so names grow as "player", then "player.navigation_fix",
    // then "player.navigation_fix.position".
    const std::string at = path.empty() ? field.key : path + "." + field.key;
    // Presence is what counts here: a key set to null is handed to its reader like another value
    // and is not treated as missing, even when required.
    if (data.contains(field.key))
      field.read(record, data.at(field.key), at);
    else if (field.required)
      fail("Missing required key: " + at);
  }
}

// Writes each key of the table, including optional ones the source document left out, so defaults
// become explicit in the output. Keys that reading ignored are not in the table and do not come
// back.
template <class Record>
void write_fields(const Record& record, const Fields<Record>& fields, Json& out) {
  for (const auto& field : fields) out[field.key] = field.write(record);
}

// A required key holding a record of its own.
template <class Record, class Section>
Field<Record> section(const char* key, Section Record::*member, const Fields<Section>& fields,
                      std::optional<std::string> closed_as = std::nullopt) {
  // The lambdas keep this address for as long as the Field exists, so `fields` must outlive it.
  // The tables passed in are function-local statics, which do; a temporary table would leave the
  // pointer dangling.
  const Fields<Section>* table = &fields;
  return {key, true,
          [member, table, closed_as](Record& record, const Json& v, const std::string& path) {
            if (!v.is_object()) fail(path + " must be an object");
            // Fills the section already inside the record instead of a fresh one, so defaults
            // stand for keys the document omits. Passing `path` on keeps nested messages fully
            // qualified.
            read_fields(v, record.*member, *table, path, closed_as);
          },
          [member, table](const Record& record) {
            Json out = Json::object();
            write_fields(record.*member, *table, out);
            return out;
          }};
}

// Built on the first call and shared afterwards, like the other tables here. Static storage gives
// section() a lasting address, and building on demand avoids depending on the initialisation order
// of globals. The keys are optional when read, but validate() still checks whatever default
// remains.
const Fields<WorldSettings>& world_fields() {
  static const Fields<WorldSettings> fields = {value("width", &WorldSettings::width),
                                               value("height", &WorldSettings::height),
                                               value("ground_z", &WorldSettings::ground_z)};
  return fields;
}

const Fields<CameraSettings>& camera_fields() {
  static const Fields<CameraSettings> fields = {value("height", &CameraSettings::height),
                                                value("horizon_y", &CameraSettings::horizon_y),
                                                value("focal_length", &CameraSettings::focal_length),
                                                value("follow_distance", &CameraSettings::follow_distance),
                                                value("near_distance", &CameraSettings::near_distance)};
  return fields;
}

const Fields<NavigationPoint>& navigation_point_fields() {
  static const Fields<NavigationPoint> fields = {value("position", &NavigationPoint::position, Need::Required),
                                                 value("radius", &NavigationPoint::radius)};
  return fields;
}

// Other player keys are ignored; the legacy respawn value is read aside.
const Fields<PlayerSettings>& player_fields() {
  // The navigation points are closed records although the player object around them is open: an
  // extra key beside "spawn" is ignored, while one inside "navigation_fix" is refused.
  static const Fields<PlayerSettings> fields = {
      value("spawn", &PlayerSettings::spawn, Need::Required),
      section("navigation_fix", &PlayerSettings::navigation_fix, navigation_point_fields(), "navigation point"),
      section("return_to_base", &PlayerSettings::return_to_base, navigation_point_fields(), "navigation point")};
  return fields;
}

// level_fields() uses this table without a closed name, so unknown keys inside "bounds" are
// ignored on reading and dropped on writing.
const Fields<BoundsSettings>& bounds_fields() {
  static const Fields<BoundsSettings> fields = {value("playable", &BoundsSettings::playable, Need::Required),
                                                value("service_zone", &BoundsSettings::service_zone),
                                                value("collision", &BoundsSettings::collision)};
  return fields;
}

const Fields<FallSettings>& fall_fields() {
  static const Fields<FallSettings> fields = {
      value("mode", &FallSettings::mode),
      value("fade_seconds", &FallSettings::fade_seconds),
      value("rgb_max", &FallSettings::rgb_max),
      value("alpha_min", &FallSettings::alpha_min),
      value("mask_dilation_m", &FallSettings::mask_dilation_m),
      value("test_entire_movement_segment", &FallSettings::test_entire_movement_segment)};
  return fields;
}

// Where each kind's record comes from, and its keys: the common ones, then
// its own in the order of the format.
struct RecordType {
  // A plain function pointer suffices because the lambda in record_type captures nothing.
  std::shared_ptr<LevelObject> (*make)();
  Fields<LevelObject> fields;
};

// Turns a table typed for one record class into one typed for LevelObject, so that read_fields and
// write_fields handle all kinds alike. Each adapter owns a copy of its typed reader or writer,
// because `own` is a temporary list that is gone once the call ends.
template <class Record>
RecordType record_type(std::initializer_list<Field<Record>> own) {
  RecordType type{[]() -> std::shared_ptr<LevelObject> { return std::make_shared<Record>(); },
                  {value("id", &LevelObject::id, Need::Required),
                   value("label", &LevelObject::label, Need::Required),
                   value("type", &LevelObject::type, Need::Required),
                   value("position", &LevelObject::position, Need::Required),
                   value("dialogue_node", &LevelObject::dialogue_node),
                   value("dialogue_once", &LevelObject::dialogue_once),
                   value("dialogue_auto", &LevelObject::dialogue_auto),
                   value("dialogue_journal", &LevelObject::dialogue_journal),
                   value("dialogue_effect", &LevelObject::dialogue_effect)}};
  // The table is only ever used with records `make` built, so the cast holds.
  for (const Field<Record>& field : own)
    type.fields.push_back({field.key, field.required,
                           [read = field.read](LevelObject& o, const Json& v, const std::string& path) {
                             read(static_cast<Record&>(o), v, path);
                           },
                           [write = field.write](const LevelObject& o) { return write(static_cast<const Record&>(o)); }});
  return type;
}

// Only the common id, label, type and position are required of an object; the keys listed per kind
// are optional and fall back to the record's defaults. To add a key, add the member and one entry
// here, plus a check in that kind's validator where its value has limits.
const RecordType& record_type_of(ObjectKind kind) {
  static const std::map<ObjectKind, RecordType> types = {
      {ObjectKind::Crater, record_type<CraterObject>({value("size", &CraterObject::size),
                                                     value("artwork", &CraterObject::artwork),
                                                     value("rim_height", &CraterObject::rim_height),
                                                     value("bowl_depth", &CraterObject::bowl_depth),
                                                     value("rings", &CraterObject::rings),
                                                     value("render", &CraterObject::render),
                                                     value("anchor", &CraterObject::anchor),
                                                     value("hill_collision", &CraterObject::hill_collision)})},
      {ObjectKind::Beacon, record_type<BeaconObject>({value("state", &BeaconObject::state),
                                                     value("size", &BeaconObject::size),
                                                     value("collision_radius", &BeaconObject::collision_radius),
                                                     value("collision_offset", &BeaconObject::collision_offset)})},
      {ObjectKind::Base, record_type<BaseObject>({value("artwork", &BaseObject::artwork),
                                                 value("size", &BaseObject::size),
                                                 value("anchor", &BaseObject::anchor),
                                                 value("collision_radius", &BaseObject::collision_radius),
                                                 value("collision_offset", &BaseObject::collision_offset)})},
      {ObjectKind::Station, record_type<StationObject>({value("width", &StationObject::width),
                                                       value("anchor", &StationObject::anchor),
                                                       value("collision_radius", &StationObject::collision_radius),
                                                       value("collision_offset", &StationObject::collision_offset)})},
      {ObjectKind::Fissure, record_type<FissureObject>({value("artwork", &FissureObject::artwork),
                                                       value("size", &FissureObject::size),
                                                       value("rotation_degrees", &FissureObject::rotation_degrees),
                                                       value("flip_x", &FissureObject::flip_x),
                                                       value("flip_y", &FissureObject::flip_y),
                                                       value("crop_transparent", &FissureObject::crop_transparent),
                                                       value("clip_to_world", &FissureObject::clip_to_world)})},
      {ObjectKind::Debris, record_type<DebrisObject>({value("size", &DebrisObject::size),
                                                     value("anchor", &DebrisObject::anchor),
                                                     value("collision_radius", &DebrisObject::collision_radius),
                                                     value("collision_offset", &DebrisObject::collision_offset)})},
      {ObjectKind::Rock, record_type<RockObject>({value("size", &RockObject::size),
                                                 value("anchor", &RockObject::anchor),
                                                 value("lift_pixels", &RockObject::lift_pixels)})},
      {ObjectKind::Hill, record_type<HillObject>({value("size", &HillObject::size),
                                                 value("anchor", &HillObject::anchor),
                                                 value("hill_collision", &HillObject::hill_collision)})},
  };
  const auto it = types.find(kind);
  // Blocking craters are made by world building, never read from a document.
  if (it == types.end()) throw std::logic_error("no level record for this object kind");
  return it->second;
}

// The type is looked at before the other keys because it decides which record is made and which
// keys are allowed. That is also why its absence is reported here and not by the table's own
// required check.
std::shared_ptr<const LevelObject> read_object(const Json& data, const std::string& path) {
  if (!data.is_object()) fail(path + " must be an object");
  if (!data.contains("type")) fail("Missing required key: " + path + ".type");
  const Json& type = data.at("type");
  // A type that is not a string ends as nullopt just like an unknown name, so both get the same
  // message: a type of 5 gives "Unsupported object type: 5".
  const auto kind = type.is_string() ? object_kind_of_type(type.get_ref<const std::string&>()) : std::nullopt;
  if (!kind) fail("Unsupported object type: " + value_text(type));
  const RecordType& record_type = record_type_of(*kind);
  auto record = record_type.make();
  // The type text serves as the closed name, so a stray key is reported against the type the
  // document itself used, as in "Unknown <type> fields: ...". The table reads "type" again and
  // stores it in the record for writing.
  read_fields(data, *record, record_type.fields, path, type.get<std::string>());
  return record;
}

// Schema and version come first and are checked before these are read.
const Fields<Level>& level_fields() {
  // Read without a closed name, so unknown keys at the top of the document are ignored, while
  // several of the sections refuse theirs. The "objects" entry is written by hand because it holds
  // a list of records of differing kinds.
  static const Fields<Level> fields = {
      value("id", &Level::id, Need::Required),
      value("name", &Level::name, Need::Required),
      section("world", &Level::world, world_fields(), "world"),
      section("camera", &Level::camera, camera_fields(), "camera"),
      section("player", &Level::player, player_fields()),
      section("bounds", &Level::bounds, bounds_fields()),
      section("fall", &Level::fall, fall_fields(), "fall"),
      value("radio", &Level::radio),
      {"objects", false,
       [](Level& level, const Json& objects, const std::string& path) {
         if (!objects.is_array()) fail(path + " must be an array");
         // Document order is kept, and the index goes into the path, so a fault in the third
         // object reads "objects[2].position".
         for (std::size_t i = 0; i < objects.size(); ++i)
           level.objects.push_back(read_object(objects[i], path + "[" + std::to_string(i) + "]"));
       },
       [](const Level& level) {
         Json out = Json::array();
         for (const auto& object : level.objects) out.push_back(object->to_dict());
         return out;
       }},
  };
  return fields;
}

}  // namespace

// ---------------------------------------------------------------- reading

Level level_from_dict(const Json& data) {
  if (!data.is_object()) fail("Level document must be a JSON object");
  // Schema and version are settled before the tables are used, so a document of another format is
  // refused for that reason and not for some key it happens to lack.
  const Json schema = data.contains("schema") ? data.at("schema") : Json();
  if (!data.contains("schema")) fail("Missing required key: schema");
  if (!(schema.is_string() && schema.get<std::string>() == LEVEL_SCHEMA))
    fail("Unsupported level schema: " + value_text(schema));
  if (!data.contains("version")) fail("Missing required key: version");
  const Json& version = data.at("version");
  // Compared as a double, so an integer and a float spelling of the same version are both
  // accepted. A boolean is not a JSON number and is refused.
  if (!(version.is_number() && version.get<double>() == LEVEL_VERSION))
    fail("Unsupported level version: " + value_text(version));

  Level level;
  read_fields(data, level, level_fields(), "", std::nullopt);
  // Has to follow read_fields, which has by then made sure that "player" exists and is an object;
  // at() would otherwise throw an error of the JSON library's own. The value sits beside the
  // tables, so to_dict does not write it back.
  if (const Json& player = data.at("player"); player.contains("respawn")) level.legacy_respawn = player.at("respawn");
  // The last step before the level is handed out, so a caller of level_from_dict never receives
  // one that failed a check.
  level.validate();
  return level;
}

// Tolerates a byte order mark at the start of the file and passes the nesting and size limits to
// the loader; after that a file is judged exactly like a document given in memory.
Level load_level(const std::filesystem::path& path) {
  return level_from_dict(
      platform::load_json_file(path, /*skip_bom=*/true, platform::MAX_JSON_DEPTH, MAX_LEVEL_FILE_BYTES));
}

// ---------------------------------------------------------------- validation

namespace {

// Returns the number so that callers can go on to compare it without a second lookup. Booleans are
// refused here, as JSON keeps them apart from numbers, and integers are accepted and widened to
// double.
double check_number(const Value& v, const std::string& name) {
  if (!v.json().is_number()) fail(name + " must be a number");
  const double d = v.json().get<double>();
  if (!std::isfinite(d)) fail(name + " must be finite");
  return d;
}

// Zero is refused here; a quantity that may be zero, such as a radius or rim height, goes through
// check_not_negative instead.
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

// Exactly two elements are required, and a bad one is named by its index: a string in second place
// of the spawn gives "player.spawn[1] must be a number".
Vec2 check_pair(const Value& v, const std::string& name) {
  if (!v.json().is_array() || v.json().size() != 2) fail(name + " must be [x, y]");
  return {check_number(Value(v.json()[0]), name + "[0]"), check_number(Value(v.json()[1]), name + "[1]")};
}

// Camera values that become pixel counts. The horizon row stays within two
// screen heights of the top edge (the sky is scaled to the rows above it);
// the focal length is the pixels per metre at a metre's distance.
constexpr double MAX_HORIZON_Y = 1440.0;
// Range texts are used only in messages and are not derived from the limits. When a limit changes,
// its text has to change with it.
constexpr const char* HORIZON_Y_RANGE = "[-1440, 1440]";
constexpr double MAX_FOCAL_LENGTH = 10000.0;
constexpr const char* FOCAL_LENGTH_RANGE = "(0, 10000]";

// A camera value the perspective view turns into a pixel count, refused
// outside [low, high] when the level loads rather than cast unchecked later.
void check_within(double d, const std::string& name, const char* range, bool above_low, double low, double high) {
  // `above_low` makes the lower end exclusive. With the calls in validate(), a horizon of exactly
  // -1440 passes, while a focal length has to be above 0 and may be exactly 10000.
  if (!((above_low ? d > low : d >= low) && d <= high)) fail(name + " must be within " + range);
}

// An anchor is a fraction of the picture on each axis, both ends included: [0, 1] passes and [0.5,
// 1.2] is refused.
void check_anchor(const Value& v, const std::string& name) {
  Vec2 a = check_pair(v, name);
  if (a.x < 0 || a.x > 1 || a.y < 0 || a.y > 1) fail(name + " must be within [0, 1]");
}

// The string test has to come first, since get_ref throws for a value of another type.
bool non_blank_string(const Json& v) { return v.is_string() && !platform::is_blank(v.get_ref<const std::string&>()); }

bool null_or_non_blank(const Json& v) { return v.is_null() || non_blank_string(v); }

void check_byte(const Value& v, const std::string& message) {
  const Json& j = v.json();
  // A float is refused even when it is whole, so 48 passes and 48.0 does not.
  if (!(j.is_number_integer() || j.is_number_unsigned())) fail(message);
  // The JSON parser stores a non-negative integer as unsigned and a negative one as signed, so
  // each is compared in its own type. A parsed 300 is refused by the first branch and -1 by the
  // second.
  if (j.is_number_unsigned() ? j.get<std::uint64_t>() > 255 : (j.get<std::int64_t>() < 0 || j.get<std::int64_t>() > 255))
    fail(message);
}

// Gives the numbers one type, so that [0, 0, 90, 60] is kept and later written as floats. The
// elements must already be checked as numbers, because get<double>() throws on anything else.
Json to_floats(const Json& values) {
  Json out = Json::array();
  for (const auto& v : values) out.push_back(v.get<double>());
  return out;
}

// The artwork must be one of the catalogue's names; the message names the
// object and lists them, so a misspelling is mended without the guide.
template <class Catalogue>
void check_artwork(const LevelObject& o, const Value& artwork, const char* kind, const Catalogue& artworks) {
  // A value that is not a string has to be ruled out before str(), which would throw a
  // logic_error. The message below also uses the object's id, so validate_common must have
  // accepted the object first.
  if (artwork.json().is_string() && artworks.count(artwork.str())) return;
  std::vector<std::string> names;
  for (const auto& [name, path] : artworks) names.push_back(name);
  fail("Unknown " + std::string(kind) + " artwork: " + value_text(artwork.json()) + " (object " + o.id.str() +
       "; allowed: " + platform::join(names, ", ") + ")");
}

// The required keys a record lacks and the keys it has beyond the required
// and optional ones, for messages; empty when the key set is right.
std::string key_set_difference(const Json& object, const std::set<std::string>& required,
                               const std::set<std::string>& optional = {}) {
  // Missing keys come before unknown ones, each group sorted. A hill outline holding only
  // front_width and a stray "depth" gives "missing back_height, back_radius; unknown depth".
  std::vector<std::string> parts, missing;
  for (const auto& key : required)
    if (!object.contains(key)) missing.push_back(key);
  if (!missing.empty()) parts.push_back("missing " + platform::join(missing, ", "));
  std::set<std::string> allowed = required;
  allowed.insert(optional.begin(), optional.end());
  const auto unknown = sorted_unknown_keys(object, allowed);
  if (!unknown.empty()) parts.push_back("unknown " + platform::join(unknown, ", "));
  return platform::join(parts, "; ");
}

// A walkable crater's ground is shaped between its rings, so each must lie
// inside the next; the message names the crater and both rings. A walled
// crater blocks by its picture's outline and never shapes ground.
void check_rings_nest(const CraterObject& o) {
  // Reads the rings without testing them, so validate_crater calls it last, once the keys, numbers
  // and radii are known to be good.
  if (o.blocking()) return;
  const Json& rings = o.rings.json();
  // Offsets matter as well as radii: an inner ring with dx 5 and rx 10 reaches x = 15 and so
  // leaves a rim with dx 0 and rx 12, although its radius is the smaller one.
  auto ellipse = [&](const char* key) {
    const Json& r = rings.at(key);
    return Ellipse(r.at("dx").get<double>(), r.at("dy").get<double>(), r.at("rx").get<double>(),
                   r.at("ry").get<double>());
  };
  // Two pairs are enough, for an inner ring inside the rim is also inside whatever encloses the
  // rim.
  const std::pair<const char*, const char*> pairs[] = {{"inner", "rim"}, {"rim", "outer"}};
  for (const auto& [small, large] : pairs)
    if (!enclosed(ellipse(small), ellipse(large)))
      fail(o.id.str() + "." + small + " must lie inside " + o.id.str() + "." + large +
           " with a small gap: crater rings must nest (inner inside rim, rim inside outer)");
}

// Only the centre is held to the playable bounds; the radius may reach past them, and may be zero.
// The bounds must have been checked before this runs.
void validate_navigation_point(const NavigationPoint& point, const BoundsSettings& bounds) {
  Vec2 p = check_pair(point.position, "navigation point position");
  check_not_negative(point.radius, "navigation point radius");
  if (!bounds.contains(p.x, p.y)) fail("Navigation point is outside playable bounds");
}

// The entry the object's reward grants must fit a saved journal, defaults
// included: a long label becomes the title when the reward gives none.
void check_reward_entry(const LevelObject& o) {
  const std::string& id = o.id.str();
  const auto reward = read_journal_reward(o.dialogue_journal.json(), id);
  if (!reward) return;
  // The finished entry is measured and not the reward as written, because defaults and the id
  // prefix add length: an object id that fits the limit by itself can exceed it once the prefix is
  // put in front.
  const JournalRewardEntry entry = reward_entry(*reward, id, o.label.str());
  const std::pair<const char*, const std::string*> fields[] = {{"id", &entry.id},
                                                               {"category", &entry.category},
                                                               {"title", &entry.title},
                                                               {"status", &entry.status},
                                                               {"text", &entry.text}};
  // Length is counted in characters and not bytes, so Cyrillic text, at two bytes a letter in
  // UTF-8, gets the same allowance as Latin text.
  for (const auto& [key, value] : fields)
    if (platform::utf8_length(*value) > JOURNAL_TEXT_LIMIT)
      fail(id + ".dialogue_journal gives a journal " + key + " longer than " + std::to_string(JOURNAL_TEXT_LIMIT) +
           " characters");
}

// Must pass before an object's own validator runs: those validators call id.str() straight away
// and use the id in their messages.
void validate_common(const LevelObject& o, const WorldSettings& world) {
  if (!non_blank_string(o.id.json())) fail("Object id must be a non-empty string");
  if (!non_blank_string(o.label.json())) fail("Object label must be a non-empty string");
  const std::string& id = o.id.str();
  if (!null_or_non_blank(o.dialogue_node.json())) fail(id + ".dialogue_node must be a non-empty string or null");
  if (!o.dialogue_once.json().is_boolean()) fail(id + ".dialogue_once must be a boolean");
  if (!o.dialogue_auto.json().is_boolean()) fail(id + ".dialogue_auto must be a boolean");

  // Placed after the id and label checks because the reward's defaults are taken from both.
  check_reward_entry(o);
  // Called for its refusals alone; the parsed effect is discarded here.
  read_dialogue_effect(o.dialogue_effect.json(), id);
  if (!(o.type.json().is_string() && object_kind_of_type(o.type.str())))
    fail("Unsupported object type: " + value_text(o.type.json()));
  // An object is held to the world and not to the smaller playable area, edges included: in a
  // world 100 m wide, x = 100 passes and x = 100.1 fails. The world's size has to be validated
  // beforehand, as num() is used on it directly.
  Vec2 p = check_pair(o.position, id + ".position");
  if (p.x < 0 || p.x > world.width.num() || p.y < 0 || p.y > world.height.num())
    fail(id + " is outside world bounds: position [" + numbers::format_float(p.x) + ", " + numbers::format_float(p.y) +
         "], world " + numbers::format_float(world.width.num()) + " x " + numbers::format_float(world.height.num()) +
         " m");
}

void validate_crater(const CraterObject& o) {
  const std::string& id = o.id.str();
  check_positive(o.size, id + ".size");
  check_artwork(o, o.artwork, "crater", asset_paths::catalogue().CRATER_ARTWORKS);
  check_anchor(o.anchor, id + ".anchor");
  // A crater may give some, all or none of the outline keys, whereas validate_hill demands three
  // of them.
  const Json& hc = o.hill_collision.json();
  if (!hc.is_object()) fail(id + ".hill_collision must be a dictionary");
  if (const auto unknown = sorted_unknown_keys(hc, {"back_height", "back_radius", "front_width", "front_depth_gain"});
      !unknown.empty())
    fail(id + ".hill_collision contains unknown fields: " + platform::join(unknown, ", "));
  for (auto it = hc.begin(); it != hc.end(); ++it) {
    const std::string name = id + ".hill_collision." + it.key();
    if (it.value().is_boolean()) fail(name + " must be a number");
    // The depth gain may be zero; the heights, radius and width have to be above it.
    if (it.key() == "front_depth_gain")
      check_not_negative(Value(it.value()), name);
    else
      check_positive(Value(it.value()), name);
  }
  check_not_negative(o.rim_height, id + ".rim_height");
  check_not_negative(o.bowl_depth, id + ".bowl_depth");
  const Json& rings = o.rings.json();
  // Nothing when `j` holds exactly `keys`, else what to add to the message.
  auto key_fault = [](const Json& j, const std::set<std::string>& keys) -> std::optional<std::string> {
    // There are three outcomes: nullopt when the keys are right, an empty string when the value is
    // no object and there are no keys to name, and otherwise a detail such as " (missing rim;
    // unknown rims)". The callers therefore test whether a fault is present, not whether its text
    // is empty.
    if (!j.is_object()) return std::string();
    const std::string wrong = key_set_difference(j, keys);
    if (wrong.empty()) return std::nullopt;
    return " (" + wrong + ")";
  };
  // The ring names are confirmed before the loop below fetches each ring with at(), which would
  // throw the JSON library's own error for an absent one.
  if (const auto fault = key_fault(rings, {"inner", "rim", "outer"}))
    fail(id + " must define inner, rim and outer rings" + *fault);
  for (const char* ring : {"inner", "rim", "outer"}) {
    const Json& r = rings.at(ring);
    const std::string prefix = id + "." + ring;
    if (const auto fault = key_fault(r, {"dx", "dy", "rx", "ry"})) fail(prefix + " must define dx, dy, rx and ry" + *fault);
    // All four values must be finite numbers, but only the radii have to be positive; dx and dy
    // shift a ring's centre and may be zero or negative.
    for (const char* key : {"dx", "dy", "rx", "ry"}) check_number(Value(r.at(key)), prefix + "." + key);
    for (const char* key : {"rx", "ry"}) check_positive(Value(r.at(key)), prefix + "." + key);
  }
  check_rings_nest(o);
}

void validate_beacon(const BeaconObject& o) {
  const std::string& id = o.id.str();
  if (!o.state.json().is_string() || !parse_beacon_state(o.state.str())) fail(id + ".state must be on or off");
  const double size = check_positive(o.size, id + ".size");
  const double radius = check_positive(o.collision_radius, id + ".collision_radius");
  // Equality is allowed: with a size of 3, a collision radius of 3 passes and 3.1 is refused.
  if (radius > size) fail(id + ".collision_radius cannot exceed visual size");
  check_pair(o.collision_offset, id + ".collision_offset");
}

void validate_base(const BaseObject& o) {
  const std::string& id = o.id.str();
  check_artwork(o, o.artwork, "base", asset_paths::catalogue().BASE_ARTWORKS);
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
  check_artwork(o, o.artwork, "fissure", asset_paths::catalogue().FISSURE_ARTWORKS);
  // Width and height are tested here and not through check_pair, so that the message speaks of
  // them instead of x and y, and so that zero and negative sizes are refused.
  const Json& size = o.size.json();
  if (!size.is_array() || size.size() != 2) fail(id + ".size must be [width, height]");
  check_positive(Value(size[0]), id + ".size[0]");
  check_positive(Value(size[1]), id + ".size[1]");
  // Any finite angle will do, including negative ones and those beyond a full turn.
  check_number(o.rotation_degrees, id + ".rotation_degrees");
}

void validate_rock(const RockObject& o) {
  const std::string& id = o.id.str();
  // The validator is chosen by the record's kind(), while the type text is a separate value that
  // to_dict writes out. Records made by read_object agree by construction; this catches one whose
  // text was set to something else.
  if (object_kind_of_type(o.type.str()) != ObjectKind::Rock) fail("Unsupported rock type: " + o.type.str());
  check_positive(o.size, id + ".size");
  check_anchor(o.anchor, id + ".anchor");
  check_not_negative(o.lift_pixels, id + ".lift_pixels");
}

void validate_hill(const HillObject& o) {
  const std::string& id = o.id.str();
  if (object_kind_of_type(o.type.str()) != ObjectKind::Hill) fail("Unsupported hill type: " + o.type.str());
  check_positive(o.size, id + ".size");
  check_anchor(o.anchor, id + ".anchor");
  const Json& hc = o.hill_collision.json();
  // One message serves both a value that is no object and a wrong key set; the second case adds
  // which keys are missing or unknown.
  const std::string key_set_message =
      id + ".hill_collision must define front_width, back_radius and back_height; front_depth_gain is optional";
  if (!hc.is_object()) fail(key_set_message);
  if (const std::string wrong =
          key_set_difference(hc, {"front_width", "back_radius", "back_height"}, {"front_depth_gain"});
      !wrong.empty())
    fail(key_set_message + " (" + wrong + ")");
  // The key set was confirmed above, so at() cannot miss. The optional gain needs its own
  // contains() test below, and unlike these three it may be zero.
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

// Stops at the first fault, so the order decides which message is seen, and later steps lean on
// earlier ones. It is not const because it turns the bounds into floats; if a later check throws,
// that change has already been made.
void Level::validate() {
  if (!non_blank_string(id.json())) fail("Level id must be a non-empty string");
  if (!non_blank_string(name.json())) fail("Level name must be a non-empty string");

  // The sizes are kept for the bounds and radio checks further down, and validate_common reads the
  // same values again for each object.
  const double world_width = check_positive(world.width, "world.width");
  const double world_height = check_positive(world.height, "world.height");
  check_number(world.ground_z, "world.ground_z");

  check_positive(camera.height, "camera.height");
  // The horizon may be zero or negative, that is, at or above the top edge, so it is only
  // range-checked, whereas the focal length must be positive as well.
  check_within(check_number(camera.horizon_y, "camera.horizon_y"), "camera.horizon_y", HORIZON_Y_RANGE, false,
               -MAX_HORIZON_Y, MAX_HORIZON_Y);
  check_within(check_positive(camera.focal_length, "camera.focal_length"), "camera.focal_length", FOCAL_LENGTH_RANGE,
               true, 0.0, MAX_FOCAL_LENGTH);
  check_positive(camera.follow_distance, "camera.follow_distance");
  check_positive(camera.near_distance, "camera.near_distance");

  const Json& playable = bounds.playable.json();
  if (!playable.is_array() || playable.size() != 4) fail("bounds.playable must contain four values");
  for (const auto& v : playable) check_number(Value(v), "bounds value");
  // `playable` refers to the very value replaced here; to_floats finishes a separate array before
  // the assignment. The edge comparisons that follow work on the converted numbers.
  bounds.playable = Value(to_floats(playable));
  // The area may touch the world's edges but must have some width: in a world 100 m wide, 0 to 100
  // passes, while 40 to 40 and 50 to 120 are refused. The vertical test works the same way.
  if (!(0 <= bounds.left() && bounds.left() < bounds.right() && bounds.right() <= world_width))
    fail("Invalid horizontal playable bounds");
  if (!(0 <= bounds.top() && bounds.top() < bounds.bottom() && bounds.bottom() <= world_height))
    fail("Invalid vertical playable bounds");
  if (!(bounds.collision.json() == "clamp_player_circle_inside_playable_bounds" || bounds.collision.json() == "none"))
    fail("Unsupported bounds collision mode");
  const Json& zone = bounds.service_zone.json();
  // A null zone is accepted and stays null; a given one has its four values turned into floats
  // like the playable bounds.
  if (!zone.is_null()) {
    if (!zone.is_array() || zone.size() != 4) fail("bounds.service_zone must contain four values");
    for (const auto& v : zone) check_number(Value(v), "service zone value");
    bounds.service_zone = Value(to_floats(zone));
  }

  // These points and the spawn are tested with bounds.contains, so they come after the bounds have
  // been found sound.
  validate_navigation_point(player.navigation_fix, bounds);
  validate_navigation_point(player.return_to_base, bounds);
  Vec2 spawn = check_pair(player.spawn, "player.spawn");
  if (!bounds.contains(spawn.x, spawn.y)) fail("player.spawn is outside playable bounds");

  if (fall.mode.json() != "short_fade_and_respawn") fail("Unsupported fall response mode");
  check_positive(fall.fade_seconds, "fall.fade_seconds");
  // Whole numbers from 0 to 255 because these thresholds are on the scale of an 8-bit colour or
  // alpha channel.
  check_byte(fall.rgb_max, "fall.rgb_max must be an integer from 0 to 255");
  check_byte(fall.alpha_min, "fall.alpha_min must be an integer from 0 to 255");
  check_not_negative(fall.mask_dilation_m, "fall.mask_dilation_m");

  // Ids and labels must be unique within a level. Reward ids may repeat, and the set counts a
  // repeated one once: two objects that grant the same journal id add a single entry towards the
  // limit.
  std::set<std::string> ids, labels, reward_ids;
  for (const auto& object : objects) {
    validate_common(*object, world);
    // validate_common has already read this reward and refused a malformed one, so here it is read
    // only for its final id. Using reward_entry means that an id written with the prefix and the
    // same id without it count as one.
    if (auto reward = read_journal_reward(object->dialogue_journal.json(), object->id.str()))
      reward_ids.insert(reward_entry(*reward, object->id.str(), object->label.str()).id);
    // Each record class is made for its kind alone, so the casts hold.
    switch (object->kind()) {
      case ObjectKind::Crater: validate_crater(static_cast<const CraterObject&>(*object)); break;
      case ObjectKind::Beacon: validate_beacon(static_cast<const BeaconObject&>(*object)); break;
      case ObjectKind::Base: validate_base(static_cast<const BaseObject&>(*object)); break;
      case ObjectKind::Station: validate_station(static_cast<const StationObject&>(*object)); break;
      case ObjectKind::Fissure: validate_fissure(static_cast<const FissureObject&>(*object)); break;
      case ObjectKind::Rock: validate_rock(static_cast<const RockObject&>(*object)); break;
      case ObjectKind::Hill: validate_hill(static_cast<const HillObject&>(*object)); break;
      case ObjectKind::Debris: validate_debris(static_cast<const DebrisObject&>(*object)); break;
      // Receives the common checks only, having no field table or validator of its own.
      case ObjectKind::BlockedCrater: break;
    }
    // insert() reports false in `second` when the id is already in the set. The comparison is
    // exact, so ids that differ in letter case are distinct.
    if (!ids.insert(object->id.str()).second) fail("Duplicate object id: " + object->id.str());
    if (!labels.insert(object->label.str()).second) fail("Duplicate object label: " + object->label.str());
  }
  read_radio_zones(radio.json(), {world_width, world_height});
  // Tested after the loop, since the number of distinct ids is known only once the objects have
  // all been seen.
  if (reward_ids.size() > JOURNAL_ENTRY_LIMIT)
    fail("Dialogue rewards give more than " + std::to_string(JOURNAL_ENTRY_LIMIT) + " journal entries");
}

// ---------------------------------------------------------------- dialogue rewards

std::optional<std::string> JournalReward::title_text() const {
  // The title is held as raw JSON and judged here, so null, an empty string or a value of another
  // type gives nullopt and the object's label takes its place.
  if (title.is_string() && !title.get_ref<const std::string&>().empty()) return title.get<std::string>();
  return std::nullopt;
}

// Supplies the defaults in one place, so the entry that validation measures is built by the same
// rules as the one a caller obtains. The object's id and label stand in for an absent reward id
// and title.
JournalRewardEntry reward_entry(const JournalReward& reward, const std::string& object_id, const std::string& label) {
  std::string id = reward.id.value_or(object_id);
  // Adds the prefix only where it is lacking, so an id that already has it is left alone and
  // passing a finished id through again changes nothing.
  if (!id.starts_with(DIALOGUE_JOURNAL_PREFIX)) id = std::string(DIALOGUE_JOURNAL_PREFIX) + id;
  return {std::move(id), reward.category.value_or("Диалог"), reward.title_text().value_or(label),
          reward.status.value_or("Завершён"), reward.text.value_or("")};
}

std::optional<JournalReward> read_journal_reward(const Json& journal, const std::string& id) {
  if (!journal.is_object()) fail(id + ".dialogue_journal must be an object");
  auto unknown = sorted_unknown_keys(journal, {"id", "text", "title", "status", "category"});
  if (!unknown.empty()) fail(id + ".dialogue_journal contains unknown fields: " + platform::join(unknown, ", "));
  JournalReward reward;
  const std::pair<const char*, std::optional<std::string>*> texts[] = {
      {"id", &reward.id}, {"text", &reward.text}, {"status", &reward.status}, {"category", &reward.category}};
  // An absent key and a null one both leave the optional empty, which later brings in the default.
  // A blank string is refused instead of being taken as a wish for the default.
  for (const auto& [key, target] : texts) {
    if (!journal.contains(key)) continue;
    const Json& text = journal.at(key);
    if (!null_or_non_blank(text)) fail(id + ".dialogue_journal." + key + " must be a non-empty string or null");
    if (text.is_string()) *target = text.get<std::string>();
  }
  // Stored without a check, unlike the other texts; title_text() decides later whether it is
  // usable.
  if (journal.contains("title")) reward.title = journal.at("title");
  // Only {} means no reward. An object such as {"text": null} still grants an entry, made up
  // entirely of defaults.
  if (journal.empty()) return std::nullopt;
  return reward;
}

// Checks the key names and that values are numbers, and leaves absent keys empty. The sign rules
// are in validate_crater and validate_hill, so an outline read by itself may still hold zero or
// negative values.
HillOutline read_hill_outline(const Json& outline, const std::string& id) {
  if (!outline.is_object()) fail(id + ".hill_collision must be a dictionary");
  HillOutline out;
  const std::pair<const char*, std::optional<double> HillOutline::*> keys[] = {
      {"front_width", &HillOutline::front_width},
      {"back_radius", &HillOutline::back_radius},
      {"back_height", &HillOutline::back_height},
      {"front_depth_gain", &HillOutline::front_depth_gain}};
  std::size_t known = 0;
  for (const auto& [key, field] : keys) {
    const auto it = outline.find(key);
    if (it == outline.end()) continue;
    if (!it->is_number()) fail(id + ".hill_collision." + key + " must be a number");
    out.*field = it->get<double>();
    ++known;
  }
  // Object keys are unique, so a count below the object's size proves that some key was not
  // recognised: three keys with one misspelt give known = 2 against a size of 3. The sorted list
  // of names is built only when it is needed for the message.
  if (known != outline.size())
    fail(id + ".hill_collision contains unknown fields: " +
         platform::join(sorted_unknown_keys(outline, {"back_height", "back_radius", "front_width", "front_depth_gain"}),
                        ", "));
  return out;
}

DialogueEffect read_dialogue_effect(const Json& effect, const std::string& id) {
  DialogueEffect out;
  // Null and {} both mean "no effect"; anything else must be an object.
  if (effect.is_null() || (effect.is_object() && effect.empty())) return out;
  if (!effect.is_object()) fail(id + ".dialogue_effect must be an object");
  auto unknown = sorted_unknown_keys(effect, {"beacon_state"});
  if (!unknown.empty()) fail(id + ".dialogue_effect contains unknown fields: " + platform::join(unknown, ", "));
  if (effect.contains("beacon_state")) {
    const Json& state = effect.at("beacon_state");
    if (!state.is_null()) {
      // A value that is no string becomes nullopt, as an unknown word is expected to, and the next
      // line refuses both. A null state never gets here and leaves the effect empty.
      out.beacon_state = state.is_string() ? parse_beacon_state(state.get_ref<const std::string&>()) : std::nullopt;
      if (!out.beacon_state) fail(id + ".dialogue_effect.beacon_state must be on or off");
    }
  }
  return out;
}

// ---------------------------------------------------------------- canonical form

Json LevelObject::to_dict() const {
  Json out = Json::object();
  // The table is picked by the object's kind, so the common keys and the kind's own are both
  // written. A kind without a table makes record_type_of throw a logic_error.
  write_fields(*this, record_type_of(kind()).fields, out);
  return out;
}

bool CraterObject::blocking() const {
  // Compares the JSON values directly, so an artwork that is no string simply gives false where
  // str() would throw.
  return artwork.json() == "crater_test" || artwork.json() == "crater_mini";
}

Json Level::to_dict() const {
  Json out = Json::object();
  // Schema and version are not in the field table, since level_from_dict checks them ahead of it;
  // they are written from the same constants it compares against.
  out["schema"] = LEVEL_SCHEMA;
  out["version"] = LEVEL_VERSION;
  write_fields(*this, level_fields(), out);
  // The table writes every key it lists, so an unset radio would appear as null; it is removed to
  // keep the key out of levels that have none. Other null values are written as they are.
  if (radio.is_null()) out.erase("radio");
  return out;
}

}  // namespace levels
