#pragma once
// Diagnostic records in captured output: a line that starts with a bracketed
// tag followed by one JSON object.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace test_support {

// The JSON object on the first line that starts with `tag`; throws when no
// line does, and platform::JsonError when the rest of the line is not JSON.
inline platform::Json logged_record(const std::string& log, const std::string& tag) {
  const std::string prefix = tag + " ";
  for (std::size_t start = 0; start < log.size();) {
    std::size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    if (log.compare(start, prefix.size(), prefix) == 0) {
      const std::size_t body = start + prefix.size();
      platform::Json record = platform::parse_json(log.substr(body, end - body), tag);
      if (!record.is_object()) throw std::runtime_error(tag + " is not followed by a JSON object");
      return record;
    }
    start = end + 1;
  }
  throw std::runtime_error("No line starts with " + tag);
}

// The keys of a JSON object in the order they were written.
inline std::vector<std::string> record_keys(const platform::Json& record) {
  std::vector<std::string> keys;
  for (const auto& item : record.items()) keys.push_back(item.key());
  return keys;
}

}  // namespace test_support
