/*
 * Builds a level's fissures from its records and answers hit queries over them. The records become
 * entries, and FissureLayer loads each entry's picture, marks its dark opaque pixels, dilates that
 * mask and stores a hazard for the queries next to an item for drawing. Textures and masks are
 * cached, so entries that share a picture or settings share the results. LevelFissures builds the
 * layer once in its constructor and then passes segment and disk queries to the hazards.
 */
#include "levels/fissure_hazards.hpp"

#include <algorithm>
#include <iostream>

#include "core/numbers.hpp"
#include "core/run_mode.hpp"

namespace levels {

// Colours stay on the 0 to 255 scale while alpha goes to 0 to 1. A pixel (200, 100, 0, 51) has
// alpha 0.2 and becomes (40, 20, 0, 0.2).
PremultipliedTexture premultiplied_texture(const platform::Image& image) {
  PremultipliedTexture texture(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* p = image.pixel(0, y);
    std::array<float, 4>* out = texture.row(y);
    for (int x = 0; x < image.width(); ++x, p += 4) {
      const float alpha = static_cast<float>(p[3]) / 255.0f;
      out[x] = {p[0] * alpha, p[1] * alpha, p[2] * alpha, alpha};
    }
  }
  return texture;
}

// Uses the layout of premultiplied_texture, so the red is already multiplied by its alpha; clear
// cells stay fully transparent.
PremultipliedTexture danger_overlay(const HazardMask& mask) {
  constexpr float alpha = 0.6f;
  const std::array<float, 4> red{255.0f * alpha, 40.0f * alpha, 30.0f * alpha, alpha};
  PremultipliedTexture overlay(mask.width, mask.height, {0.0f, 0.0f, 0.0f, 0.0f});
  for (std::size_t i = 0; i < mask.data.size(); ++i)
    if (mask.data[i]) overlay.data[i] = red;
  return overlay;
}

// A pixel is dangerous when its brightest channel is within the limit and it is opaque enough.
// With a limit of 40, (40, 10, 5) passes and (41, 0, 0) does not. The cells are exactly 0 or 1,
// which the count in FissureLayer::add relies on.
HazardMask dark_pixel_mask(const platform::Image& image, int all_rgb_channels_at_most, int alpha_at_least) {
  HazardMask mask(image.width(), image.height(), 0);
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* p = image.pixel(0, y);
    std::uint8_t* out = mask.row(y);
    for (int x = 0; x < image.width(); ++x, p += 4)
      out[x] = std::max({p[0], p[1], p[2]}) <= all_rgb_channels_at_most && p[3] >= alpha_at_least;
  }
  return mask;
}

// ---------------------------------------------------------------------------

FissureLayer::FissureLayer(Assets& assets, const std::vector<FissureEntry>& entries) {
  hazards.reserve(entries.size());
  items.reserve(entries.size());
  for (const FissureEntry& entry : entries) add(assets, entry);
}

// Appends one hazard and one item per entry, so equal indices in the two lists belong to the same
// fissure. The entry order also decides ties in first_hit.
void FissureLayer::add(Assets& assets, const FissureEntry& entry) {
  const auto image = assets.image(entry.artwork, entry.crop);

  // The address can serve as the key because Assets returns the same object for a repeated key and
  // crop.
  auto picture = pictures_.find(image.get());
  if (picture == pictures_.end()) {
    PictureEntry made;
    made.image = image;
    if (core::PREPARE_DRAWING)
      made.texture = std::make_shared<const PremultipliedTexture>(premultiplied_texture(*image));
    // A picture without any transparency gets no background removal: worth a
    // warning, since its whole rectangle is judged for danger.
    const auto& bytes = image->bytes();
    made.fully_opaque = true;
    // Starts at byte 3 and steps by 4 to visit the alpha bytes of the RGBA data.
    for (std::size_t i = 3; i < bytes.size(); i += 4)
      if (bytes[i] != 255) {
        made.fully_opaque = false;
        break;
      }
    picture = pictures_.emplace(image.get(), std::move(made)).first;
  }

  const GroundTransform transform(entry.position, entry.size, entry.anchor, entry.rotation_degrees, entry.flip_x,
                                  entry.flip_y);

  // The size is part of the key because the dilation is in metres, and metres per cell depend on
  // it. Position, rotation and mirroring are left out: the mask lives in texture cells and the
  // transform handles those.
  const MaskKey key{image.get(), entry.size.x, entry.size.y, entry.all_rgb_channels_at_most, entry.alpha_at_least,
                    entry.dilation_world_m};
  auto cached = masks_.find(key);
  if (cached == masks_.end()) {
    HazardMask mask = dilate_world(dark_pixel_mask(*image, entry.all_rgb_channels_at_most, entry.alpha_at_least),
                                   entry.size, entry.dilation_world_m);
    MaskEntry made;
    made.dangerous_cells = static_cast<std::size_t>(std::count(mask.data.begin(), mask.data.end(), 1));
    // Thrown before the mask is cached or a hazard is added. An entry without danger thus stops
    // the construction of the whole layer.
    if (made.dangerous_cells == 0) throw FissureError("No dangerous pixels found in " + entry.label);
    // The overlay has to be made before the next line moves the mask away.
    if (core::PREPARE_DRAWING) made.danger = std::make_shared<const PremultipliedTexture>(danger_overlay(mask));
    made.mask = std::make_shared<const HazardMask>(std::move(mask));
    cached = masks_.emplace(key, std::move(made)).first;
  }
  const MaskEntry& mask = cached->second;

  hazards.emplace_back(transform, mask.mask, entry.label);
  // Clipping affects the drawn quad alone; the hazard above keeps the full transform and mask.
  items.push_back({entry.clip_to_world ? clipped_ground_quad(transform, assets.world_size()) : transform.packed_quad(),
                   picture->second.texture, mask.danger});

  std::cout << "[START ZONE] " << entry.label << ": image=(" << image->width() << ", " << image->height()
            << "), dangerous pixels=" << mask.dangerous_cells << std::endl;
  if (picture->second.fully_opaque)
    std::cout << "[START ZONE] WARNING: fissure PNG has no transparent pixels; no background removal is performed."
              << std::endl;
}

// ---------------------------------------------------------------------------

std::vector<FissureEntry> fissure_entries(const LevelWorld& world) {
  const FallSettings& fall = world.level.fall;
  std::vector<FissureEntry> entries;
  entries.reserve(world.fissure_records.size());
  for (const auto& record : world.fissure_records) {
    FissureEntry entry;
    entry.label = record->label.str();
    entry.artwork = record->artwork.str();
    entry.crop = record->crop_transparent.truthy();
    entry.position = record->position.pair();
    entry.size = record->size.pair();
    entry.anchor = {0.5, 0.5};
    entry.rotation_degrees = record->rotation_degrees.num();
    entry.flip_x = record->flip_x.truthy();
    entry.flip_y = record->flip_y.truthy();
    entry.clip_to_world = record->clip_to_world.truthy();
    // The colour limits and the dilation come from the level's fall settings, so all entries of a
    // level share them.
    entry.all_rgb_channels_at_most = numbers::checked_int(fall.rgb_max.num(), "fall.rgb_max");
    entry.alpha_at_least = numbers::checked_int(fall.alpha_min.num(), "fall.alpha_min");
    entry.dilation_world_m = fall.mask_dilation_m.num();
    entries.push_back(std::move(entry));
  }
  return entries;
}

namespace {

FissureLayer build_layer(const LevelWorld& world, const asset_paths::Catalogue& catalogue) {
  const auto& root = catalogue.PROJECT_ROOT;
  std::map<std::string, std::filesystem::path> table;
  for (const auto& record : world.fissure_records) {
    const std::string& key = record->artwork.str();
    const auto file = catalogue.FISSURE_ARTWORKS.find(key);
    if (file == catalogue.FISSURE_ARTWORKS.end()) throw FissureError("Unknown fissure artwork: " + key);
    if (!path_within(file->second, root)) throw FissureError("Fissure image outside asset root");
    // Records naming the same artwork write the same file again, so duplicates are harmless.
    table[key] = file->second;
  }
  // This source lives until the function returns; its world size supplies the clipping rectangle
  // for the quads.
  Assets assets(root, std::move(table), world.size());
  return FissureLayer(assets, fissure_entries(world));
}

}  // namespace

LevelFissures::LevelFissures(const LevelWorld& world) : LevelFissures(world, asset_paths::catalogue()) {}

LevelFissures::LevelFissures(const LevelWorld& world, const asset_paths::Catalogue& catalogue)
    : layer(build_layer(world, catalogue)) {}

std::optional<HazardHit> LevelFissures::hit_segment(Vec2 start, Vec2 end) const {
  return first_hit(layer.hazards, start, end);
}

// Stops at the first hazard touched, and a level without fissures gives false.
bool LevelFissures::hit_disk(Vec2 point, double radius) const {
  return std::any_of(layer.hazards.begin(), layer.hazards.end(),
                     [&](const MaskHazard& hazard) { return hazard.hits_disk(point, radius); });
}

}  // namespace levels
