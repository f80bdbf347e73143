/*
 * Checks the briefing panel's geometry and its hit test as plain numbers, without drawing
 * anything. Layouts come from a screen size, a button count and a requested scroll; the click test
 * passes such a layout, with a button list of the same length, to briefing_action_at, so index i
 * means the same button in both.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "ui/briefing_panel.hpp"

using campaign::BriefingButton;
using campaign::BriefingScreen;

namespace {

// Keys run b0, b1 and so on, so a hit names its button. The default -1 matches no index and leaves
// every button enabled.
BriefingScreen buttons(int count, int disabled = -1) {
  BriefingScreen out{"Выберите цель вылазки", {}};
  for (int i = 0; i < count; ++i)
    out.buttons.push_back({{campaign::BriefingActionKind::Mission, "b" + std::to_string(i)}, "Кнопка", i != disabled});
  return out;
}

int middle(const platform::Rect& r) { return r.y + r.h / 2; }

campaign::BriefingAction chosen(const char* key) { return {campaign::BriefingActionKind::Mission, key}; }

}  // namespace

TEST(BriefingPanel, LayoutOnTheLogicalScreen) {
  const auto l = ui::briefing_layout(1280, 720, 3, 0);
  // The panel is centred: (1280 - 840) / 2 = 220 and (720 - 470) / 2 = 125.
  EXPECT_EQ((std::array{l.panel.x, l.panel.y, l.panel.w, l.panel.h}), (std::array{220, 125, 840, 470}));
  EXPECT_EQ((std::array{l.viewport.x, l.viewport.y, l.viewport.w, l.viewport.h}), (std::array{252, 251, 776, 312}));
  EXPECT_EQ((std::array{l.title.x, l.title.y, l.title.w, l.title.h}), (std::array{240, 141, 800, 44}));
  EXPECT_EQ((std::array{l.subtitle.x, l.subtitle.y, l.subtitle.w, l.subtitle.h}), (std::array{240, 193, 800, 42}));
  ASSERT_EQ(l.buttons.size(), 3u);
  // Buttons repeat every 64 px, 52 of height and 12 of gap, so the third starts 2 x 64 below the
  // viewport's top.
  EXPECT_EQ(l.buttons[2].y, 251 + 128);
  EXPECT_EQ(l.buttons[2].h, 52);
  EXPECT_EQ(l.max_scroll, 0);
  // A small window keeps 24 px around the panel.
  const auto small = ui::briefing_layout(640, 400, 1, 0);
  EXPECT_EQ((std::array{small.panel.x, small.panel.y, small.panel.w, small.panel.h}), (std::array{24, 24, 592, 352}));
}

TEST(BriefingPanel, ScrollIsLimitedToWhatOverflows) {
  // Six buttons need 5 x 64 + 52 = 372 px of the 312 px viewport.
  const struct {
    int asked, scroll;
  } cases[] = {{-48, 0}, {0, 0}, {48, 48}, {96, 60}, {1000, 60}};
  for (const auto& c : cases) {
    const auto l = ui::briefing_layout(1280, 720, 6, c.asked);
    EXPECT_EQ(l.max_scroll, 60);
    EXPECT_EQ(l.scroll, c.scroll) << c.asked;
    // Buttons move by the limited scroll, not the requested one: asking for 96 gives 60, so the
    // first lands at 191.
    EXPECT_EQ(l.buttons[0].y, 251 - c.scroll) << c.asked;
  }
}

TEST(BriefingPanel, OnlyTheVisiblePartOfAnEnabledButtonIsClickable) {
  const auto shown = buttons(6, 1);
  const auto top = ui::briefing_layout(1280, 720, 6, 0);
  EXPECT_EQ(ui::briefing_action_at(top, shown, 640, middle(top.buttons[0])), chosen("b0"));
  EXPECT_EQ(ui::briefing_action_at(top, shown, 640, middle(top.buttons[1])), std::nullopt) << "disabled";
  // 56 px down is past the 52 px button but short of the next one at 64.
  EXPECT_EQ(ui::briefing_action_at(top, shown, 640, top.buttons[0].y + 56), std::nullopt) << "between buttons";
  EXPECT_EQ(ui::briefing_action_at(top, shown, 251, middle(top.buttons[0])), std::nullopt) << "left of the viewport";
  // Half scrolled, the first button leaves the viewport at the top and the
  // last enters at the bottom: only their visible parts answer.
  const auto half = ui::briefing_layout(1280, 720, 6, 30);
  // The button covers y 221 to 272, but the viewport starts at 251: 240 is on the hidden part, 260
  // on the visible one.
  EXPECT_EQ(half.buttons[0].y, 221);
  EXPECT_EQ(ui::briefing_action_at(half, shown, 640, 240), std::nullopt);
  EXPECT_EQ(ui::briefing_action_at(half, shown, 640, 260), chosen("b0"));
  // 251 + 5 x 64 - 30 = 541. The viewport ends at 251 + 312 = 563, so 550 answers and 580, still
  // within the button, does not.
  EXPECT_EQ(half.buttons[5].y, 541);
  EXPECT_EQ(ui::briefing_action_at(half, shown, 640, 550), chosen("b5"));
  EXPECT_EQ(ui::briefing_action_at(half, shown, 640, 580), std::nullopt);
  EXPECT_EQ(top.buttons[5].y, 571);
  EXPECT_EQ(ui::briefing_action_at(top, shown, 640, 575), std::nullopt) << "wholly below before scrolling";
}
