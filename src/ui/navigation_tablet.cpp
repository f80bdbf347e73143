/*
 * Draws the navigation panel: a map in metres with a grid, route segments, the base and the
 * estimated position, a status line above it and help below. Both draw() overloads go through
 * draw_with(), which paints the panel and calls back for the map; both draw_map() overloads go
 * through draw_map_with(), which sets up one TabletProjection, feeds the segments to a
 * RoutePainter and returns a TabletMap. The footer comes after the map because it reports that
 * result. Zooming changes view_width_m_ alone; the scale and grid step follow from it at the next
 * drawing.
 */
#include "ui/navigation_tablet.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/key_hints.hpp"
#include "core/numbers.hpp"
#include "core/translation.hpp"
#include "platform/display.hpp"
#include "platform/draw.hpp"

namespace ui {

namespace {


constexpr int TABLET_SCREEN_MARGIN = 24;    // the panel leaves this much of the screen on every side
constexpr int TABLET_CORNER_RADIUS = 10;
constexpr int TABLET_BORDER_WIDTH = 2;
constexpr int INSET = 20;            // from the panel's left edge to the text and the map
constexpr int TITLE_TOP = 16;
constexpr int STATUS_TOP = 56;
constexpr int MAP_TOP = 96;
// The map starts MAP_TOP = 96 below the panel's top, so 196 - 96 = 100 pixels stay free beneath it
// for the footer lines. A change to MAP_TOP alone would move the map's bottom edge too.
constexpr int MAP_HEIGHT_LOSS = 196;  // the title and status above the map, the footer below
constexpr int FOOTER_GAP = 10;
constexpr int FOOTER_LINE_GAP = 3;

constexpr int ROUTE_WIDTH = 2;
constexpr double ROUTE_DOT_RADIUS = 3;
constexpr int BASE_SIZE = 14;
constexpr int BASE_OUTLINE = 2;
constexpr double ESTIMATE_DOT_RADIUS = 6;
constexpr double ESTIMATE_RING_RADIUS = 11;

// Equality is what lets RoutePainter::near_edge() recognise an edge too short to leave its pixel.
struct Pixel {
  int x = 0, y = 0;
  friend bool operator==(Pixel, Pixel) = default;
};

// The right and bottom edges are outside: with x = 44 and w = 1192, columns 44 to 1235 count.
bool inside(const platform::Rect& r, Pixel p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

// True when the box from `a` to `b` (either order), grown by `pad`, meets `r`.
bool box_meets(Pixel a, Pixel b, int pad, const platform::Rect& r) {
  // This compares bounding boxes, so a diagonal that passes just outside a corner of `r` may still
  // count as meeting it. That costs a needless draw but never loses a line.
  return std::max(a.x, b.x) + pad >= r.x && std::min(a.x, b.x) - pad < r.x + r.w &&
         std::max(a.y, b.y) + pad >= r.y && std::min(a.y, b.y) - pad < r.y + r.h;
}

// World metres to map pixels: the view is a fixed window around the map's
// centre and does not follow the player.
struct TabletProjection {
  double left = 0, top = 0;  // the view's top-left corner, metres
  double scale = 1;          // pixels per metre
  int x = 0, y = 0;          // the map's top-left pixel

  // With left = -40, scale = 14.9 and x = 44, the world's x = 0 falls on 44 + 40 * 14.9 = 640.
  Pixel to_pixel(Vec2 p) const {
    return {numbers::round_px(x + (p.x - left) * scale), numbers::round_px(y + (p.y - top) * scale)};
  }
};

// Draws route segments. A long route has far more points than the map has
// pixels and mostly lies off the map, so edges are first tested in metres
// against the view (cheap), and only those near it are projected; of those,
// consecutive points on the same pixel are passed over.
class RoutePainter {
 public:
  // The projection and the map rectangle are held by reference, so both must outlive the painter.
  // The limits below are computed once from them, so neither may change while it is in use.
  RoutePainter(platform::Surface& screen, const TabletProjection& projection, const platform::Rect& map)
      : screen_(screen), projection_(projection), map_(map) {
    // The view in metres, grown by a few pixels so that the line's thickness
    // and the rounding to pixels never lose an edge at the border.
    const double margin = (ROUTE_DOT_RADIUS + ROUTE_WIDTH + 2) / projection.scale;
    // The margin is 3 + 2 + 2 = 7 pixels turned into metres: 0.7 m at 10 pixels per metre.
    near_left_ = projection.left - margin;
    near_top_ = projection.top - margin;
    near_right_ = projection.left + map.w / projection.scale + margin;
    near_bottom_ = projection.top + map.h / projection.scale + margin;
  }

  // One display segment: `points`, then `extra_last` when given. With the
  // boxes of its runs of points (RouteHistory::run_bounds), runs beside the
  // view are passed over whole. Returns how many edges meet the map.
  template <class Points>
  int draw(const Points& points, const Vec2* extra_last, platform::Color color,
           const std::vector<navigation::RouteBounds>* runs = nullptr) {
    if (points.empty() && !extra_last) return 0;
    // The start dot needs a point even when the segment has no stored points yet; then
    // `extra_last` is the start and no edge is drawn.
    const Vec2 first = points.empty() ? *extra_last : points.front();
    Walk walk{first, {}, false, 0};
    const std::size_t count = points.size();
    // Without boxes the whole segment is one run. An empty segment makes this 0, but the loop
    // below is then not entered, so nothing divides by it.
    const std::size_t run_length = runs ? navigation::RouteHistory::BOUNDS_RUN : count;
    // Starts at 1 because an edge joins a point to the one before it. With runs of 4 and 10
    // points, `begin` takes the values 1, 4 and 8, and the runs end at 4, 8 and 10.
    for (std::size_t begin = 1; begin < count;) {
      const std::size_t run = begin / run_length, end = std::min(count, (run + 1) * run_length);
      // Skipping a run also skips the edge leading into it from the previous run's last point, so
      // a run's box has to cover that edge as well. `runs` needs an entry for each run the points
      // reach.
      if (runs && far_box((*runs)[run])) {
        // The walk resumes from the run's last point, so the edge into the next run is still
        // tested. Its pixel was never computed, hence `projected` is cleared.
        walk.previous = points[end - 1];
        walk.projected = false;
      } else {
        for (auto it = points.begin() + begin, stop = points.begin() + end; it != stop; ++it) {
          const Vec2 point = *it;
          // The far test is repeated here, ahead of near_edge(), to keep the common case of a
          // distant point down to a few comparisons.
          if (far_edge(walk.previous, point)) {
            walk.previous = point;
            walk.projected = false;
          } else {
            near_edge(walk, point, color);
          }
        }
      }
      begin = end;
    }
    // The closing edge belongs to no run's box, so near_edge() does its own far test on it.
    if (count > 0 && extra_last) near_edge(walk, *extra_last, color);
    // The dot marks the segment's start and is painted after the lines so that it lies on top of
    // them. It is tested against the map by its own radius, since the start may be visible when no
    // edge is, and the reverse.
    const Pixel dot = projection_.to_pixel(first);
    if (box_meets(dot, dot, int(ROUTE_DOT_RADIUS) + 1, map_))
      screen_.fill_circle(dot.x + 0.5, dot.y + 0.5, ROUTE_DOT_RADIUS, color);
    return walk.edges_in_map;
  }

 private:
  // Where the walk along a segment stands. `previous` moves on with each point or skipped run,
  // while `previous_pixel` may lag behind; it can be read only when `projected` is true.
  struct Walk {
    Vec2 previous;
    Pixel previous_pixel;
    bool projected = false;  // whether previous_pixel is that of `previous`
    int edges_in_map = 0;
  };

  // Strict comparisons: a box that just touches the grown view counts as near. A wrong "near"
  // costs only some projection work, whereas a wrong "far" would leave a gap in the route.
  bool far_box(const navigation::RouteBounds& box) const {
    return box.right < near_left_ || box.left > near_right_ || box.bottom < near_top_ || box.top > near_bottom_;
  }
  // True when the edge lies wholly beside the view: the test run for every point.
  bool far_edge(Vec2 a, Vec2 b) const {
    return far_box({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }

  void near_edge(Walk& walk, Vec2 point, platform::Color color) {
    if (far_edge(walk.previous, point)) {
      walk.previous = point;
      walk.projected = false;
      return;
    }
    // After a stretch of far edges the stored pixel is out of date and is computed afresh; along a
    // visible stretch the last edge's end is reused, so one projection per point is enough.
    if (!walk.projected) walk.previous_pixel = projection_.to_pixel(walk.previous);
    const Pixel from = walk.previous_pixel, to = projection_.to_pixel(point);
    walk.previous = point;
    walk.previous_pixel = to;
    walk.projected = true;
    // Nothing is lost by not drawing here: the next edge starts from this same pixel, so tiny
    // steps add up to a line once they reach another one. The edge still counts if its pixel is on
    // the map.
    if (to == from) {
      walk.edges_in_map += inside(map_, to);
      return;
    }
    // Counted without padding but drawn with it: a line running just outside the map can still
    // colour pixels inside through its thickness, and the caller's clip cuts off the rest.
    walk.edges_in_map += box_meets(from, to, 0, map_);
    if (box_meets(from, to, ROUTE_WIDTH, map_))
      platform::draw_line(screen_, from.x, from.y, to.x, to.y, ROUTE_WIDTH, color);
  }

  platform::Surface& screen_;
  const TabletProjection& projection_;
  const platform::Rect& map_;
  double near_left_ = 0, near_top_ = 0, near_right_ = 0, near_bottom_ = 0;
};

void blit_text(platform::Surface& screen, const platform::Font& font, const std::string& text, platform::Color color,
               int x, int y) {
  const platform::Surface& rendered = rendered_text(font, text, color);
  if (rendered.valid()) screen.blit(rendered, x, y);
}

// Six significant digits without trailing zeros: 5 becomes "5" and -25 becomes "-25". A negative
// zero would print as "-0", so the grid loops remove it first.
std::string format_g(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%g", v);
  return buffer;
}

}  // namespace

NavigationTablet::NavigationTablet(FontHandle font, FontHandle title_font)
    : clock(platform::monotonic_seconds), font_(std::move(font)), title_font_(std::move(title_font)) {}

void NavigationTablet::handle_event(const platform::Event& event) {
  using platform::Event;
  using platform::Key;
  if (event.type == Event::Type::KeyDown) {
    switch (event.key) {
      case Key::Tab:
      case Key::Escape: close(); break;
      case Key::Equals:
      case Key::KeypadPlus: zoom(ZOOM_IN); break;
      case Key::Minus:
      case Key::KeypadMinus: zoom(ZOOM_OUT); break;
      default: break;
    }
  } else if (event.type == Event::Type::MouseWheel) {
    const int steps = std::clamp(event.wheel_y, -MAX_WHEEL_STEPS, MAX_WHEEL_STEPS);
    // Each notch multiplies the width by the same ratio, so three notches forward and three back
    // cancel out unless a limit was reached between them. The clamp above bounds the change from
    // one event.
    zoom(std::pow(ZOOM_OUT, -steps));  // turning forward brings the map closer
  }
}

// The factor applies to the width of the view in metres, so a value below 1 brings the map closer.
void NavigationTablet::zoom(double factor) {
  view_width_m_ = std::clamp(view_width_m_ * factor, MIN_VIEW_WIDTH_M, MAX_VIEW_WIDTH_M);
}

// The limits belong to the finer step: 50 m across still gives lines every 5 m, 150 m every 10 m,
// and anything wider every 25 m. That keeps the lines and labels from crowding as the view grows.
double NavigationTablet::grid_step(double view_width_m) {
  if (view_width_m <= 50.0) return 5.0;
  if (view_width_m <= 150.0) return 10.0;
  return 25.0;
}

platform::Rect NavigationTablet::panel_rect(int screen_width, int screen_height) {
  return {TABLET_SCREEN_MARGIN, TABLET_SCREEN_MARGIN, screen_width - 2 * TABLET_SCREEN_MARGIN, screen_height - 2 * TABLET_SCREEN_MARGIN};
}

// On a 1280 x 720 screen the panel is 1232 x 672 at (24, 24) and the map 1192 x 476 at (44, 120).
platform::Rect NavigationTablet::map_rect(const platform::Rect& panel) {
  return {panel.x + INSET, panel.y + MAP_TOP, panel.w - 2 * INSET, panel.h - MAP_HEIGHT_LOSS};
}

// Answers true at most once per ROUTE_LOG_INTERVAL_MS, and the first time it is asked. A true
// answer also restarts the interval, so it should be asked once per drawing and the answer kept.
bool NavigationTablet::route_log_due() {
  const double seconds = clock();
  if (!std::isfinite(seconds)) return false;
  // The clamp keeps the value within what std::int64_t can hold, as converting a larger double
  // would be undefined; it also leaves room for the subtraction below.
  const auto now_ms = static_cast<std::int64_t>(std::floor(std::clamp(seconds * 1000.0, -9e15, 9e15)));
  if (last_route_log_ms_ && now_ms - *last_route_log_ms_ < ROUTE_LOG_INTERVAL_MS) return false;
  last_route_log_ms_ = now_ms;
  return true;
}

// The map drawing shared by both route forms. `visit_segments` receives a callback and calls it
// for each segment with its points, an optional extra last point, whether it is the current one,
// and its run boxes or null. Later items cover earlier ones: grid, route, base, then estimate.
template <class VisitSegments>
TabletMap NavigationTablet::draw_map_with(platform::Surface& screen, const platform::Rect& map, Vec2 base_position,
                                          Vec2 estimated_position, const platform::Font* font,
                                          VisitSegments&& visit_segments) {
  const platform::Font& label_font = font ? *font : *font_;
  TabletProjection projection;
  projection.scale = map.w / view_width_m_;
  // One scale serves both axes, so the height in metres follows from the map's shape: 80 m across
  // 1192 pixels is 14.9 pixels per metre, and 476 pixels then show about 31.9 m. The map's width
  // must be above zero, since the scale is a divisor.
  const double view_height_m = map.h / projection.scale;
  const Vec2 centre = map_center.value_or(base_position);
  projection.left = centre.x - view_width_m_ / 2;
  projection.top = centre.y - view_height_m / 2;
  projection.x = map.x;
  projection.y = map.y;
  const double right = projection.left + view_width_m_, bottom = projection.top + view_height_m;
  const double step = grid_step(view_width_m_);
  TabletMap result;
  result.grid_step = step;
  {
    platform::ClipScope clip(screen, map);
    // Grid lines at whole multiples of the step; "+ 0.0" keeps "-0" off the labels.
    for (double k = std::ceil(projection.left / step); k * step <= right; k += 1) {
      const double gx = k * step + 0.0;
      const int px = projection.to_pixel({gx, 0}).x;
      screen.fill_rect({px, map.y, 1, map.h}, tablet_colors::GRID);
      blit_text(screen, label_font, format_g(gx), tablet_colors::GRID_LABEL, px + 4, map.y + 4);
    }
    // A line just under the top edge keeps its label off the row of the
    // vertical lines' labels, where the two would print over each other.
    const int top_labels_end = map.y + 4 + label_font.height();
    for (double k = std::ceil(projection.top / step); k * step <= bottom; k += 1) {
      const double gy = k * step + 0.0;
      const int py = projection.to_pixel({0, gy}).y;
      screen.fill_rect({map.x, py, map.w, 1}, tablet_colors::GRID);
      if (py + 3 >= top_labels_end)
        blit_text(screen, label_font, format_g(gy), tablet_colors::GRID_LABEL, map.x + 4, py + 3);
    }

    // Asked once before the segments are visited: a second call in the same drawing would answer
    // false, and the counts would be missing from the line.
    const bool log_due = route_log_due();
    std::string point_counts;
    std::size_t segment_count = 0;
    int current_edges_in_map = 0;
    RoutePainter painter(screen, projection, map);
    visit_segments([&](const auto& points, const Vec2* extra_last, bool current,
                       const std::vector<navigation::RouteBounds>* runs) {
      const int edges =
          painter.draw(points, extra_last, current ? tablet_colors::CURRENT_ROUTE : tablet_colors::EARLIER_ROUTE, runs);
      if (current) current_edges_in_map = edges;
      ++segment_count;
      if (log_due)
        point_counts += (point_counts.empty() ? "" : ",") + std::to_string(points.size() + (extra_last ? 1 : 0));
    });
    if (log_due) {
      char line[256];
      // The output is limited to the buffer, so a very long list of counts is cut short along with
      // the fields after it.
      std::snprintf(line, sizeof(line),
                    "[NAV ROUTE] segments=%zu points=%s current_edges_in_map=%d estimate=%.2f,%.2f base=%.2f,%.2f "
                    "view_m=%g map=%dx%d",
                    segment_count, point_counts.empty() ? "-" : point_counts.c_str(), current_edges_in_map,
                    estimated_position.x, estimated_position.y, base_position.x, base_position.y, view_width_m_,
                    map.w, map.h);
      std::cout << line << std::endl;
    }

    const Pixel base = projection.to_pixel(base_position);
    platform::outline_rounded_rect(screen, {base.x - BASE_SIZE / 2, base.y - BASE_SIZE / 2, BASE_SIZE, BASE_SIZE}, 0,
                                   BASE_OUTLINE, tablet_colors::BASE_MARKER);
    blit_text(screen, label_font, text::tr("База"), tablet_colors::BASE_LABEL, base.x + 12, base.y + 10);

    const Pixel estimate = projection.to_pixel(estimated_position);
    // The centre pixel decides: when it lies off the map neither dot nor ring is drawn, even if
    // the ring would reach in, and the footer says so through this flag.
    result.estimate_visible = inside(map, estimate);
    if (result.estimate_visible) {
      screen.fill_circle(estimate.x + 0.5, estimate.y + 0.5, ESTIMATE_DOT_RADIUS, tablet_colors::ESTIMATE_MARKER);
      screen.circle_outline(estimate.x + 0.5, estimate.y + 0.5, ESTIMATE_RING_RADIUS, 1, tablet_colors::ESTIMATE_MARKER);
      blit_text(screen, label_font, text::tr("Оценка положения"), tablet_colors::ESTIMATE_LABEL, estimate.x + 15, estimate.y - 25);
    }
  }
  // Drawn after the clip has ended and over everything else, so routes and grid lines cannot break
  // the frame.
  platform::outline_rounded_rect(screen, map, 0, 1, tablet_colors::MAP_BORDER);
  return result;
}

TabletMap NavigationTablet::draw_map(platform::Surface& screen, const platform::Rect& map_rect, Vec2 base_position,
                                     Vec2 estimated_position, const navigation::RouteHistory* route,
                                     const platform::Font* font) {
  // Without a route nothing is visited, and the map still shows the grid, the base and the
  // estimate.
  return draw_map_with(screen, map_rect, base_position, estimated_position, font, [&](auto&& segment) {
    if (!route) return;
    const std::size_t count = route->segments().size();
    std::size_t index = 0;
    route->visit_display_segments(estimated_position, [&](const navigation::RouteSegment& points, const Vec2* extra) {
      // `index` counts along with the visits, so they must come in the order of segments(): it
      // picks the matching run boxes and marks the last segment as the current one.
      segment(points, extra, index + 1 == count, &route->run_bounds(index));
      ++index;
    });
  });
}

TabletMap NavigationTablet::draw_map(platform::Surface& screen, const platform::Rect& map_rect, Vec2 base_position,
                                     Vec2 estimated_position, const Segments& route_segments,
                                     const platform::Font* font) {
  // Plain segments come without boxes or an extra point, so the painter tests each of their edges
  // in turn. The last one counts as current here too.
  return draw_map_with(screen, map_rect, base_position, estimated_position, font, [&](auto&& segment) {
    for (std::size_t i = 0; i < route_segments.size(); ++i)
      segment(route_segments[i], nullptr, i + 1 == route_segments.size(), nullptr);
  });
}

// Paints everything around the map and does nothing while the tablet is closed. `draw_map` gets
// the map's rectangle and must return the TabletMap that the footer reads.
template <class DrawMap>
void NavigationTablet::draw_with(platform::Surface& screen, Vec2 estimated_position, double distance_since_fix,
                                 DrawMap&& draw_map) {
  if (!open_) return;
  const platform::Rect panel = panel_rect(screen.width(), screen.height());
  veil_around(screen, panel, TABLET_CORNER_RADIUS, tablet_colors::VEIL);
  platform::fill_rounded_rect(screen, panel, TABLET_CORNER_RADIUS, tablet_colors::PANEL);
  platform::outline_rounded_rect(screen, panel, TABLET_CORNER_RADIUS, TABLET_BORDER_WIDTH, tablet_colors::PANEL_BORDER);
  blit_text(screen, *title_font_, text::tr(TITLE), tablet_colors::TITLE, panel.x + INSET, panel.y + TITLE_TOP);
  char x_text[32], y_text[32], path_text[32];
  std::snprintf(x_text, sizeof x_text, "%.2f", estimated_position.x);
  std::snprintf(y_text, sizeof y_text, "%.2f", estimated_position.y);
  std::snprintf(path_text, sizeof path_text, "%.1f", distance_since_fix);
  const std::string status = text::fill(text::tr("Оценка X: {x} м   Y: {y} м   Путь: {path} м"),
                                        {{"x", x_text}, {"y", y_text}, {"path", path_text}});
  blit_text(screen, *font_, status, tablet_colors::STATUS, panel.x + INSET, panel.y + STATUS_TOP);

  const platform::Rect map = map_rect(panel);
  screen.fill_rect(map, tablet_colors::MAP_BACKGROUND);
  const TabletMap shown = draw_map(map);

  const std::string footer[] = {
      text::fill(text::tr("Шаг: {step} м. Жёлтый маршрут — текущий, серый — до привязки."),
                 {{"step", format_g(shown.grid_step)}}),
      text::tr(shown.estimate_visible ? FOOTER_ESTIMATES : FOOTER_OUT_OF_VIEW),
      key_hints::with_key(text::tr("{key} / Esc — закрыть   |   колесо / + / − — масштаб"), "tablet"),
  };
  // With the map ending at 596 and a line skip of 20, the three lines start at 606, 629 and 652.
  int y = map.y + map.h + FOOTER_GAP;
  for (const std::string& line : footer) {
    blit_text(screen, *font_, line, tablet_colors::FOOTER, panel.x + INSET, y);
    y += font_->line_skip() + FOOTER_LINE_GAP;
  }
}

void NavigationTablet::draw(platform::Surface& screen, Vec2 base_position, Vec2 estimated_position,
                            double distance_since_fix, const navigation::RouteHistory* route) {
  draw_with(screen, estimated_position, distance_since_fix, [&](const platform::Rect& map) {
    return draw_map(screen, map, base_position, estimated_position, route);
  });
}

void NavigationTablet::draw(platform::Surface& screen, Vec2 base_position, Vec2 estimated_position,
                            double distance_since_fix, const Segments& route_segments) {
  draw_with(screen, estimated_position, distance_since_fix, [&](const platform::Rect& map) {
    return draw_map(screen, map, base_position, estimated_position, route_segments);
  });
}

}  // namespace ui
