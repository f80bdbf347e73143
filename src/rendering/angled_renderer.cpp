#include "rendering/angled_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "core/asset_paths.hpp"
#include "core/numbers.hpp"
#include "core/process_exit.hpp"
#include "core/settings.hpp"
#include "levels/collision_shapes.hpp"
#include "platform/display.hpp"
#include "platform/image_ops.hpp"
#include "platform/input.hpp"
#include "ui/skin.hpp"

namespace rendering {

using numbers::floor_div;
using platform::Color;

namespace {

using numbers::round_px;


bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

Color get_far_ground_color(const platform::Image& artwork, Color fallback) {
  const int w = artwork.width(), h = artwork.height();
  if (w == 0 || h == 0) return fallback;
  std::vector<int> rows;
  for (int r : {0, h / 128, h / 64, h / 32}) {
    r = std::min(r, h - 1);
    if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
  }
  double sum[3] = {0, 0, 0}, weight = 0;
  for (int r : rows)
    for (int i = 0; i < 32; ++i) {
      const int x = std::min(w - 1, static_cast<int>((i + 0.5) * w / 32));
      const std::uint8_t* p = artwork.pixel(x, r);
      const double a = p[3] / 255.0;
      for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
      weight += a;
    }
  if (weight <= 0) return fallback;
  auto channel = [&](int c) { return static_cast<std::uint8_t>(std::nearbyint(sum[c] / weight)); };
  return {channel(0), channel(1), channel(2), 255};
}

std::pair<int, int> ground_target_size(double world_width, double world_height) {
  const int w = std::max(1, round_px(world_width * settings::PIXELS_PER_METER / 4));
  const int h = std::max(1, round_px(world_height * settings::PIXELS_PER_METER * settings::GROUND_Y_SCALE / 4));
  return {w, h};
}

std::vector<std::pair<int, int>> ground_tile_origins(int origin_x, int origin_y, int tile_w, int tile_h,
                                                     const platform::Rect& clip) {
  std::vector<std::pair<int, int>> out;
  if (clip.w <= 0 || clip.h <= 0) return out;
  const auto c0 = floor_div(clip.x - origin_x, tile_w), c1 = floor_div(clip.x + clip.w - 1 - origin_x, tile_w);
  const auto r0 = floor_div(clip.y - origin_y, tile_h), r1 = floor_div(clip.y + clip.h - 1 - origin_y, tile_h);
  for (auto r = r0; r <= r1; ++r)
    for (auto c = c0; c <= c1; ++c)
      out.emplace_back(origin_x + static_cast<int>(c) * tile_w, origin_y + static_cast<int>(r) * tile_h);
  return out;
}

namespace {

// Progress of a preparation on screen, at most every 0.1 s; Esc or a close
// request ends loading.
FissureProgress loading_progress(platform::Surface& screen, std::string title = "Hollowmere - preparing fissure cache",
                                 std::string unit = "Tiles") {
  struct State {
    double last = -1.0;
    platform::Input input;
  };
  auto state = std::make_shared<State>();
  return [state, &screen, title, unit](int done, int total, long long bytes, bool forced) {
    const double now = platform::monotonic_seconds();
    if (!forced && state->last >= 0 && now - state->last < 0.1) return;
    for (const auto& event : state->input.poll()) {
      if (event.type == platform::Event::Type::Quit || event.is_key_down(platform::Key::Escape)) {
        std::cout << "Loading cancelled" << std::endl;
        throw ProcessExit(1, "Loading cancelled");
      }
    }
    screen.fill({20, 24, 29, 255});
    try {
      auto font = ui::make_font(28);
      char cache[64];
      std::snprintf(cache, sizeof(cache), "Cache: %.1f MiB", bytes / 1048576.0);
      const std::string lines[] = {title, unit + ": " + std::to_string(done) + " / " + std::to_string(total), cache,
                                   "Esc: cancel"};
      int y = 50;
      for (const auto& line : lines) {
        screen.blit(font->render(line, {225, 230, 235, 255}), 40, y);
        y += 36;
      }
    } catch (const std::exception&) {
      // Without a font the plain fill still shows that loading goes on.
    }
    if (auto* display = platform::Display::current()) display->present();
    state->last = now;
  };
}

}  // namespace

AngledTopdownRenderer::AngledTopdownRenderer(platform::Surface& screen, std::shared_ptr<levels::LevelWorld> world,
                                             std::shared_ptr<const entities::Player> player)
    : world_(std::move(world)),
      player_(std::move(player)),
      camera_(screen.width(), screen.height(), player_->position),
      billboards_(world_) {
  const platform::Image artwork = platform::load_required_image(asset_paths::catalogue().SURFACE_ARTWORK_PATH);
  // Rock heights and footprints are cut from the same images as the billboards.
  rocks_ = std::make_unique<levels::RockSurfaces>(*world_, levels::collision_artwork_paths());
  rocks_->preload();
  levels::load_debris_shapes(*world_, asset_paths::catalogue().DEBRIS_PATH);
  levels::load_hill_shapes(*world_, levels::collision_artwork_paths());
  fissures_ = std::make_shared<levels::LevelFissures>(*world_);
  show_danger = false;
  fissure_tiles_.prepare(fissures_->layer, loading_progress(screen));
  craters_ = std::make_unique<AngledCraterRenderer>(*world_);
  crater_height_ = std::make_unique<AngledCraterHeight>(*craters_);
  crater_occlusion_ = std::make_unique<AngledCraterOcclusion>(
      *craters_, loading_progress(screen, "Hollowmere - preparing crater depth", "Craters"));
  prepare_ground(artwork);
  craters_->settle_on_ground(ground_);
  sprite_ = std::make_unique<AnimatedDirectionalSprite>(SpriteOptions::player());
  sprite_->reset(player_->position);
  // Every billboard is scaled now, beacons in both states, so walking into
  // view of an object never stalls a frame.
  for (const auto& entry : billboards_.entries()) {
    scaled_billboard(*entry.object, entry.object->beacon_state);
    if (entry.object->kind == "beacon") scaled_billboard(*entry.object, entry.object->beacon_state == "on" ? "off" : "on");
  }
  reset();
}

void AngledTopdownRenderer::prepare_ground(const platform::Image& artwork) {
  const auto [w, h] = ground_target_size(world_->width, world_->height);
  if (static_cast<double>(w) * h * 4 > static_cast<double>(GROUND_BUDGET_BYTES))
    throw std::runtime_error("Ground image exceeds the 128 MiB preparation budget: " + std::to_string(w) + " x " +
                             std::to_string(h));
  const auto bg = settings::BACKGROUND_COLOR;
  far_ground_ = get_far_ground_color(artwork, {bg[0], bg[1], bg[2], 255});
  platform::Image opaque = platform::flatten_over(artwork, far_ground_);
  ground_ = platform::smooth_scale(opaque, w, h).to_surface();
  ground_.set_opaque_copy();
  std::cout << "[ANGLED GROUND] {'source_size': (" << artwork.width() << ", " << artwork.height()
            << "), 'prepared_size': (" << w << ", " << h << "), 'cache_bytes': "
            << static_cast<long long>(ground_.sdl_pitch()) * h << ", 'mapping': '4 repeats per world axis'}"
            << std::endl;
}

void AngledTopdownRenderer::reset() {
  camera_.follow(player_->position);
  sprite_->reset(player_->position);
}

void AngledTopdownRenderer::update(double dt, Vec2 direction) {
  sprite_->update(dt, direction, player_->position);
  camera_.follow(player_->position);
}

std::vector<levels::ObjectRef> AngledTopdownRenderer::draw_order() const {
  struct Item {
    DrawKey key;
    levels::ObjectRef object;  // null: the player
  };
  std::vector<Item> items;
  const Vec2 p = player_->position;
  for (const auto& entry : billboards_.entries()) {
    DrawKey key{entry.depth_y, 0};
    const auto& object = *entry.object;
    if (object.hill_shape && !starts_with(object.kind, "rock_") && object.kind != "debris") {
      if (auto front = object.hill_shape->front_y_at(p.x)) {
        key.y = *front;
        if (p.y < *front) key.rank = 2;
      }
    }
    if (starts_with(object.kind, "rock_")) key = {-std::numeric_limits<double>::infinity(), 0};
    items.push_back({key, entry.object});
  }
  items.push_back({{p.y, 1}, nullptr});
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.key.y < b.key.y || (a.key.y == b.key.y && a.key.rank < b.key.rank);
  });
  std::vector<levels::ObjectRef> out;
  out.reserve(items.size());
  for (auto& item : items) out.push_back(item.object);
  return out;
}

void AngledTopdownRenderer::draw(platform::Surface& screen, bool) {
  // The opaque ground tiles cover every pixel, so the background fill would
  // only be painted over.
  if (!ground_.valid()) {
    const auto bg = settings::BACKGROUND_COLOR;
    screen.fill({bg[0], bg[1], bg[2], 255});
  }
  draw_ground(screen);
  craters_->draw(screen, camera_);
  fissure_tiles_.draw(screen, camera_, fissures_->layer, show_danger);
  draw_scanner(screen);
  for (const auto& object : draw_order()) {
    if (object)
      draw_billboard(screen, *object);
    else
      draw_player(screen);
  }
}

void AngledTopdownRenderer::draw_ground(platform::Surface& screen) const {
  const Vec2 origin = camera_.project({0, 0});
  const platform::Rect clip = screen.clip_rect();
  for (auto [x, y] : ground_tile_origins(round_px(origin.x), round_px(origin.y), ground_.width(), ground_.height(), clip))
    screen.blit(ground_, x, y);
}

const platform::Surface& AngledTopdownRenderer::scaled_billboard(const levels::RuntimeObject& object,
                                                                  const std::string& beacon_state) {
  const std::string key = [&] {
    try {
      return LevelBillboards::artwork_key(object.kind, object.artwork, beacon_state);
    } catch (const std::exception&) {
      throw std::runtime_error("Unsupported angled top-down object: " + object.kind);
    }
  }();
  auto path = billboards_.paths.find(key);
  if (path == billboards_.paths.end()) throw std::runtime_error("Unsupported angled top-down object: " + object.kind);
  const auto image = billboards_.image_for(path->second, is_cropped_kind(object.kind));
  const auto [w, h] = billboard_size(2 * object.radius, settings::PIXELS_PER_METER, *image);
  auto cache_key = std::make_tuple(object.object_id, object.kind, object.kind == "beacon" ? beacon_state : "", w, h);
  auto it = scaled_.find(cache_key);
  if (it == scaled_.end()) {
    platform::Surface scaled = platform::smooth_scale(*image, w, h).to_surface();
    scaled.enable_rle();
    it = scaled_.emplace(cache_key, std::move(scaled)).first;
  }
  return it->second;
}

void AngledTopdownRenderer::draw_billboard(platform::Surface& screen, const levels::RuntimeObject& object) {
  const platform::Surface& picture = scaled_billboard(object, object.beacon_state);
  const int w = picture.width(), h = picture.height();
  const Vec2 p = camera_.project(object.position);
  const int left = round_px(p.x - w * object.anchor.x), top = round_px(p.y - h * object.anchor.y);
  if (left >= screen.width() || top >= screen.height() || left + w <= 0 || top + h <= 0) return;
  screen.blit(picture, left, top);
}

void AngledTopdownRenderer::draw_scanner(platform::Surface& screen) const {
  if (!scanner_.enabled || scanner_.radius <= 0) return;
  const Vec2 c = camera_.project(player_->position);
  const double rx = scanner_.radius * settings::PIXELS_PER_METER, ry = rx * settings::GROUND_Y_SCALE;
  const platform::Rect box{round_px(c.x - rx), round_px(c.y - ry), round_px(2 * rx), round_px(2 * ry)};
  if (box.x >= screen.width() || box.y >= screen.height() || box.x + box.w <= 0 || box.y + box.h <= 0) return;
  const auto a = settings::SCAN_AREA_COLOR, b = settings::SCAN_BORDER_COLOR;
  screen.blend_ellipse_ring({box.x + box.w / 2.0, box.y + box.h / 2.0}, box.w / 2.0, box.h / 2.0, 2.0,
                            {a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]});
}

void AngledTopdownRenderer::draw_player(platform::Surface& screen) {
  // Feet at the player's position, lowered into a crater bowl or raised on
  // its rim, and lifted onto the rock underfoot; crater rims in front hide
  // the rows they cover.
  Vec2 feet = crater_height_->player_point(camera_, player_->position);
  feet.y -= rocks_->height_at(player_->position) * AngledTopdownCamera::vertical_scale();
  crater_occlusion_->draw_player(screen, camera_, player_->position, *sprite_, feet);
}

}  // namespace rendering
