#pragma once
// The slanted buttons of the instrument panels: a parallelogram leaning
// right, edged once outside and once, at half brightness, inside, with the
// label shrunk to fit and centred.

#include <string>

#include "platform/font.hpp"
#include "platform/surface.hpp"
#include "ui/palette.hpp"

namespace ui {

enum class ButtonLook { Disabled, Primary, PrimaryHovered, Plain, PlainHovered };

ButtonColors button_colors(ButtonLook look);
// The look of an enabled or disabled button of either kind under the mouse or not.
ButtonLook button_look(bool enabled, bool primary, bool hovered);

// How far a button leans and how much room its label keeps. The instrument
// panels' buttons lean 4 px; the campaign's actions lean with their height.
struct SlantShape {
  int cut = 4;                // the outline leans this far across the height
  int label_margin_x = 16;    // the label keeps width - this
  int label_margin_y = 8;     // and height - this
  bool inner_always = true;   // else the inner outline only above 10 x 20 px
};

void draw_slanted_button(platform::Surface& surface, const platform::Rect& rect, const std::string& label,
                         const platform::Font& font, ButtonLook look, const SlantShape& shape = {});

}  // namespace ui
