#include "ui/play_marks.hpp"

#include <algorithm>
#include <cstdio>

#include "core/numbers.hpp"
#include "platform/draw.hpp"
#include "ui/skin.hpp"

namespace ui {

namespace {

static_assert(PROMPT_BOX_COLOR.a == 255, "the prompt's text is composed once over an opaque box");

// The text laid on the opaque box once: the box's inside is the same over
// any scene, so the text over it is rows to copy, alpha byte and all.
const platform::Surface& prompt_text_on_box(const platform::Font& font, const std::string& text,
                                            const platform::Surface& rendered) {
  struct Composed {
    std::uint64_t font = 0;
    std::string text;
    platform::Surface layer;
  };
  static Composed last;
  if (!last.layer.valid() || last.font != font.serial() || last.text != text) {
    platform::Surface layer(rendered.width(), rendered.height());
    layer.fill(PROMPT_BOX_COLOR);
    layer.blit(rendered, 0, 0);
    last = {font.serial(), text, std::move(layer)};
  }
  return last.layer;
}

}  // namespace

void draw_prompt(platform::Surface& screen, const platform::Font& font, const std::string& text) {
  if (text.empty()) return;
  const platform::Surface& rendered = rendered_text(font, text, PROMPT_TEXT_COLOR);
  const int w = rendered.width(), h = rendered.height();
  const int x = screen.width() / 2 - w / 2, y = screen.height() - PROMPT_BOTTOM_MARGIN - h;
  platform::fill_rounded_rect(screen, {x - 12, y - 8, w + 24, h + 16}, 6, PROMPT_BOX_COLOR);
  // The text lies well inside the box, clear of its rounded corners.
  if (!rendered.valid()) return;
  const platform::Surface& layer = prompt_text_on_box(font, text, rendered);
  const platform::Rect shown = screen.clipped({x, y, w, h});
  for (int row = shown.y; row < shown.y + shown.h; ++row)
    std::copy_n(layer.row(row - y) + (shown.x - x), shown.w, screen.row(row) + shown.x);
}

void draw_fade(platform::Surface& screen, double share) {
  const int alpha = std::max(0, numbers::saturate_px(255 * std::clamp(share, 0.0, 1.0)));
  if (alpha > 0) platform::overlay_rect(screen, {0, 0, screen.width(), screen.height()}, veil(std::uint8_t(alpha)));
}

void draw_loading_progress(platform::Surface& screen, const core::LoadingStep& step) {
  screen.fill(LOADING_BACKGROUND);
  try {
    auto font = make_font(28);
    char cache[64];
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
