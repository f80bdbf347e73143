/*
 * Computes one layout that drawing and hit testing both read, so what is seen and what is clicked
 * agree. The layout is a window of at most LEVEL_LIST_ROWS slots, where slot k stands for row
 * first + k. The back button has the index one past the last row, both as a focus and as a hit
 * result.
 */
#include "ui/level_list.hpp"

#include <algorithm>

#include "core/translation.hpp"
#include "platform/draw.hpp"
#include "platform/rect_ops.hpp"
#include "ui/panel_text.hpp"
#include "ui/skin.hpp"

namespace ui {

namespace {

constexpr int PANEL_W = 760, ROW_H = LEVEL_PREVIEW_H + 16, ROW_GAP = 10, HEADER_H = 64, BACK_H = 48, LIST_MARGIN = 20;
constexpr platform::Color PANEL_COLOR{14, 18, 26, 235};
constexpr platform::Color ROW_COLOR{34, 40, 52, 255};
constexpr platform::Color FOCUS_COLOR{245, 194, 110, 255};
constexpr platform::Color NAME_COLOR{240, 220, 184, 255};
constexpr platform::Color LIST_ERROR_COLOR{236, 150, 130, 255};

}  // namespace

LevelListLayout level_list_layout(int screen_w, int screen_h, std::size_t rows, std::optional<std::size_t> focus) {
  LevelListLayout out;
  const std::size_t shown = std::min(rows, LEVEL_LIST_ROWS);
  const int w = std::min(PANEL_W, screen_w - 2 * LIST_MARGIN);
  const int h = HEADER_H + int(shown) * (ROW_H + ROW_GAP) + BACK_H + 2 * LIST_MARGIN;
  // A panel taller than the screen starts at 0, which keeps its header in view.
  out.panel = {(screen_w - w) / 2, std::max(0, (screen_h - h) / 2), w, h};
  // Scrolls just far enough to put the focused row in the last slot: with 8 rows and focus 5,
  // first = 5 + 1 - 4 = 2 and rows 2 to 5 show. Focus on the back button leaves first at 0.
  if (focus && *focus < rows && *focus >= LEVEL_LIST_ROWS) out.first = *focus + 1 - LEVEL_LIST_ROWS;
  int y = out.panel.y + HEADER_H;
  for (std::size_t i = 0; i < shown; ++i, y += ROW_H + ROW_GAP)
    out.rows.push_back({out.panel.x + LIST_MARGIN, y, w - 2 * LIST_MARGIN, ROW_H});
  out.back = {out.panel.x + w / 2 - 120, y + LIST_MARGIN / 2, 240, BACK_H};
  return out;
}

void draw_level_list(platform::Surface& screen, const platform::Font& font, const platform::Font& title_font,
                     const std::vector<LevelRow>& rows, const LevelListLayout& layout,
                     std::optional<std::size_t> focus) {
  platform::fill_rounded_rect(screen, layout.panel, 8, PANEL_COLOR);
  fitted_text(screen, title_font, text::tr("Уровни"), {layout.panel.x, layout.panel.y, layout.panel.w, HEADER_H});
  if (rows.empty())
    fitted_text(screen, font, text::tr("Уровней нет"),
                {layout.panel.x, layout.panel.y + HEADER_H, layout.panel.w, ROW_H});
  for (std::size_t k = 0; k < layout.rows.size(); ++k) {
    const std::size_t i = layout.first + k;
    const platform::Rect& r = layout.rows[k];
    // The index is not checked here, so the layout must not have been made for more rows than are
    // passed in.
    const LevelRow& row = rows[i];
    platform::fill_rounded_rect(screen, r, 6, ROW_COLOR);
    // An empty focus equals no index, so nothing is outlined without one.
    if (focus == i) platform::outline_rounded_rect(screen, r, 6, 2, FOCUS_COLOR);
    const platform::Rect picture{r.x + 8, r.y + 8, LEVEL_PREVIEW_W, LEVEL_PREVIEW_H};
    if (row.preview && row.preview->valid())
      screen.blit(*row.preview, picture.x + (picture.w - row.preview->width()) / 2,
                  picture.y + (picture.h - row.preview->height()) / 2);
    // The 40 is 8 px left of the picture, 16 between picture and words, and 16 at the right edge.
    const platform::Rect words{picture.x + picture.w + 16, r.y + 8, r.w - picture.w - 40, r.h - 16};
    draw_label(screen, font, row.name, NAME_COLOR, {words.x, words.y, words.w, font.line_skip()});
    if (!row.error.empty())
      draw_paragraph(screen, font, row.error, LIST_ERROR_COLOR,
                     {words.x, words.y + font.line_skip(), words.w, words.h - font.line_skip()});
  }
  platform::fill_rounded_rect(screen, layout.back, 6, ROW_COLOR);
  if (focus == rows.size()) platform::outline_rounded_rect(screen, layout.back, 6, 2, FOCUS_COLOR);
  fitted_text(screen, font, text::tr("Назад"), layout.back);
}

std::optional<std::size_t> level_list_item_at(const LevelListLayout& layout, std::size_t rows, int x, int y) {
  // The bound on rows skips slots past the end of a list that is shorter than the one laid out.
  for (std::size_t k = 0; k < layout.rows.size(); ++k)
    if (layout.first + k < rows && platform::contains(layout.rows[k], x, y)) return layout.first + k;
  if (platform::contains(layout.back, x, y)) return rows;
  return std::nullopt;
}

}  // namespace ui
