#pragma once
// The settings screen over the title or the pause menu: a row of page tabs
// and each page's rows, a label and its values. It only draws and tells
// what a point or a key reaches; the game fills the rows and decides.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.hpp"
#include "ui/menu_focus.hpp"
#include "ui/session_menu.hpp"
#include "ui/skin.hpp"

namespace ui {

enum class SettingsPage { Controls, Instruments, Text, ScreenAndSound };
inline constexpr std::size_t SETTINGS_PAGE_COUNT = 4;

struct SettingsRow {
  std::string label;
  // The values; a control row has its two keys and its pad button, the
  // focused one lit, each its own place for the keys' column.
  std::vector<std::string> cells;
  bool button = false;  // acts when confirmed ("Сбросить")
};

// What a click reached: a tab, a row's cell, or the way back.
struct SettingsHit {
  enum class Kind { Tab, Cell, Back };
  Kind kind = Kind::Cell;
  std::size_t index = 0;   // the tab or the row
  std::size_t column = 0;  // the cell of the row
};

inline constexpr platform::Color SETTINGS_PANEL_COLOR{14, 19, 24, 245};
inline constexpr platform::Color SETTINGS_EDGE_COLOR{196, 150, 82, 255};
inline constexpr platform::Color SETTINGS_CELL_COLOR{30, 38, 46, 255};
inline constexpr platform::Color SETTINGS_LIT_COLOR{92, 70, 36, 255};
inline constexpr platform::Color SETTINGS_LABEL_COLOR{222, 226, 218, 255};
inline constexpr platform::Color SETTINGS_VALUE_COLOR{245, 213, 160, 255};
inline constexpr platform::Color SETTINGS_STATUS_COLOR{145, 176, 188, 255};

class SettingsScreen {
 public:
  SettingsScreen(FontHandle font, FontHandle title_font);

  SettingsPage page = SettingsPage::Controls;
  // The keys' place: 0 the tabs, then the rows; the cell of a control row.
  MenuFocus focus;
  std::size_t column = 0;
  // The line at the bottom: the keys of the screen, a prompt or a question.
  std::string status;

  static std::string page_title(SettingsPage page);
  void draw(platform::Surface& screen, const std::vector<SettingsRow>& rows, Pointer mouse);
  std::optional<SettingsHit> hit(int x, int y) const;
  // Where the rows and the panel were last drawn (tests measure them).
  const std::vector<std::vector<platform::Rect>>& cell_rects() const { return cells_; }
  const platform::Rect& panel() const { return panel_; }

 private:
  FontHandle font_, title_font_;
  platform::Rect panel_, back_;
  std::array<platform::Rect, SETTINGS_PAGE_COUNT> tabs_{};
  std::vector<std::vector<platform::Rect>> cells_;
};

}  // namespace ui
