#pragma once
// Reading persisted sections: every field is checked before anything is
// taken from it, with the player-facing message the section gives for it.

#include <stdexcept>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "platform/json.hpp"

namespace progress {

// A persisted section that cannot be taken as it is; the message is shown to
// the player.
class SectionError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A finite number within [low, high]; a JSON boolean is not a number,
// whatever the library would convert it to. Raises SectionError(message).
double read_number(const platform::Json& section, const char* name, double low, double high,
                   const std::string& message);

// A point [x, y] of two finite numbers, refused as "{name}: нужны две
// координаты" or "{name}: координаты должны быть конечными числами".
Vec2 read_point(const platform::Json& value, const std::string& name);
Vec2 read_point(const platform::Json& section, const char* key, const std::string& name);

// A finite number ≥ 0, refused as "{name}: некорректное расстояние".
double read_distance(const platform::Json& section, const char* key, const std::string& name);

// An array of non-blank strings, each at most `max_length` code points and at
// most `max_count` of them. Raises SectionError(message).
std::vector<std::string> read_string_list(const platform::Json& section, const char* name, std::size_t max_count,
                                          std::size_t max_length, const std::string& message);

}  // namespace progress
