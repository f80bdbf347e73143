#include "rendering/perspective_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <stdexcept>

#include "core/asset_paths.hpp"
#include "core/numbers.hpp"
#include "core/run_mode.hpp"
#include "core/settings.hpp"
#include "levels/prepared_level.hpp"
#include "platform/row_blend.hpp"
#include "platform/scaled_draw.hpp"
#include "rendering/layer_blend.hpp"
#include "rendering/polygon_spans.hpp"

namespace rendering {

using numbers::round_px;
using platform::Rect;

namespace {

// Points of the scanner's range and of the station's collision circle.
constexpr int SCAN_POINTS = 96;
constexpr int STATION_POINTS = 64;
// The scanner range's outline, pixels.
constexpr int SCAN_BORDER_WIDTH = 2;
// Keeps a hill just in front of or just behind the player at equal depth.
constexpr double HILL_NUDGE = 1e-6;

void ground_circle(Vec2 centre, double radius, int count, std::vector<WorldPoint>& points) {
  points.clear();
  for (int i = 0; i < count; ++i) {
    const double angle = i * 2 * std::numbers::pi / count;
    points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0.0});
  }
}

// Side of the square cells craters are filed under, metres, and the most
// cells a level's craters may spread over (the side grows past that).
constexpr double CRATER_CELL = 8.0;
constexpr double MAX_CRATER_CELLS = 65536.0;

double occlusion_bias() { return std::max(0.0, settings::CRATER_MESH_OCCLUSION_DEPTH_BIAS); }

platform::Surface billboard_surface(const std::filesystem::path& path, bool cropped) {
  const platform::Image image = load_billboard_image(path, cropped);
  if (image.empty()) throw std::runtime_error("Billboard picture is empty: " + path.string());
  // A check has read and proved the picture; only drawing needs it converted.
  return core::PREPARE_DRAWING ? image.to_surface() : platform::Surface();
}

}  // namespace

// ---------------------------------------------------------------- assets

PerspectiveSceneAssets::PerspectiveSceneAssets(const levels::LevelWorld& world)
    : paths_(LevelBillboards::default_paths()) {
  const auto& c = asset_paths::catalogue();
  sky = std::make_shared<const platform::Image>(load_sky(c.HORIZON_ARTWORK_PATH));
  if (auto picture = load_mountains(c.HORIZON_MOUNTAINS_PATH))
    mountains = std::make_shared<const platform::Image>(std::move(*picture));
  if (settings::HORIZON_LINE_ENABLED)
    if (auto picture = load_horizon_line(c.HORIZON_LINE_PATH))
      horizon_line = std::make_shared<const platform::Image>(std::move(*picture));
  ground = std::make_shared<const GroundArtwork>(
      std::make_shared<const platform::Image>(platform::load_required_image(c.SURFACE_ARTWORK_PATH)));
  craters = std::make_shared<const LevelVisuals>(world);
  // Meshes only draw; a check has proved the craters' terrain with their visuals.
  if (core::PREPARE_DRAWING)
    crater_meshes = std::make_shared<const CraterMeshes>(*craters, crater_mesh_segments(), crater_mesh_radial_steps(),
                                                         CRATER_APRON_FACTOR);
  // Every object's picture now, beacons in both states (the player may
  // place beacons and switch them), so no frame loads or fails on one.
  levels::RuntimeObject beacon;
  beacon.kind = levels::ObjectKind::Beacon;
  beacon.kind_name = "beacon";
  add_billboard(beacon, levels::BeaconState::On);
  add_billboard(beacon, levels::BeaconState::Off);
  for (const auto& object : world.objects) {
    if (!is_billboard_kind(object->kind) || object->kind == levels::ObjectKind::Beacon) continue;
    add_billboard(*object, object->beacon_state);
  }
  index_pictures();
}

void PerspectiveSceneAssets::add_billboard(const levels::RuntimeObject& object, levels::BeaconState beacon_state) {
  const std::string key = LevelBillboards::artwork_key(object, beacon_state);
  const auto path = paths_.find(key);
  if (path == paths_.end()) throw std::runtime_error("No billboard artwork for " + key);
  const auto id = std::make_pair(path->second.string(), is_cropped_kind(object.kind));
  if (!pictures_.count(id)) pictures_.emplace(id, billboard_surface(path->second, id.second));
}

void PerspectiveSceneAssets::index_pictures() {
  // Every key whose file was loaded, as billboard() found them by path.
  for (const auto& [key, path] : paths_)
    for (const bool cropped : {false, true})
      if (const auto it = pictures_.find({path.string(), cropped}); it != pictures_.end()) by_key_[cropped][key] = &it->second;
  const auto beacon = [this](const char* key) {
    const auto it = by_key_[is_cropped_kind(levels::ObjectKind::Beacon)].find(key);
    return it == by_key_[is_cropped_kind(levels::ObjectKind::Beacon)].end() ? nullptr : it->second;
  };
  beacon_on_ = beacon("beacon_on");
  beacon_off_ = beacon("beacon_off");
}

const platform::Surface* PerspectiveSceneAssets::billboard(const levels::RuntimeObject& object,
                                                           levels::BeaconState beacon_state) const {
  // The key artwork_key would give, taken from the object as it stands.
  switch (object.kind) {
    case levels::ObjectKind::Beacon: return beacon_state == levels::BeaconState::On ? beacon_on_ : beacon_off_;
    case levels::ObjectKind::Crater:
    case levels::ObjectKind::Fissure: LevelBillboards::artwork_key(object, beacon_state); return nullptr;  // refused
    default: break;
  }
  const std::string& key = object.kind == levels::ObjectKind::Base ? object.artwork : object.kind_name;
  const auto& pictures = by_key_[is_cropped_kind(object.kind)];
  const auto it = pictures.find(key);
  return it == pictures.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- geometry

int crater_mesh_segments() { return std::max(48, settings::CRATER_MESH_SEGMENTS); }
int crater_mesh_radial_steps() { return std::max(3, settings::CRATER_MESH_RADIAL_STEPS); }

std::optional<double> station_split(const PerspectiveCamera& camera, const levels::RuntimeObject& station) {
  // Asked every frame: the scratch keeps its storage.
  thread_local std::vector<WorldPoint> circle;
  thread_local std::vector<Vec2> points;
  ground_circle(station.position + station.collision_offset, station.collision_radius, STATION_POINTS, circle);
  camera.project_polygon(circle, points);
  if (points.empty()) return std::nullopt;
  double split = points.front().x;
  for (const Vec2& p : points) split = std::max(split, p.x);
  return split;
}

// ---------------------------------------------------------------- renderer

LevelRenderer::LevelRenderer(const SceneInputs& inputs, std::shared_ptr<const PerspectiveSceneAssets> assets)
    : world_(inputs.world),
      player_(inputs.player),
      prepared_(inputs.prepared),
      assets_(assets ? std::move(assets) : std::make_shared<const PerspectiveSceneAssets>(*inputs.world)),
      camera_(inputs.screen.width(), inputs.screen.height(), world_->level.camera.horizon_y.num(),
              world_->level.camera.focal_length.num(), world_->level.camera.height.num(),
              world_->level.camera.follow_distance.num(), world_->level.camera.near_distance.num()),
      horizon_(assets_->sky, assets_->mountains, world_->width / 2),
      billboards_(world_),
      mesh_(crater_mesh_segments(), crater_mesh_radial_steps(), CRATER_APRON_FACTOR),
      object_layer_(inputs.screen.width(), inputs.screen.height()),
      workers_(std::make_unique<RowWorkers>(PERSPECTIVE_DRAW_THREADS)) {
  if (assets_->horizon_line) line_.emplace(assets_->horizon_line, world_->width / 2);
  mesh_.share(assets_->crater_meshes);
  if (prepared_ && prepared_->fissures) fissure_pass_.prepare(prepared_->fissures->layer);
  for (const auto& record : world_->crater_records) {
    const std::string label = record->label.json().is_string() ? record->label.str() : record->object_id();
    craters_.push_back({label, record->position.pair(), levels::Terrain::from_crater(*record)});
    crater_places_.push_back({craters_.back().origin, craters_.back().terrain});
  }
  file_craters();
  motion_ = std::make_unique<GroundMotionController>(*assets_->ground, world_->size() * 0.5, world_->size(),
                                                     crater_places_, std::cout);
  sprite_ = std::make_unique<AnimatedDirectionalSprite>(SpriteOptions::player());
  reset();
}

void LevelRenderer::set_draw_threads(int threads) {
  if (threads != workers_->threads()) workers_ = std::make_unique<RowWorkers>(std::max(1, threads));
}

void LevelRenderer::reset() {
  camera_.follow(player_->position);
  sprite_->reset(player_->position);
  motion_->reset(player_->position);
}

void LevelRenderer::update(double dt, Vec2 direction) {
  sprite_->update(dt, direction, player_->position);
  camera_.follow(player_->position);
  motion_->update(dt, player_->position);
  motion_->log_surface_suspension(dt, player_->position, &camera_, ground_height_at(player_->position));
}

PlayerLayerRenderer::Scene LevelRenderer::player_scene() {
  const Vec2 p = player_->position;
  const double rock = prepared_ && prepared_->rocks ? prepared_->rocks->height_at(p) : 0.0;
  const double feet = ground_height_at(p) + motion_->get_surface_suspension().offset() + rock;
  return {camera_, *sprite_, depth_mask_, occlusion_bias(), p, feet};
}

double LevelRenderer::ground_height_at(Vec2 position) const {
  const std::vector<std::uint32_t>* near = crater_cells_.at(position);
  if (!near) return 0.0;
  const Crater* best = nullptr;
  double best_norm = 0;
  for (const std::uint32_t index : *near) {
    const Crater& crater = craters_[index];
    if (!crater.terrain.contains(crater.origin, position)) continue;
    const double norm = crater.terrain.outer().norm(position.x - crater.origin.x, position.y - crater.origin.y);
    if (!best || norm < best_norm || (norm == best_norm && crater.label < best->label)) {
      best = &crater;
      best_norm = norm;
    }
  }
  return best ? best->terrain.world_height(best->origin, position) : 0.0;
}

void LevelRenderer::file_craters() {
  if (craters_.empty()) return;
  // The box of every outer ellipse: a crater holds only points inside its own.
  const auto box = [](const Crater& c) {
    const levels::Ellipse& o = c.terrain.outer();
    const double x = c.origin.x + o.dx(), y = c.origin.y + o.dy();
    return std::array<double, 4>{x - o.rx(), y - o.ry(), x + o.rx(), y + o.ry()};
  };
  std::array<double, 4> all = box(craters_.front());
  for (const Crater& c : craters_) {
    const auto b = box(c);
    all = {std::min(all[0], b[0]), std::min(all[1], b[1]), std::max(all[2], b[2]), std::max(all[3], b[3])};
  }
  CraterCells& cells = crater_cells_;
  cells.left = all[0];
  cells.top = all[1];
  cells.size = std::max(CRATER_CELL, std::sqrt((all[2] - all[0]) * (all[3] - all[1]) / MAX_CRATER_CELLS));
  cells.columns = static_cast<int>((all[2] - all[0]) / cells.size) + 1;
  cells.rows = static_cast<int>((all[3] - all[1]) / cells.size) + 1;
  cells.cells.assign(static_cast<std::size_t>(cells.columns) * static_cast<std::size_t>(cells.rows), {});
  for (std::size_t i = 0; i < craters_.size(); ++i) {
    const auto b = box(craters_[i]);
    const int c0 = static_cast<int>((b[0] - cells.left) / cells.size), c1 = static_cast<int>((b[2] - cells.left) / cells.size);
    const int r0 = static_cast<int>((b[1] - cells.top) / cells.size), r1 = static_cast<int>((b[3] - cells.top) / cells.size);
    for (int r = r0; r <= std::min(r1, cells.rows - 1); ++r)
      for (int c = c0; c <= std::min(c1, cells.columns - 1); ++c)
        cells.cells[static_cast<std::size_t>(r) * cells.columns + c].push_back(static_cast<std::uint32_t>(i));
  }
}

const std::vector<std::uint32_t>* LevelRenderer::CraterCells::at(Vec2 position) const {
  if (cells.empty()) return nullptr;
  const double x = (position.x - left) / size, y = (position.y - top) / size;
  if (!(x >= 0 && y >= 0 && x < columns && y < rows)) return nullptr;
  return &cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(x)];
}

void LevelRenderer::prepare_order() {
  rocks_.clear();
  fixed_.clear();
  moving_.clear();
  const std::vector<BillboardEntry> entries = billboards_.entries();
  // The player walks on rocks: they go beneath everything, in entry order.
  for (const auto& entry : entries)
    if (entry.kind == levels::ObjectKind::Rock) rocks_.push_back({-1e300, Part::Whole, entry.object, std::nullopt});
  std::size_t place = 0;
  for (const auto& entry : entries) {
    const DrawItem whole{entry.depth_y, Part::Whole, entry.object, std::nullopt};
    switch (entry.kind) {
      case levels::ObjectKind::Rock: continue;
      case levels::ObjectKind::Station:
        moving_.push_back({{0.0, Part::StationTail, entry.object, std::nullopt}, place++});
        moving_.push_back({{0.0, Part::StationBody, entry.object, std::nullopt}, place++});
        continue;
      case levels::ObjectKind::Hill:
      case levels::ObjectKind::BlockedCrater:
        if (entry.object->hill_shape) {
          moving_.push_back({whole, place++});
          continue;
        }
        break;
      default: break;
    }
    // North-to-south already: the entries are sorted by this key.
    fixed_.push_back({whole, place++});
  }
  items_ = place;
}

const std::vector<LevelRenderer::DrawItem>& LevelRenderer::draw_order() {
  // The entries change only with the world's objects; each frame only the
  // few items keyed by the player's place are sorted, then merged in.
  if (entries_revision_ != world_->objects.revision()) {
    prepare_order();
    entries_revision_ = world_->objects.revision();
  }
  const Vec2 p = player_->position;
  moved_.clear();
  std::optional<double> split;
  for (Placed placed : moving_) {
    const levels::RuntimeObject& object = *placed.item.object;
    DrawItem& item = placed.item;
    switch (item.part) {
      case Part::StationTail:
        // Right of its collision circle the station lies behind the player.
        split = station_split(camera_, object);
        item.key = std::min(object.position.y, p.y);
        item.split = split;
        break;
      case Part::StationBody:
        item.key = object.position.y;
        item.split = split;
        break;
      default:
        if (const auto front = object.hill_shape->front_y_at(p.x))
          item.key = p.y >= *front ? std::min(object.position.y, p.y - HILL_NUDGE)
                                   : std::max(object.position.y, p.y + HILL_NUDGE);
        break;
    }
    moved_.push_back(placed);
  }
  moved_.push_back({{p.y, Part::Shadow, nullptr, std::nullopt}, items_});
  moved_.push_back({{p.y, Part::Player, nullptr, std::nullopt}, items_ + 1});
  // By key, ties in the order the items were made: a stable sort's order.
  const auto before = [](const Placed& a, const Placed& b) {
    return a.item.key < b.item.key || (a.item.key == b.item.key && a.place < b.place);
  };
  std::sort(moved_.begin(), moved_.end(), before);
  order_.assign(rocks_.begin(), rocks_.end());
  auto fixed = fixed_.begin(), moved = moved_.begin();
  while (fixed != fixed_.end() || moved != moved_.end()) {
    const bool take_fixed = moved == moved_.end() || (fixed != fixed_.end() && before(*fixed, *moved));
    order_.push_back(take_fixed ? (fixed++)->item : (moved++)->item);
  }
  return order_;
}

void LevelRenderer::draw(platform::Surface& screen, const instruments::ScannerView& scanner) {
  if (object_layer_.width() != screen.width() || object_layer_.height() != screen.height())
    object_layer_ = platform::Surface(screen.width(), screen.height());
  camera_.screen_width = screen.width();
  camera_.screen_height = screen.height();

  // The ground boundary first: rows below its lowest point are ground in
  // every column, so the sky and mountains stop there.
  const std::vector<int>* boundary = nullptr;
  int covered_from = static_cast<int>(std::floor(camera_.horizon_y)) + 1;
  if (line_) {
    line_->get_boundary(screen.width(), camera_.horizon_y, camera_.position, boundary_);
    boundary = &boundary_;
    covered_from = 0;
    for (int b : boundary_) covered_from = std::max(covered_from, b);
  }
  const GroundArtwork& ground = *assets_->ground;
  horizon_.draw(screen, camera_.horizon_y, ground.far_ground(), camera_.position, covered_from);
  // The ground and the passes laid on it go row by row, so the rows below
  // the sky are shared between the threads; the far band also takes the
  // few crater rims that stand above the horizon.
  const int height = screen.height();
  const int shared_from = std::clamp(static_cast<int>(std::floor(camera_.horizon_y)) + 1, 0, height);
  const Vec2 centre = world_->size() * 0.5, size = world_->size();
  workers_->run(shared_from, height, [&](int band, int top, int bottom) {
    ground.draw_rows(screen, camera_, centre, size, boundary, band == 0 ? 0 : top, bottom);
  });
  if (line_) line_->draw(screen, camera_.horizon_y, camera_.position);

  // Fissures and crater terrain join the ground; the mask then reads the
  // crater terrain's depth (fissures hide nothing).
  const levels::FissureLayer* fissures = prepared_ && prepared_->fissures ? &prepared_->fissures->layer : nullptr;
  if (fissures) fissure_pass_.begin(screen, *fissures);
  fissure_written_.assign(static_cast<std::size_t>(workers_->threads()), ClipBox{});
  mesh_.begin_frame(screen, camera_, assets_->craters->craters(), workers_->threads());
  const GroundView view = GroundView::of(camera_);
  workers_->run(shared_from, height, [&](int band, int top, int bottom) {
    if (band == 0) top = 0;
    if (fissures) fissure_pass_.draw_rows(screen, view, *fissures, show_danger, top, bottom, fissure_written_[band]);
    mesh_.draw_rows(screen, band, top, bottom);
  });
  mesh_.finish_frame();
  if (terrain_depth_) {
    depth_mask_.update(terrain_depth_, screen.width(), screen.height());
  } else {
    depth_mask_.update(&mesh_.depth(), screen.width(), screen.height(), mesh_.depth_bounds());
  }

  draw_scanner(screen, scanner);
  player_layer_.prepare_player_layer(player_scene(), screen.width(), screen.height());
  for (const DrawItem& item : draw_order()) draw_item(screen, item);
}

void LevelRenderer::draw_scanner(platform::Surface& screen, const instruments::ScannerView& scanner) {
  if (!scanner.enabled || scanner.radius <= 0) return;
  ground_circle(player_->position, scanner.radius, SCAN_POINTS, circle_);
  camera_.project_polygon(circle_, projected_);
  const std::vector<Vec2>& points = projected_;
  if (points.size() < 3) return;
  double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const Vec2& p : points) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  // Only the range's box is touched, with a pixel's margin for the outline;
  // its edges are clamped first, so a range reaching far off screen keeps
  // the far side of its box.
  const double big = 1e7;
  const auto clamp_edge = [big](double v) { return static_cast<int>(std::clamp(v, -big, big)); };
  const int left = clamp_edge(x0) - 2, top = clamp_edge(y0) - 2;
  const Rect box = platform::intersect(screen.clip_rect(),
                                       {left, top, clamp_edge(x1) + 3 - left, clamp_edge(y1) + 3 - top});
  if (box.w <= 0 || box.h <= 0) return;
  outline_.assign(static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h), 0);
  polygon_spans(points, box, [&](int y, int a, int b) {
    std::fill_n(outline_.begin() + (y - box.y) * box.w + (a - box.x), b - a, 1);
  });
  mark_outline(points, SCAN_BORDER_WIDTH, box, outline_, 2);
  // Fill and outline are composed first and blended once: each pixel takes
  // one of the two colours over the opaque ground.
  const auto fill = settings::SCAN_AREA_COLOR, edge = settings::SCAN_BORDER_COLOR;
  for (int y = 0; y < box.h; ++y) {
    const unsigned char* marks = outline_.data() + static_cast<std::size_t>(y) * box.w;
    std::uint32_t* row = screen.row(box.y + y) + box.x;
    for (int x = 0; x < box.w;) {
      const unsigned char m = marks[x];
      int end = x + 1;
      while (end < box.w && marks[end] == m) ++end;
      if (m == 1) platform::veil_opaque_row(row + x, std::size_t(end - x), fill[0], fill[1], fill[2], fill[3]);
      if (m == 2) platform::veil_opaque_row(row + x, std::size_t(end - x), edge[0], edge[1], edge[2], edge[3]);
      x = end;
    }
  }
}

void LevelRenderer::draw_item(platform::Surface& screen, const DrawItem& item) {
  const Rect clip = screen.clip_rect();
  switch (item.part) {
    case Part::Whole: draw_billboard(screen, *item.object, clip); break;
    case Part::StationBody:
    case Part::StationTail: {
      // The split column belongs to the body.
      Rect body = clip, tail{clip.x + clip.w, clip.y, 0, clip.h};
      if (item.split) {
        const double end = std::clamp(std::floor(*item.split) + 1, double(clip.x), double(clip.x + clip.w));
        body.w = static_cast<int>(end) - clip.x;
        tail = {static_cast<int>(end), clip.y, clip.x + clip.w - static_cast<int>(end), clip.h};
      }
      draw_billboard(screen, *item.object, item.part == Part::StationBody ? body : tail);
      break;
    }
    case Part::Shadow:
      player_layer_.draw_player_shadow(screen, player_scene(), [this](Vec2 g) { return ground_height_at(g); });
      break;
    case Part::Player: player_layer_.draw_player(screen); break;
  }
}

const platform::Surface& LevelRenderer::picture_for(const levels::RuntimeObject& object) {
  if (const platform::Surface* shared = assets_->billboard(object, object.beacon_state)) return *shared;
  const std::string key = LevelBillboards::artwork_key(object);
  const auto path = billboards_.paths.find(key);
  if (path == billboards_.paths.end()) throw std::runtime_error("No billboard artwork for " + key);
  const auto id = std::make_pair(path->second.string(), is_cropped_kind(object.kind));
  auto it = late_pictures_.find(id);
  if (it == late_pictures_.end()) it = late_pictures_.emplace(id, billboard_surface(path->second, id.second)).first;
  return it->second;
}

void LevelRenderer::draw_billboard(platform::Surface& screen, const levels::RuntimeObject& object, const Rect& region) {
  if (region.w <= 0 || region.h <= 0) return;
  // Culled before the picture is looked up: an object's width on screen,
  // unlike its height, does not depend on its picture, and a level may hold
  // thousands of beacons mostly behind the camera or off to the sides.
  const auto scale = camera_.scale_at(object.position.x, object.position.y, 0.0);
  if (!scale) return;
  const double across = camera_.screen_width / 2.0 + (object.position.x - camera_.position.x) * *scale;
  const double half = std::max(2.0, 2 * object.radius * *scale) + 1;
  if (across + half < region.x || across - half > region.x + region.w) return;
  const platform::Surface& picture = picture_for(object);
  const auto rect = billboard_rect(camera_, object.position, object.radius, object.anchor, picture.width(), picture.height());
  if (!rect) return;
  draw_masked(screen, picture, *rect, region, camera_.depth_of(object.position.y));
}

void LevelRenderer::draw_masked(platform::Surface& screen, const platform::Surface& picture, const Rect& rect,
                                const Rect& region, double depth) {
  const Rect visible = platform::intersect(platform::intersect(screen.clip_rect(), region), rect);
  if (visible.w <= 0 || visible.h <= 0) return;
  const double bias = occlusion_bias();
  if (depth < camera_.near_distance || !depth_mask_.may_hide(visible, depth, bias)) {
    // Nothing in front can hide it: straight onto the screen.
    platform::draw_scaled_nearest(screen, picture, rect, platform::ScaledDraw::BlendOverOpaque, visible);
    return;
  }
  // Through the one reused layer, cleared, masked and blended only in the visible box.
  platform::clear_rect(object_layer_, visible);
  platform::draw_scaled_nearest(object_layer_, picture, rect, platform::ScaledDraw::Replace, visible);
  depth_mask_.apply(object_layer_, depth, bias, visible);
  blend_layer_rect(screen, object_layer_, visible);
}

}  // namespace rendering
