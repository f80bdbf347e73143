#pragma once
// How a long preparation reports how far it has come. The caller decides
// what to show and may throw from the callback to cancel; the preparation
// itself neither draws nor reads input.

#include <functional>
#include <string>

namespace core {

struct LoadingStep {
  std::string title;  // what is being prepared, e.g. "Hollowmere - preparing fissure cache"
  std::string unit;   // what is counted, e.g. "Tiles"
  int done = 0;
  int total = 0;
  long long bytes = 0;  // memory kept so far
  bool forced = false;  // first and last report: never skipped by a throttle
};

using LoadingProgress = std::function<void(const LoadingStep&)>;

}  // namespace core
