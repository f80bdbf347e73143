/*
 * Tests the view on which the player puts marks for samples and beacons on a map by hand. A click
 * on the add button arms the view, and the next click on the map stores a mark for the selected
 * sample in the ManualMap model. Escape, the beacon button or a tab click drops the armed state.
 * The view has to be drawn before map_rect() can be used, and that rectangle is relative to the
 * view's corner, so clicks and pixel checks add OX and OY.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/magnetic_panel.hpp"
#include "ui/manual_map_view.hpp"
#include "ui/slanted_button.hpp"
#include "support/game_events.hpp"

using instruments::Magnetometer;
using platform::Color;
using platform::Event;
using platform::Rect;
using platform::Surface;
using ui::ManualMapView;
using fixtures::key_down;

namespace {

constexpr int OX = 784, OY = 116;  // the view's corner on a 1280 x 720 screen

Event click(int x, int y) { return fixtures::click_at(OX + x, OY + y); }

Magnetometer with_samples(int count) {
  platform::Json samples = platform::Json::array();
  for (int id = 1; id <= count; ++id)
    samples.push_back({{"id", id}, {"name", "Аномалия " + std::to_string(id)}, {"reference", std::vector<double>(20, 30.0)}});
  // An empty library has a null selection, as there is no id to name. The clock stands at zero,
  // since nothing in these tests waits for time to pass.
  return Magnetometer::from_data({{"version", 2}, {"selected_id", count ? platform::Json(1) : platform::Json(nullptr)}, {"samples", samples}}, [] { return 0.0; });
}

// Compares red, green and blue and leaves alpha out, so a colour constant matches whatever alpha
// the surface stores.
bool has_color(const Surface& s, const Rect& area, Color c) {
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) {
      const Color p = s.pixel(x, y);
      if (p.r == c.r && p.g == c.g && p.b == c.b) return true;
    }
  return false;
}

Rect view_on_screen(const Rect& r) { return {OX + r.x, OY + r.y, r.w, r.h}; }

// The view keeps a plain pointer to the model. The model is declared first and so destroyed last,
// which keeps the pointer valid for the view's whole life.
class ManualMapViewTest : public ::testing::Test {
 protected:
  Surface screen{1280, 720};
  instruments::ManualMap model;
  ManualMapView view;

  ManualMapViewTest() {
    view.model = &model;
    view.model->bind({0, 0, 200, 100}, {});
    view.beacon_provider = [] {
      ui::MapBeacons out;
      out.projection.bounds = {0, 0, 200, 100};
      out.projection.base_position = {50, 50};
      out.beacons = {{"player_beacon_1", {100, 50}, true}, {"player_beacon_2", {150, 20}, false}};
      return out;
    };
  }
  // Dereferences an optional without a check, so draw the view first.
  Rect map() const { return *view.map_rect(); }
};

}  // namespace

TEST_F(ManualMapViewTest, WithoutSamplesNothingCanBeArmed) {
  const auto m = with_samples(0);
  view.draw(screen, m);
  EXPECT_TRUE(view.handle_event(click(300, 150), m));  // the add button, disabled
  EXPECT_FALSE(view.armed);
  EXPECT_TRUE(view.handle_event(click(100, 150), m));  // the sample button takes the click all the same
  EXPECT_FALSE(view.selected_id.has_value());
  EXPECT_TRUE(has_color(screen, view_on_screen(ManualMapView::ADD_BUTTON), ui::button_colors(ui::ButtonLook::Disabled).background));
}

TEST_F(ManualMapViewTest, ArmingPlacingAndMovingMarks) {
  const auto m = with_samples(3);
  view.draw(screen, m);
  EXPECT_EQ(view.selected_id, 1);
  ASSERT_TRUE(view.map_rect().has_value());
  // The map keeps the 2:1 registration, centred in its area.
  EXPECT_EQ(map().w, 379);
  // Half of 379 is 189.5, rounded up to 190.
  EXPECT_EQ(map().h, 190);

  EXPECT_TRUE(view.handle_event(click(100, 150), m));  // next sample
  EXPECT_EQ(view.selected_id, 2);
  EXPECT_TRUE(view.handle_event(click(300, 150), m));
  EXPECT_TRUE(view.armed);
  EXPECT_FALSE(view.handle_event(click(10, 300), m));  // beside the map: still waiting
  EXPECT_TRUE(view.armed);
  // The bottom-right pixel of the map is (1, 1).
  EXPECT_TRUE(view.handle_event(click(map().x + map().w - 1, map().y + map().h - 1), m));
  EXPECT_FALSE(view.armed);
  ASSERT_EQ(view.model->marks().size(), 1u);
  EXPECT_EQ(view.model->marks()[0].sample_id, 2);
  // Positions run over w - 1 = 378 steps, so the last pixel gives exactly 1.0 and the first
  // exactly 0.0. Dividing by the width would never reach 1.
  EXPECT_EQ(view.model->marks()[0].uv.x, 1.0);
  EXPECT_EQ(view.model->marks()[0].uv.y, 1.0);

  // Placing the same sample again moves its mark.
  view.handle_event(click(300, 150), m);
  view.handle_event(click(map().x, map().y), m);
  ASSERT_EQ(view.model->marks().size(), 1u);
  EXPECT_EQ(view.model->marks()[0].uv.x, 0.0);

  // Esc drops a placement in waiting.
  view.handle_event(click(300, 150), m);
  EXPECT_TRUE(view.handle_event(key_down(platform::Key::Escape), m));
  EXPECT_FALSE(view.armed);
  // With nothing armed Escape is not taken, which leaves it free for other uses such as closing a
  // screen.
  EXPECT_FALSE(view.handle_event(key_down(platform::Key::Escape), m));

  // The third sample, then round to the first.
  view.handle_event(click(100, 150), m);
  view.handle_event(click(100, 150), m);
  EXPECT_EQ(view.selected_id, 1);
}

TEST_F(ManualMapViewTest, BeaconButtonAndBeaconsOnTheMap) {
  const auto m = with_samples(1);
  // A reference picture from a second view with the same bounds but no beacons. It shows that the
  // accent colour found later comes from the beacon and not from the map beneath it. The view and
  // its model end with the lambda, and just the surface is kept.
  const Surface before = [&] {
    Surface s{1280, 720};
    ManualMapView plain;
    instruments::ManualMap plain_model;
    plain.model = &plain_model;
    plain.model->bind({0, 0, 200, 100}, {});
    plain.beacon_provider = [] {
      ui::MapBeacons out;
      out.projection.bounds = {0, 0, 200, 100};
      out.projection.base_position = {50, 50};
      return out;
    };
    plain.draw(s, m);
    return s;
  }();
  view.draw(screen, m);
  // The lit beacon in the accent colour with its arc, the dark one muted.
  const Rect lit = view_on_screen({map().x + map().w / 2 - 10, map().y + map().h / 2 - 14, 20, 24});
  EXPECT_TRUE(has_color(screen, lit, ui::manual_colors::ACCENT));
  EXPECT_FALSE(has_color(before, lit, ui::manual_colors::ACCENT));

  // Without a placement action the button does nothing but take the click.
  EXPECT_TRUE(view.handle_event(click(200, 440), m));
  EXPECT_EQ(view.beacon_status, "");
  int placed = 0;
  view.on_place_beacon = [&] {
    ++placed;
    return std::string("Маяк установлен.");
  };
  // Armed first, to show that using the beacon button also drops a sample placement in waiting.
  view.handle_event(click(300, 150), m);
  EXPECT_TRUE(view.handle_event(click(200, 440), m));
  EXPECT_EQ(placed, 1);
  EXPECT_FALSE(view.armed);
  EXPECT_EQ(view.beacon_status, "Маяк установлен.");
}

TEST_F(ManualMapViewTest, TabClickCancelsAPendingPlacement) {
  const auto m = with_samples(1);
  ui::MagneticPanel panel;
  ui::NavigationTablet tablet{ui::make_font(22), ui::make_font(28)};
  panel.active_tab = ui::MagneticTab::Map;
  panel.draw(screen, m, tablet);
  EXPECT_TRUE(panel.handle_event(click(300, 150), tablet, m));
  EXPECT_TRUE(panel.manual_view.armed);
  // The tab is already active, so nothing switches, yet the click still has to cancel the
  // placement.
  EXPECT_TRUE(panel.handle_event(click(130, 20), tablet, m));  // the map tab itself
  EXPECT_FALSE(panel.manual_view.armed);
  EXPECT_EQ(panel.active_tab, ui::MagneticTab::Map);
}
