#include "platform/json.hpp"

#include "platform/files.hpp"
#include "platform/text.hpp"

namespace platform {

namespace {

std::string clean_parse_message(const std::string& what) {
  // nlohmann prefixes "[json.exception.parse_error.101] parse error at ..."
  auto pos = what.find("] ");
  return pos == std::string::npos ? what : what.substr(pos + 2);
}

}  // namespace

Json parse_json(std::string_view text, const std::string& source, int max_depth) {
  bool too_deep = false;
  Json::parser_callback_t guard = [&](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= max_depth) {
      too_deep = true;
      throw JsonError("JSON nesting deeper than " + std::to_string(max_depth) + " levels in " + source);
    }
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), guard, true, false);
  } catch (const Json::parse_error& e) {
    throw JsonError("Invalid JSON in " + source + ": " + clean_parse_message(e.what()));
  }
}

Json load_json_file(const std::filesystem::path& path, bool skip_bom, int max_depth) {
  std::string text = read_file(path);
  static constexpr std::string_view BOM = "\xEF\xBB\xBF";
  if (std::string_view(text).substr(0, 3) == BOM) {
    if (!skip_bom) throw JsonError("Byte-order mark is not allowed in " + path.string());
    text.erase(0, 3);
  }
  if (auto bad = find_invalid_utf8(text))
    throw JsonError("File is not valid UTF-8: " + path.string() + " (byte " + std::to_string(*bad) + ")");
  return parse_json(text, path.string(), max_depth);
}

std::string json_type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: return "object";
    case Json::value_t::array: return "array";
    case Json::value_t::string: return "string";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::null: return "null";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "number";
    default: return "value";
  }
}

}  // namespace platform
