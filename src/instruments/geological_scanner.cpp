/*
 * Marks sites as discovered once the player comes within range and keeps a timed notice about the
 * latest find. Each update first runs the notice clock down, then, only while the scanner is on,
 * walks the caller's site list and sets the flags in place.
 */
#include "instruments/geological_scanner.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/translation.hpp"

namespace instruments {

namespace {
// How long a discovery notice stays up.
constexpr double NOTICE_SECONDS = 4.0;
}  // namespace

GeologicalScanner::GeologicalScanner(double radius) : radius_(radius) {
  // Written so that NaN is refused too.
  if (!(radius > 0)) throw std::invalid_argument("Scanner radius must be positive");
}

void GeologicalScanner::update(double dt, Vec2 position, std::vector<GeologicalSite>& sites) {
  notice_time_left_ = std::max(0.0, notice_time_left_ - dt);
  if (!enabled_) return;
  int found = 0;
  for (auto& site : sites) {
    if (site.discovered || distance(site.position, position) > radius_) continue;
    site.discovered = true;
    ++found;
  }
  // Finding nothing new leaves an earlier notice and its remaining time alone.
  if (found == 0) return;
  notice_ = found == 1 ? text::tr("Обнаружен новый геологический участок")
                       : text::fill(text::tr("Обнаружено новых участков: {count}"), {{"count", std::to_string(found)}});
  notice_time_left_ = NOTICE_SECONDS;
}

void GeologicalScanner::restore(bool enabled) {
  enabled_ = enabled;
  notice_.clear();
  notice_time_left_ = 0.0;
}

}  // namespace instruments
