#pragma once
// Text in the boxes of the instrument panels: a label is one line at the
// box's top-left corner, a paragraph is wrapped to the box's width; either
// shrinks uniformly (never grows) when it does not fit the box.

#include <string>

#include "platform/font.hpp"
#include "platform/surface.hpp"

namespace ui {

void draw_label(platform::Surface& layer, const platform::Font& font, const std::string& text, platform::Color color,
                const platform::Rect& box);

// Split at line breaks, wrapped word by word, lines at the font's spacing.
void draw_paragraph(platform::Surface& layer, const platform::Font& font, const std::string& text,
                    platform::Color color, const platform::Rect& box);

}  // namespace ui
