#include "rendering/level_billboards.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/asset_paths.hpp"

namespace rendering {

namespace {
bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

bool is_cropped_kind(const std::string& kind) {
  return starts_with(kind, "rock_") || starts_with(kind, "hill_") || starts_with(kind, "blocked_crater_");
}

bool is_billboard_kind(const std::string& kind) {
  return kind == "base" || kind == "beacon" || kind == "station" || kind == "debris" || is_cropped_kind(kind);
}

LevelBillboards::LevelBillboards(std::shared_ptr<const levels::LevelWorld> world,
                                 const std::map<std::string, std::filesystem::path>& overrides)
    : world_(std::move(world)) {
  const auto& c = asset_paths::catalogue();
  paths["base"] = c.BASE_PATH;
  paths["beacon_on"] = c.BEACON_ON_PATH;
  paths["beacon_off"] = c.BEACON_OFF_PATH;
  paths["station"] = c.IMAGES_WORLD_OBJECTS_DIR / "station.png";
  paths["debris"] = c.DEBRIS_PATH;
  for (const auto& [key, path] : c.BASE_ARTWORKS) paths[key] = path;
  for (const auto& [key, path] : c.ROCK_PATHS) paths[key] = path;
  for (const auto& [key, path] : c.HILL_PATHS) paths[key] = path;
  paths["blocked_crater_crater_test"] = c.CRATER_ARTWORKS.at("crater_test");
  paths["blocked_crater_crater_mini"] = c.CRATER_ARTWORKS.at("crater_mini");
  for (const auto& [key, path] : overrides) paths[key] = path;
}

std::string LevelBillboards::artwork_key(const levels::RuntimeObject& object) {
  return artwork_key(object.kind, object.artwork, object.beacon_state);
}

std::string LevelBillboards::artwork_key(const std::string& kind, const std::string& artwork,
                                         const std::string& beacon_state) {
  if (is_cropped_kind(kind)) return kind;
  if (kind == "beacon") return "beacon_" + beacon_state;
  if (kind == "base") return artwork;
  if (kind == "station" || kind == "debris") return kind;
  throw std::runtime_error("Not a billboard");
}

std::vector<BillboardEntry> LevelBillboards::entries() const {
  std::vector<BillboardEntry> out;
  for (const auto& object : world_->objects) {
    if (!is_billboard_kind(object->kind)) continue;
    double depth = object->position.y;
    if (object->kind == "beacon") depth += object->collision_offset.y;
    out.push_back({depth, object->kind, object});
  }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.depth_y < b.depth_y; });
  return out;
}

std::shared_ptr<const platform::Image> LevelBillboards::image_for(const std::filesystem::path& path, bool cropped) {
  auto key = std::make_pair(path.string(), cropped);
  auto it = images_.find(key);
  if (it != images_.end()) return it->second;
  platform::Image image = platform::load_image(path);
  if (cropped)
    if (auto box = image.alpha_bounds(1)) image = image.crop(*box);
  auto shared = std::make_shared<const platform::Image>(std::move(image));
  images_.emplace(key, shared);
  return shared;
}

}  // namespace rendering
