#pragma once
// Where the instrument panel and its tabs' views stand: at the lower right
// of the screen, above the row of condition bars, never closer than 8 px to
// the top-left corner.

#include <algorithm>

#include "platform/surface.hpp"

namespace ui {

inline constexpr int INSTRUMENT_PANEL_WIDTH = 480;
inline constexpr int INSTRUMENT_PANEL_HEIGHT = 500;

inline platform::Rect instrument_panel_rect(int screen_width, int screen_height) {
  constexpr int margin = 8, right_gap = 16, bottom_gap = 104;
  return {std::max(margin, screen_width - INSTRUMENT_PANEL_WIDTH - right_gap),
          std::max(margin, screen_height - bottom_gap - INSTRUMENT_PANEL_HEIGHT), INSTRUMENT_PANEL_WIDTH,
          INSTRUMENT_PANEL_HEIGHT};
}

}  // namespace ui
