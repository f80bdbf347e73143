#include "progress/section_fields.hpp"

#include <cmath>

#include "platform/text.hpp"

namespace progress {

double read_number(const platform::Json& section, const char* name, double low, double high,
                   const std::string& message) {
  const auto it = section.find(name);
  if (it == section.end() || !it->is_number()) throw SectionError(message);
  const double value = it->get<double>();
  if (!std::isfinite(value) || value < low || value > high) throw SectionError(message);
  return value;
}

std::vector<std::string> read_string_list(const platform::Json& section, const char* name, std::size_t max_count,
                                          std::size_t max_length, const std::string& message) {
  const auto it = section.find(name);
  if (it == section.end() || !it->is_array() || it->size() > max_count) throw SectionError(message);
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string()) throw SectionError(message);
    std::string text = item.get<std::string>();
    if (platform::is_blank(text) || platform::utf8_length(text) > max_length) throw SectionError(message);
    out.push_back(std::move(text));
  }
  return out;
}

}  // namespace progress
