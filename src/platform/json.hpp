#pragma once
// JSON reading for files from disk: UTF-8 checked, nesting capped, every
// fault reported with line and column; and writing that refuses what JSON
// cannot hold.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/files.hpp"

namespace platform {

using Json = nlohmann::ordered_json;

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// NaN, Infinity or -Infinity met where a value was expected, or a
// non-finite number given to the writer. JSON has no such constants; the
// error names the one it met, as "NaN", "Infinity" or "-Infinity".
class JsonConstantError : public JsonError {
 public:
  JsonConstantError(std::string constant, const std::string& message)
      : JsonError(message), constant_(std::move(constant)) {}
  const std::string& constant() const { return constant_; }

 private:
  std::string constant_;
};

inline constexpr int MAX_JSON_DEPTH = 256;

// Parses JSON text; `source` names it in error messages. Any fault, a NUL
// byte anywhere included, is a JsonError.
Json parse_json(std::string_view text, const std::string& source, int max_depth = MAX_JSON_DEPTH);

// Reads a UTF-8 JSON file of at most `max_bytes`. A leading byte-order mark
// is skipped when `skip_bom` is set and refused otherwise.
Json load_json_file(const std::filesystem::path& path, bool skip_bom = true, int max_depth = MAX_JSON_DEPTH,
                    std::uintmax_t max_bytes = DEFAULT_MAX_FILE_BYTES);

// JSON text of the value: `indent` spaces per level (a negative indent gives
// one line without spaces), text other than ASCII as it is. A non-finite
// number is a JsonConstantError and text that is not UTF-8 a JsonError: the
// library would quietly write null for the one and fail late on the other.
std::string write_json(const Json& value, int indent);

// Name of a JSON value's type as a player-neutral English word ("object",
// "array", "string", "number", "boolean", "null").
std::string json_type_name(const Json& value);

// A JSON number (integer or float), never a boolean.
inline bool is_json_number(const Json& value) { return value.is_number(); }

}  // namespace platform
