/*
 * Turns the campaign state into a JSON record and back, with phases, scenes, flags and endings
 * stored as words rather than numbers. The name tables tie both directions together: a word's
 * position in its table is the value of its enumerator, so writing indexes the table and reading
 * searches it. Reading fills a fresh state field by field and throws SectionError at the first bad
 * one, so a caller gets a complete state or none. Writing checks nothing and relies on the state
 * already keeping the rules that reading enforces.
 */
#include "campaign/campaign_state.hpp"

#include <algorithm>
#include <cstdint>
#include <set>

#include "progress/section_fields.hpp"

namespace campaign {

namespace {

using platform::Json;
using progress::SectionError;

// Order matters here and in the two tables below, because enumerators are cast straight to
// positions and back. Changing a word makes records that hold the old one unreadable.
constexpr std::array<std::string_view, 4> PHASE_NAMES = {"base", "active", "evening", "ended"};
constexpr std::array<std::string_view, 8> SCENE_NAMES = {"",      "morning", "evening", "ice1",
                                                         "metal", "beacon2", "record1", "record2"};
constexpr std::array<std::string_view, 3> ENDING_NAMES = {"", "earth", "stay"};

// The twelve fields; the last three may be missing from older saves.
constexpr std::array<std::string_view, 12> FIELDS = {"day",           "phase",           "flags",       "morning_done",
                                                     "evening_index", "pending",         "batteries",   "oxygen_stock",
                                                     "ending",        "story_variables", "ice_beacons", "pending_ice"};
// from_data demands every other name in FIELDS and refuses keys outside it, so a newly saved field
// belongs in FIELDS, and here too if records without it must still load.
constexpr std::array<std::string_view, 3> OPTIONAL_FIELDS = {"story_variables", "ice_beacons", "pending_ice"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// An index into `names` for a saved text; -1 for anything else.
template <std::size_t N>
int index_of(const Json& value, const std::array<std::string_view, N>& names) {
  // The type test comes first because get_ref throws the JSON library's own error on a non-string;
  // -1 lets the caller raise its own message.
  if (!value.is_string()) return -1;
  const auto& text = value.get_ref<const std::string&>();
  const auto it = std::find(names.begin(), names.end(), text);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// A JSON integer within [low, high]. Booleans are a type of their own in the
// document, and 2.0 is not an integer: the record is written with integers.
bool read_int(const Json& value, int low, int high, int& out) {
  // Unsigned values also count as integers for the library, so they are taken first: read as
  // signed, 18446744073709551615 would become -1. `high` must not be negative, or its cast would
  // become a huge bound.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    // A low of zero or less needs no test, and casting a negative one would refuse nearly
    // everything. For a day, 1 to 4, both 0 and 5 fail and `out` keeps its old value.
    if (v > static_cast<std::uint64_t>(high) || (low > 0 && v < static_cast<std::uint64_t>(low))) return false;
    out = static_cast<int>(v);
    return true;
  }
  if (!value.is_number_integer()) return false;
  const auto v = value.get<std::int64_t>();
  if (v < low || v > high) return false;
  out = static_cast<int>(v);
  return true;
}

void require(bool ok, const char* message) {
  if (!ok) throw SectionError(message);
}

}  // namespace

std::string_view flag_name(StoryFlag flag) { return FLAGS[static_cast<std::size_t>(flag)]; }

std::optional<StoryFlag> parse_flag(std::string_view name) {
  const auto it = std::find(FLAGS.begin(), FLAGS.end(), name);
  if (it == FLAGS.end()) return std::nullopt;
  return static_cast<StoryFlag>(it - FLAGS.begin());
}

std::string_view phase_name(Phase phase) { return PHASE_NAMES[static_cast<std::size_t>(phase)]; }
std::string_view scene_name(Scene scene) { return SCENE_NAMES[static_cast<std::size_t>(scene)]; }
std::string_view ending_name(Ending ending) { return ENDING_NAMES[static_cast<std::size_t>(ending)]; }

bool CampaignState::has_flag(StoryFlag flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// Adding a held flag changes nothing, which keeps the list free of the repeats that from_data
// refuses.
void CampaignState::add_flag(StoryFlag flag) {
  if (!has_flag(flag)) flags.push_back(flag);
}

Json CampaignState::to_data() const {
  Json out = Json::object();
  out["day"] = day;
  out["phase"] = std::string(phase_name(phase));
  // Created before the loop so that a state without flags is written as an empty array; a null
  // would be refused on loading.
  out["flags"] = Json::array();
  for (const StoryFlag flag : flags) out["flags"].push_back(std::string(flag_name(flag)));
  out["morning_done"] = morning_done;
  out["evening_index"] = evening_index;
  out["pending"] = std::string(scene_name(pending));
  out["batteries"] = batteries;
  out["oxygen_stock"] = oxygen_stock;
  out["ending"] = std::string(ending_name(ending));
  out["story_variables"] = dialogue::variables_to_json(story_variables);
  out["ice_beacons"] = ice_beacons;
  out["pending_ice"] = pending_ice;
  return out;
}

// A null pointer or a JSON null gives a default state, not an error. `ice_beacons_saved` tells a
// record without the list from one whose list is empty.
CampaignState CampaignState::from_data(const Json* data, bool* ice_beacons_saved) {
  CampaignState out;
  if (ice_beacons_saved) *ice_beacons_saved = false;
  if (!data || data->is_null()) return out;

  bool shape_ok = data->is_object();
  if (shape_ok) {
    for (const auto& [key, value] : data->items()) shape_ok = shape_ok && contains(FIELDS, key);
    for (const auto field : FIELDS)
      if (!contains(OPTIONAL_FIELDS, field)) shape_ok = shape_ok && data->contains(field);
  }
  // Must precede the lookups below: indexing a const JSON object with a missing key is undefined.
  require(shape_ok, "Некорректное сохранение смены.");
  const Json& d = *data;

  require(read_int(d["day"], 1, 4, out.day), "Некорректный день.");

  const int phase = index_of(d["phase"], PHASE_NAMES);
  require(phase >= 0, "Некорректная фаза смены.");
  out.phase = static_cast<Phase>(phase);

  const Json& flags = d["flags"];
  require(flags.is_array(), "Некорректные задачи смены.");
  for (const auto& flag : flags) {
    const auto parsed = flag.is_string() ? parse_flag(flag.get_ref<const std::string&>()) : std::nullopt;
    // A repeated flag is refused, not skipped: the second of two equal names finds the first
    // already in `out`.
    require(parsed && !out.has_flag(*parsed), "Некорректные задачи смены.");
    out.flags.push_back(*parsed);
  }

  require(d["morning_done"].is_boolean() && read_int(d["evening_index"], 0, 2, out.evening_index),
          "Некорректное состояние разговоров.");
  out.morning_done = d["morning_done"].get<bool>();

  const int scene = index_of(d["pending"], SCENE_NAMES);
  require(scene >= 0, "Некорректная сцена смены.");
  out.pending = static_cast<Scene>(scene);

  require(read_int(d["batteries"], 0, MAX_BATTERIES, out.batteries), "Некорректный запас батарей.");
  out.oxygen_stock = progress::read_number(d, "oxygen_stock", 0.0, MAX_OXYGEN_STOCK, "Некорректный запас кислорода.");

  const int ending = index_of(d["ending"], ENDING_NAMES);
  require(ending >= 0, "Некорректная концовка.");
  out.ending = static_cast<Ending>(ending);

  if (const auto it = d.find("ice_beacons"); it != d.end()) {
    require(it->is_array() && it->size() <= MAX_ICE_BEACONS, "Некорректные маяки у льда.");
    for (const auto& id : *it) {
      // The order of the tests guards get_ref, which needs a string. Each id is compared with
      // those accepted before it, so a repeat fails.
      require(id.is_string() && !id.get_ref<const std::string&>().empty() &&
                  std::find(out.ice_beacons.begin(), out.ice_beacons.end(), id.get_ref<const std::string&>()) ==
                      out.ice_beacons.end(),
              "Некорректные маяки у льда.");
      out.ice_beacons.push_back(id.get<std::string>());
    }
    if (ice_beacons_saved) *ice_beacons_saved = true;
  }

  if (const auto it = d.find("pending_ice"); it != d.end()) {
    require(it->is_string(), "Некорректный выбранный кратер.");
    out.pending_ice = it->get<std::string>();
  }

  if (const auto it = d.find("story_variables"); it != d.end()) {
    try {
      out.story_variables = dialogue::validate_variables(*it);
    } catch (const dialogue::YarnError&) {
      // Translated so that bad story variables reach the caller as the same error type as any
      // other refused field.
      throw SectionError(dialogue::VARIABLES_MESSAGE);
    }
  }
  return out;
}

}  // namespace campaign
