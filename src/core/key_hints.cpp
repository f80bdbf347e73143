/*
 * Keeps one function pointer and one change counter for the interface's hints, and fills hint
 * patterns with the key name the pointer supplies.
 */
#include "core/key_hints.hpp"

#include "core/translation.hpp"

namespace key_hints {

namespace {

Source& source() {
  static Source answer = nullptr;
  return answer;
}

unsigned& changes() {
  static unsigned count = 0;
  return count;
}

}  // namespace

unsigned generation() { return changes(); }
void changed() { ++changes(); }

void set_source(Source answer) { source() = answer; }

std::string key(std::string_view command) {
  // Without a source, or after set_source(nullptr), the command's own text is returned.
  if (const Source answer = source()) return answer(command);
  return std::string(command);
}

std::string with_key(std::string_view pattern, std::string_view command) {
  return text::fill(pattern, {{"key", key(command)}});
}

}  // namespace key_hints
