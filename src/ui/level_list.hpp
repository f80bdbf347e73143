#pragma once
// The title's list of levels to play: a row for each level with its preview
// picture and name (or, for a level that does not load, its message), and a
// button back to the title. This lays the list out, draws it and finds what
// is under a click; the session decides what a choice does.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/surface.hpp"

namespace ui {

inline constexpr std::size_t LEVEL_LIST_ROWS = 4;  // rows shown at once; the focus scrolls the rest
// The box a row's preview picture fits in, drawn at its own size.
inline constexpr int LEVEL_PREVIEW_W = 140, LEVEL_PREVIEW_H = 80;

struct LevelRow {
  std::string name;
  const platform::Surface* preview = nullptr;  // within the preview box; none for a level that does not load
  std::string error;                           // why it does not load; empty when it does
};

struct LevelListLayout {
  platform::Rect panel;
  std::vector<platform::Rect> rows;  // the shown rows, from `first`
  std::size_t first = 0;             // the first row shown
  platform::Rect back;
};

// `focus` is a row, or the count of rows for the back button; the rows shown
// keep it in view.
LevelListLayout level_list_layout(int screen_w, int screen_h, std::size_t rows, std::optional<std::size_t> focus);

void draw_level_list(platform::Surface& screen, const platform::Font& font, const platform::Font& title_font,
                     const std::vector<LevelRow>& rows, const LevelListLayout& layout,
                     std::optional<std::size_t> focus);

// The row under a point, or the count of rows for the back button.
std::optional<std::size_t> level_list_item_at(const LevelListLayout& layout, std::size_t rows, int x, int y);

}  // namespace ui
