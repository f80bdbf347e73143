/*
 * Tests keyboard focus in menus as plain index arithmetic, with no menu drawn. move() steps
 * through a number of items, asking a predicate which are enabled; fit() drops an index that the
 * items no longer support; menu_key() turns key presses into menu meanings. No focus is an empty
 * optional, distinct from item 0.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "support/game_events.hpp"
#include "ui/menu_focus.hpp"

using platform::Key;
using ui::MenuFocus;
using ui::MenuKey;

TEST(MenuFocus, StepsWrapOrHoldAndPassOverDisabledItems) {
  struct Case {
    const char* name;
    std::optional<std::size_t> from;
    std::vector<int> steps;
    std::set<std::size_t> disabled;
    bool wrap;
    std::optional<std::size_t> to;
  };
  // All cases have four items, 0 to 3. In the two-column one the focus goes from 0 to 2, the
  // second step of 2 would land on 4 and is held, and -1 then leads to 1.
  const Case cases[] = {
      {"the first press shows the first item", std::nullopt, {1}, {}, true, 0},
      {"the first press back shows the last", std::nullopt, {-1}, {}, true, 3},
      {"a first long step still lands on an end", std::nullopt, {2}, {}, false, 0},
      {"down past the end wraps", 3, {1}, {}, true, 0},
      {"up past the top wraps", 0, {-1}, {}, true, 3},
      {"the ends hold without wrapping", 3, {1, 1}, {}, false, 3},
      {"a disabled item is passed over", 0, {1}, {1}, true, 2},
      {"a disabled first item too", std::nullopt, {1}, {0}, true, 1},
      {"two-column rows", 0, {2, 2, -1}, {}, false, 1},
      {"nothing enabled: no focus", std::nullopt, {1, -1}, {0, 1, 2, 3}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    MenuFocus focus;
    focus.index = c.from;
    for (int step : c.steps)
      focus.move(step, 4, [&c](std::size_t i) { return !c.disabled.contains(i); }, c.wrap);
    EXPECT_EQ(focus.index, c.to) << c.name;
  }
  MenuFocus empty;
  EXPECT_FALSE(empty.move(1, 0));
  EXPECT_EQ(empty.index, std::nullopt);
}

TEST(MenuFocus, FitForgetsAFocusTheItemsNoLongerHave) {
  MenuFocus focus;
  focus.index = 3;
  focus.fit(4);
  EXPECT_EQ(focus.index, 3u);
  // The count still allows 3, but the item is disabled, so the focus is dropped rather than moved
  // to a neighbour.
  focus.fit(4, [](std::size_t i) { return i != 3; });
  EXPECT_EQ(focus.index, std::nullopt);
  focus.index = 3;
  focus.fit(2);
  EXPECT_EQ(focus.index, std::nullopt);
}

TEST(MenuFocus, ArrowsMoveAndTheConfirmKeysAreEReturnAndSpace) {
  const std::pair<Key, MenuKey> cases[] = {
      {Key::Up, MenuKey::Up},         {Key::Down, MenuKey::Down},     {Key::Left, MenuKey::Left},
      {Key::Right, MenuKey::Right},   {Key::E, MenuKey::Confirm},     {Key::Return, MenuKey::Confirm},
      {Key::Space, MenuKey::Confirm}, {Key::KeypadEnter, MenuKey::Confirm}, {Key::Escape, MenuKey::None},
      {Key::W, MenuKey::None},
  };
  for (const auto& [key, meaning] : cases) {
    EXPECT_EQ(ui::menu_key(fixtures::key_down(key)), meaning) << int(key);
    // Releasing a key means nothing, so one keystroke can't act twice.
    EXPECT_EQ(ui::menu_key(fixtures::key_event(platform::Event::Type::KeyUp, key)), MenuKey::None) << int(key);
  }
}
