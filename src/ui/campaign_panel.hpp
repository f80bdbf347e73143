#pragma once
// The campaign's morning and evening panel: the window artwork over a veil,
// rows of text in its content box and slanted brown action buttons at the
// bottom of it. The campaign says what to show; this draws it and tells
// where the buttons went.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign.hpp"
#include "platform/font.hpp"
#include "platform/surface.hpp"
#include "ui/palette.hpp"

namespace ui {

inline constexpr int CAMPAIGN_PANEL_MAX_W = 880, CAMPAIGN_PANEL_MAX_H = 460;
inline constexpr int CAMPAIGN_BUTTON_MAX_H = 52;

using PanelAction = campaign::PanelAction;

struct ActionRect {
  platform::Rect rect;
  campaign::PanelActionKind action;
};

struct CampaignPanelLayout {
  platform::Rect panel;    // where the artwork goes
  platform::Rect content;  // the plain interior the rows and buttons share
  int gap = 0;
  int button_height = 0;
  std::vector<platform::Rect> rows;     // each row's fitting box
  std::vector<platform::Rect> buttons;  // top to bottom
};

// Where everything goes on a `screen_w` x `screen_h` screen for artwork of
// `art` size, `rows` rows and `buttons` buttons.
CampaignPanelLayout campaign_panel_layout(int screen_w, int screen_h, platform::TextSize art, std::size_t rows,
                                          std::size_t buttons);

// Draws the panel; the first row in the title font, the others in the text
// font; the button under the mouse lit, or the `focused` one once the arrows
// (the d-pad) are in use. Returns the buttons, which the campaign keeps as
// its clickable ones.
std::vector<ActionRect> draw_campaign_panel(platform::Surface& screen, const platform::Font& font,
                                            const platform::Font& title_font, const std::vector<std::string>& rows,
                                            const std::vector<PanelAction>& actions, int mouse_x, int mouse_y,
                                            std::optional<std::size_t> focused = std::nullopt);

// One campaign button: a parallelogram leaning with its height, its label
// shrunk to fit and centred; brighter under the mouse.
void draw_action(platform::Surface& screen, const platform::Rect& rect, const std::string& label,
                 const platform::Font& font, bool hovered);

// The action under a click, if a button is there.
const ActionRect* action_at(const std::vector<ActionRect>& actions, int x, int y);

}  // namespace ui
