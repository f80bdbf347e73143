#pragma once
// The navigation tablet: a full-screen map of the navigation estimate and of
// the route it left. Everything on it is the instrument's view, not the
// truth: the route is drawn from estimates, grey before the last fix and
// yellow since; only the base stands at its true place. The map drawing is
// shared with the navigation tab of the magnetic panel, which draws it into
// a smaller box with the same zoom.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "navigation/route_history.hpp"
#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/skin.hpp"

namespace ui {

// What a map drawing reports: whether the estimate's marker was on the map,
// and the grid's spacing in metres.
struct TabletMap {
  bool estimate_visible = false;
  double grid_step = 0.0;
};

class NavigationTablet {
 public:
  static constexpr double START_VIEW_WIDTH_M = 100.0;
  static constexpr double MIN_VIEW_WIDTH_M = 25.0;
  static constexpr double MAX_VIEW_WIDTH_M = 400.0;
  static constexpr double ZOOM_IN = 0.8;
  static constexpr double ZOOM_OUT = 1.25;
  // A fast wheel turn zooms like this many notches at most.
  static constexpr int MAX_WHEEL_STEPS = 5;
  // The route's diagnostic line is printed at most this often.
  static constexpr std::int64_t ROUTE_LOG_INTERVAL_MS = 2000;

  static constexpr const char* TITLE = "Навигационный планшет";
  static constexpr const char* FOOTER_ESTIMATES = "Маршрут построен по оценкам прибора, а не по истинным координатам.";
  static constexpr const char* FOOTER_OUT_OF_VIEW = "Оценка положения за пределами окна. Уменьшите масштаб.";

  // The route as the game hands it over: display segments, the last one the
  // current route.
  using Segments = std::vector<std::vector<Vec2>>;

  NavigationTablet(FontHandle font, FontHandle title_font);

  bool is_open() const { return open_; }
  void open() { open_ = true; }
  void close() { open_ = false; }
  double view_width_m() const { return view_width_m_; }
  // The fixed centre of the map; without it the base is the centre.
  std::optional<Vec2> map_center;
  // Time source of the diagnostic line's pace, in seconds.
  std::function<double()> clock;

  // Tab or Esc closes; "=" or keypad plus zooms in, "-" or keypad minus out;
  // the wheel zooms by 1.25 per notch (forward is closer). Nothing else does
  // anything.
  void handle_event(const platform::Event& event);
  // Multiplies the view width by `factor`, kept within the zoom limits.
  void zoom(double factor);
  // Grid spacing for a view width: 5 m up to 50 m, 10 m up to 150 m, 25 m beyond.
  static double grid_step(double view_width_m);

  // The whole tablet, when open. The route is visited in place, never copied;
  // without one only the grid, base and estimate are drawn.
  void draw(platform::Surface& screen, Vec2 base_position, Vec2 estimated_position, double distance_since_fix,
            const navigation::RouteHistory* route = nullptr);
  void draw(platform::Surface& screen, Vec2 base_position, Vec2 estimated_position, double distance_since_fix,
            const Segments& route_segments);

  // The map alone, into any rectangle (the caller fills its background),
  // labelled with `font` or the tablet's text font.
  TabletMap draw_map(platform::Surface& screen, const platform::Rect& map_rect, Vec2 base_position,
                     Vec2 estimated_position, const navigation::RouteHistory* route = nullptr,
                     const platform::Font* font = nullptr);
  TabletMap draw_map(platform::Surface& screen, const platform::Rect& map_rect, Vec2 base_position,
                     Vec2 estimated_position, const Segments& route_segments, const platform::Font* font = nullptr);

  // The panel and the map rectangle for a screen of the given size.
  static platform::Rect panel_rect(int screen_width, int screen_height);
  static platform::Rect map_rect(const platform::Rect& panel);

  const FontHandle& font() const { return font_; }

 private:
  template <class VisitSegments>
  TabletMap draw_map_with(platform::Surface& screen, const platform::Rect& map_rect, Vec2 base_position,
                          Vec2 estimated_position, const platform::Font* font, VisitSegments&& visit_segments);
  template <class DrawMap>
  void draw_with(platform::Surface& screen, Vec2 estimated_position, double distance_since_fix, DrawMap&& draw_map);
  bool route_log_due();

  FontHandle font_;
  FontHandle title_font_;
  bool open_ = false;
  double view_width_m_ = START_VIEW_WIDTH_M;
  std::optional<std::int64_t> last_route_log_ms_;
};

}  // namespace ui
