#pragma once
// The one error of saved progress: every fault of storing, reading or
// checking a progress document, with the Russian message the player sees.

#include <string>

#include "progress/section_fields.hpp"

namespace progress {

// A section fault too, so a boundary that shows section faults to the player
// shows these the same way.
class ProgressError : public SectionError {
 public:
  using SectionError::SectionError;
};

// Raises ProgressError(message) unless the condition holds.
inline void require(bool condition, const std::string& message) {
  if (!condition) throw ProgressError(message);
}

}  // namespace progress
