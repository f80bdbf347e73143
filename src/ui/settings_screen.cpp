/*
 * Draws the settings panel with its tabs, rows and status line, and maps a screen point back to
 * what was drawn there. draw computes the layout from the screen size and the given rows and
 * stores the rectangles; hit reads them, so its answers refer to the last draw. Row and cell
 * indexes in a hit match the list passed to draw, so the caller should look them up in that same
 * list. Page, focus, column and status are set from outside and are only read here.
 */
#include "ui/settings_screen.hpp"

#include <algorithm>

#include "core/translation.hpp"
#include "platform/draw.hpp"
#include "platform/rect_ops.hpp"

namespace ui {

using platform::Rect;

namespace {

// The panel keeps this much of the screen around it.
constexpr int SETTINGS_MARGIN = 24;
constexpr int TITLE_H = 44;
constexpr int TAB_H = 38;
constexpr int STATUS_H = 34;
// A row never grows past this, so a short page does not sprawl.
constexpr int MAX_ROW_H = 40;
constexpr int GAP = 6;
// Share of a row for its label; the values share the rest.
constexpr double LABEL_SHARE = 0.42;
constexpr int BACK_W = 150;

}  // namespace

SettingsScreen::SettingsScreen(FontHandle font, FontHandle title_font)
    : font_(std::move(font)), title_font_(std::move(title_font)) {}

// The return after the switch covers a value outside the enum and gives an empty title.
std::string SettingsScreen::page_title(SettingsPage page) {
  switch (page) {
    case SettingsPage::Controls: return text::tr("Управление");
    case SettingsPage::Instruments: return text::tr("Приборы");
    case SettingsPage::Text: return text::tr("Текст");
    case SettingsPage::ScreenAndSound: return text::tr("Экран и звук");
  }
  return {};
}

void SettingsScreen::draw(platform::Surface& screen, const std::vector<SettingsRow>& rows, Pointer mouse) {
  const int W = screen.width(), H = screen.height();
  platform::overlay_rect(screen, {0, 0, W, H}, {0, 0, 0, 150});
  panel_ = {SETTINGS_MARGIN, SETTINGS_MARGIN, W - 2 * SETTINGS_MARGIN, H - 2 * SETTINGS_MARGIN};
  platform::fill_rounded_rect(screen, panel_, 10, SETTINGS_PANEL_COLOR);
  platform::outline_rounded_rect(screen, panel_, 10, 2, SETTINGS_EDGE_COLOR);
  const int inner_x = panel_.x + 24, inner_w = panel_.w - 48;
  fitted_text(screen, *title_font_, text::tr("Настройки"), {inner_x, panel_.y + 6, inner_w, TITLE_H},
              SETTINGS_VALUE_COLOR);
  back_ = {panel_.x + panel_.w - 24 - BACK_W, panel_.y + 8, BACK_W, TITLE_H - 8};
  const bool back_lit = platform::contains(back_, mouse.x, mouse.y);
  platform::fill_rounded_rect(screen, back_, 5, back_lit ? SETTINGS_LIT_COLOR : SETTINGS_CELL_COLOR);
  fitted_text(screen, *font_, text::tr("Назад"), back_, SETTINGS_LABEL_COLOR);

  // The tabs.
  const int tabs_y = panel_.y + TITLE_H + 12;
  // On a 1280 px wide screen inner_w is 1184: less three gaps of 6 that is 1166, and 1166 / 4
  // truncates to 291. The few pixels lost stay free at the right.
  const int tab_w = (inner_w - GAP * (int(SETTINGS_PAGE_COUNT) - 1)) / int(SETTINGS_PAGE_COUNT);
  for (std::size_t i = 0; i < SETTINGS_PAGE_COUNT; ++i) {
    tabs_[i] = {inner_x + int(i) * (tab_w + GAP), tabs_y, tab_w, TAB_H};
    // The tab index is cast straight to a page, so the enum has to run from 0 without gaps and
    // agree with SETTINGS_PAGE_COUNT.
    const bool chosen = page == SettingsPage(i);
    platform::fill_rounded_rect(screen, tabs_[i], 5, chosen ? SETTINGS_LIT_COLOR : SETTINGS_CELL_COLOR);
    // The tabs share focus place 0, so the outline goes to the chosen tab.
    if (chosen && focus.is(0)) platform::outline_rounded_rect(screen, tabs_[i], 5, 2, SETTINGS_EDGE_COLOR);
    fitted_text(screen, *font_, page_title(SettingsPage(i)), tabs_[i],
                chosen ? SETTINGS_VALUE_COLOR : SETTINGS_LABEL_COLOR);
  }

  // The rows, as tall as the page leaves them.
  const int rows_top = tabs_y + TAB_H + 14;
  const int rows_bottom = panel_.y + panel_.h - STATUS_H - 12;
  // Counts an empty page as one row, which keeps the division below from dividing by zero.
  const int count = std::max<int>(1, int(rows.size()));
  // At 720 lines the rows have 650 - 132 = 518 px: 12 rows would get 43 each and are held to 40,
  // while 14 rows get 37.
  const int row_h = std::min(MAX_ROW_H, (rows_bottom - rows_top) / count);
  const int label_w = int(inner_w * LABEL_SHARE);
  // Drops the rectangles of the previous page and makes one list per row, so cells_[r] belongs to
  // rows[r] even for a row without cells.
  cells_.assign(rows.size(), {});
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const SettingsRow& row = rows[r];
    const int y = rows_top + int(r) * row_h;
    // Row r sits at focus place r + 1 because place 0 is the tabs.
    const bool row_focused = focus.is(r + 1);
    const Rect label_rect{inner_x, y, label_w, row_h - 4};
    if (row.button) {
      const Rect rect{inner_x + label_w, y, inner_w - label_w, row_h - 4};
      // A button row stores one rectangle, so a click on it is reported as column 0 of its row.
      cells_[r].push_back(rect);
      const bool lit = row_focused || platform::contains(rect, mouse.x, mouse.y);
      platform::fill_rounded_rect(screen, rect, 5, lit ? SETTINGS_LIT_COLOR : SETTINGS_CELL_COLOR);
      if (row_focused) platform::outline_rounded_rect(screen, rect, 5, 2, SETTINGS_EDGE_COLOR);
      fitted_text(screen, *font_, row.label, rect, SETTINGS_LABEL_COLOR);
      continue;
    }
    fitted_text(screen, *font_, row.label, label_rect, SETTINGS_LABEL_COLOR);
    const int n = std::max<int>(1, int(row.cells.size()));
    // With inner_w 1184 the label takes 497, and three cells get (1184 - 497 - 12) / 3 = 225 px
    // each.
    const int cell_w = (inner_w - label_w - GAP * (n - 1)) / n;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const Rect rect{inner_x + label_w + int(c) * (cell_w + GAP), y, cell_w, row_h - 4};
      cells_[r].push_back(rect);
      // A single cell is focused whatever column holds, so a column left over from a wider row
      // does not hide the focus.
      const bool focused = row_focused && (row.cells.size() == 1 || column == c);
      // While the keys lead, the mouse does not light a value cell, so two cells are not lit at
      // once.
      const bool lit = focused || (!focus.index && platform::contains(rect, mouse.x, mouse.y));
      platform::fill_rounded_rect(screen, rect, 5, lit ? SETTINGS_LIT_COLOR : SETTINGS_CELL_COLOR);
      if (focused) platform::outline_rounded_rect(screen, rect, 5, 2, SETTINGS_EDGE_COLOR);
      fitted_text(screen, *font_, row.cells[c].empty() ? "—" : row.cells[c], rect, SETTINGS_VALUE_COLOR);
    }
  }
  fitted_text(screen, *font_, status, {inner_x, rows_bottom + 8, inner_w, STATUS_H}, SETTINGS_STATUS_COLOR);
}

// Returns the first match, trying the way back, then the tabs, then the cells. Row labels are not
// stored, so a point on one gives nothing.
std::optional<SettingsHit> SettingsScreen::hit(int x, int y) const {
  if (platform::contains(back_, x, y)) return SettingsHit{SettingsHit::Kind::Back};
  for (std::size_t i = 0; i < tabs_.size(); ++i)
    if (platform::contains(tabs_[i], x, y)) return SettingsHit{SettingsHit::Kind::Tab, i};
  for (std::size_t r = 0; r < cells_.size(); ++r)
    for (std::size_t c = 0; c < cells_[r].size(); ++c)
      if (platform::contains(cells_[r][c], x, y)) return SettingsHit{SettingsHit::Kind::Cell, r, c};
  return std::nullopt;
}

}  // namespace ui
