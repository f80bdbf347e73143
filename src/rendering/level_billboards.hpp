#pragma once
// The catalogue of a level's upright artwork: which image belongs to an
// object, and the objects' north-to-south order. Both renderers and the
// collision shapes cut from the same images read it.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_world.hpp"
#include "platform/image.hpp"
#include "platform/surface.hpp"
#include "rendering/perspective_camera.hpp"

namespace rendering {

struct BillboardEntry {
  double depth_y;
  levels::ObjectKind kind;
  levels::ObjectRef object;
};

// Pixel size of a picture drawn `width_m` metres wide at `pixels_per_metre`,
// its aspect kept and never below 2×2.
std::pair<int, int> billboard_size(double width_m, double pixels_per_metre, const platform::Image& image);

// A billboard's on-screen rectangle: its anchor on the ground point, its
// width the object's diameter (times `width_factor`) at that distance, at
// least 2×2; nothing when nearer than the near plane.
std::optional<platform::Rect> billboard_rect(const PerspectiveCamera& camera, Vec2 ground, double radius, Vec2 anchor,
                                             int image_width, int image_height, double width_factor = 1.0);

// Whether an object of this kind stands as a billboard.
bool is_billboard_kind(levels::ObjectKind kind);
// Kinds whose artwork is cropped to its visible pixels before use.
bool is_cropped_kind(levels::ObjectKind kind);

// The image of a billboard path with alpha; rocks, hills and blocking
// craters cropped to their pixels with alpha of at least 1.
platform::Image load_billboard_image(const std::filesystem::path& path, bool cropped);

class LevelBillboards {
 public:
  // Billboard artwork by key, from the asset catalogue.
  static std::map<std::string, std::filesystem::path> default_paths();

  explicit LevelBillboards(std::shared_ptr<const levels::LevelWorld> world,
                           const std::map<std::string, std::filesystem::path>& overrides = {});

  // Artwork key of an object: "Not a billboard" for kinds without one.
  static std::string artwork_key(const levels::RuntimeObject& object);
  static std::string artwork_key(const levels::RuntimeObject& object, levels::BeaconState beacon_state);

  // Billboard objects sorted north to south (stable: equal depths keep world order).
  std::vector<BillboardEntry> entries() const;

  // The image of a path, loaded once with alpha; rocks, hills and blocking
  // craters cropped to their pixels with alpha of at least 1.
  std::shared_ptr<const platform::Image> image_for(const std::filesystem::path& path, bool cropped);

  std::map<std::string, std::filesystem::path> paths;

 private:
  std::shared_ptr<const levels::LevelWorld> world_;
  std::map<std::pair<std::string, bool>, std::shared_ptr<const platform::Image>> images_;
};

}  // namespace rendering
