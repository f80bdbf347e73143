/*
 * Draws text at its natural size when it fits its box and otherwise renders it at full size and
 * scales the picture down by one factor. A label is a single rendered line; a paragraph is wrapped
 * first, then measured as a whole. Both anchor at the box's top-left corner.
 */
#include "ui/panel_text.hpp"

#include <algorithm>

#include "core/numbers.hpp"
#include "platform/image.hpp"
#include "platform/image_ops.hpp"
#include "ui/message_panel.hpp"
#include "ui/skin.hpp"

namespace ui {

using platform::Rect;
using platform::Surface;

void draw_label(Surface& layer, const platform::Font& font, const std::string& text, platform::Color color, const Rect& box) {
  const Surface& rendered = rendered_text(font, text, color);
  if (!rendered.valid()) return;
  if (rendered.width() <= box.w && rendered.height() <= box.h) {
    layer.blit(rendered, box.x, box.y);
    return;
  }
  // The tighter side decides: 200x20 text in a 100x15 box gives min(0.5, 0.75), so it is drawn
  // 100x10.
  const double scale = std::min(double(box.w) / rendered.width(), double(box.h) / rendered.height());
  const int w = std::max(1, numbers::round_px(rendered.width() * scale));
  const int h = std::max(1, numbers::round_px(rendered.height() * scale));
  layer.blit(platform::smooth_scale_surface(platform::Image::from_surface(rendered), w, h), box.x, box.y);
}

void draw_paragraph(Surface& layer, const platform::Font& font, const std::string& text, platform::Color color,
               const Rect& box) {
  const auto lines = wrap_text(text, box.w, [&](std::string_view s) { return font.measure(s).w; });
  if (lines.empty()) return;
  const int skip = font.line_skip();
  // The last line counts its full font height, not the spacing: three lines at skip 20 and height
  // 24 need 64 px.
  const int height = skip * int(lines.size() - 1) + font.height();
  if (height <= box.h) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Surface& rendered = rendered_text(font, lines[i], color);
      if (rendered.valid()) layer.blit(rendered, box.x, box.y + int(i) * skip);
    }
    return;
  }
  int width = 1;
  for (const auto& line : lines) width = std::max(width, font.measure(line).w);
  // Lines are composed on one surface before scaling, so glyphs and spacing shrink together.
  Surface block(width, height);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Surface& rendered = rendered_text(font, lines[i], color);
    if (rendered.valid()) block.blit(rendered, 0, int(i) * skip);
  }
  const double scale = double(box.h) / height;
  const int w = std::max(1, numbers::round_px(width * scale));
  layer.blit(platform::smooth_scale_surface(platform::Image::from_surface(block), w, box.h), box.x, box.y);
}

}  // namespace ui
