/*
 * Takes fields out of a persisted JSON section, testing presence, type and range before a value is
 * handed back. A reader either returns a complete value or throws SectionError with the text for
 * the player; it keeps no state and leaves the section unchanged.
 */
#include "progress/section_fields.hpp"

#include <cmath>

#include "platform/text.hpp"

namespace progress {

double read_number(const platform::Json& section, const char* name, double low, double high,
                   const std::string& message) {
  const auto it = section.find(name);
  if (it == section.end() || !it->is_number()) throw SectionError(message);
  const double value = it->get<double>();
  // Both bounds are inclusive: with 0 and 1, the value 1 passes and 1.5 does not. NaN compares
  // false with either bound, so it needs the separate finiteness test.
  if (!std::isfinite(value) || value < low || value > high) throw SectionError(message);
  return value;
}

Vec2 read_point(const platform::Json& value, const std::string& name) {
  if (!value.is_array() || value.size() != 2) throw SectionError(name + ": нужны две координаты");
  Vec2 out;
  // Lets one loop fill x from element 0 and y from element 1 under the same checks.
  double* coordinates[] = {&out.x, &out.y};
  for (std::size_t i = 0; i < 2; ++i) {
    if (!value[i].is_number()) throw SectionError(name + ": координаты должны быть конечными числами");
    *coordinates[i] = value[i].get<double>();
    if (!std::isfinite(*coordinates[i])) throw SectionError(name + ": координаты должны быть конечными числами");
  }
  return out;
}

Vec2 read_point(const platform::Json& section, const char* key, const std::string& name) {
  const auto it = section.find(key);
  // An absent key gets the same message as a value that is not a pair.
  if (it == section.end()) throw SectionError(name + ": нужны две координаты");
  return read_point(*it, name);
}

double read_distance(const platform::Json& section, const char* key, const std::string& name) {
  const auto it = section.find(key);
  if (it == section.end() || !it->is_number()) throw SectionError(name + ": некорректное расстояние");
  const double value = it->get<double>();
  // Zero is accepted, as for a distance that has not yet begun to grow.
  if (!std::isfinite(value) || value < 0.0) throw SectionError(name + ": некорректное расстояние");
  return value;
}

std::vector<std::string> read_string_list(const platform::Json& section, const char* name, std::size_t max_count,
                                          std::size_t max_length, const std::string& message) {
  const auto it = section.find(name);
  // The count is tested before any item is copied, so an overlong list is refused without building
  // it.
  if (it == section.end() || !it->is_array() || it->size() > max_count) throw SectionError(message);
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string()) throw SectionError(message);
    std::string text = item.get<std::string>();
    // Length is counted in code points, so a Cyrillic letter costs one although it takes two bytes
    // in UTF-8.
    if (platform::is_blank(text) || platform::utf8_length(text) > max_length) throw SectionError(message);
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace progress
