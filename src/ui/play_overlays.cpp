/*
 * Paints directly onto the screen surface, keeping no state between calls. The prompt and the fade
 * go over what is already drawn, so they must follow the scene, while the loading page first fills
 * the whole screen and then lists its lines from the top.
 */
#include "ui/play_overlays.hpp"

#include <algorithm>
#include <cstdio>

#include "core/numbers.hpp"
#include "platform/draw.hpp"
#include "ui/skin.hpp"

namespace ui {

void draw_prompt(platform::Surface& screen, const platform::Font& font, const std::string& text) {
  if (text.empty()) return;
  const platform::Surface& rendered = rendered_text(font, text, PROMPT_TEXT_COLOR);
  const int w = rendered.width(), h = rendered.height();
  // 100x20 text on an 800x600 screen lands at 350, 502, in a box padded by 12 px at the sides and
  // 8 above and below.
  const int x = screen.width() / 2 - w / 2, y = screen.height() - PROMPT_BOTTOM_MARGIN - h;
  platform::fill_rounded_rect(screen, {x - 12, y - 8, w + 24, h + 16}, 6, PROMPT_BOX_COLOR);
  screen.blit(rendered, x, y);
}

void draw_fade(platform::Surface& screen, double share) {
  const int alpha = std::max(0, numbers::saturate_px(255 * std::clamp(share, 0.0, 1.0)));
  // A share at or below zero leaves the screen untouched.
  if (alpha > 0) platform::overlay_rect(screen, {0, 0, screen.width(), screen.height()}, {0, 0, 0, std::uint8_t(alpha)});
}

void draw_loading_progress(platform::Surface& screen, const core::LoadingStep& step) {
  screen.fill(LOADING_BACKGROUND);
  try {
    auto font = make_font(28);
    char cache[64];
    // The floating divisor keeps the fraction: 1572864 bytes print as 1.5 MiB.
    std::snprintf(cache, sizeof(cache), "Cache: %.1f MiB", step.bytes / 1048576.0);
    const std::string lines[] = {step.title,
                                 step.unit + ": " + std::to_string(step.done) + " / " + std::to_string(step.total),
                                 cache, "Esc: cancel"};
    int y = 50;
    for (const auto& line : lines) {
      screen.blit(font->render(line, LOADING_TEXT_COLOR), 40, y);
      y += 36;
    }
  } catch (const std::exception&) {
    // The fill alone still shows that loading goes on.
  }
}

}  // namespace ui
