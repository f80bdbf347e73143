/*
 * Draws the hand-kept map with its buttons, marks and beacons, and turns clicks into new marks.
 * Drawing records where the panel and the map stand, and event handling measures clicks against
 * those places, so a click on the map counts only after a first draw. The picture is composed
 * again only when a text key of its contents changes; otherwise the stored one is put on screen.
 * Choosing a sample, arming the placement and clicking the map are the three steps that add a
 * mark, and each button click updates that armed state.
 */
#include "ui/manual_map_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "core/asset_paths.hpp"
#include "core/numbers.hpp"
#include "core/translation.hpp"
#include "levels/player_beacons.hpp"
#include "platform/draw.hpp"
#include "platform/image.hpp"
#include "platform/image_ops.hpp"
#include "platform/rect_ops.hpp"
#include "ui/lru_cache.hpp"
#include "ui/panel_placement.hpp"
#include "ui/panel_text.hpp"
#include "ui/slanted_button.hpp"

namespace ui {

namespace {

// What a view without the outing's map shows.
instruments::ManualMap& no_map() {
  // One object serves every caller and is emptied on each call, so anything added through the
  // reference is gone by the next call and must not be relied on.
  static instruments::ManualMap empty;
  empty = {};
  return empty;
}

using instruments::MagnetometerSample;
using instruments::MapProjection;
using platform::Rect;
using platform::Surface;

constexpr int TINY_SIZE = 13;
constexpr const char* FRAME_FILE = "manual_map_frame.png";
constexpr const char* BASE_SYMBOL_FILE = "manual_base_symbol.png";
constexpr int BASE_SYMBOL_WIDTH = 38;
constexpr int BASE_SYMBOL_MIN_HEIGHT = 10;
constexpr int SCANLINE_EVERY = 3;
constexpr int CAPTION_GAP = 2;
constexpr int MARK_HALF_SIZE = 5;


const platform::Image& asset_image(const char* name) {
  // Only two names are asked for here, fewer than the four places, so neither image pushes the
  // other out.
  static LruCache<std::string, platform::Image> images(4);
  if (auto* hit = images.find(name)) return *hit;
  return images.put(name, platform::load_required_image(asset_paths::catalogue().UI_ASSETS_DIR / name));
}

// Text near a point of the map, moved inside it when it would stick out.
void label_inside(Surface& layer, const platform::Font& font, const std::string& text, platform::Color color,
                  int x, int y, const Rect& map) {
  const Surface& rendered = rendered_text(font, text, color);
  if (!rendered.valid()) return;
  // The far edge is applied first and the near edge last, so a label wider than the map starts at
  // its left edge and loses its end: on a map 100 px wide from 0, a 120 px label gets min(x, -20),
  // then max(0, -20) = 0.
  x = std::max(map.x, std::min(x, map.x + map.w - rendered.width()));
  y = std::max(map.y, std::min(y, map.y + map.h - rendered.height()));
  layer.blit(rendered, x, y);
}

// A diamond outline with its corners 5 px from the point, so the marked pixel itself stays
// visible.
void draw_mark(Surface& layer, int x, int y) {
  const int h = MARK_HALF_SIZE;
  platform::draw_line(layer, x, y - h, x + h, y, 2, manual_colors::ACCENT);
  platform::draw_line(layer, x + h, y, x, y + h, 2, manual_colors::ACCENT);
  platform::draw_line(layer, x, y + h, x - h, y, 2, manual_colors::ACCENT);
  platform::draw_line(layer, x - h, y, x, y - h, 2, manual_colors::ACCENT);
}

void draw_beacon(Surface& layer, int x, int y, bool on, const Rect& map) {
  const platform::Color color = on ? manual_colors::ACCENT : manual_colors::MUTED;
  // The lamp 3 px above the point, the stem below it.
  if (on)
    layer.fill_circle(x + 0.5, y - 3 + 0.5, 4, color);
  else
    layer.circle_outline(x + 0.5, y - 3 + 0.5, 4, 1, color);
  platform::draw_line(layer, x, y + 1, x, y + 7, 2, color);
  if (!on) return;
  // A lit beacon sends an arc over the upper half of a 16 x 16 box.
  platform::ClipScope upper(layer, platform::intersect(map, {x - 8, y - 11, 17, 8}));
  // The ring is centred on the lamp at y - 3 with radius 8, so it begins at row y - 11. The clip
  // keeps the 8 rows down to y - 4, which leaves the arc above the lamp, and never reaches outside
  // the map.
  layer.circle_outline(x + 0.5, y - 3 + 0.5, 8, 1, color);
}

// An id without the prefix is shown whole.
std::string beacon_number(const std::string& id) {
  const std::string_view prefix = levels::PLAYER_BEACON_PREFIX;
  return id.rfind(prefix, 0) == 0 ? id.substr(prefix.size()) : id;
}

}  // namespace

instruments::ManualMap& ManualMapView::map_model() const { return model ? *model : no_map(); }

ManualMapView::ManualMapView() : tiny_(make_font(TINY_SIZE)) {
  // The runs are taken from the bare frame once and then serve every composed picture, since each
  // of those starts as a copy of this frame at the same size.
  frame_ = platform::smooth_scale_surface(asset_image(FRAME_FILE), WIDTH, HEIGHT);
  runs_ = platform::AlphaRuns(frame_);
  asset_image(BASE_SYMBOL_FILE);  // loaded now, so a missing file fails at start
}

// Samples may come and go between calls, so both drawing and event handling run this first. A
// selection whose sample is gone falls back to the first sample, or to none when the list is
// empty.
void ManualMapView::check_selection(const instruments::Magnetometer& instrument) {
  const auto& samples = instrument.samples();
  const bool known = selected_id && std::any_of(samples.begin(), samples.end(), [&](const MagnetometerSample& s) {
                       return s.id == *selected_id;
                     });
  if (!known) selected_id = samples.empty() ? std::nullopt : std::optional<int>(samples.front().id);
}

// An empty selection equals no id, so it gives null. The pointer leads into the instrument's list:
// use it at once and don't keep it.
const MagnetometerSample* ManualMapView::selected(const instruments::Magnetometer& instrument) const {
  for (const auto& sample : instrument.samples())
    if (selected_id == sample.id) return &sample;
  return nullptr;
}

// Without a provider there are no beacons, but the bounds must still have a width and a height,
// because the map's scale divides by both; a map without bounds gets a 1 x 1 square.
MapBeacons ManualMapView::beacons() const {
  if (beacon_provider) return beacon_provider();
  MapBeacons none;
  none.projection.bounds = map_model().bounds().value_or(instruments::MapBounds{0, 0, 1, 1});
  return none;
}

// Takes a point relative to the panel. Dividing by the width less one makes the last pixel exactly
// 1: on a map 201 px wide, offset 100 gives 0.5. Drawing multiplies by the same number, so a mark
// returns to the pixel that was clicked.
std::optional<Vec2> ManualMapView::uv_at(int x, int y) const {
  if (!map_rect_ || !platform::contains(*map_rect_, x, y)) return std::nullopt;
  const Rect& m = *map_rect_;
  return Vec2{double(x - m.x) / std::max(1, m.w - 1), double(y - m.y) / std::max(1, m.h - 1)};
}

bool ManualMapView::handle_event(const platform::Event& event, const instruments::Magnetometer& instrument) {
  using platform::Event;
  check_selection(instrument);
  // Kept in screen coordinates for the buttons' hover look in draw. The motion is not taken, so
  // others can still use it.
  if (event.type == Event::Type::MouseMotion) mouse_ = {event.x, event.y};
  // Escape is taken only while a placement is pending; otherwise it is left to the caller.
  if (event.is_key_down(platform::Key::Escape) && armed) {
    armed = false;
    return true;
  }
  if (event.type != Event::Type::MouseDown || event.button != 1) return false;
  const int x = event.x - origin_.x, y = event.y - origin_.y;
  const auto& samples = instrument.samples();
  // The buttons are tested before the map, and a click on one is taken even when it has nothing to
  // do.
  if (platform::contains(BEACON_BUTTON, x, y)) {
    armed = false;
    if (on_place_beacon) beacon_status = on_place_beacon();
    return true;
  }
  if (platform::contains(SAMPLE_BUTTON, x, y)) {
    if (!samples.empty()) {
      auto it = std::find_if(samples.begin(), samples.end(), [&](const auto& s) { return s.id == selected_id; });
      // Steps through the samples in order and wraps: with ids 3, 7, 9, the one after 9 is 3. The
      // pending placement is dropped because it would otherwise mark a different sample from the
      // one it was begun for.
      selected_id = (it == samples.end() || std::next(it) == samples.end()) ? samples.front().id : std::next(it)->id;
      armed = false;
    }
    return true;
  }
  if (platform::contains(ADD_BUTTON, x, y)) {
    armed = !samples.empty();
    return true;
  }
  // A click beside the map is not taken and leaves the placement pending, so the player can try
  // again.
  if (armed) {
    if (const auto uv = uv_at(x, y)) {
      if (const MagnetometerSample* sample = selected(instrument)) map_model().add_anomaly(sample->id, sample->name, uv->x, uv->y);
      armed = false;
      return true;
    }
  }
  return false;
}

Rect ManualMapView::draw(Surface& screen, const instruments::Magnetometer& instrument, std::optional<Rect> origin) {
  check_selection(instrument);
  origin_ = origin.value_or(instrument_panel_rect(screen.width(), screen.height()));
  // The size is fixed whatever rectangle the caller passes; only its corner counts.
  origin_.w = WIDTH;
  origin_.h = HEIGHT;
  const MagnetometerSample* sample = selected(instrument);
  const MapBeacons shown = beacons();
  const bool has_samples = !instrument.samples().empty();
  const std::optional<std::pair<int, int>> pointer =
      mouse_ ? std::optional(std::pair{mouse_->first - origin_.x, mouse_->second - origin_.y}) : std::nullopt;
  auto hovered = [&](const Rect& button) { return pointer && platform::contains(button, pointer->first, pointer->second); };

  const std::string sample_label =
      sample ? text::fill(text::tr("{name}  · выбор"), {{"name", instruments::shown_sample_name(sample->name)}})
             : text::tr("Нет образцов");
  const std::string add_label =
      sample && map_model().mark_of(sample->id) ? text::tr("Сменить отметку") : text::tr("Добавить аномалию");
  const ButtonLook sample_look = button_look(has_samples, false, hovered(SAMPLE_BUTTON));
  const ButtonLook add_look = button_look(has_samples, true, hovered(ADD_BUTTON));
  const ButtonLook beacon_look = button_look(bool(on_place_beacon), true, hovered(BEACON_BUTTON));

  // Everything the picture depends on: it is composed again only when this changes.
  // The language is part of the picture: a switch composes it again.
  std::string key = std::to_string(text::language_serial()) + '\n' + sample_label + '\n' + add_label + '\n' +
                    beacon_status + '\n';
  char number[128];
  std::snprintf(number, sizeof number, "%d %d %d %d|%.17g %.17g %.17g %.17g %.17g %.17g %.17g|",
                int(sample_look), int(add_look), int(beacon_look), int(armed), shown.projection.bounds.left,
                shown.projection.bounds.top, shown.projection.bounds.right, shown.projection.bounds.bottom,
                shown.projection.base_position.x, shown.projection.base_position.y, shown.projection.grid_step);
  key += number;
  for (const auto& mark : map_model().marks()) {
    // Seventeen significant digits tell any two different doubles apart, so even the slightest
    // move of a mark changes the key.
    std::snprintf(number, sizeof number, "|%d %.17g %.17g ", mark.sample_id, mark.uv.x, mark.uv.y);
    key += number + mark.name;
  }
  for (const auto& beacon : shown.beacons) {
    std::snprintf(number, sizeof number, "|%.17g %.17g %d ", beacon.position.x, beacon.position.y, int(beacon.on));
    key += number + beacon.id;
  }

  if (key != composed_key_ || !composed_.valid()) {
    composed_ = platform::copy_of(frame_);
    draw_slanted_button(composed_, SAMPLE_BUTTON, sample_label, *tiny_, sample_look);
    draw_slanted_button(composed_, ADD_BUTTON, add_label, *tiny_, add_look);
    const Rect map = draw_registered_map(composed_, MAP_AREA, shown.projection, *tiny_);
    // Relative to the panel, like the points uv_at receives.
    map_rect_ = map;
    {
      // Marks and labels near an edge must not paint over the frame or the buttons; the clip ends
      // with this block, before the last button is drawn.
      platform::ClipScope clip(composed_, map);
      for (const auto& mark : map_model().marks()) {
        if (mark.uv.x < 0 || mark.uv.x > 1 || mark.uv.y < 0 || mark.uv.y > 1) continue;
        const int x = numbers::round_px(map.x + mark.uv.x * (map.w - 1));
        const int y = numbers::round_px(map.y + mark.uv.y * (map.h - 1));
        draw_mark(composed_, x, y);
        label_inside(composed_, *tiny_, mark.name, manual_colors::ACCENT, x + 8, y - 15, map);
      }
      for (const auto& beacon : shown.beacons) {
        const Vec2 uv = instruments::beacon_uv(beacon.position, shown.projection);
        // Written as a negated whole so that a NaN coordinate, which fails every comparison, is
        // skipped too.
        if (!(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1)) continue;
        const int x = numbers::round_px(map.x + uv.x * (map.w - 1));
        const int y = numbers::round_px(map.y + uv.y * (map.h - 1));
        draw_beacon(composed_, x, y, beacon.on, map);
        label_inside(composed_, *tiny_, text::fill(text::tr("М{number}"), {{"number", beacon_number(beacon.id)}}), beacon.on ? manual_colors::ACCENT : manual_colors::MUTED,
                     x + 9, y - 12, map);
      }
    }
    draw_slanted_button(composed_, BEACON_BUTTON, text::tr("Установить маяк"), *tiny_, beacon_look);
    if (armed)
      draw_paragraph(composed_, *tiny_, text::tr("Укажите место на карте · Esc — отменить"), manual_colors::ACCENT, STATUS_BOX);
    else if (!beacon_status.empty())
      draw_paragraph(composed_, *tiny_, beacon_status, manual_colors::MUTED, STATUS_BOX);
    // Stored last, so a composition cut short by an exception is not taken for the finished
    // picture of this key.
    composed_key_ = std::move(key);
  }
  runs_.blit(screen, composed_, origin_.x, origin_.y);
  return origin_;
}

Rect ManualMapView::draw_registered_map(Surface& surface, const Rect& area, const MapProjection& projection,
                                        const platform::Font& font) {
  const auto& b = projection.bounds;
  const double width_m = b.right - b.left, height_m = b.bottom - b.top;
  // The smaller scale fits both sides without distortion, and the map is centred in what is left.
  // An area of 401 x 201 px with bounds of 200 x 200 m gives min(2, 1) = 1 px per metre, a 201 x
  // 201 map, and a left margin of 100 px.
  const double scale = std::min((area.w - 1) / width_m, (area.h - 1) / height_m);
  // The extra pixel lets both edges have one of their own; the minimum of 2 keeps the size less
  // one above zero.
  const int w = std::max(2, numbers::round_px(width_m * scale) + 1);
  const int h = std::max(2, numbers::round_px(height_m * scale) + 1);
  const Rect map{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};

  // The chart itself does not change while the player walks: kept per size and registration.
  using Key = std::tuple<int, int, double, double, double, double, double, double, double>;
  static LruCache<Key, Surface> charts(MAP_CACHE_LIMIT);
  // The area's position is left out because the chart is drawn from its own corner and placed
  // afterwards. Anything new that alters the chart must join this key, or an old chart would be
  // shown.
  const Key key{w, h, b.left, b.top, b.right, b.bottom, projection.base_position.x, projection.base_position.y,
                projection.grid_step};
  Surface* chart = charts.find(key);
  if (!chart) {
    Surface image(w, h);
    image.fill(manual_colors::MAP_FILL);
    for (int y = 0; y < h; y += SCANLINE_EVERY) image.fill_rect({0, y, w, 1}, manual_colors::MAP_SCANLINE);
    const double step = projection.grid_step;
    auto to_px = [&](double fraction, int size) { return numbers::round_px(fraction * (size - 1)); };
    // A step of zero would divide by zero and never advance the loops.
    if (step > 0) {
      // Lines fall on multiples of the step counted from the world's zero, not from the map's
      // edge: with left = -130 and a step of 50, ceil(-2.6) = -2 puts the first at -100.
      for (double gx = std::ceil(b.left / step) * step; gx <= b.right; gx += step)
        image.fill_rect({to_px((gx - b.left) / width_m, w), 0, 1, h}, manual_colors::MAP_GRID);
      for (double gy = std::ceil(b.top / step) * step; gy <= b.bottom; gy += step)
        image.fill_rect({0, to_px((gy - b.top) / height_m, h), w, 1}, manual_colors::MAP_GRID);
    }
    const Vec2 base = projection.base_position;
    if (base.x >= b.left && base.x <= b.right && base.y >= b.top && base.y <= b.bottom) {
      const platform::Image& symbol = asset_image(BASE_SYMBOL_FILE);
      // The height follows the image's proportions at the fixed width: 76 x 40 px becomes 38 x 20.
      // The minimum keeps a very flat image visible.
      const int sh = std::max(BASE_SYMBOL_MIN_HEIGHT,
                              numbers::round_px(double(symbol.height()) * BASE_SYMBOL_WIDTH / symbol.width()));
      const Surface scaled = platform::smooth_scale_surface(symbol, BASE_SYMBOL_WIDTH, sh);
      const int bx = to_px((base.x - b.left) / width_m, w), by = to_px((base.y - b.top) / height_m, h);
      image.blit(scaled, bx - BASE_SYMBOL_WIDTH / 2, by - sh / 2);
    }
    chart = &charts.put(key, std::move(image));
  }
  surface.blit(*chart, map.x, map.y);
  // The border lies one pixel outside the map, so it covers none of the edge pixels where marks at
  // 0 or 1 fall.
  const Rect frame{map.x - 1, map.y - 1, map.w + 2, map.h + 2};
  surface.fill_rect({frame.x, frame.y, frame.w, 1}, manual_colors::MAP_FRAME);
  surface.fill_rect({frame.x, frame.y + frame.h - 1, frame.w, 1}, manual_colors::MAP_FRAME);
  surface.fill_rect({frame.x, frame.y, 1, frame.h}, manual_colors::MAP_FRAME);
  surface.fill_rect({frame.x + frame.w - 1, frame.y, 1, frame.h}, manual_colors::MAP_FRAME);
  char step[32];
  std::snprintf(step, sizeof step, "%g", projection.grid_step);
  const std::string caption = text::fill(text::tr("Клетка: {step} м"), {{"step", step}});
  const Surface& text = rendered_text(font, caption, manual_colors::MUTED);
  // Hangs from the area's bottom edge, not the map's, so it stays put when the map's height
  // changes.
  if (text.valid()) surface.blit(text, area.x, area.y + area.h + CAPTION_GAP);
  return map;
}

}  // namespace ui
