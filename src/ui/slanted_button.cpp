/*
 * Turns a button's state into a look and a look into colours, and paints the leaning shape with
 * its label. Callers pick the look with button_look and hand it to draw_slanted_button, which
 * fetches the colours itself through button_colors. Painting goes from back to front: fill, outer
 * edge, inner edge, then the label.
 */
#include "ui/slanted_button.hpp"

#include <algorithm>
#include <cmath>

#include "core/numbers.hpp"
#include "platform/draw.hpp"
#include "platform/image.hpp"
#include "platform/image_ops.hpp"
#include "ui/skin.hpp"

namespace ui {

namespace {

constexpr int INNER_INSET = 3;  // the inner outline runs this far inside the outer one

void outline(platform::Surface& s, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, platform::Color c) {
  platform::draw_line(s, x0, y0, x1, y1, 1, c);
  platform::draw_line(s, x1, y1, x2, y2, 1, c);
  platform::draw_line(s, x2, y2, x3, y3, 1, c);
  platform::draw_line(s, x3, y3, x0, y0, 1, c);
}

}  // namespace

// There is no default branch, so a compiler can warn when a new look has no colours. Plain, and a
// value outside the enumeration, end at the last return.
ButtonColors button_colors(ButtonLook look) {
  switch (look) {
    case ButtonLook::Disabled: return slanted_colors::DISABLED;
    case ButtonLook::PrimaryHovered: return slanted_colors::PRIMARY_HOVERED;
    case ButtonLook::Primary: return slanted_colors::PRIMARY;
    case ButtonLook::PlainHovered: return slanted_colors::PLAIN_HOVERED;
    case ButtonLook::Plain: break;
  }
  return slanted_colors::PLAIN;
}

// Disabled outranks the other two flags: (false, true, true) gives Disabled.
ButtonLook button_look(bool enabled, bool primary, bool hovered) {
  if (!enabled) return ButtonLook::Disabled;
  if (primary) return hovered ? ButtonLook::PrimaryHovered : ButtonLook::Primary;
  return hovered ? ButtonLook::PlainHovered : ButtonLook::Plain;
}

void draw_slanted_button(platform::Surface& surface, const platform::Rect& rect, const std::string& label,
                         const platform::Font& font, ButtonLook look, const SlantShape& shape) {
  const ButtonColors colors = button_colors(look);
  const int left = rect.x, top = rect.y, right = rect.x + rect.w, bottom = rect.y + rect.h;
  // Filled row by row: the left edge runs from left + cut at the top to left
  // at the bottom, the right edge from right to right - cut.
  const int cut = shape.cut;
  // At least 1, so a rectangle of height 0 divides by 1 in its single row.
  const int height = std::max(1, bottom - top);
  for (int y = top; y <= bottom; ++y) {
    const double t = double(y - top) / height;
    // With left 0, right 100, cut 4 and height 20, row 10 has t = 0.5 and spans 2 to 98. Both end
    // columns are painted, hence the + 1 in the width.
    const int x0 = numbers::round_px(left + cut * (1 - t)), x1 = numbers::round_px(right - cut * t);
    surface.fill_rect({x0, y, x1 - x0 + 1, 1}, colors.background);
  }
  outline(surface, left + cut, top, right, top, right - cut, bottom, left, bottom, colors.border);
  const platform::Color inner{std::uint8_t(colors.border.r / 2), std::uint8_t(colors.border.g / 2),
                              std::uint8_t(colors.border.b / 2), 255};
  if (shape.inner_always || (rect.h > 10 && rect.w > 20))
    outline(surface, left + cut + INNER_INSET, top + INNER_INSET, right - INNER_INSET, top + INNER_INSET,
            right - cut - INNER_INSET, bottom - INNER_INSET, left + INNER_INSET, bottom - INNER_INSET, inner);

  const platform::Surface& text = rendered_text(font, label, colors.text);
  if (!text.valid()) return;
  const int max_w = std::max(1, rect.w - shape.label_margin_x), max_h = std::max(1, rect.h - shape.label_margin_y);
  // A 200 x 20 label in a 116 x 30 button with margins 16 and 8 gets min(1, 100 / 200, 22 / 20) =
  // 0.5 and is drawn 100 x 10.
  const double scale = std::min({1.0, double(max_w) / text.width(), double(max_h) / text.height()});
  const int cx = left + rect.w / 2, cy = top + rect.h / 2;
  if (scale >= 1.0) {
    surface.blit(text, cx - text.width() / 2, cy - text.height() / 2);
    return;
  }
  const int w = std::max(1, numbers::round_px(text.width() * scale)), h = std::max(1, numbers::round_px(text.height() * scale));
  surface.blit(platform::smooth_scale_surface(platform::Image::from_surface(text), w, h), cx - w / 2, cy - h / 2);
}

}  // namespace ui
