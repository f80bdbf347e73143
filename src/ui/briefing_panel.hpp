#pragma once
// The briefing's panel over the scene: a title, the line under it and a
// scrolling column of buttons. What it shows comes from the briefing's
// state; this lays it out, draws it and finds the button under a click.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "campaign/briefing.hpp"
#include "platform/font.hpp"
#include "platform/surface.hpp"

namespace ui {

inline constexpr const char* BRIEFING_TITLE = "Tessaril — начало игры";
inline constexpr int BRIEFING_WHEEL_STEP = 48;  // pixels a wheel notch scrolls
inline constexpr int BRIEFING_BUTTON_H = 52, BRIEFING_BUTTON_PITCH = 64;

struct BriefingLayout {
  platform::Rect panel, title, subtitle, viewport;
  int scroll = 0;      // limited to what overflows the viewport
  int max_scroll = 0;
  std::vector<platform::Rect> buttons;  // scrolled; parts may lie outside the viewport
};

BriefingLayout briefing_layout(int screen_w, int screen_h, std::size_t buttons, int scroll);

// `focused` is the button the arrows (the d-pad) reached: outlined.
void draw_briefing(platform::Surface& screen, const platform::Font& font, const platform::Font& title_font,
                   const campaign::BriefingScreen& shown, int scroll,
                   std::optional<std::size_t> focused = std::nullopt);

// The scroll that brings button `i` wholly into the viewport, or `scroll` if it is there.
int briefing_scroll_to(const BriefingLayout& layout, std::size_t i);

// The button, enabled or not, whose visible part holds the point.
std::optional<std::size_t> briefing_button_at(const BriefingLayout& layout, const campaign::BriefingScreen& shown,
                                              int x, int y);
// The action of the enabled button whose visible part holds the point.
std::optional<campaign::BriefingAction> briefing_action_at(const BriefingLayout& layout,
                                                           const campaign::BriefingScreen& shown, int x, int y);

}  // namespace ui
