#pragma once
// The fissure layer of a level: every fissure of the world becomes a
// MaskHazard (dangerous dark pixels placed on the ground) plus what the
// renderers draw of it (the ground quad, the premultiplied float texture and
// the red danger overlay). LevelFissures is the hazard field that movement,
// reference checks, saved positions and beacon placement ask.

#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/asset_paths.hpp"
#include "levels/fissure_assets.hpp"
#include "levels/fissure_geometry.hpp"
#include "levels/hazards.hpp"
#include "levels/level_world.hpp"
#include "platform/grid.hpp"
#include "platform/image.hpp"

namespace levels {

// Texels (r, g, b, a): alpha in 0..1, colour on the 0..255 scale already
// multiplied by alpha. Row 0 is the top of the picture.
using PremultipliedTexture = platform::Grid<std::array<float, 4>>;

// Everything one fissure is built from.
struct FissureEntry {
  std::string label = "fissure";
  std::string artwork = "fissure";
  bool crop = true;
  Vec2 position;
  Vec2 size{90.0, 16.0};
  Vec2 anchor{0.5, 0.5};
  double rotation_degrees = 0.0;
  bool flip_x = false;
  bool flip_y = false;
  bool clip_to_world = true;
  // A pixel is dangerous when max(r, g, b) ≤ all_rgb_channels_at_most and
  // alpha ≥ alpha_at_least; the danger then grows by dilation_world_m.
  int all_rgb_channels_at_most = 48;
  int alpha_at_least = 32;
  double dilation_world_m = 0.12;
};

// What the renderers draw of one fissure.
struct FissureItem {
  GroundQuad geometry;
  std::shared_ptr<const PremultipliedTexture> texture;
  std::shared_ptr<const PremultipliedTexture> danger;
};

// Straight RGBA8 → premultiplied float texels.
PremultipliedTexture premultiplied_texture(const platform::Image& image);
// Red (255, 40, 30) at alpha 0.6 on dangerous cells, transparent elsewhere.
PremultipliedTexture danger_overlay(const HazardMask& mask);
// Dark, opaque enough pixels, before any dilation.
HazardMask dark_pixel_mask(const platform::Image& image, int all_rgb_channels_at_most, int alpha_at_least);

class FissureLayer {
 public:
  FissureLayer() = default;
  // Builds hazards and items in entry order. Fissures with the same image,
  // ground size and hazard options share one mask and overlay; fissures with
  // the same image share one texture.
  FissureLayer(Assets& assets, const std::vector<FissureEntry>& entries);

  std::vector<MaskHazard> hazards;  // one per entry, in order
  std::vector<FissureItem> items;   // one per entry, in order

 private:
  struct PictureEntry {
    std::shared_ptr<const platform::Image> image;  // keeps the cache key alive
    std::shared_ptr<const PremultipliedTexture> texture;
    bool fully_opaque = false;
  };
  struct MaskEntry {
    std::shared_ptr<const HazardMask> mask;
    std::shared_ptr<const PremultipliedTexture> danger;
    std::size_t dangerous_cells = 0;
  };
  using MaskKey = std::tuple<const platform::Image*, double, double, int, int, double>;

  std::map<const platform::Image*, PictureEntry> pictures_;
  std::map<MaskKey, MaskEntry> masks_;

  void add(Assets& assets, const FissureEntry& entry);
};

class LevelFissures final : public HazardField {
 public:
  // Artwork comes from the program's asset catalogue unless one is given.
  explicit LevelFissures(const LevelWorld& world);
  LevelFissures(const LevelWorld& world, const asset_paths::Catalogue& catalogue);

  std::optional<HazardHit> hit_segment(Vec2 start, Vec2 end) const override;
  bool hit_disk(Vec2 point, double radius) const override;

  FissureLayer layer;
};

// The fissure entries of a world, from its records and its fall settings.
std::vector<FissureEntry> fissure_entries(const LevelWorld& world);

}  // namespace levels
