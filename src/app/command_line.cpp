#include "app/command_line.hpp"

// The build passes both on this file alone, so a new version recompiles
// one file, not the game.
#ifndef HOLLOWMERE_VERSION
#error "the build defines HOLLOWMERE_VERSION"
#endif
#ifndef HOLLOWMERE_RELEASE_DATE
#error "the build defines HOLLOWMERE_RELEASE_DATE"
#endif

namespace command_line {

std::string display_names(const OptionDoc& option) {
  std::string out(option.names);
  for (std::size_t comma = out.find(','); comma != std::string::npos; comma = out.find(',', comma + 2))
    out.insert(comma + 1, " ");
  return out;
}

std::string usage_line() {
  std::string out = "usage: " + std::string(PROGRAM);
  for (const OptionDoc& option : OPTIONS) {
    // The short form stands for the option where there is one.
    std::string_view name = option.names.substr(0, option.names.find(','));
    out += " [" + std::string(name);
    if (!option.value.empty()) out += " " + std::string(option.value);
    out += "]";
  }
  return out;
}

std::string_view version() { return HOLLOWMERE_VERSION; }
std::string_view release_date() { return HOLLOWMERE_RELEASE_DATE; }
std::string version_line() { return std::string(PROGRAM) + " " + std::string(version()); }

}  // namespace command_line
