#include "platform/json.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/files.hpp"
#include "platform/text.hpp"

namespace platform {

namespace {

// Line and column (both from 1) of the byte at `offset`. Columns count
// characters, not bytes, as a text editor shows them.
std::string place_of(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      ++line;
      column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

[[noreturn]] void fail_at(std::string_view text, std::size_t offset, const std::string& source, const std::string& why) {
  throw JsonError("Invalid JSON in " + source + " at " + place_of(text, offset) + ": " + why);
}

// The library's message without its "[json.exception...]" tag and without
// its own "parse error at line L, column C: " lead-in; we place it ourselves.
std::string plain_message(const nlohmann::detail::exception& e) {
  if (e.id == 406) return "number out of range";
  std::string what = e.what();
  if (auto tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
  if (what.rfind("parse error", 0) == 0) {
    if (auto colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
  }
  return what;
}

// One pass over the text before the library sees it: a NUL would end the
// library's input early and hide what follows, and checking nesting here
// keeps parsing linear (the parser's callback costs a call per value).
void check_structure(std::string_view text, const std::string& source, int max_depth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\0') fail_at(text, i, source, "NUL byte");
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    switch (c) {
      case '"': in_string = true; break;
      case '[':
      case '{':
        if (++depth > max_depth)
          throw JsonError("JSON nesting deeper than " + std::to_string(max_depth) + " levels in " + source);
        break;
      case ']':
      case '}':
        // A stray closer is the parser's to report, with its place.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
}

// The constant a failed value begins with, or nothing. The parser stops at
// the first letter of NaN and Infinity, or at the letter after a minus.
std::optional<std::string> constant_at(std::string_view text, std::size_t offset) {
  const std::string_view rest = text.substr(std::min(offset, text.size()));
  const bool minus = offset > 0 && text[offset - 1] == '-';
  if (rest.starts_with("Infinity")) return minus ? "-Infinity" : "Infinity";
  if (rest.starts_with("NaN") && !minus) return "NaN";
  return std::nullopt;
}

// What a hand-written file most often gets wrong at `offset`, said plainly:
// editors and other formats allow comments and a comma before a closing
// bracket, JSON does not.
std::string hint_at(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return {};
  const std::string_view rest = text.substr(offset);
  if (rest.starts_with("//") || rest.starts_with("/*")) return "; comments are not allowed in JSON";
  if (rest[0] != '}' && rest[0] != ']') return {};
  std::size_t i = offset;
  while (i > 0 && std::string_view(" \t\r\n").find(text[i - 1]) != std::string_view::npos) --i;
  if (i > 0 && text[i - 1] == ',')
    return std::string("; a trailing comma before '") + rest[0] + "' is not allowed in JSON";
  return {};
}

// The library's own tree builder, but every failure it is told of becomes a
// JsonError placed by line and column; the library reports some failures
// (a number out of range) without any place.
class PlacingBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  PlacingBuilder(Json& root, std::string_view text, const std::string& source)
      : json_sax_dom_parser(root, true), text_(text), source_(source) {}

  bool parse_error(std::size_t position, const std::string& last_token, const nlohmann::detail::exception& e) {
    // `position` counts the bytes read, the offending one included; a
    // number is read whole before it is found out of range.
    std::size_t offset = position > 0 ? position - 1 : 0;
    if (e.id == 406 && position >= last_token.size()) offset = position - last_token.size();
    // Only where a value belongs: "{NaN: 1}" is a bad key, not a bad number.
    const std::string why = plain_message(e);
    if (why.find("while parsing value") != std::string::npos) {
      if (auto constant = constant_at(text_, offset)) {
        throw JsonConstantError(*constant, "Invalid JSON in " + source_ + " at " + place_of(text_, offset) +
                                               ": the constant " + *constant + " is not a JSON number");
      }
    }
    fail_at(text_, offset, source_, why + hint_at(text_, offset));
  }

 private:
  std::string_view text_;
  const std::string& source_;
};

}  // namespace

Json parse_json(std::string_view text, const std::string& source, int max_depth) {
  check_structure(text, source, max_depth);
  Json result;
  PlacingBuilder builder(result, text, source);
  try {
    Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, /*strict=*/true,
                    /*ignore_comments=*/false);
  } catch (const Json::exception& e) {
    // Failures all come through parse_error above; this keeps any other the
    // library may raise from leaving as its own type.
    throw JsonError("Invalid JSON in " + source + ": " + plain_message(e));
  }
  return result;
}

Json load_json_file(const std::filesystem::path& path, bool skip_bom, int max_depth, std::uintmax_t max_bytes) {
  std::string text = read_file(path, max_bytes);
  static constexpr std::string_view BOM = "\xEF\xBB\xBF";
  if (std::string_view(text).substr(0, 3) == BOM) {
    if (!skip_bom) throw JsonError("Byte-order mark is not allowed in " + path.string());
    text.erase(0, 3);
  }
  if (auto bad = find_invalid_utf8(text))
    throw JsonError("File is not valid UTF-8: " + path.string() + " (byte " + std::to_string(*bad) + ")");
  return parse_json(text, path.string(), max_depth);
}

std::string write_json(const Json& value, int indent) {
  std::function<void(const Json&)> check = [&](const Json& x) {
    if (x.is_number_float()) {
      const double d = x.get<double>();
      if (!std::isfinite(d)) {
        const std::string constant = std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity";
        throw JsonConstantError(constant, "The number " + constant + " cannot be written as JSON");
      }
    } else if (x.is_structured()) {
      for (const auto& child : x) check(child);
    }
  };
  check(value);
  try {
    return value.dump(indent, ' ', /*ensure_ascii=*/false, Json::error_handler_t::strict);
  } catch (const Json::exception& e) {
    throw JsonError("Cannot write JSON: " + plain_message(e));
  }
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
