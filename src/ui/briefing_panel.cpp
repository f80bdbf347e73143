/*
 * Lays out, draws and hit-tests a scrolling column of buttons without keeping any state.
 * briefing_layout is the one source of geometry: draw_briefing calls it for the screen it draws
 * on, while the scroll and click functions take a ready layout. Clicks match the picture when that
 * layout was made from the same screen size, button count and scroll.
 */
#include "ui/briefing_panel.hpp"

#include <algorithm>

#include "core/translation.hpp"
#include "platform/draw.hpp"
#include "platform/rect_ops.hpp"
#include "ui/skin.hpp"

namespace ui {

namespace {

using namespace briefing_colors;
constexpr int FOCUS_LINE = 2;
constexpr int PANEL_MAX_W = 840, PANEL_MAX_H = 470, SCREEN_MARGIN = 48;
constexpr int PANEL_RADIUS = 10, BUTTON_RADIUS = 6;

}  // namespace

BriefingLayout briefing_layout(int screen_w, int screen_h, std::size_t buttons, int scroll) {
  BriefingLayout out;
  const int w = std::min(PANEL_MAX_W, screen_w - SCREEN_MARGIN), h = std::min(PANEL_MAX_H, screen_h - SCREEN_MARGIN);
  out.panel = {(screen_w - w) / 2, (screen_h - h) / 2, w, h};
  const int x = out.panel.x, y = out.panel.y;
  out.title = {x + 20, y + 16, w - 40, 44};
  out.subtitle = {x + 20, y + 68, w - 40, 42};
  out.viewport = {x + 32, y + 126, w - 64, h - 158};
  // The last button has no gap after it: ten buttons take 9 * 64 + 52 = 628 pixels, which in a 312
  // pixel viewport leaves 316 to scroll. Zero is handled apart because buttons - 1 would wrap
  // around.
  const int content = buttons ? int(buttons - 1) * BRIEFING_BUTTON_PITCH + BRIEFING_BUTTON_H : 0;
  out.max_scroll = std::max(0, content - out.viewport.h);
  // A scroll left over from a longer list or a smaller screen is pulled back into range here.
  out.scroll = std::clamp(scroll, 0, out.max_scroll);
  for (std::size_t i = 0; i < buttons; ++i)
    out.buttons.push_back({out.viewport.x, out.viewport.y + int(i) * BRIEFING_BUTTON_PITCH - out.scroll,
                           out.viewport.w, BRIEFING_BUTTON_H});
  return out;
}

void draw_briefing(platform::Surface& screen, const platform::Font& font, const platform::Font& title_font,
                   const campaign::BriefingScreen& shown, int scroll, std::optional<std::size_t> focused) {
  const BriefingLayout layout = briefing_layout(screen.width(), screen.height(), shown.buttons.size(), scroll);
  platform::overlay_rect(screen, {0, 0, screen.width(), screen.height()}, VEIL);
  platform::fill_rounded_rect(screen, layout.panel, PANEL_RADIUS, PANEL_FILL);
  platform::outline_rounded_rect(screen, layout.panel, PANEL_RADIUS, 1, PANEL_EDGE);
  fitted_text(screen, title_font, text::tr(BRIEFING_TITLE), layout.title);
  fitted_text(screen, font, shown.subtitle, layout.subtitle);
  // Opened after the title and subtitle are drawn, since they lie outside the viewport and would
  // be cut away.
  const platform::ClipScope clip(screen, layout.viewport);
  for (std::size_t i = 0; i < shown.buttons.size(); ++i) {
    const auto& button = shown.buttons[i];
    const platform::Rect& r = layout.buttons[i];
    if (r.y >= layout.viewport.y + layout.viewport.h || r.y + r.h <= layout.viewport.y) continue;
    platform::fill_rounded_rect(screen, r, BUTTON_RADIUS, button.enabled ? BUTTON_FILL : DISABLED_FILL);
    fitted_text(screen, font, button.label, r, button.enabled ? BUTTON_TEXT : DISABLED_TEXT);
    if (focused == i) platform::outline_rounded_rect(screen, r, BUTTON_RADIUS, FOCUS_LINE, FOCUS_EDGE);
  }
}

int briefing_scroll_to(const BriefingLayout& layout, std::size_t i) {
  if (i >= layout.buttons.size()) return layout.scroll;
  const platform::Rect& r = layout.buttons[i];
  // The rectangles already include the layout's scroll, so the overhang is the exact correction: a
  // button starting 20 pixels above the viewport lowers the scroll by 20.
  int scroll = layout.scroll;
  if (r.y < layout.viewport.y) scroll -= layout.viewport.y - r.y;
  else if (r.y + r.h > layout.viewport.y + layout.viewport.h) scroll += r.y + r.h - (layout.viewport.y + layout.viewport.h);
  return std::clamp(scroll, 0, layout.max_scroll);
}

std::optional<std::size_t> briefing_button_at(const BriefingLayout& layout, const campaign::BriefingScreen& shown,
                                              int x, int y) {
  // Scrolled buttons may reach under the title or past the panel, so a point outside the viewport
  // must not find them.
  if (!platform::contains(layout.viewport, x, y)) return std::nullopt;
  for (std::size_t i = 0; i < shown.buttons.size() && i < layout.buttons.size(); ++i)
    if (platform::contains(layout.buttons[i], x, y)) return i;
  return std::nullopt;
}

std::optional<campaign::BriefingAction> briefing_action_at(const BriefingLayout& layout,
                                                           const campaign::BriefingScreen& shown, int x, int y) {
  const auto i = briefing_button_at(layout, shown, x, y);
  // A disabled button is found by the lookup but yields no action.
  if (!i || !shown.buttons[*i].enabled) return std::nullopt;
  return shown.buttons[*i].action;
}

}  // namespace ui
