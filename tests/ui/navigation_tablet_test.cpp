#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "navigation/route_history.hpp"
#include "platform/draw.hpp"
#include "ui/navigation_tablet.hpp"
#include "ui_fixtures.hpp"
#include "support/game_events.hpp"

using platform::Color;
using platform::Event;
using platform::Key;
using platform::Rect;
using platform::Surface;
using ui::NavigationTablet;
using fixtures::key_down;
using fixtures::wheel_at;
namespace tab_colors = ui::tablet_colors;

namespace {

using ui_fixtures::same_rgb;

int count_color(const Surface& s, const Rect& area, Color c) {
  int n = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) n += same_rgb(s.pixel(x, y), c);
  return n;
}

constexpr Color SCREEN_FILL{200, 100, 50, 255};

class NavigationTabletTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Built on the fallback faces, as on a machine without our own fonts.
    ui_fixtures::TempDir empty;
    text_font = ui::find_font(empty.path(), 22, ui::FontRole::Static);
    title_font = ui::find_font(empty.path(), 28, ui::FontRole::Static);
  }
  static inline ui::FontHandle text_font, title_font;

  NavigationTabletTest() {
    tablet.map_center = Vec2{50.0, 40.0};
    tablet.clock = [this] { return now; };
    screen.fill(SCREEN_FILL);
  }

  // A 1000 × 500 map at 10 px per metre (the starting 100 m view): the view
  // spans x 0..100 m and y 15..65 m, so a point (x, y) lands on pixel
  // (MAP.x + 10x, MAP.y + 10(y − 15)).
  static constexpr Rect MAP{100, 100, 1000, 500};
  static int px(double x) { return MAP.x + int(std::lround(10 * x)); }
  static int py(double y) { return MAP.y + int(std::lround(10 * (y - 15))); }

  ui::TabletMap draw_map(Vec2 estimate, const NavigationTablet::Segments& segments) {
    screen.fill_rect(MAP, tab_colors::MAP_BACKGROUND);
    return tablet.draw_map(screen, MAP, {50.0, 40.0}, estimate, segments);
  }

  NavigationTablet tablet{text_font, title_font};
  Surface screen{1280, 720};
  double now = 0.0;
};

TEST_F(NavigationTabletTest, ZoomStopsAtItsLimitsAndTheWheelCountsAtMostFiveNotches) {
  double expected = 100.0;
  for (int i = 0; i < 6; ++i) {
    tablet.handle_event(key_down(i % 2 ? Key::Equals : Key::KeypadPlus));
    expected *= 0.8;
    EXPECT_DOUBLE_EQ(tablet.view_width_m(), expected);
  }
  EXPECT_NEAR(tablet.view_width_m(), 26.2144, 1e-9);
  tablet.handle_event(key_down(Key::Equals));
  EXPECT_EQ(tablet.view_width_m(), 25.0);
  for (int i = 0; i < 20; ++i) tablet.handle_event(key_down(i % 2 ? Key::Minus : Key::KeypadMinus));
  EXPECT_EQ(tablet.view_width_m(), 400.0);

  const struct {
    int notches;
    double width;
  } wheels[] = {{1, 80.0}, {-1, 125.0}, {5, 100.0 / std::pow(1.25, 5)}, {8, 100.0 / std::pow(1.25, 5)},
                {-8, 100.0 * std::pow(1.25, 5)}, {0, 100.0}};
  for (const auto& w : wheels) {
    NavigationTablet fresh(text_font, title_font);
    fresh.handle_event(wheel_at(0, 0, w.notches));
    EXPECT_DOUBLE_EQ(fresh.view_width_m(), w.width) << w.notches;
  }
}

TEST_F(NavigationTabletTest, TabAndEscCloseEverythingElseLeavesItAsItWas) {
  Event click;
  click.type = Event::Type::MouseDown;
  click.button = 1;
  Event tab_up = key_down(Key::Tab);
  tab_up.type = Event::Type::KeyUp;
  const struct {
    Event event;
    bool closes;
  } cases[] = {{key_down(Key::Tab), true},  {key_down(Key::Escape), true}, {key_down(Key::E), false},
               {key_down(Key::R), false},   {click, false},                {tab_up, false}};
  for (const auto& c : cases) {
    tablet.open();
    tablet.handle_event(c.event);
    EXPECT_EQ(tablet.is_open(), !c.closes) << int(c.event.type) << " " << int(c.event.key);
    EXPECT_EQ(tablet.view_width_m(), 100.0);
  }
}

TEST_F(NavigationTabletTest, GridStepFollowsTheViewWidth) {
  const double above_150 = std::nextafter(150.0, 1e9);
  const struct {
    double width, step;
  } cases[] = {{25.0, 5.0}, {50.0, 5.0}, {std::nextafter(50.0, 1e9), 10.0}, {150.0, 10.0}, {above_150, 25.0},
               {400.0, 25.0}};
  for (const auto& c : cases) EXPECT_EQ(NavigationTablet::grid_step(c.width), c.step) << c.width;
  // The map drawing reports the step of the current zoom.
  EXPECT_EQ(draw_map({50.0, 40.0}, {}).grid_step, 10.0);
  tablet.zoom(0.5);
  EXPECT_EQ(draw_map({50.0, 40.0}, {}).grid_step, 5.0);
}

TEST_F(NavigationTabletTest, GridLinesAndShortestFormLabelsAtMultiplesOfTheStep) {
  draw_map({50.0, 40.0}, {});
  // Vertical lines every 10 m from x = 0, horizontal ones from y = 20.
  for (double x : {10.0, 30.0, 90.0})
    EXPECT_TRUE(same_rgb(screen.pixel(px(x), py(57.0)), tab_colors::GRID)) << x;
  for (double y : {20.0, 30.0, 60.0}) EXPECT_TRUE(same_rgb(screen.pixel(px(33.0), py(y)), tab_colors::GRID)) << y;
  EXPECT_FALSE(same_rgb(screen.pixel(px(35.0), py(57.0)), tab_colors::GRID));
  EXPECT_FALSE(same_rgb(screen.pixel(px(33.0), py(25.0)), tab_colors::GRID));

  // The label of x = 10 reads "10" (not "10.0"), 4 px right of its line and
  // 4 px below the map's top.
  const Surface& label = ui::rendered_text(*text_font, "10", tab_colors::GRID_LABEL);
  Surface expected(label.width(), label.height());
  expected.fill(tab_colors::MAP_BACKGROUND);
  expected.blit(label, 0, 0);
  for (int y = 0; y < label.height(); ++y)
    for (int x = 0; x < label.width(); ++x)
      ASSERT_EQ(screen.row(MAP.y + 4 + y)[px(10.0) + 4 + x], expected.row(y)[x]) << x << "," << y;
}

TEST_F(NavigationTabletTest, LineJustUnderTheTopLeavesItsLabelOffTheTopRowOfLabels) {
  // The view spans x 3..103 m and y 19.5..69.5 m: the line y = 20 runs 5 px
  // under the top edge, y = 30 105 px; the first vertical line is 70 px in.
  tablet.map_center = Vec2{53.0, 44.5};
  draw_map({50.0, 40.0}, {});
  int foreign = 0;
  for (int y = MAP.y + 1; y < MAP.y + 40; ++y)
    for (int x = MAP.x + 1; x < MAP.x + 60; ++x) {
      const Color c = screen.pixel(x, y);
      foreign += !same_rgb(c, tab_colors::MAP_BACKGROUND) && !same_rgb(c, tab_colors::GRID);
    }
  EXPECT_EQ(foreign, 0);
  const Surface& label = ui::rendered_text(*text_font, "30", tab_colors::GRID_LABEL);
  Surface expected(label.width(), label.height());
  expected.fill(tab_colors::MAP_BACKGROUND);
  expected.blit(label, 0, 0);
  for (int y = 0; y < label.height(); ++y)
    for (int x = 0; x < label.width(); ++x)
      ASSERT_EQ(screen.row(MAP.y + 108 + y)[MAP.x + 4 + x], expected.row(y)[x]) << x << "," << y;
}

TEST_F(NavigationTabletTest, OldSegmentIsGreyAndTheCurrentOneYellowAfterAFix) {
  navigation::RouteHistory route({20.0, 30.0}, 0.75);
  route.record({25.0, 30.0});
  route.record({30.0, 30.0});
  route.start_new_segment({32.0, 30.0}, {50.0, 50.0});  // the old one ends where the estimate stood
  route.record({55.0, 50.0});
  const Vec2 estimate{60.0, 50.0};  // not stored yet: the display adds it
  screen.fill_rect(MAP, tab_colors::MAP_BACKGROUND);
  tablet.draw_map(screen, MAP, {50.0, 40.0}, estimate, &route);

  // Two pixels thick along the old segment, all the way to the pre-fix estimate.
  for (double x : {22.5, 28.0, 31.9}) {
    EXPECT_TRUE(same_rgb(screen.pixel(px(x), py(30.0)), tab_colors::EARLIER_ROUTE)) << x;
    EXPECT_EQ(count_color(screen, {px(x), py(30.0) - 2, 1, 5}, tab_colors::EARLIER_ROUTE), 2) << x;
  }
  EXPECT_FALSE(same_rgb(screen.pixel(px(33.0), py(30.0)), tab_colors::EARLIER_ROUTE));
  for (double x : {52.5, 55.0, 57.5}) EXPECT_TRUE(same_rgb(screen.pixel(px(x), py(50.0)), tab_colors::CURRENT_ROUTE)) << x;
  // A dot of radius 3 at each segment's first point, beside the line.
  EXPECT_TRUE(same_rgb(screen.pixel(px(20.0), py(30.0) - 2), tab_colors::EARLIER_ROUTE));
  EXPECT_TRUE(same_rgb(screen.pixel(px(50.0), py(50.0) - 2), tab_colors::CURRENT_ROUTE));
  EXPECT_FALSE(same_rgb(screen.pixel(px(25.0), py(30.0) - 2), tab_colors::EARLIER_ROUTE));

  // The copied display segments draw the very same picture.
  std::vector<std::uint32_t> visited;
  for (int y = 0; y < 720; ++y) visited.insert(visited.end(), screen.row(y), screen.row(y) + 1280);
  screen.fill(SCREEN_FILL);
  draw_map(estimate, route.get_display_segments(estimate));
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) ASSERT_EQ(screen.row(y)[x], visited[std::size_t(y) * 1280 + x]) << x << "," << y;
}

TEST_F(NavigationTabletTest, RunsOfALongRoutePassedOverBesideTheViewLoseNoEdge) {
  // First one run of points circling in the view, then a long edge out of it
  // that opens the next run beside the view; then back and forth in rows
  // 300 m long and 2 m apart, slightly slanted, that leave the view (x
  // 0..100 m, y 15..65 m) and come back, with a fix half way.
  navigation::RouteHistory route({55.0, 40.0}, 0.75);
  for (int i = 1; i < int(navigation::RouteHistory::BOUNDS_RUN); ++i)
    route.record({50.0 + 5.0 * std::cos(i * 0.2), 40.0 + 5.0 * std::sin(i * 0.2)});
  ASSERT_EQ(route.point_count(), navigation::RouteHistory::BOUNDS_RUN);
  Vec2 estimate{-100.0, 0.0};
  route.record(estimate);
  for (int row = 0; row < 50; ++row)
    for (int step = 1; step <= 301; ++step) {
      const double along = std::min(step, 300) * 1.0;
      const Vec2 next{row % 2 ? 200.0 - along : -100.0 + along, row * 2.0 + along * 0.01 + (step > 300 ? 1.0 : 0.0)};
      if (row == 25 && step == 150) route.start_new_segment(estimate, next);
      estimate = next;
      route.record(estimate);
    }
  int beside = 0, boxes = 0;
  for (std::size_t s = 0; s < route.segments().size(); ++s)
    for (const auto& box : route.run_bounds(s)) {
      ++boxes;
      beside += box.right < 0.0 || box.left > 100.0 || box.bottom < 15.0 || box.top > 65.0;
    }
  ASSERT_GT(beside, 3);
  ASSERT_LT(beside, boxes);

  screen.fill_rect(MAP, tab_colors::MAP_BACKGROUND);
  tablet.draw_map(screen, MAP, {50.0, 40.0}, estimate, &route);
  std::vector<std::uint32_t> visited;
  for (int y = 0; y < 720; ++y) visited.insert(visited.end(), screen.row(y), screen.row(y) + 1280);
  EXPECT_GT(count_color(screen, MAP, tab_colors::CURRENT_ROUTE), 2000);
  EXPECT_GT(count_color(screen, MAP, tab_colors::EARLIER_ROUTE), 2000);
  screen.fill(SCREEN_FILL);
  draw_map(estimate, route.get_display_segments(estimate));
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) ASSERT_EQ(screen.row(y)[x], visited[std::size_t(y) * 1280 + x]) << x << "," << y;
}

TEST_F(NavigationTabletTest, RouteAndMarkersStayInsideTheMapAndTheClipIsGivenBack) {
  // Routes running far beyond the view on every side, a base and an
  // estimate out of view (the view spans x -100..0 m, y 15..65 m).
  const NavigationTablet::Segments segments{{{-5000.0, 40.0}, {5000.0, 40.0}, {5000.0, -9000.0}},
                                           {{-300.0, -85.0}, {300.0, 215.0}}};
  tablet.map_center = Vec2{-50.0, 40.0};
  draw_map({50.0, 40.0}, segments);
  const Rect outside[] = {{0, 0, 1280, MAP.y}, {0, MAP.y + MAP.h, 1280, 720 - MAP.y - MAP.h},
                          {0, MAP.y, MAP.x, MAP.h}, {MAP.x + MAP.w, MAP.y, 1280 - MAP.x - MAP.w, MAP.h}};
  for (const Rect& band : outside)
    EXPECT_EQ(count_color(screen, band, SCREEN_FILL), band.w * band.h) << band.x << "," << band.y;
  // The border is the map's own outermost pixels; the clip is the whole screen again.
  EXPECT_TRUE(same_rgb(screen.pixel(MAP.x, MAP.y + 250), tab_colors::MAP_BORDER));
  EXPECT_TRUE(same_rgb(screen.pixel(MAP.x + MAP.w - 1, MAP.y + 250), tab_colors::MAP_BORDER));
  const Rect clip = screen.clip_rect();
  EXPECT_EQ(clip.w, 1280);
  EXPECT_EQ(clip.h, 720);
  // The current segment crosses the view; the old one runs along y = 40.
  EXPECT_GT(count_color(screen, MAP, tab_colors::CURRENT_ROUTE), 500);
  EXPECT_GT(count_color(screen, MAP, tab_colors::EARLIER_ROUTE), 1500);
}

TEST_F(NavigationTabletTest, EstimateMarkerOnlyInsideTheMap) {
  // The view's left edge is x = 0 m: a point on it is on the map, a tenth of
  // a metre (one pixel) left of it is not.
  const struct {
    Vec2 estimate;
    bool visible;
  } cases[] = {{{50.0, 40.0}, true}, {{0.0, 40.0}, true}, {{-0.1, 40.0}, false}, {{99.9, 64.9}, true},
               {{100.0, 40.0}, false}, {{50.0, 65.0}, false}, {{400.0, 40.0}, false}};
  for (const auto& c : cases) {
    screen.fill(SCREEN_FILL);
    const ui::TabletMap shown = draw_map(c.estimate, {});
    EXPECT_EQ(shown.estimate_visible, c.visible) << c.estimate.x << "," << c.estimate.y;
    EXPECT_EQ(count_color(screen, {0, 0, 1280, 720}, tab_colors::ESTIMATE_MARKER) > 0, c.visible)
        << c.estimate.x << "," << c.estimate.y;
  }
  screen.fill(SCREEN_FILL);
  draw_map({50.0, 50.0}, {});
  EXPECT_TRUE(same_rgb(screen.pixel(px(50.0), py(50.0)), tab_colors::ESTIMATE_MARKER));
  EXPECT_TRUE(same_rgb(screen.pixel(px(50.0) + 11, py(50.0)), tab_colors::ESTIMATE_MARKER));  // the ring
  EXPECT_FALSE(same_rgb(screen.pixel(px(50.0) + 9, py(50.0)), tab_colors::ESTIMATE_MARKER));
  // The base's square outline around its true position.
  EXPECT_TRUE(same_rgb(screen.pixel(px(50.0) - 7, py(40.0)), tab_colors::BASE_MARKER));
  EXPECT_TRUE(same_rgb(screen.pixel(px(50.0) + 6, py(40.0)), tab_colors::BASE_MARKER));
  EXPECT_FALSE(same_rgb(screen.pixel(px(50.0), py(40.0)), tab_colors::BASE_MARKER));
}

TEST_F(NavigationTabletTest, FooterAsksToZoomOutWhenTheEstimateLeavesTheView) {
  const Rect panel = NavigationTablet::panel_rect(1280, 720);
  const Rect map = NavigationTablet::map_rect(panel);
  EXPECT_EQ(panel.x, 24);
  EXPECT_EQ(panel.w, 1232);
  EXPECT_EQ(map.x, 44);
  EXPECT_EQ(map.y, 120);
  EXPECT_EQ(map.w, 1192);
  EXPECT_EQ(map.h, 476);
  // One line of text on the panel, 20 px from its left edge, and nothing
  // else in its band (clear of the panel's rounded corners).
  auto line_matches = [&](int line_y, const ui::FontHandle& font, const std::string& text, Color color) {
    Surface expected(panel.w - 20, font->line_skip());
    expected.fill(tab_colors::PANEL);
    expected.blit(ui::rendered_text(*font, text, color), 10, 0);
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x)
        if (screen.row(line_y + y)[panel.x + 10 + x] != expected.row(y)[x]) return false;
    return true;
  };
  const int footer_y = map.y + map.h + 10, line_step = text_font->line_skip() + 3;
  auto footer_matches = [&](const char* text) {
    return line_matches(footer_y + line_step, text_font, text, tab_colors::FOOTER);
  };

  tablet.open();
  tablet.draw(screen, {50.0, 40.0}, {55.0, 41.0}, 12.34);
  EXPECT_TRUE(line_matches(panel.y + 16, title_font, "Навигационный планшет", tab_colors::TITLE));
  EXPECT_TRUE(line_matches(panel.y + 56, text_font, "Оценка X: 55.00 м   Y: 41.00 м   Путь: 12.3 м", tab_colors::STATUS));
  EXPECT_TRUE(line_matches(footer_y, text_font, "Шаг: 10 м. Жёлтый маршрут — текущий, серый — до привязки.",
                           tab_colors::FOOTER));
  EXPECT_TRUE(line_matches(footer_y + 2 * line_step, text_font, "Tab / Esc — закрыть   |   колесо / + / − — масштаб",
                           tab_colors::FOOTER));
  EXPECT_TRUE(footer_matches(NavigationTablet::FOOTER_ESTIMATES));
  EXPECT_FALSE(footer_matches(NavigationTablet::FOOTER_OUT_OF_VIEW));
  tablet.draw(screen, {50.0, 40.0}, {140.0, 41.0}, 12.34);
  EXPECT_TRUE(footer_matches(NavigationTablet::FOOTER_OUT_OF_VIEW));
  EXPECT_EQ(count_color(screen, {0, 0, 1280, 720}, tab_colors::ESTIMATE_MARKER), 0);
  // Zooming out brings it back.
  for (int i = 0; i < 4; ++i) tablet.handle_event(key_down(Key::Minus));
  tablet.draw(screen, {50.0, 40.0}, {140.0, 41.0}, 12.34);
  EXPECT_TRUE(footer_matches(NavigationTablet::FOOTER_ESTIMATES));

  // Closed, it draws nothing.
  tablet.close();
  screen.fill(SCREEN_FILL);
  tablet.draw(screen, {50.0, 40.0}, {55.0, 41.0}, 0.0);
  EXPECT_EQ(count_color(screen, {0, 0, 1280, 720}, SCREEN_FILL), 1280 * 720);
}

TEST_F(NavigationTabletTest, RouteDiagnosticLineAtMostEveryTwoSeconds) {
  const NavigationTablet::Segments segments{{{20.0, 30.0}, {30.0, 30.0}}, {{50.0, 50.0}, {55.0, 50.0}, {60.0, 50.0}}};
  testing::internal::CaptureStdout();
  for (double t : {10.0, 11.0, 11.999, 12.0, 13.5, 14.0}) {
    now = t;
    draw_map({60.0, 50.0}, segments);
  }
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line =
      "[NAV ROUTE] segments=2 points=2,3 current_edges_in_map=2 estimate=60.00,50.00 base=50.00,40.00 view_m=100 "
      "map=1000x500\n";
  EXPECT_EQ(out, line + line + line);
}

}  // namespace
