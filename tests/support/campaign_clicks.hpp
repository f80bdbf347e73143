#pragma once
// Where the campaign's panel puts a button on the 1280 x 720 screen, for
// tests that click it as a player would.

#include <optional>
#include <string>

#include "campaign/campaign.hpp"
#include "core/asset_paths.hpp"
#include "platform/input.hpp"
#include "ui/campaign_panel.hpp"
#include "ui/skin.hpp"

namespace fixtures {

// A left click in the middle of the panel's button for `action`, or nothing
// when the panel has no such button now.
inline std::optional<platform::Event> campaign_button_click(const campaign::Campaign& campaign,
                                                            campaign::PanelActionKind action) {
  const campaign::PanelContent content = campaign.panel();
  const auto layout =
      ui::campaign_panel_layout(1280, 720, ui::artwork_size(asset_paths::catalogue().WINDOWS_DIR / "OknoMessage.png"),
                                content.rows.size(), content.actions.size());
  for (std::size_t i = 0; i < content.actions.size(); ++i)
    if (content.actions[i].action == action) {
      const platform::Rect& r = layout.buttons[i];
      platform::Event click;
      click.type = platform::Event::Type::MouseDown;
      click.button = 1;
      click.x = r.x + r.w / 2;
      click.y = r.y + r.h / 2;
      return click;
    }
  return std::nullopt;
}

}  // namespace fixtures
