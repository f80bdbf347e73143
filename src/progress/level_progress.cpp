/*
 * Decides whether a progress document may be used with a given level, and whether a saved position
 * is somewhere the player can stand. validate_payload goes from the document's identity through
 * its small fields to the lists, route, journal and delegated sections, and the first fault ends
 * the walk with an exception carrying Russian text. Parsed values serve the checks alone: the
 * caller gets back the same document it passed in. Some steps lean on earlier ones, as the route's
 * end is compared with the tablet estimate read before it. validate_position stands apart and
 * works on the built world.
 */
#include "progress/level_progress.hpp"

#include <cmath>
#include <map>
#include <stdexcept>
#include <vector>

#include "levels/player_beacons.hpp"
#include "platform/text.hpp"

namespace progress {

namespace {

using platform::Json;

// A missing key reads as one shared null, so callers treat absent and null alike with a single
// type check. The reference points into the document or at that null, so it must not outlive the
// document.
const Json& member(const Json& object, const char* key) {
  static const Json NONE;
  const auto it = object.find(key);
  return it == object.end() ? NONE : *it;
}

// The shared field readers raise SectionError; inside a document they are
// progress faults with the same message.
template <class Read>
auto as_progress(Read&& read) {
  try {
    return read();
  } catch (const ProgressError&) {
    // ProgressError is itself a SectionError, so this handler has to come first; it passes the
    // original exception on instead of building a new one from its text.
    throw;
  } catch (const SectionError& e) {
    throw ProgressError(e.what());
  }
}

using ObjectsById = std::map<std::string, const levels::LevelObject*>;

// One list of object ids: strings, no repeats, every one a level object.
std::vector<std::string> read_id_list(const Json& document, const std::string& key, const ObjectsById& objects) {
  const Json& list = member(document, key.c_str());
  // A missing list arrives here as null and is refused, while an empty array passes.
  require(list.is_array(), "Некорректный список: " + key);
  std::vector<std::string> ids;
  for (const Json& item : list) {
    require(item.is_string(), "Некорректный список: " + key);
    ids.push_back(item.get<std::string>());
  }
  std::set<std::string> seen;
  // Repeats are looked for across the whole list before unknown ids, so a list with both faults is
  // reported as having repeats.
  for (const std::string& id : ids) require(seen.insert(id).second, "Повторы в списке: " + key);
  for (const std::string& id : ids) require(objects.count(id) > 0, "Неизвестные объекты в списке: " + key);
  return ids;
}

// The route, ending where the tablet shows the player.
void check_route(const Json& document, Vec2 estimate) {
  const Json& route = member(document, "route_history");
  require(route.is_object(), "Нет истории маршрута");
  const Json& segments = member(route, "segments");
  require(segments.is_array() && !segments.empty(), "Нет истории маршрута");
  std::size_t points = 0;
  Vec2 last;
  for (const Json& segment : segments) {
    require(segment.is_array() && !segment.empty(), "Пустой сегмент маршрута");
    // The segment's size is added and tested before its points are parsed, so an oversized segment
    // costs nothing to refuse. With 199999 points counted, a segment of two makes 200001 and fails
    // here.
    points += segment.size();
    require(points <= MAX_ROUTE_POINTS, "Слишком много точек маршрута");
    // Each point overwrites the previous one, leaving the final point of the final segment. The
    // two emptiness checks above guarantee that at least one point was read.
    for (const Json& point : segment) last = as_progress([&] { return read_point(point, "Точка маршрута"); });
  }
  require(std::hypot(last.x - estimate.x, last.y - estimate.y) <= ROUTE_END_TOLERANCE,
          "Конец маршрута не совпадает с положением на планшете");
}

}  // namespace

void check_journal(const Json& journal, const std::function<bool(const std::string&)>& is_level_object) {
  static const std::set<std::string> KEYS = {"object_id", "category", "title", "status", "text"};
  require(journal.is_array() && journal.size() <= MAX_JOURNAL_ENTRIES, "Некорректный журнал");
  std::set<std::string> seen;
  for (const Json& entry : journal) {
    // Keys of an object are unique, so the right count with every key known means exactly the
    // expected set: a missing field would need an unknown one to make up the count.
    bool exact = entry.is_object() && entry.size() == KEYS.size();
    if (exact)
      for (auto it = entry.begin(); it != entry.end(); ++it) exact = exact && KEYS.count(it.key()) > 0;
    require(exact, "Некорректная запись журнала");
    for (const Json& value : entry)
      require(value.is_string() && platform::utf8_length(value.get_ref<const std::string&>()) <= MAX_JOURNAL_TEXT,
              "Некорректный текст журнала");
    // The checks above have proved that the field exists and holds a string, so this reference can
    // be taken without another test.
    const std::string& id = entry.at("object_id").get_ref<const std::string&>();
    // A dialogue id passes on its prefix alone, without asking is_level_object, but it still
    // counts in the test for repeats below.
    const bool known = id.starts_with(DIALOGUE_JOURNAL_PREFIX) || is_level_object(id);
    require(known && seen.insert(id).second, "Неизвестный или повторный объект журнала");
  }
}

void check_player_beacons(const Json& player_beacons, const std::set<std::string>& level_ids) {
  try {
    // The decoded beacons are dropped: what matters is whether decoding throws, and its message is
    // kept.
    levels::decode_beacons(player_beacons, level_ids);
  } catch (const levels::BeaconError& e) {
    throw SectionError(e.what());
  }
}

const Json& validate_payload(const Json& document, const levels::Level& level, MagneticSources sources,
                             const SectionChecks& checks) {
  // A missing callback is the caller's mistake, not a bad save. The plain invalid_argument is not
  // a SectionError, so handlers for save faults do not take it for one.
  if (!checks.manual_map || !checks.player_beacons)
    throw std::invalid_argument("validate_payload needs the manual map and player beacon checks");

  require(document.is_object(), "Некорректный документ прогресса");
  const Json& schema = member(document, "schema");
  const Json& version = member(document, "version");
  // The type tests come first in the chain, so a version stored as text is refused and never
  // reaches the integer read.
  require(schema.is_string() && schema.get_ref<const std::string&>() == PROGRESS_SCHEMA &&
              version.is_number_integer() && version.get<std::int64_t>() == PROGRESS_VERSION,
          "Неизвестный формат прогресса");
  // Tested before the fingerprint so that a save from another level is named as such, and not
  // reported as a changed map.
  require(member(document, "level_id") == level.id.json(), "Сохранение относится к другому уровню");
  require(matches_level_fingerprint(member(document, "level_fingerprint"), level, sources),
          "Карта или магнитные источники изменились. Старый прогресс не загружен.");

  // The point is read for its checks and discarded; the estimate below is kept because check_route
  // needs it.
  as_progress([&] { return read_point(document, "player_position", "Положение игрока"); });
  const Json& navigation = member(document, "navigation");
  require(navigation.is_object(), "Нет данных навигации");
  const Vec2 estimate = as_progress([&] { return read_point(navigation, "estimated_position", "Положение на планшете"); });
  as_progress([&] { return read_distance(navigation, "distance_since_fix", "Путь после привязки"); });
  as_progress([&] { return read_distance(navigation, "sensor_distance", "Путь датчика"); });

  require(member(document, "scanner_enabled").is_boolean(), "Некорректное состояние сканера");

  // The map borrows plain pointers from level.objects, which is enough because it lives no longer
  // than this call.
  ObjectsById objects;
  std::set<std::string> level_ids;
  for (const auto& object : level.objects) {
    objects.emplace(object->object_id(), object.get());
    level_ids.insert(object->object_id());
  }
  const std::vector<std::string> debris = read_id_list(document, "collected_debris", objects);
  read_id_list(document, "inspected_objects", objects);
  // The lookup cannot fail: read_id_list has already refused ids that are not in the map.
  for (const std::string& id : debris)
    require(objects.at(id)->kind() == levels::ObjectKind::Debris, "В собранных обломках указан другой тип объекта");

  check_route(document, estimate);
  check_journal(member(document, "journal"), [&](const std::string& id) { return objects.count(id) > 0; });

  const Json& magnetometer = member(document, "magnetometer");
  require(magnetometer.is_object(), "Нет библиотеки магнитометра");
  static const Json NO_SAMPLES = Json::array();
  const Json& samples = member(magnetometer, "samples");
  // Absent or null samples become an empty array, while a value of a wrong type is handed on as it
  // is for the callback to judge.
  as_progress([&] { checks.manual_map(member(document, "manual_map"), samples.is_null() ? NO_SAMPLES : samples); });
  as_progress([&] { checks.player_beacons(member(document, "player_beacons"), level_ids); });
  return document;
}

void validate_position(const levels::LevelWorld& world, Vec2 position, double player_radius,
                       const levels::HazardDiskQuery& hazard) {
  const double r = player_radius;
  if (!std::isfinite(r) || !(r > 0)) throw std::invalid_argument("Invalid player radius");
  // Without a query the last check below is skipped, so a world with fissures would accept a
  // position on one; hence the refusal up front.
  if (!world.fissure_records.empty() && !hazard)
    throw std::invalid_argument("Fissure masks are required to validate a saved position");

  const levels::PlayableBounds& b = world.playable_bounds;
  // The whole disk must fit, edges included: with left 0, right 100 and radius 0.5, x may run from
  // 0.5 to 99.5. Written as conditions that must hold, so a NaN coordinate is refused too.
  require(b.left + r <= position.x && position.x <= b.right - r && b.top + r <= position.y &&
              position.y <= b.bottom - r,
          "Сохранённое положение за границами доступной области");
  for (const auto& obstacle : world.obstacles) {
    // A hill shape takes precedence over a debris shape; an obstacle with neither is a circle
    // around its offset centre. With a player radius of 0.5 and a collision radius of 2, centres
    // 2.4999995 apart still pass, and 2.49 apart do not.
    const auto& shape = obstacle->hill_shape ? obstacle->hill_shape : obstacle->debris_shape;
    const bool inside = shape ? shape->hits_disk(position, r)
                              : distance(position, obstacle->position + obstacle->collision_offset) <
                                    r + obstacle->collision_radius - CONTACT_TOLERANCE;
    require(!inside, "Сохранённое положение внутри препятствия");
  }
  require(!(hazard && hazard(position, r)), "Сохранённое положение на разломе");
}

}  // namespace progress
