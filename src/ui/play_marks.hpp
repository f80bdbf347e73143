#pragma once
// Small marks drawn over play: the interaction prompt, the fade of a fall
// and the progress of a long preparation.

#include <string>

#include "core/loading_progress.hpp"
#include "platform/font.hpp"
#include "platform/surface.hpp"
#include "ui/palette.hpp"

namespace ui {

inline constexpr int PROMPT_BOTTOM_MARGIN = 78;  // from the screen's bottom to the text's

// One line centred near the bottom of the screen on a rounded dark box.
void draw_prompt(platform::Surface& screen, const platform::Font& font, const std::string& text);

// Black over the whole screen at `share` (0 transparent .. 1 opaque).
void draw_fade(platform::Surface& screen, double share);

// The preparation's title, count, memory and the cancel hint on a plain
// background; without a font the plain fill still shows that loading goes on.
void draw_loading_progress(platform::Surface& screen, const core::LoadingStep& step);

}  // namespace ui
