#pragma once
// Small marks drawn over play: the interaction prompt, the fade of a fall
// and the progress of a long preparation.

#include <string>

#include "core/loading_progress.hpp"
#include "platform/font.hpp"
#include "platform/surface.hpp"

namespace ui {

inline constexpr platform::Color PROMPT_TEXT_COLOR{235, 225, 183, 255};
inline constexpr platform::Color PROMPT_BOX_COLOR{20, 27, 34, 255};
inline constexpr int PROMPT_BOTTOM_MARGIN = 78;  // from the screen's bottom to the text's
inline constexpr platform::Color LOADING_BACKGROUND{20, 24, 29, 255};
inline constexpr platform::Color LOADING_TEXT_COLOR{225, 230, 235, 255};

// One line centred near the bottom of the screen on a rounded dark box.
void draw_prompt(platform::Surface& screen, const platform::Font& font, const std::string& text);

// Black over the whole screen at `share` (0 transparent .. 1 opaque).
void draw_fade(platform::Surface& screen, double share);

// The preparation's title, count, memory and the cancel hint on a plain
// background; without a font the plain fill still shows that loading goes on.
void draw_loading_progress(platform::Surface& screen, const core::LoadingStep& step);

}  // namespace ui
