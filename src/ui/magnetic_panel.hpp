#pragma once
// The magnetic panel: the framed instrument window at the lower right. Tab 0
// shows the magnetometer (field value, the selected sample's profile, the
// live trace and what the instrument makes of it), tab 1 a small navigation
// view sharing the tablet's zoom, tab 2 the hand-kept map. It only presents:
// the instrument is read, never changed.
//
// The panel is drawn every frame it is shown, so each tab keeps its frame
// with the fixed labels composed once; tab 0 recomposes its content only
// when something on it changed, apart from the field value and the live
// trace, which are drawn over it each frame.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "instruments/magnetometer.hpp"
#include "navigation/route_history.hpp"
#include "platform/alpha_runs.hpp"
#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/manual_map_view.hpp"
#include "ui/navigation_tablet.hpp"
#include "ui/skin.hpp"

namespace ui {

// The navigation data tab 1 shows. The route is given only while that tab is
// on screen: it is walked in place, never copied.
struct PanelNavigation {
  Vec2 base_position;
  Vec2 estimated_position;
  double distance_since_fix = 0.0;
  const navigation::RouteHistory* route = nullptr;
};

// Everything tab 0 shows, read from the instrument: the panel redraws its
// content only when this changes.
struct MagnetometerView {
  std::string value;       // "12.3 нТл"
  std::string comparison;  // "Сравнение включено", …
  bool comparison_running = false;
  std::string title;
  bool recognized = false;
  std::string hint;
  std::string sample_name;
  std::string sample_counter;   // "2 / 5"; empty without samples
  bool overlay_shown = false;  // the match overlay and its caption
  std::vector<double> profile;
  std::optional<instruments::BellOverlay> overlay;
  std::vector<double> live;
  std::array<std::string, 3> distance_marks;
  std::string footer;

  friend bool operator==(const MagnetometerView&, const MagnetometerView&) = default;
};

MagnetometerView magnetometer_view(const instruments::Magnetometer& instrument);

// The panel's tabs, left to right.
enum class MagneticTab { Anomaly, Navigation, Map };

class MagneticPanel {
 public:
  static constexpr int WIDTH = 480;
  static constexpr int HEIGHT = 500;
  static constexpr int TAB_COUNT = 3;
  // Graphs span this field strength, whatever the readings.
  static constexpr double GRAPH_MAX_NT = 300.0;
  static constexpr platform::Rect PROFILE_GRAPH{80, 241, 362, 38};
  static constexpr platform::Rect LIVE_GRAPH{80, 346, 362, 44};
  static constexpr platform::Rect NAVIGATION_MAP{40, 210, 402, 198};

  // Loads the three tab frames (raises platform::ImageError when one is
  // missing) and makes the fonts.
  MagneticPanel();

  bool visible = true;
  MagneticTab active_tab = MagneticTab::Anomaly;
  // Tab 2: the hand-kept map, its model included.
  ManualMapView manual_view;

  // Where the panel stands on a screen of the given size: at the lower
  // right, never closer than 8 px to the top-left corner.
  static platform::Rect placement(int screen_width, int screen_height);
  // The tab whose header holds the point, relative to the panel's corner.
  static std::optional<MagneticTab> tab_at(int x, int y);
  // Where the i-th of `total` values (shifted right by `offset`) lands in a
  // graph box, on the fixed 0-300 nT scale.
  static int graph_x(double index, std::size_t total, const platform::Rect& graph);
  static int graph_y(double value, const platform::Rect& graph);

  // True when the panel took the event: tab clicks (which cancel a pending
  // mark placement), on tab 1 the zoom (the wheel over the map, "=" and "−"),
  // which the tablet's view shares, and what the map view takes on tab 2.
  bool handle_event(const platform::Event& event, NavigationTablet& tablet,
                    const instruments::Magnetometer& instrument);
  void draw(platform::Surface& screen, const instruments::Magnetometer& instrument, NavigationTablet& tablet,
            const std::optional<PanelNavigation>& navigation = std::nullopt);

  // Where the panel and the tab-1 map were last drawn.
  const std::optional<platform::Rect>& screen_rect() const { return screen_rect_; }
  const std::optional<platform::Rect>& map_rect() const { return map_rect_; }

 private:
  void draw_magnetometer(platform::Surface& screen, int x, int y, const instruments::Magnetometer& instrument);
  void draw_navigation(platform::Surface& screen, int x, int y, NavigationTablet& tablet,
                       const std::optional<PanelNavigation>& navigation);
  void compose_magnetometer(const MagnetometerView& view);
  // The frames with their fixed labels, the keys' included.
  void compose_backgrounds();
  void compose_navigation_text(const std::string& estimate, const std::string& distance);

  FontHandle small_, normal_, large_, scale_;
  // Tabs 0 and 1: the frame with its fixed labels, and the runs that put it on screen.
  std::array<platform::Surface, 2> backgrounds_;
  std::array<platform::AlphaRuns, 2> runs_;
  unsigned background_keys_ = 0;  // the keys' generation the frames name
  platform::Surface composed_;  // tab 0 or tab 1 with their changing text
  int composed_tab_ = -1;
  std::optional<MagnetometerView> composed_view_;
  std::string composed_estimate_, composed_distance_;
  std::optional<platform::Rect> screen_rect_;
  std::optional<platform::Rect> map_rect_;
};

}  // namespace ui
