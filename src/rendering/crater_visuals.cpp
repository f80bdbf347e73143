/*
 * Turns the crater records of a level into checked visuals: a texture style read from JSON, a
 * cropped picture and the terrain. LevelVisuals runs make_crater_visual for each record, which
 * reads the style, builds the terrain, and then looks up and loads the picture. Input that fails a
 * check ends in an exception, not in a replacement value. One picture cache serves the whole
 * level, so craters with the same artwork path hold the same image pointer, by which the mesh code
 * recognises a texture it can share.
 */
#include "rendering/crater_visuals.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "core/asset_paths.hpp"
#include "core/settings.hpp"

namespace rendering {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A JSON number as a double; anything else reads as NaN so the finiteness
// check names it.
double number(const platform::Json& value) { return value.is_number() ? value.get<double>() : NaN; }

// A value that is not an array becomes a single NaN, and [0, "a", 1] becomes 0, NaN, 1, so both
// fail the finiteness check. An empty array stays empty and is caught by the checks on count.
std::vector<double> numbers_of(const platform::Json& value) {
  std::vector<double> out;
  if (value.is_array())
    for (const auto& v : value) out.push_back(number(v));
  else
    out.push_back(NaN);
  return out;
}

// Every check of a style, on the values as read (the anchor may not have
// two values yet).
void check_style(const std::vector<double>& anchor, const TextureStyle& s) {
  // All values are gathered first so that the range checks below deal only with finite numbers.
  std::vector<double> all = anchor;
  all.insert(all.end(), {s.anchor_height, s.height_scale, s.depth_factor, s.reference_depth, s.reference_height});
  all.insert(all.end(), s.splits.begin(), s.splits.end());
  if (!std::all_of(all.begin(), all.end(), [](double v) { return std::isfinite(v); }))
    throw std::runtime_error("Non-finite texture style");
  if (!(s.height_scale > 0 && s.reference_depth > 0 && s.depth_factor >= 0))
    throw std::runtime_error("Invalid texture style dimensions");
  // The count is tested before the elements are read. The horizontal anchor may lie on the
  // picture's edge, the vertical one may not.
  if (anchor.size() != 2 || !(anchor[0] >= 0 && anchor[0] <= 1 && anchor[1] > 0 && anchor[1] < 1))
    throw std::runtime_error("Invalid texture anchor");
  // Splits must run from exactly 0 to exactly 1 and rise strictly: 0, 0.4, 1 passes, while 0, 0.5,
  // 0.5, 1 fails.
  bool increasing = s.splits.size() >= 2 && s.splits.front() == 0.0 && s.splits.back() == 1.0;
  for (std::size_t i = 1; increasing && i < s.splits.size(); ++i) increasing = s.splits[i] > s.splits[i - 1];
  if (!increasing) throw std::runtime_error("Invalid texture splits");
}

// artwork_width_factor is accepted here although the style does not read it; make_crater_visual
// takes it from the same options. A new option must be added to this set or it is refused as
// unknown.
const std::set<std::string>& render_keys() {
  static const std::set<std::string> keys{"anchor",          "anchor_height",    "height_scale",        "depth_factor",
                                          "splits",          "reference_depth",  "reference_height",
                                          "artwork_width_factor"};
  return keys;
}

std::shared_ptr<const platform::Image> crater_picture(const std::filesystem::path& path, CraterImageCache* cache) {
  if (cache)
    if (auto it = cache->find(path); it != cache->end()) return it->second;
  // With an error code, a failed file query returns false instead of throwing, so it ends in the
  // message below.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw std::runtime_error("Не найден рисунок кратера: " + path.string());
  const platform::Image whole = platform::load_image(path);
  // Transparent margins are cut off before anything is measured, so the anchor's fractions and the
  // aspect ratio refer to the cropped picture, not to the file.
  const auto box = whole.alpha_bounds(8);
  // A fully transparent picture is refused after the radius check, so keep
  // the emptiness for the caller to judge.
  auto picture = std::make_shared<const platform::Image>(box ? whole.crop(*box) : platform::Image());
  if (cache) cache->emplace(path, picture);
  return picture;
}

}  // namespace

// The scale is treated as the sine of the viewing angle, and heights get its cosine: 100 pixels
// per metre with a ground scale of 0.6 gives 100 * sqrt(1 - 0.36) = 80. A scale of 1, looking
// straight down, gives 0.
double vertical_pixels_per_metre(double pixels_per_metre, double ground_y_scale) {
  if (!(std::isfinite(pixels_per_metre) && pixels_per_metre > 0))
    throw std::runtime_error("PIXELS_PER_METER must be positive and finite");
  if (!(std::isfinite(ground_y_scale) && ground_y_scale > 0 && ground_y_scale <= 1))
    throw std::runtime_error("GROUND_Y_SCALE must be in (0, 1]");
  return pixels_per_metre * std::sqrt(std::max(0.0, 1.0 - ground_y_scale * ground_y_scale));
}

double vertical_pixels_per_metre() {
  return vertical_pixels_per_metre(settings::PIXELS_PER_METER, settings::GROUND_Y_SCALE);
}

TextureStyle TextureStyle::from_options(const platform::Json& options) {
  if (!options.is_null() && !options.is_object()) throw std::runtime_error("Crater render options must be an object");
  std::vector<std::string> unknown;
  if (options.is_object())
    for (const auto& [key, value] : options.items())
      if (!render_keys().count(key)) unknown.push_back(key);
  if (!unknown.empty()) {
    // Sorted so that the message lists the names in a fixed order.
    std::sort(unknown.begin(), unknown.end());
    std::string names;
    for (const auto& key : unknown) names += (names.empty() ? "" : ", ") + key;
    throw std::runtime_error("Unsupported v3 crater render fields: " + names);
  }
  TextureStyle style;
  // Kept as a list until checked, because the JSON may hold any number of values; a missing key
  // leaves the default.
  std::vector<double> anchor{style.anchor.x, style.anchor.y};
  if (options.is_object()) {
    auto read = [&](const char* key, double& field) {
      if (options.contains(key)) field = number(options.at(key));
    };
    if (options.contains("anchor")) anchor = numbers_of(options.at("anchor"));
    read("anchor_height", style.anchor_height);
    read("height_scale", style.height_scale);
    read("depth_factor", style.depth_factor);
    if (options.contains("splits")) style.splits = numbers_of(options.at("splits"));
    read("reference_depth", style.reference_depth);
    read("reference_height", style.reference_height);
  }
  // Must come before the next line, which relies on there being two anchor values.
  check_style(anchor, style);
  style.anchor = {anchor[0], anchor[1]};
  return style;
}

void TextureStyle::validate() const { check_style({anchor.x, anchor.y}, *this); }

CraterVisual make_crater_visual(const levels::CraterObject& crater, CraterImageCache* cache) {
  const platform::Json& options = crater.render.json();
  TextureStyle style = TextureStyle::from_options(options);
  levels::Terrain terrain = levels::Terrain::from_crater(crater);

  const auto& artworks = asset_paths::catalogue().CRATER_ARTWORKS;
  const auto path = artworks.find(crater.artwork.str());
  if (path == artworks.end()) throw std::runtime_error("Не найден рисунок кратера: " + crater.artwork.str());
  auto image = crater_picture(path->second, cache);
  const double radius = crater.size.num();
  // Written as a negated comparison so that a NaN radius is refused too.
  if (!(radius > 0)) throw std::runtime_error("Crater radius must be positive");
  if (image->empty()) throw std::runtime_error("Изображение кратера полностью прозрачное.");

  // The factor is not part of the style, so check_style does not cover it and it is checked here.
  // A value that is not a number arrives as NaN and fails.
  const double factor =
      options.is_object() && options.contains("artwork_width_factor") ? number(options.at("artwork_width_factor")) : 2.5;
  if (!(std::isfinite(factor) && factor > 0)) throw std::runtime_error("Invalid artwork width");
  return CraterVisual{std::move(image), crater.position.pair(), radius, style.anchor, factor, std::move(terrain), style,
                      1.0};
}

LevelVisuals::LevelVisuals(const levels::LevelWorld& world) {
  // The cache lives only as long as this constructor; the pictures live on through the visuals
  // that share them.
  CraterImageCache cache;
  for (const auto& crater : world.crater_records) {
    auto object = world.objects.find(crater->object_id());
    // Each visual is paired with its runtime object, and a record without one stops the loading of
    // the level.
    if (!object) throw std::logic_error("Walkable crater without a runtime object: " + crater->object_id());
    craters_.emplace_back(std::move(object), std::make_shared<const CraterVisual>(make_crater_visual(*crater, &cache)));
  }
}

}  // namespace rendering
