/*
 * Tests the magnetic panel from three sides: its layout and event handling, the wording that
 * magnetometer_view derives from the instrument, and the pixels it draws. Tab and graph rectangles
 * are relative to the panel, while events and surfaces use screen coordinates, so the tests add
 * the corner 784, 116 of a 1280 x 720 screen. Drawing tests compare two pictures and look for a
 * trace or warning colour that is new in the second. Draw order matters for events as well,
 * because the panel takes none before its first draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/magnetometer_walks.hpp"
#include "ui_fixtures.hpp"
#include "ui/magnetic_panel.hpp"
#include "ui/magnetic_panel_message.hpp"
#include "support/game_events.hpp"

using instruments::Magnetometer;
using platform::Color;
using platform::Event;
using platform::Key;
using platform::Rect;
using platform::Surface;
using ui::MagneticPanel;
namespace colors = ui::panel_colors;
using fixtures::SOURCE_X;
using fixtures::SOURCE_Y;
using fixtures::key_down;
using fixtures::click_at;
using fixtures::wheel_at;

namespace {

constexpr int SCREEN_W = 1280, SCREEN_H = 720;

using ui_fixtures::same_rgb;

// Pixels of `c` in `area` that `before` did not already have there.
std::vector<std::pair<int, int>> new_pixels(const Surface& before, const Surface& after, const Rect& area, Color c) {
  // A pixel counts if it has the colour now and lacked it before, so the same colour in the frame
  // or the background can't pass for a trace. The area is half-open: column area.x + area.w is
  // outside it.
  std::vector<std::pair<int, int>> found;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (same_rgb(after.pixel(x, y), c) && !same_rgb(before.pixel(x, y), c)) found.emplace_back(x, y);
  return found;
}

// Holds for a 1280 x 720 screen alone, as the corner is the one placement() gives for that size.
Rect on_screen(const Rect& r) { return {784 + r.x, 116 + r.y, r.w, r.h}; }

// A library of samples as a save holds it.
platform::Json library(int count, const std::vector<double>& reference) {
  platform::Json samples = platform::Json::array();
  for (int id = 1; id <= count; ++id)
    samples.push_back({{"id", id}, {"name", "Аномалия " + std::to_string(id)}, {"reference", reference}});
  // Sample 1 is the selected one, so count has to be at least 1 for the selection to name a sample
  // in the list.
  return {{"version", 2}, {"selected_id", 1}, {"samples", samples}};
}

// The panel and the tablet keep their state between calls within a test, so a tab chosen or a zoom
// made earlier still applies to the next draw. GoogleTest builds a new fixture for each test,
// which starts them afresh.
class MagneticPanelTest : public ::testing::Test, protected fixtures::MagnetometerWalker {
 protected:
  Surface screen{SCREEN_W, SCREEN_H};
  ui::NavigationTablet tablet{ui::make_font(22), ui::make_font(28)};
  MagneticPanel panel;

  MagneticPanelTest() {
    screen.fill({20, 20, 20, 255});
    tablet.map_center = Vec2{50.0, 40.0};
  }

  // Draws on a new surface with the same fill as screen, so two results differ just where the
  // panel itself drew something else. It is a real draw of the shared panel, and map_rect()
  // afterwards reflects it.
  Surface drawn(const Magnetometer& m, const std::optional<ui::PanelNavigation>& navigation = std::nullopt) {
    Surface out{SCREEN_W, SCREEN_H};
    out.fill({20, 20, 20, 255});
    panel.draw(out, m, tablet, navigation);
    return out;
  }
};

}  // namespace

TEST(MagneticPanelLayout, PlacementAndTabStrip) {
  const Rect at = MagneticPanel::placement(1280, 720);
  // The panel ends 16 pixels from the right edge: 1280 - 480 - 16 = 784. On a 400 x 300 screen the
  // same sum would be negative, and the corner stops at 8, 8 instead.
  EXPECT_EQ((std::array{at.x, at.y, at.w, at.h}), (std::array{784, 116, 480, 500}));
  const Rect small = MagneticPanel::placement(400, 300);
  EXPECT_EQ((std::array{small.x, small.y}), (std::array{8, 8}));

  struct Case {
    int x, y;
    std::optional<ui::MagneticTab> tab;
  };
  // The cases sit on both sides of the borders: 36 to 83 is the first tab, 84 to 111 the second,
  // 112 to 144 the third, and rows 5 to 39 belong to the strip. A miss is nullopt, not the nearest
  // tab.
  for (const Case& c : std::vector<Case>{{36, 5, ui::MagneticTab::Anomaly},
                                         {83, 39, ui::MagneticTab::Anomaly},
                                         {84, 20, ui::MagneticTab::Navigation},
                                         {111, 20, ui::MagneticTab::Navigation},
                                         {112, 20, ui::MagneticTab::Map},
                                         {144, 20, ui::MagneticTab::Map},
                                         {145, 20, std::nullopt},
                                         {35, 20, std::nullopt},
                                         {60, 4, std::nullopt},
                                         {60, 40, std::nullopt}})
    EXPECT_EQ(MagneticPanel::tab_at(c.x, c.y), c.tab) << c.x << "," << c.y;
}

TEST_F(MagneticPanelTest, EventsTakenOnlyWhereTheyAct) {
  auto m = make();
  // Before its first draw the panel takes nothing, not even a tab click.
  EXPECT_FALSE(panel.handle_event(click_at(784 + 90, 116 + 20), tablet, m));
  panel.draw(screen, m, tablet);
  EXPECT_FALSE(panel.handle_event(click_at(784 + 90, 116 + 20, 3), tablet, m));  // right button
  EXPECT_FALSE(panel.handle_event(click_at(784 + 200, 116 + 20), tablet, m));    // beside the tabs
  EXPECT_FALSE(panel.handle_event(key_down(Key::Equals), tablet, m));         // zoom belongs to tab 1
  EXPECT_EQ(panel.active_tab, ui::MagneticTab::Anomaly);
  EXPECT_TRUE(panel.handle_event(click_at(784 + 90, 116 + 20), tablet, m));
  EXPECT_EQ(panel.active_tab, ui::MagneticTab::Navigation);

  ui::PanelNavigation navigation{{50, 40}, {55, 45}, 12.5, nullptr};
  // The tab changed since the last draw, so the panel is drawn again, now with navigation data,
  // before the zoom keys and the wheel are tried on its map.
  panel.draw(screen, m, tablet, navigation);
  EXPECT_TRUE(panel.handle_event(key_down(Key::Equals), tablet, m));
  // One zoom step is a factor of 1.25. Equals brings the width to 80 metres, and the keypad minus
  // takes it back to 80 * 1.25 = 100.
  EXPECT_DOUBLE_EQ(tablet.view_width_m(), 80.0);
  EXPECT_TRUE(panel.handle_event(key_down(Key::KeypadMinus), tablet, m));
  EXPECT_DOUBLE_EQ(tablet.view_width_m(), 100.0);
  EXPECT_FALSE(panel.handle_event(key_down(Key::E), tablet, m));
  // The wheel zooms only over the map, at most five notches at a time.
  EXPECT_FALSE(panel.handle_event(wheel_at(784 + 20, 116 + 300, 1), tablet, m));
  EXPECT_TRUE(panel.handle_event(wheel_at(784 + 100, 116 + 300, -8), tablet, m));
  // Eight notches count as five: 100 * 1.25^5 is about 305.2 metres, where eight would give about
  // 596.
  EXPECT_NEAR(tablet.view_width_m(), 100.0 * std::pow(1.25, 5), 1e-9);

  EXPECT_TRUE(panel.handle_event(click_at(784 + 120, 116 + 10), tablet, m));
  EXPECT_EQ(panel.active_tab, ui::MagneticTab::Map);
  panel.visible = false;
  // The click is on the first tab, so a hidden panel that still listened would switch to it and
  // fail the next check.
  EXPECT_FALSE(panel.handle_event(click_at(784 + 50, 116 + 10), tablet, m));
  EXPECT_EQ(panel.active_tab, ui::MagneticTab::Map);
}

TEST_F(MagneticPanelTest, MagnetometerTabWordingFollowsTheInstrument) {
  auto m = make();
  position = {SOURCE_X - 20.0, SOURCE_Y};
  m.sync(position);
  auto view = ui::magnetometer_view(m);
  EXPECT_EQ(view.title, "Образцов пока нет");
  EXPECT_EQ(view.comparison, "Нет образцов");
  EXPECT_EQ(view.sample_name, "Нет сохранённого образца");
  EXPECT_EQ(view.sample_counter, "");
  EXPECT_EQ(view.footer, "N — запись");
  EXPECT_EQ(view.distance_marks[2], "0.0 м");

  m.toggle_recording(position);
  walk(m, position + Vec2{2.0, 0.0});
  view = ui::magnetometer_view(m);
  EXPECT_EQ(view.hint, "Пройдите подъём и спад. N — завершить.");
  EXPECT_EQ(view.footer, "N — завершить запись");
  m.toggle_recording(position);
  // Lets the notice about the recording that was too short run out, so it can't cover the messages
  // checked next.
  now += 8.0;

  // For a while after saving, the name and how to see the others; the
  // standing remark about automatic comparison is dropped from the hint.
  record_crossing(m, SOURCE_Y);
  view = ui::magnetometer_view(m);
  EXPECT_EQ(view.title, "Аномалия 1 сохранена");
  EXPECT_EQ(view.hint, "V — посмотреть другие образцы.");
  EXPECT_EQ(view.sample_name, "Аномалия 1");
  EXPECT_EQ(view.sample_counter, "1 / 1");
  EXPECT_EQ(view.footer, "N — запись     V — образцы");
  EXPECT_TRUE(view.comparison_running);
  // The last distance mark is the length of the stored profile, so it is worked out from the
  // profile's sample count and formatted to one decimal, rather than fixed as a number here.
  const double length = ui::span_metres(view.profile.size(), 0.25);
  char mark[32];
  std::snprintf(mark, sizeof mark, "%.1f м", length);
  EXPECT_EQ(view.distance_marks[2], mark);
  now += 6.0;
  EXPECT_EQ(ui::magnetometer_view(m).title, "Измерение поля");

  // Crossing it again the other way: recognised, with the overlay shown.
  position = {SOURCE_X + 12.0, SOURCE_Y + 0.4};
  m.sync(position);
  bool recognised = false;
  walk(m, {SOURCE_X - 6.0, SOURCE_Y + 0.4}, [&](const Magnetometer& now_m) {
    const auto v = ui::magnetometer_view(now_m);
    // Checks the first recognised step and skips the rest. The flag is tested again after the
    // walk, because without a recognition these expectations would not run at all.
    if (!v.recognized || recognised) return;
    recognised = true;
    EXPECT_EQ(v.hint, "Сверьтесь со своей картой.");
    EXPECT_TRUE(v.overlay_shown);
    ASSERT_TRUE(v.overlay.has_value());
  });
  EXPECT_TRUE(recognised);

  m.toggle_recording(position);
  walk(m, position + Vec2{-1.0, 0.0});
  // Twelve copies of a real reference fill the memory. The footer then shows the count in place of
  // the offer to record.
  auto full = Magnetometer::from_data(library(12, m.reference()), [this] { return now; });
  EXPECT_EQ(ui::magnetometer_view(full).footer, "Память 12 / 12     V — образцы");
}

TEST_F(MagneticPanelTest, LiveTraceFillsFromTheRightAndGraphsClipAtTheirTop) {
  auto m = make();
  position = {SOURCE_X - 30.0, SOURCE_Y};
  m.sync(position);
  const Surface empty = drawn(m);
  walk(m, position + Vec2{10.0, 0.0});  // 40 samples
  ASSERT_EQ(m.history().size(), 40u);
  const Surface walked = drawn(m);
  const Rect live = on_screen(MagneticPanel::LIVE_GRAPH);
  const auto trace = new_pixels(empty, walked, live, colors::LIVE_TRACE);
  ASSERT_FALSE(trace.empty());
  // Starts one past the right edge, so the first trace pixel is sure to lower it.
  int leftmost = live.x + live.w;
  for (auto [x, y] : trace) leftmost = std::min(leftmost, x);
  // The 40th sample from the end sits at 120 of 159 steps across.
  EXPECT_EQ(leftmost, MagneticPanel::graph_x(120, 160, live));
  // A cruder check that doesn't use graph_x: 40 samples of 160 fill the last quarter, with one
  // pixel allowed for rounding.
  EXPECT_GE(leftmost, live.x + live.w * 3 / 4 - 1);

  // A reference above the scale is drawn along the graph's top edge, not above it.
  std::vector<double> strong(40, 50.0);
  // Samples 15 to 24 jump from 50 to 900, which is beyond the scale and gives the curve a flat top
  // at the graph's edge.
  for (int i = 15; i < 25; ++i) strong[i] = 900.0;
  auto loud = Magnetometer::from_data(library(1, strong), [this] { return now; });
  loud.sync(position);
  const Surface with_profile = drawn(loud);
  const Rect profile = on_screen(MagneticPanel::PROFILE_GRAPH);
  // The twelve rows just above the graph, where an unclipped curve would show. The check of the
  // top row that follows proves that the curve was drawn at all.
  const Rect above{profile.x, profile.y - 12, profile.w, 12};
  EXPECT_TRUE(new_pixels(empty, with_profile, above, colors::REFERENCE_TRACE).empty());
  const Rect top_row{profile.x, profile.y, profile.w, 1};
  EXPECT_FALSE(new_pixels(empty, with_profile, top_row, colors::REFERENCE_TRACE).empty());
}

TEST_F(MagneticPanelTest, NavigationCaptionWarnsWhenTheEstimateLeavesTheMap) {
  auto m = make();
  panel.active_tab = ui::MagneticTab::Navigation;
  const Rect caption = on_screen({40, 436, 370, 17});
  // Counts the warning pixels that the estimate adds to the caption. Both pictures come from the
  // same panel, so the difference is due to the navigation data.
  auto warning_pixels = [&](Vec2 estimate) {
    const Surface before = drawn(m);  // without navigation data: the placeholder text only
    const Surface after = drawn(m, ui::PanelNavigation{{50, 40}, estimate, 3.0, nullptr});
    return new_pixels(before, after, caption, colors::WARNING).size();
  };
  EXPECT_EQ(warning_pixels({55, 45}), 0u);
  // Asking for more than 20 pixels calls for written text, not a stray dot.
  EXPECT_GT(warning_pixels({500, 45}), 20u);
  // The last draw had navigation data, so the map's place is known. Here it is in screen
  // coordinates, with the panel's corner included.
  ASSERT_TRUE(panel.map_rect().has_value());
  EXPECT_EQ(panel.map_rect()->x, 784 + 40);
  EXPECT_EQ(panel.map_rect()->y, 116 + 210);
}

TEST_F(MagneticPanelTest, HiddenPanelDrawsNothing) {
  auto m = make();
  panel.visible = false;
  const Surface out = drawn(m);
  // Reads every seventh pixel both ways, 103 rows of 183 points, and expects the fill that drawn()
  // began with.
  for (int y = 0; y < SCREEN_H; y += 7)
    for (int x = 0; x < SCREEN_W; x += 7) ASSERT_TRUE(same_rgb(out.pixel(x, y), {20, 20, 20, 255}));
}
