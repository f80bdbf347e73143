#pragma once
// Walkable craters as both renderers see them: the crater's picture, how it
// is placed on the ground (`TextureStyle`) and its terrain. Blocking craters
// are billboards and never come here.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.hpp"
#include "levels/crater_terrain.hpp"
#include "levels/level_world.hpp"
#include "platform/image.hpp"
#include "platform/json.hpp"

namespace rendering {

// Pixels a point rises on screen per metre of height in the angled view;
// checks the scale constants it is computed from.
double vertical_pixels_per_metre(double pixels_per_metre, double ground_y_scale);
double vertical_pixels_per_metre();

struct TextureStyle {
  Vec2 anchor{0.5, 0.35};  // picture point on the crater's position
  double anchor_height = 0.0;
  double height_scale = 0.9;
  double depth_factor = 0.8;
  std::vector<double> splits{0.0, 0.35, 0.7, 1.0};
  double reference_depth = 12.0;
  double reference_height = 6.0;

  // Reads a crater's `render` options (unknown keys are refused) and checks
  // the result.
  static TextureStyle from_options(const platform::Json& options);
  void validate() const;
};

struct CraterVisual {
  std::shared_ptr<const platform::Image> image;  // cropped to alpha >= 8
  Vec2 position;
  double radius = 0.0;  // the crater's size; the picture is 2 * radius * factor metres wide
  Vec2 anchor{0.5, 0.35};
  double artwork_width_factor = 2.5;
  levels::Terrain terrain;
  TextureStyle screen_style;
  double object_scale = 1.0;

  double height_at(Vec2 world) const { return terrain.world_height(position, world); }
};

// Pictures shared by the craters that use the same file.
using CraterImageCache = std::map<std::filesystem::path, std::shared_ptr<const platform::Image>>;

CraterVisual make_crater_visual(const levels::CraterObject& crater, CraterImageCache* cache = nullptr);

class LevelVisuals {
 public:
  using Pair = std::pair<levels::ObjectRef, std::shared_ptr<const CraterVisual>>;

  explicit LevelVisuals(const levels::LevelWorld& world);
  std::vector<Pair> get_crater_visuals() const { return craters_; }
  const std::vector<Pair>& craters() const { return craters_; }

 private:
  std::vector<Pair> craters_;
};

}  // namespace rendering
