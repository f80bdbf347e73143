/*
 * Picks the level objects that stand upright, sorts them by depth and finds the picture for each
 * one. entries() lists the objects, artwork_key() names an object's picture, the public `paths`
 * table turns that key into a file path, and image_for() loads the path and keeps the result. The
 * sizing functions hold no state. image_for() changes the cache without a lock, so calls on one
 * object must not overlap.
 */
#include "rendering/level_billboards.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/numbers.hpp"
#include "core/asset_paths.hpp"
#include "platform/image_ops.hpp"

namespace rendering {

namespace {

using numbers::round_px;

}  // namespace

// The height comes from the already rounded width. A 200×100 picture drawn 3 m wide at 10 pixels
// per metre becomes 30×15. The image's width is a divisor and must not be zero.
std::pair<int, int> billboard_size(double width_m, double pixels_per_metre, const platform::Image& image) {
  const int w = std::max(2, round_px(width_m * pixels_per_metre));
  return {w, std::max(2, round_px(static_cast<double>(w) * image.height() / image.width()))};
}

// With radius 2, factor 1 and 20 pixels per metre the width is 80, and a 100×50 image makes the
// height 40. An anchor of (0.5, 1) on screen point (400, 300) then puts the corner at (360, 260).
std::optional<platform::Rect> billboard_rect(const PerspectiveCamera& camera, Vec2 ground, double radius, Vec2 anchor,
                                             int image_width, int image_height, double width_factor) {
  const auto point = camera.project_point(ground.x, ground.y, 0.0);
  const auto scale = camera.scale_at(ground.x, ground.y, 0.0);
  if (!point || !scale || image_width <= 0 || image_height <= 0) return std::nullopt;
  const int w = std::max(2, round_px(2 * radius * width_factor * *scale));
  const int h = std::max(2, round_px(static_cast<double>(w) * image_height / image_width));
  return platform::Rect{round_px(point->x - w * anchor.x), round_px(point->y - h * anchor.y), w, h};
}

bool is_cropped_kind(levels::ObjectKind kind) {
  using levels::ObjectKind;
  return kind == ObjectKind::Rock || kind == ObjectKind::Hill || kind == ObjectKind::BlockedCrater;
}

bool is_billboard_kind(levels::ObjectKind kind) {
  using levels::ObjectKind;
  return kind == ObjectKind::Base || kind == ObjectKind::Beacon || kind == ObjectKind::Station ||
         kind == ObjectKind::Debris || is_cropped_kind(kind);
}

std::map<std::string, std::filesystem::path> LevelBillboards::default_paths() {
  std::map<std::string, std::filesystem::path> paths;
  const auto& c = asset_paths::catalogue();
  paths["base"] = c.BASE_PATH;
  paths["beacon_on"] = c.BEACON_ON_PATH;
  paths["beacon_off"] = c.BEACON_OFF_PATH;
  paths["station"] = c.IMAGES_WORLD_OBJECTS_DIR / "station.png";
  paths["debris"] = c.DEBRIS_PATH;
  // These entries are assigned after the fixed keys, so an equal key here replaces the path set
  // above.
  for (const auto& [key, path] : c.BASE_ARTWORKS) paths[key] = path;
  for (const auto& [key, path] : c.ROCK_PATHS) paths[key] = path;
  for (const auto& [key, path] : c.HILL_PATHS) paths[key] = path;
  paths["blocked_crater_crater_test"] = c.CRATER_ARTWORKS.at("crater_test");
  paths["blocked_crater_crater_mini"] = c.CRATER_ARTWORKS.at("crater_mini");
  return paths;
}

LevelBillboards::LevelBillboards(std::shared_ptr<const levels::LevelWorld> world,
                                 const std::map<std::string, std::filesystem::path>& overrides)
    : paths(default_paths()), world_(std::move(world)) {
  for (const auto& [key, path] : overrides) paths[key] = path;
}

platform::Image load_billboard_image(const std::filesystem::path& path, bool cropped) {
  platform::Image image = platform::load_image(path);
  // An image without a visible pixel has no bounds and is returned whole.
  if (cropped)
    if (auto box = image.alpha_bounds(1)) image = image.crop(*box);
  return image;
}

std::string LevelBillboards::artwork_key(const levels::RuntimeObject& object) {
  return artwork_key(object, object.beacon_state);
}

// The state is a separate parameter so that a beacon's picture can be asked for in a state other
// than its current one. Other kinds ignore it.
std::string LevelBillboards::artwork_key(const levels::RuntimeObject& object, levels::BeaconState beacon_state) {
  switch (object.kind) {
    case levels::ObjectKind::Beacon: return "beacon_" + std::string(levels::beacon_state_name(beacon_state));
    case levels::ObjectKind::Base: return object.artwork;
    case levels::ObjectKind::Station:
    case levels::ObjectKind::Debris:
    case levels::ObjectKind::Rock:
    case levels::ObjectKind::Hill:
    case levels::ObjectKind::BlockedCrater: return object.kind_name;
    case levels::ObjectKind::Crater:
    case levels::ObjectKind::Fissure: break;
  }
  throw std::runtime_error("Not a billboard");
}

std::vector<BillboardEntry> LevelBillboards::entries() const {
  std::vector<BillboardEntry> out;
  for (const auto& object : world_->objects) {
    if (!is_billboard_kind(object->kind)) continue;
    // A beacon sorts by its collision centre: y 10 with an offset of 0.5 gives depth 10.5.
    double depth = object->position.y;
    if (object->kind == levels::ObjectKind::Beacon) depth += object->collision_offset.y;
    out.push_back({depth, object->kind, object});
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.depth_y < b.depth_y; });
  return out;
}

// The cropping flag is part of the key, so one path can be held both cropped and whole. The entry
// is stored after loading, so a load that throws leaves the cache as it was.
std::shared_ptr<const platform::Image> LevelBillboards::image_for(const std::filesystem::path& path, bool cropped) {
  auto key = std::make_pair(path.string(), cropped);
  auto it = images_.find(key);
  if (it != images_.end()) return it->second;
  auto shared = std::make_shared<const platform::Image>(load_billboard_image(path, cropped));
  images_.emplace(key, shared);
  return shared;
}


}  // namespace rendering
