/*
 * Turns the instrument's state into a plain view of texts and series, then draws it in layers that
 * change at different rates. Backgrounds hold the frames and fixed labels and are rebuilt when the
 * key hints change; composed_ holds one tab's slower text on top of its background; fast values
 * and the map go straight onto the screen each frame. Both composed tabs share composed_, and
 * composed_tab_ tells whose content it has. Drawing also records the rectangles that handle_event
 * needs, so input is ignored until the panel has been drawn once.
 */
#include "ui/magnetic_panel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "core/asset_paths.hpp"
#include "core/key_hints.hpp"
#include "core/numbers.hpp"
#include "core/translation.hpp"
#include "platform/draw.hpp"
#include "platform/image.hpp"
#include "platform/image_ops.hpp"
#include "platform/rect_ops.hpp"
#include "ui/magnetic_panel_message.hpp"
#include "ui/panel_placement.hpp"
#include "ui/panel_text.hpp"

namespace ui {

namespace {

namespace colors = panel_colors;
using instruments::Magnetometer;
using instruments::MagnetometerState;
using platform::Rect;
using platform::Surface;

constexpr int TAB_STRIP_TOP = 5;
constexpr int TAB_STRIP_BOTTOM = 40;
// Neighbouring edges bound a tab, the left one included and the right one not: x = 83 is tab 0 and
// x = 84 is tab 1. The gap left of 36 belongs to no tab.
constexpr std::array<int, 4> TAB_EDGES{36, 84, 112, 145};

constexpr int SMALL_SIZE = 16, NORMAL_SIZE = 18, LARGE_SIZE = 24, SCALE_SIZE = 13;
constexpr double PROFILE_STEP = Magnetometer::SAMPLE_DISTANCE;
constexpr int LINE_WIDTH = 2;
constexpr double DOT_RADIUS = 2;
constexpr int LEVEL_LABEL_GAP = 5;  // between a level label's right edge and the graph
// A dashed trace is drawn in pieces of about a pixel: on for 6 of every 10 columns.
constexpr int DASH_PERIOD = 10, DASH_ON = 6;

constexpr const char* FRAME_FILES[2] = {"magnetic_frame.png", "navigation_frame.png"};
constexpr const char* NAVIGATION_FRAME_FALLBACK = "navigation_frame0.png";

// Boxes of tab 0 (x, y, width, height from the panel's corner).
constexpr Rect VALUE_BOX{40, 102, 170, 28};
constexpr Rect COMPARISON_BOX{225, 108, 217, 18};
constexpr Rect TITLE_BOX{40, 134, 402, 21};
constexpr Rect HINT_BOX{40, 158, 402, 28};
constexpr Rect SAMPLE_NAME_BOX{40, 200, 330, 17};
constexpr Rect SAMPLE_COUNTER_BOX{385, 200, 57, 17};
constexpr Rect OVERLAY_CAPTION_BOX{40, 219, 402, 14};
constexpr Rect NO_PROFILE_BOX{90, 249, 330, 18};
constexpr int DISTANCE_MARKS_Y = 286;
constexpr Rect LIVE_CAPTION_BOX{40, 318, 402, 18};
constexpr Rect EARLIER_BOX{80, 399, 120, 16};
constexpr Rect NOW_BOX{385, 399, 57, 16};
constexpr Rect FOOTER_BOX{40, 437, 370, 18};
constexpr Rect HIDE_BOX{40, 458, 370, 15};

// Boxes of tab 1.
constexpr Rect ESTIMATE_BOX{40, 106, 402, 22};
constexpr Rect DISTANCE_BOX{40, 134, 402, 20};
constexpr Rect NAVIGATION_NOTE_BOX{40, 160, 402, 17};
constexpr Rect MAP_CAPTION_BOX{40, 436, 370, 17};
constexpr Rect MAP_KEYS_BOX{40, 456, 370, 17};
constexpr Rect NO_NAVIGATION_BOX{40, 110, 402, 58};

// The pattern must take exactly one double. Results longer than 63 characters are cut to fit the
// buffer.
std::string format(const char* pattern, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// Searching backwards from position 0 can match at the very start and nowhere else, so the rest of
// the text is not scanned.
bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Box constants are relative to the panel's corner; this moves one to screen coordinates for parts
// drawn directly onto the screen.
Rect shifted(const Rect& r, int x, int y) { return {r.x + x, r.y + y, r.w, r.h}; }


// The tab frames, read and scaled once for the whole run.
const Surface& frame_picture(int tab) {
  static std::map<int, std::unique_ptr<Surface>> frames;
  // The first request for a tab creates an empty slot, which the code below fills. The picture is
  // held through a pointer for the rest of the run, so returned references stay good.
  auto& slot = frames[tab];
  if (!slot) {
    const auto& dir = asset_paths::catalogue().UI_ASSETS_DIR;
    auto path = dir / FRAME_FILES[tab];
    std::error_code missing;
    // The fallback applies to the navigation tab alone. Passing an error code makes the existence
    // test report failure as false instead of throwing, so an unreadable path also leads to the
    // fallback.
    if (tab == 1 && !std::filesystem::exists(path, missing)) path = dir / NAVIGATION_FRAME_FALLBACK;
    const platform::Image image = platform::load_required_image(path);
    slot = std::make_unique<Surface>(
        platform::smooth_scale_surface(image, MagneticPanel::WIDTH, MagneticPanel::HEIGHT));
  }
  return *slot;
}


// A series on a graph: `offset` shifts it right, `total` sets the spacing.
void draw_series(Surface& layer, const Rect& graph, const std::vector<double>& values, double offset,
                 std::size_t total, platform::Color color, bool dashed = false) {
  if (values.empty()) return;
  // graph_y does not limit values, so readings beyond the scale give points outside the graph; the
  // clip keeps their lines off the surrounding text.
  platform::ClipScope clip(layer, graph);
  auto point = [&](std::size_t i) {
    return std::pair{MagneticPanel::graph_x(double(i) + offset, total, graph), MagneticPanel::graph_y(values[i], graph)};
  };
  // A single value has no neighbour to draw a line to, so it is shown as a dot.
  if (values.size() == 1) {
    const auto [x, y] = point(0);
    layer.fill_circle(x + 0.5, y + 0.5, DOT_RADIUS, color);
    return;
  }
  auto previous = point(0);
  for (std::size_t i = 1; i < values.size(); ++i) {
    const auto next = point(i);
    if (!dashed) {
      platform::draw_line(layer, previous.first, previous.second, next.first, next.second, LINE_WIDTH, color);
    } else {
      const double dx = next.first - previous.first, dy = next.second - previous.second;
      // The piece count is the segment's length rounded up, so a step of 3 by 4 px gives 5 pieces.
      // The minimum of 1 prevents a division by zero when both points fall on the same pixel.
      const int pieces = std::max(1, int(std::ceil(std::hypot(dx, dy))));
      for (int k = 0; k < pieces; ++k) {
        const double x0 = previous.first + dx * k / pieces, y0 = previous.second + dy * k / pieces;
        // The dash phase comes from the column on the surface, not from the segment, so the
        // pattern runs on evenly across samples. Column 112 has phase 2 and is drawn, 117 has
        // phase 7 and is skipped. A floored modulo keeps the phase within 0 to 9 for negative
        // columns too: -3 gives 7, where the built-in operator would give -3 and draw it.
        if (numbers::floor_mod(std::int64_t(std::floor(x0)), DASH_PERIOD) >= DASH_ON) continue;
        const double x1 = previous.first + dx * (k + 1) / pieces, y1 = previous.second + dy * (k + 1) / pieces;
        platform::draw_line(layer, numbers::round_px(x0), numbers::round_px(y0), numbers::round_px(x1),
                            numbers::round_px(y1), LINE_WIDTH, color);
      }
    }
    previous = next;
  }
}

// The fixed scale of a graph: level lines every 100 nT with their values at
// the left, and lines at the quarters of the width.
void draw_graph_scale(Surface& layer, const platform::Font& font, const Rect& graph) {
  for (int quarter = 1; quarter <= 3; ++quarter) {
    const int x = numbers::round_px(graph.x + graph.w * quarter / 4.0);
    layer.fill_rect({x, graph.y, 1, graph.h}, colors::QUARTER_LINE);
  }
  for (int level = 0; level <= 300; level += 100) {
    // Uses the same mapping as the traces, so a reading of 100 lies exactly on the line labelled
    // 100.
    const int y = MagneticPanel::graph_y(level, graph);
    layer.fill_rect({graph.x, y, graph.w, 1}, colors::LEVEL_LINE);
    const Surface& text = rendered_text(font, format("%g", level), colors::MUTED);
    // Labels are right-aligned, ending LEVEL_LABEL_GAP before the graph, and centred vertically on
    // their line.
    if (text.valid()) layer.blit(text, graph.x - LEVEL_LABEL_GAP - text.width(), y - text.height() / 2);
  }
}

}  // namespace

// Gathers what the tab shows without drawing anything, so that two results can be compared to
// decide whether the tab must be composed again. Whatever is to appear there has to be part of the
// view, or a change in it would go unnoticed.
MagnetometerView magnetometer_view(const Magnetometer& instrument) {
  MagnetometerView view;
  const auto& samples = instrument.samples();
  using text::tr;
  view.value = text::fill(tr("{value} нТл"), {{"value", format("%.1f", instrument.value())}});
  view.comparison = samples.empty()           ? tr("Нет образцов")
                    : instrument.comparing() ? tr("Сравнение включено")
                                             : tr("Сравнение приостановлено");
  view.comparison_running = instrument.comparing() && !samples.empty();

  PanelMessage message = panel_message(instrument);
  const std::string AUTOMATIC = tr("Сравнение автоматическое.");
  // The comparison state already has its own line, so this sentence is cut from the hint. The
  // prefix is the translated text, so it is found when the hint uses that same translation.
  if (starts_with(message.hint, AUTOMATIC)) {
    std::string rest = message.hint.substr(AUTOMATIC.size());
    // When nothing but blanks follows, the search returns npos, which substr would reject with an
    // exception; the clamp to the size gives an empty hint instead.
    message.hint = rest.substr(std::min(rest.size(), rest.find_first_not_of(" \t")));
  }
  if (compares_with_all(instrument)) message.title = tr("Измерение поля");
  view.recognized = instrument.state() == MagnetometerState::Recognized;
  // The first state that applies replaces the hint; when none does, the one from panel_message
  // stays.
  if (instrument.recording())
    message.hint = key_hints::with_key(text::tr("Пройдите подъём и спад. {key} — завершить."), "magnetometer_record");
  else if (instrument.duplicate_pending())
    message.hint = text::fill(text::tr("{record} — сохранить отдельно; {next} — не добавлять."), {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}});
  else if (view.recognized)
    message.hint = tr("Сверьтесь со своей картой.");
  view.title = std::move(message.title);
  view.hint = std::move(message.hint);

  // Stays 0 when no sample is the selected one, so the counter then reads "0 / 5" for five
  // samples; with the third selected it reads "3 / 5".
  std::size_t position = 0;
  view.sample_name = tr("Нет сохранённого образца");
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (instrument.selected_id() == samples[i].id) {
      position = i + 1;
      view.sample_name = instruments::shown_sample_name(samples[i].name);
    }
  if (!samples.empty()) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%zu / %zu", position, samples.size());
    view.sample_counter = buffer;
  }

  view.profile = instrument.reference();
  // The overlay is filled in just while comparison runs and a match exists; otherwise it stays
  // empty and compose_magnetometer draws the profile alone.
  view.overlay_shown = instrument.comparing() && instrument.match().has_value();
  if (view.overlay_shown) view.overlay = instrument.match();
  view.live.assign(instrument.history().begin(), instrument.history().end());
  const double length = span_metres(view.profile.size(), PROFILE_STEP);
  const auto metres = [&](double value) { return text::fill(tr("{metres} м"), {{"metres", format("%.1f", value)}}); };
  // The marks stand for the start, middle and end of the profile, in the order in which
  // compose_magnetometer spreads them from left to right.
  view.distance_marks = {metres(0.0), metres(length / 2), metres(length)};

  // The order decides which keys are offered: a pending duplicate first, then a running recording,
  // then full memory, where recording is no longer offered. With no samples yet, the key for
  // stepping through them is left out.
  if (instrument.duplicate_pending())
    view.footer = text::fill(text::tr("{record} — отдельно     {next} — не добавлять"), {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}});
  else if (instrument.recording())
    view.footer = key_hints::with_key(text::tr("{key} — завершить запись"), "magnetometer_record");
  else if (samples.size() >= Magnetometer::MAX_SAVED)
    view.footer = key_hints::with_key(text::tr("Память 12 / 12     {key} — образцы"), "magnetometer_next");
  else
    view.footer = samples.empty() ? key_hints::with_key(text::tr("{key} — запись"), "magnetometer_record") : text::fill(text::tr("{record} — запись     {next} — образцы"), {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}});
  return view;
}

MagneticPanel::MagneticPanel()
    : small_(make_font(SMALL_SIZE)),
      normal_(make_font(NORMAL_SIZE)),
      large_(make_font(LARGE_SIZE)),
      scale_(make_font(SCALE_SIZE)) {
  // Must follow the font setup, because the fixed labels are drawn with scale_.
  compose_backgrounds();
}

void MagneticPanel::compose_backgrounds() {
  // Remembers which key table the labels were made for; draw compares this number and composes
  // again when it differs.
  background_keys_ = key_hints::generation();
  for (int tab = 0; tab < 2; ++tab) {
    backgrounds_[tab] = platform::copy_of(frame_picture(tab));
    // Built from the bare frame before labels are added. Later blits of the tab use these runs,
    // whether the source is the background or composed_, which has the same size.
    runs_[tab] = platform::AlphaRuns(backgrounds_[tab]);
  }
  // What never changes on a tab is part of its background.
  Surface& magnetometer = backgrounds_[0];
  draw_label(magnetometer, *scale_, text::tr("ТЕКУЩИЕ ИЗМЕРЕНИЯ"), colors::TEXT, LIVE_CAPTION_BOX);
  draw_label(magnetometer, *scale_, text::tr("Ранее"), colors::MUTED, EARLIER_BOX);
  draw_label(magnetometer, *scale_, text::tr("Сейчас"), colors::MUTED, NOW_BOX);
  draw_label(magnetometer, *scale_, key_hints::with_key(text::tr("{key} — скрыть"), "magnetic_panel"), colors::MUTED,
             HIDE_BOX);
  draw_graph_scale(magnetometer, *scale_, PROFILE_GRAPH);
  draw_graph_scale(magnetometer, *scale_, LIVE_GRAPH);
  Surface& navigation = backgrounds_[1];
  draw_label(navigation, *scale_, text::tr("Координаты и маршрут — оценка прибора"), colors::MUTED, NAVIGATION_NOTE_BOX);
  draw_label(navigation, *scale_, key_hints::with_key(text::tr("Колесо / + / −: масштаб · {key}: планшет"), "tablet"),
             colors::TEXT, MAP_KEYS_BOX);
  // composed_ is still a copy of the old background. No tab has the number -1, so the next draw of
  // either composed tab makes it again.
  composed_tab_ = -1;
}

Rect MagneticPanel::placement(int screen_width, int screen_height) {
  return instrument_panel_rect(screen_width, screen_height);
}

// Takes coordinates relative to the panel's corner, so the caller subtracts the panel's position
// first.
std::optional<MagneticTab> MagneticPanel::tab_at(int x, int y) {
  if (y < TAB_STRIP_TOP || y >= TAB_STRIP_BOTTOM) return std::nullopt;
  for (int tab = 0; tab < TAB_COUNT; ++tab)
    if (x >= TAB_EDGES[tab] && x < TAB_EDGES[tab + 1]) return static_cast<MagneticTab>(tab);
  return std::nullopt;
}

int MagneticPanel::graph_x(double index, std::size_t total, const Rect& graph) {
  // The spacing is total - 1 steps, so the last sample lands on the last column: with w = 101 and
  // total = 11, index 5 lies 50 px from the left. The minimum of 1 avoids dividing by zero for a
  // single sample.
  const double span = std::max<double>(1.0, double(total) - 1.0);
  return numbers::round_px(graph.x + index / span * (graph.w - 1));
}

int MagneticPanel::graph_y(double value, const Rect& graph) {
  // Zero lies on the bottom row and GRAPH_MAX_NT one row below the top. With h = 102, half the
  // maximum gives y + 101 - 50 = y + 51.
  return numbers::round_px(graph.y + graph.h - 1 - value / GRAPH_MAX_NT * (graph.h - 2));
}

bool MagneticPanel::handle_event(const platform::Event& event, NavigationTablet& tablet,
                                 const Magnetometer& instrument) {
  using platform::Event;
  using platform::Key;
  // screen_rect_ is set by draw, so before the first frame there is nothing to compare a click
  // with. True means that the event was used here.
  if (!visible || !screen_rect_) return false;
  if (event.type == Event::Type::MouseDown && event.button == 1) {
    if (const auto tab = tab_at(event.x - screen_rect_->x, event.y - screen_rect_->y)) {
      // A click on a tab ends whatever the manual view had in progress, also when the same tab is
      // chosen again.
      manual_view.cancel();
      active_tab = *tab;
      return true;
    }
  }
  // Tab clicks are handled above, so they work on the map tab too; its view gets everything else.
  if (active_tab == MagneticTab::Map) return manual_view.handle_event(event, instrument);
  if (active_tab != MagneticTab::Navigation) return false;
  if (event.type == Event::Type::MouseWheel) {
    // The wheel counts only over the map, whose rectangle is known once draw_navigation has drawn
    // it. Elsewhere the event is left to the caller. The zoom keys below need no pointer position.
    if (!map_rect_ || !platform::contains(*map_rect_, event.x, event.y)) return false;
    tablet.handle_event(event);  // the tablet's own wheel rule: 1.25 per notch, at most five
    return true;
  }
  if (event.type != Event::Type::KeyDown) return false;
  switch (event.key) {
    case Key::Equals:
    case Key::KeypadPlus: tablet.zoom(NavigationTablet::ZOOM_IN); return true;
    case Key::Minus:
    case Key::KeypadMinus: tablet.zoom(NavigationTablet::ZOOM_OUT); return true;
    default: return false;
  }
}

void MagneticPanel::draw(Surface& screen, const Magnetometer& instrument, NavigationTablet& tablet,
                         const std::optional<PanelNavigation>& navigation) {
  if (!visible) return;
  // The keys named on the frame follow the player's table.
  if (key_hints::generation() != background_keys_) compose_backgrounds();
  const Rect at = placement(screen.width(), screen.height());
  // Kept for handle_event, which turns click positions into panel coordinates with it. The map tab
  // may replace it with the rectangle its own view returns.
  screen_rect_ = at;
  switch (active_tab) {
    case MagneticTab::Anomaly: draw_magnetometer(screen, at.x, at.y, instrument); break;
    case MagneticTab::Navigation: draw_navigation(screen, at.x, at.y, tablet, navigation); break;
    case MagneticTab::Map: screen_rect_ = manual_view.draw(screen, instrument, at); break;
  }
}

void MagneticPanel::draw_magnetometer(Surface& screen, int x, int y, const Magnetometer& instrument) {
  MagnetometerView view = magnetometer_view(instrument);
  // The field value and the live trace change nearly every frame while the
  // player walks: they are drawn straight onto the screen, and the rest of
  // the tab is composed again only when it changes.
  std::string value = std::move(view.value);
  std::vector<double> live = std::move(view.live);
  // A moved-from string has no guaranteed content. Clearing both fields makes them equal in every
  // stored view, so a new reading or trace alone does not cause a recomposition.
  view.value.clear();
  view.live.clear();
  if (composed_tab_ != 0 || composed_view_ != view) compose_magnetometer(view);
  // The view is moved away here, so composing must come before this line.
  composed_view_ = std::move(view);
  composed_tab_ = 0;
  runs_[0].blit(screen, composed_, x, y);
  draw_label(screen, *large_, value, colors::TEXT, shifted(VALUE_BOX, x, y));
  const std::size_t history = Magnetometer::HISTORY_LENGTH;
  // The offset pushes the trace to the right, so the newest reading sits at the right edge while
  // the history is still filling. If the history held 100 and 30 readings existed, the offset
  // would be 70 and the last index 29 + 70 = 99, the final column.
  draw_series(screen, shifted(LIVE_GRAPH, x, y), live, double(history) - double(live.size()), history,
              colors::LIVE_TRACE);
}

void MagneticPanel::compose_magnetometer(const MagnetometerView& view) {
  // Starting from a clean background removes the previous text; drawing over the old layer would
  // leave both visible. Boxes are used unshifted, since this layer has its origin at the panel's
  // corner.
  composed_ = platform::copy_of(backgrounds_[0]);
  Surface& layer = composed_;
  draw_label(layer, *small_, view.comparison, view.comparison_running ? colors::COMPARISON_RUNNING : colors::MUTED,
        COMPARISON_BOX);
  draw_label(layer, *normal_, view.title, view.recognized ? colors::LIVE_TRACE : colors::WARNING, TITLE_BOX);
  draw_paragraph(layer, *scale_, view.hint, colors::MUTED, HINT_BOX);
  draw_label(layer, *scale_, view.sample_name, colors::TEXT, SAMPLE_NAME_BOX);
  if (!view.sample_counter.empty()) draw_label(layer, *scale_, view.sample_counter, colors::MUTED, SAMPLE_COUNTER_BOX);
  if (view.overlay_shown)
    draw_label(layer, *scale_, text::tr("Сплошной: образец · штрих: совмещение, не позиция"), colors::MUTED, OVERLAY_CAPTION_BOX);

  if (view.profile.empty()) {
    draw_label(layer, *scale_, key_hints::with_key(text::tr("{key} — записать образец"), "magnetometer_record"), colors::MUTED, NO_PROFILE_BOX);
  } else {
    draw_series(layer, PROFILE_GRAPH, view.profile, 0, view.profile.size(), colors::REFERENCE_TRACE);
    // The overlay uses the profile's size as its total, so both traces have the same spacing and
    // `left` counts in profile samples: 3 puts the first overlay value under sample 3 of the
    // profile. Parts that reach past the graph are clipped.
    if (view.overlay)
      draw_series(layer, PROFILE_GRAPH, view.overlay->values, view.overlay->left, view.profile.size(),
                  colors::WARNING, true);
  }
  for (int i = 0; i < 3; ++i) {
    const Surface& mark = rendered_text(*scale_, view.distance_marks[i], colors::MUTED);
    if (!mark.valid()) continue;
    // The factors 0, 0.5 and 1 align the marks left, centred and right. In a graph 200 px wide,
    // marks of 40 px start at 0, 80 and 160, so the outer ones stay within its width.
    const int mx = numbers::round_px(PROFILE_GRAPH.x + (PROFILE_GRAPH.w - mark.width()) * (i / 2.0));
    layer.blit(mark, mx, DISTANCE_MARKS_Y);
  }
  draw_label(layer, *scale_, view.footer, colors::TEXT, FOOTER_BOX);
}

void MagneticPanel::compose_navigation_text(const std::string& estimate, const std::string& distance) {
  composed_ = platform::copy_of(backgrounds_[1]);
  draw_label(composed_, *small_, estimate, colors::TEXT, ESTIMATE_BOX);
  draw_label(composed_, *small_, distance, colors::MUTED, DISTANCE_BOX);
  // The stored strings and the tab number are what draw_navigation checks before calling this.
  // Setting the number also makes the magnetometer tab compose again when it is next shown, as its
  // layer has just been overwritten.
  composed_estimate_ = estimate;
  composed_distance_ = distance;
  composed_tab_ = 1;
}

void MagneticPanel::draw_navigation(Surface& screen, int x, int y, NavigationTablet& tablet,
                                    const std::optional<PanelNavigation>& navigation) {
  if (!navigation) {
    // Without data the plain background is drawn, and composed_ with its stored strings stays as
    // it was.
    runs_[1].blit(screen, backgrounds_[1], x, y);
    draw_paragraph(screen, *small_, text::tr("Навигационные данные недоступны."), colors::MUTED, shifted(NO_NAVIGATION_BOX, x, y));
    return;
  }
  char x_text[32], y_text[32];
  std::snprintf(x_text, sizeof x_text, "%.2f", navigation->estimated_position.x);
  std::snprintf(y_text, sizeof y_text, "%.2f", navigation->estimated_position.y);
  const std::string estimate = text::fill(text::tr("Оценка X: {x} м   Y: {y} м"), {{"x", x_text}, {"y", y_text}});
  const std::string distance = text::fill(text::tr("Путь после привязки: {metres} м"),
                                          {{"metres", format("%.1f", navigation->distance_since_fix)}});
  // The formatted texts are compared, not the raw numbers, so a movement too small to change the
  // second decimal of the position costs no new composition.
  if (composed_tab_ != 1 || composed_estimate_ != estimate || composed_distance_ != distance)
    compose_navigation_text(estimate, distance);
  runs_[1].blit(screen, composed_, x, y);

  const Rect map = shifted(NAVIGATION_MAP, x, y);
  map_rect_ = map;
  // The map is drawn after the blit, which would otherwise cover it. Its result says whether the
  // estimate is in the window and which grid step was used, so the caption has to wait for it.
  const TabletMap drawn = tablet.draw_map(screen, map, navigation->base_position, navigation->estimated_position,
                                          navigation->route, scale_.get());
  const Rect caption = shifted(MAP_CAPTION_BOX, x, y);
  if (drawn.estimate_visible)
    draw_label(screen, *scale_, text::fill(text::tr("Шаг: {step} м · маршрут по оценкам"), {{"step", format("%g", drawn.grid_step)}}), colors::MUTED, caption);
  else
    draw_label(screen, *scale_, text::tr("Оценка вне окна: уменьшите масштаб"), colors::WARNING, caption);
}

}  // namespace ui
