/*
 * Keeps a list of marks on a chart, saves and restores it as JSON, and converts positions between
 * chart fractions and world metres. Marks placed by hand and marks read from a save go through the
 * same checks, and failures are thrown as SectionError. A map starts without bounds, and its marks
 * then belong to the older chart; bind converts them once through the legacy projection and from
 * then on works from the stored bounds. The projection functions at the end derive both charts
 * from the level's playable bounds and its base.
 */
#include "instruments/manual_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/text.hpp"
#include "progress/section_fields.hpp"

namespace instruments {

namespace {

using platform::Json;
using progress::SectionError;

constexpr const char* BAD_BOUNDS = "Некорректные границы ручной карты";
constexpr const char* EMPTY_BOUNDS = "Пустая область ручной карты";
constexpr const char* BAD_MARK = "Некорректная отметка ручной карты";
constexpr const char* BAD_SAMPLE = "Некорректный образец отметки";
constexpr const char* BAD_NAME = "Некорректная подпись отметки";
constexpr const char* BAD_POSITION = "Некорректное положение отметки";
constexpr const char* OFF_MAP = "Отметка вне карты";
constexpr const char* UNKNOWN_FORMAT = "Неизвестный формат ручной карты";
constexpr const char* BAD_SECTION = "Некорректный раздел ручной карты";
constexpr const char* BAD_MARK_LIST = "Некорректный список отметок";
constexpr const char* MISSING_SAMPLE = "Отметка ссылается на отсутствующий образец";

// A JSON number that is finite; booleans are not numbers here.
std::optional<double> finite_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

void check_name(const std::string& name) {
  // A name of exactly MAX_NAME_LENGTH still passes; a blank one does not.
  if (platform::is_blank(name) || platform::utf8_length(name) > ManualMap::MAX_NAME_LENGTH)
    throw SectionError(BAD_NAME);
}

// The edges 0 and 1 count as on the map. With allow_outside the range is waived, but the numbers
// must still be finite.
void check_uv(Vec2 uv, bool allow_outside) {
  if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) throw SectionError(BAD_POSITION);
  if (!allow_outside && (uv.x < 0 || uv.x > 1 || uv.y < 0 || uv.y > 1)) throw SectionError(OFF_MAP);
}

void check_mark(const ManualMark& mark, bool allow_outside) {
  if (mark.sample_id < 1) throw SectionError(BAD_SAMPLE);
  check_name(mark.name);
  check_uv(mark.uv, allow_outside);
}

ManualMark read_mark(const Json& data, bool allow_outside) {
  // Three entries together with the three named keys leave no room for an extra field.
  if (!data.is_object() || data.size() != 3 || !data.contains("uv") || !data.contains("name") ||
      !data.contains("sample_id"))
    throw SectionError(BAD_MARK);
  const Json& id = data["sample_id"];
  // Sample ids are ints; a larger number could name no sample.
  const bool in_range = id.is_number_unsigned() ? id.get<std::uint64_t>() >= 1 && id.get<std::uint64_t>() <= INT32_MAX
                        : id.is_number_integer() ? id.get<std::int64_t>() >= 1 && id.get<std::int64_t>() <= INT32_MAX
                                                 : false;
  if (!in_range) throw SectionError(BAD_SAMPLE);
  ManualMark mark;
  // The range check above guarantees that this cast to int loses nothing.
  mark.sample_id = static_cast<int>(id.get<std::int64_t>());
  if (!data["name"].is_string()) throw SectionError(BAD_NAME);
  mark.name = data["name"].get<std::string>();
  const Json& uv = data["uv"];
  if (!uv.is_array() || uv.size() != 2) throw SectionError(BAD_POSITION);
  const auto u = finite_number(uv[0]), v = finite_number(uv[1]);
  if (!u || !v) throw SectionError(BAD_POSITION);
  mark.uv = {*u, *v};
  check_mark(mark, allow_outside);
  return mark;
}

// Keeps one mark per sample: a later one replaces the earlier and goes last.
void put_mark(std::vector<ManualMark>& marks, ManualMark mark) {
  // Erasing comes first because the comparison still reads mark, which the next line moves away.
  std::erase_if(marks, [&](const ManualMark& m) { return m.sample_id == mark.sample_id; });
  marks.push_back(std::move(mark));
}

}  // namespace

// The pointer leads into marks_, so do not keep it across add_anomaly or bind, which rearrange or
// replace that list. It is null when the sample has no mark.
const ManualMark* ManualMap::mark_of(int sample_id) const {
  for (const auto& mark : marks_)
    if (mark.sample_id == sample_id) return &mark;
  return nullptr;
}

void ManualMap::add_anomaly(int sample_id, const std::string& name, double u, double v) {
  ManualMark mark{sample_id, name, {u, v}};
  // Checking before put_mark means a refused mark leaves the sample's earlier one in place.
  check_mark(mark, false);
  put_mark(marks_, std::move(mark));
}

void ManualMap::bind(const MapBounds& bounds, const LegacyProjection& legacy) {
  const MapBounds target = checked_bounds(bounds);
  // Rebinding to equal bounds changes nothing, so repeated calls add no rounding error to the
  // marks.
  if (bounds_ == target) return;
  // The converted marks gather in a separate list, so an exception midway leaves both the old
  // marks and the old bounds intact.
  std::vector<ManualMark> converted;
  converted.reserve(marks_.size());
  for (ManualMark mark : marks_) {
    // With x bounds 0 to 100, u 0.5 is world x 50; rebinding to 0 to 200 turns it into u 0.25. The
    // legacy projection matters only while no bounds are stored.
    const Vec2 world = bounds_ ? uv_to_world(mark.uv, *bounds_) : old_uv_to_world(mark.uv, legacy);
    mark.uv = world_to_uv(world, target);
    // A world point may fall beyond the new bounds; its mark is kept with u or v outside 0 to 1.
    check_mark(mark, true);
    converted.push_back(std::move(mark));
  }
  marks_ = std::move(converted);
  bounds_ = target;
}

Json ManualMap::to_data() const {
  Json marks = Json::array();
  for (const auto& mark : marks_)
    marks.push_back(Json{{"sample_id", mark.sample_id}, {"name", mark.name}, {"uv", {mark.uv.x, mark.uv.y}}});
  // An unbound map is written as version 1, so that on loading its marks are still taken as old
  // chart coordinates.
  Json data{{"version", bounds_ ? 2 : 1}, {"marks", std::move(marks)}};
  if (bounds_) data["bounds"] = {bounds_->left, bounds_->top, bounds_->right, bounds_->bottom};
  return data;
}

ManualMap ManualMap::from_data(const Json& data, const std::vector<MagnetometerSample>& samples) {
  ManualMap map;
  if (data.is_null()) return map;
  if (!data.is_object() || !data.contains("version") || !data["version"].is_number_integer())
    throw SectionError(UNKNOWN_FORMAT);
  const auto version = data["version"].get<std::int64_t>();
  if (version != 1 && version != 2) throw SectionError(UNKNOWN_FORMAT);
  for (const auto& [key, value] : data.items())
    if (key != "version" && key != "marks" && !(version == 2 && key == "bounds")) throw SectionError(BAD_SECTION);
  if (version == 2 && !data.contains("bounds")) throw SectionError(BAD_SECTION);
  if (!data.contains("marks") || !data["marks"].is_array()) throw SectionError(BAD_MARK_LIST);
  if (version == 2) map.bounds_ = checked_bounds(data["bounds"]);
  for (const Json& item : data["marks"]) {
    // Version 2 accepts marks off the map because bind can produce them; version 1 does not.
    ManualMark mark = read_mark(item, version == 2);
    const bool known = std::any_of(samples.begin(), samples.end(), [&](const MagnetometerSample& s) {
      return s.id == mark.sample_id && s.name == mark.name;
    });
    if (!known) throw SectionError(MISSING_SAMPLE);
    // If a save repeats a sample, its last mark wins.
    put_mark(map.marks_, std::move(mark));
  }
  return map;
}

MapBounds checked_bounds(const Json& bounds) {
  if (!bounds.is_array() || bounds.size() != 4) throw SectionError(BAD_BOUNDS);
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const auto n = finite_number(bounds[i]);
    if (!n) throw SectionError(BAD_BOUNDS);
    v[i] = *n;
  }
  return checked_bounds(MapBounds{v[0], v[1], v[2], v[3]});
}

MapBounds checked_bounds(const MapBounds& b) {
  // This must precede the area check: comparisons with NaN are false, so NaN bounds would pass it.
  for (double v : {b.left, b.top, b.right, b.bottom})
    if (!std::isfinite(v)) throw SectionError(BAD_BOUNDS);
  if (b.right <= b.left || b.bottom <= b.top) throw SectionError(EMPTY_BOUNDS);
  return b;
}

Vec2 base_anchor(const levels::LevelWorld& world) {
  std::optional<Vec2> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (const auto& object : world.objects) {
    if (object->kind != levels::ObjectKind::Base || object->artwork != "base2") continue;
    const double d = distance(object->position, world.spawn);
    // The strict comparison keeps the first of several equally near bases.
    if (d < best_distance) {
      best_distance = d;
      best = object->position;
    }
  }
  return best.value_or(world.spawn);
}

LegacyProjection legacy_projection(const levels::LevelWorld& world) {
  LegacyProjection legacy;
  legacy.anchor = base_anchor(world);
  const auto& pb = world.playable_bounds;
  const MapBounds b = checked_bounds(MapBounds{pb.left, pb.top, pb.right, pb.bottom});
  // The chart is span_x wide and span_x / aspect high, so each side sets a least span: the
  // distance from base to edge divided by the chart fraction on that side. With the base 50 m from
  // the left edge and 100 m from the right, bu of 1/3 gives 50 / (1/3) = 150 and 100 / (2/3) =
  // 150. If the vertical sides need less, the span is 1.04 * 150 = 156.
  const double bu = legacy.base_uv.x, bv = legacy.base_uv.y, a = legacy.aspect;
  const double bx = legacy.anchor.x, by = legacy.anchor.y;
  // The smallest old chart, with 4 % to spare, that kept the base where it
  // was drawn and still covered the playable area.
  legacy.span_x = 1.04 * std::max({(bx - b.left) / bu, (b.right - bx) / (1 - bu), (by - b.top) * a / bv,
                                   (b.bottom - by) * a / (1 - bv), 1.0});
  return legacy;
}

MapProjection map_projection(const levels::LevelWorld& world) {
  const auto& pb = world.playable_bounds;
  return {checked_bounds(MapBounds{pb.left, pb.top, pb.right, pb.bottom}), base_anchor(world),
          ManualMap::GRID_STEP_M};
}

// Needs bounds of non-zero width and height, which checked_bounds ensures. Nothing is clamped, so
// a point outside gives a value below 0 or above 1.
Vec2 world_to_uv(Vec2 p, const MapBounds& b) {
  return {(p.x - b.left) / (b.right - b.left), (p.y - b.top) / (b.bottom - b.top)};
}

Vec2 uv_to_world(Vec2 uv, const MapBounds& b) {
  return {b.left + uv.x * (b.right - b.left), b.top + uv.y * (b.bottom - b.top)};
}

Vec2 old_uv_to_world(Vec2 uv, const LegacyProjection& legacy) {
  const double s = legacy.span_x;
  // Height follows from the aspect: a span of 128 at 64/31 makes the chart 62 m high, so a v 0.5
  // less than the base's lies 31 m from it towards smaller y.
  return {legacy.anchor.x + (uv.x - legacy.base_uv.x) * s, legacy.anchor.y + (uv.y - legacy.base_uv.y) * s / legacy.aspect};
}

Vec2 beacon_uv(Vec2 position, const MapProjection& projection) { return world_to_uv(position, projection.bounds); }

}  // namespace instruments
