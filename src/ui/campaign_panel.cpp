/*
 * Fits the window artwork to the screen, shares its interior between rows of text and a stack of
 * buttons, and draws both. campaign_panel_layout does the arithmetic, giving the buttons their
 * height first and the rows what is left. draw_campaign_panel returns the button rectangles it
 * drew, and action_at looks up clicks in that list, so the list must come from the latest drawing.
 */
#include "ui/campaign_panel.hpp"

#include <algorithm>
#include <cmath>

#include "core/asset_paths.hpp"
#include "core/numbers.hpp"
#include "platform/draw.hpp"
#include "platform/rect_ops.hpp"
#include "ui/skin.hpp"
#include "ui/slanted_button.hpp"

namespace ui {

namespace {

constexpr int PANEL_SCREEN_MARGIN = 48;  // the panel leaves this much of the screen around it
// The artwork's plain interior, as shares of the panel.
constexpr double CONTENT_LEFT = 0.12, CONTENT_TOP = 0.18, CONTENT_W = 0.76, CONTENT_H = 0.68;
constexpr double GAP_SHARE = 0.035;      // of the content height, between buttons
constexpr double BUTTONS_SHARE = 0.34;   // of the content height, at most, for the buttons
constexpr int ROW_PADDING = 4;           // each row keeps this much of its share free

// Keeps a rounded length from collapsing to zero on tiny screens or thin artwork.
int at_least_one(double v) { return std::max(1, numbers::round_px(v)); }

}  // namespace

CampaignPanelLayout campaign_panel_layout(int screen_w, int screen_h, platform::TextSize art, std::size_t rows,
                                          std::size_t buttons) {
  CampaignPanelLayout out;
  const int box_w = std::min(CAMPAIGN_PANEL_MAX_W, screen_w - PANEL_SCREEN_MARGIN);
  const int box_h = std::min(CAMPAIGN_PANEL_MAX_H, screen_h - PANEL_SCREEN_MARGIN);
  // Artwork without a size counts as one pixel here, which avoids a division by zero.
  const double scale = std::min(double(box_w) / std::max(1, art.w), double(box_h) / std::max(1, art.h));
  const int pw = at_least_one(art.w * scale), ph = at_least_one(art.h * scale);
  out.panel = {(screen_w - pw) / 2, (screen_h - ph) / 2, pw, ph};
  out.content = {out.panel.x + numbers::round_px(pw * CONTENT_LEFT), out.panel.y + numbers::round_px(ph * CONTENT_TOP),
                 at_least_one(pw * CONTENT_W), at_least_one(ph * CONTENT_H)};
  const platform::Rect& c = out.content;
  out.gap = std::max(4, numbers::round_px(c.h * GAP_SHARE));

  int buttons_h = 0;
  if (buttons > 0) {
    const std::int64_t n = std::int64_t(buttons);
    // The share has to hold the gaps too: with a content height of 200 and three buttons the gap
    // is 7, so 68 - 14 = 54 pixels remain, 18 for each button.
    const std::int64_t room = numbers::round_px(c.h * BUTTONS_SHARE) - std::int64_t(out.gap) * (n - 1);
    // Many buttons can make the room negative; the height then stays at one pixel, and the stack
    // may outgrow its share.
    out.button_height = int(std::max<std::int64_t>(1, std::min<std::int64_t>(CAMPAIGN_BUTTON_MAX_H,
                                                                             numbers::floor_div(room, n))));
    buttons_h = int(n * out.button_height + (n - 1) * out.gap);
    // Stacked so that the last button ends on the content's lower edge.
    int y = c.y + c.h - buttons_h;
    for (std::size_t i = 0; i < buttons; ++i, y += out.button_height + out.gap)
      out.buttons.push_back({c.x, y, c.w, out.button_height});
  }
  if (rows > 0) {
    const int rest = c.h - buttons_h - (buttons > 0 ? out.gap : 0);
    const double share = double(rest) / double(rows);
    for (std::size_t i = 0; i < rows; ++i) {
      // Both edges are rounded from the same multiples, so rounding errors do not add up. A rest
      // of 100 over three rows puts the edges at 0, 33, 67 and 100.
      const int top = c.y + numbers::round_px(share * double(i));
      const int bottom = c.y + numbers::round_px(share * double(i + 1));
      out.rows.push_back({c.x, top, c.w, std::max(1, bottom - top - ROW_PADDING)});
    }
  }
  return out;
}

std::vector<ActionRect> draw_campaign_panel(platform::Surface& screen, const platform::Font& font,
                                            const platform::Font& title_font, const std::vector<std::string>& rows,
                                            const std::vector<PanelAction>& actions, int mouse_x, int mouse_y,
                                            std::optional<std::size_t> focused) {
  const std::filesystem::path art = asset_paths::catalogue().WINDOWS_DIR / "OknoMessage.png";
  const CampaignPanelLayout layout =
      campaign_panel_layout(screen.width(), screen.height(), artwork_size(art), rows.size(), actions.size());
  platform::overlay_rect(screen, {0, 0, screen.width(), screen.height()}, CAMPAIGN_VEIL);
  draw_frame(screen, layout.panel, art);
  for (std::size_t i = 0; i < rows.size(); ++i)
    fitted_text(screen, i == 0 ? title_font : font, rows[i], layout.rows[i], CAMPAIGN_ROW_COLOR);
  std::vector<ActionRect> out;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const platform::Rect& r = layout.buttons[i];
    // A focus overrides the mouse, so two buttons are not lit at once.
    const bool lit = focused ? *focused == i : platform::contains(r, mouse_x, mouse_y);
    draw_action(screen, r, actions[i].label, font, lit);
    out.push_back({r, actions[i].action});
  }
  return out;
}

void draw_action(platform::Surface& screen, const platform::Rect& rect, const std::string& label,
                 const platform::Font& font, bool hovered) {
  SlantShape shape;
  // A sixth of the height within 2 to 7 pixels: a button 36 high gets 6.
  shape.cut = std::max(2, std::min(7, rect.h / 6));
  shape.label_margin_x = 24;
  shape.label_margin_y = 12;
  shape.inner_always = false;
  draw_slanted_button(screen, rect, label, font, hovered ? ButtonLook::PrimaryHovered : ButtonLook::Primary, shape);
}

// The result points into the caller's list and lasts only until that list changes.
const ActionRect* action_at(const std::vector<ActionRect>& actions, int x, int y) {
  for (const auto& a : actions)
    if (platform::contains(a.rect, x, y)) return &a;
  return nullptr;
}

}  // namespace ui
