#pragma once
// The navigation fix: at the level's reference point the drifting estimate
// may be set right. Only the rule and its messages live here; the estimate
// and the route are corrected by the game, which owns them.

#include <string>

#include "core/geometry.hpp"

namespace navigation {

struct FixPoint {
  Vec2 position;
  double radius = 0.0;

  // True when a player standing at `position` may take the fix (the edge counts).
  bool reaches(Vec2 player) const { return distance(player, position) <= radius; }
};

inline constexpr const char* FIX_TITLE = "Навигация";
inline constexpr const char* FIX_TOO_FAR = "Подойдите ближе к точке навигационной привязки.";
inline constexpr const char* FIX_TAKEN = "Позиция уточнена, начат новый отрезок маршрута.";

}  // namespace navigation
