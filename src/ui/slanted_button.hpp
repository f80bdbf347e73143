#pragma once
// The slanted buttons of the instrument panels: a parallelogram leaning
// right, edged once outside and once, at half brightness, inside, with the
// label shrunk to fit and centred.

#include <string>

#include "platform/font.hpp"
#include "platform/surface.hpp"

namespace ui {

enum class ButtonLook { Disabled, Primary, PrimaryHovered, Plain, PlainHovered };

struct ButtonColors {
  platform::Color background, border, text;
};

ButtonColors button_colors(ButtonLook look);
// The look of an enabled or disabled button of either kind under the mouse or not.
ButtonLook button_look(bool enabled, bool primary, bool hovered);

void draw_slanted_button(platform::Surface& surface, const platform::Rect& rect, const std::string& label,
                         const platform::Font& font, ButtonLook look);

}  // namespace ui
