/*
 * Prepares and draws the angled top-down view of a level. AngledSceneAssets does the work that
 * depends on the level alone: it sizes the ground, builds the fissure, crater and billboard
 * pictures and counts billboard memory against a budget. AngledTopdownRenderer shares those assets
 * read-only and adds the camera, the player's sprite and pictures of objects that joined late. Its
 * update() moves sprite and camera to the player's position, and draw() then paints ground,
 * fissures and scanner ring before the billboards and player in the sequence ordered() gives.
 * make_scene_renderer() chooses the view and reuses the caller's assets when their type fits.
 */
#include "rendering/angled_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "core/asset_paths.hpp"
#include "core/numbers.hpp"
#include "core/run_mode.hpp"
#include "core/settings.hpp"
#include "platform/image_ops.hpp"
#include "platform/json.hpp"
#include "rendering/perspective_renderer.hpp"

namespace rendering {

using numbers::floor_div;
using platform::Color;

namespace {

using numbers::round_px;

}  // namespace

Color get_far_ground_color(const platform::Image& artwork, Color fallback) {
  const int w = artwork.width(), h = artwork.height();
  if (w == 0 || h == 0) return fallback;
  std::vector<int> rows;
  // Small images map several of these fractions to one row, and a repeat is dropped so that no row
  // counts twice. A height of 1024 samples rows 0, 8, 16 and 32; a height of 64 samples 0, 1 and
  // 2.
  for (int r : {0, h / 128, h / 64, h / 32}) {
    r = std::min(r, h - 1);
    if (std::find(rows.begin(), rows.end(), r) == rows.end()) rows.push_back(r);
  }
  double sum[3] = {0, 0, 0}, weight = 0;
  for (int r : rows)
    for (int i = 0; i < 32; ++i) {
      // Samples sit at the centres of 32 equal strips: a width of 64 reads columns 1, 3, 5 up to
      // 63. Widths below 32 read some columns more than once.
      const int x = std::min(w - 1, numbers::checked_int((i + 0.5) * w / 32, "Ground colour sample column"));
      const std::uint8_t* p = artwork.pixel(x, r);
      const double a = p[3] / 255.0;
      // A faint pixel pulls the average less, and a transparent one not at all, whatever colour it
      // stores. An opaque 200 and an 80 at alpha 51 give (200 + 16) / 1.2 = 180.
      for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
      weight += a;
    }
  // With no visible sample the division below would be by zero.
  if (weight <= 0) return fallback;
  auto channel = [&](int c) { return static_cast<std::uint8_t>(numbers::round_px_checked(sum[c] / weight, "Ground colour channel")); };
  return {channel(0), channel(1), channel(2), 255};
}

std::pair<int, int> ground_target_size(double world_width, double world_height) {
  // Measured in double first: a huge world's size does not fit an int.
  const double w = std::max(std::nearbyint(world_width * settings::PIXELS_PER_METER / 4), 1.0);
  // The height takes GROUND_Y_SCALE as well, so the tile is already foreshortened as the view
  // needs it. Both sides are at least one pixel, even for a tiny world.
  const double h = std::max(std::nearbyint(world_height * settings::PIXELS_PER_METER * settings::GROUND_Y_SCALE / 4), 1.0);
  // Four bytes per pixel: 8192 x 4096 fills the budget exactly and passes. The comparison is
  // negated so that a NaN size, which std::max lets through, is refused too.
  if (!(w * h * 4 <= static_cast<double>(GROUND_BUDGET_BYTES))) {
    std::ostringstream size;
    size << std::fixed << std::setprecision(0) << w << " x " << h;
    throw std::runtime_error("Ground image exceeds the 128 MiB preparation budget: " + size.str());
  }
  // Both sides are at least 1 and their product is within the budget, so each one fits an int by
  // now.
  return {numbers::checked_int(w, "Ground image width"), numbers::checked_int(h, "Ground image height")};
}

// Works out the first and last tile column and row that touch the clip, then lists them row by
// row. With origin -30, tile width 100 and a clip from 0 of width 250, the columns run from 0 to 2
// and x is -30, 70 and 170. Tile sizes must not be zero, since they divide.
std::vector<std::pair<int, int>> ground_tile_origins(int origin_x, int origin_y, int tile_w, int tile_h,
                                                     const platform::Rect& clip) {
  std::vector<std::pair<int, int>> out;
  // Without this an empty clip could still yield a tile, because the first and last pixel may fall
  // in the same column.
  if (clip.w <= 0 || clip.h <= 0) return out;
  // The division has to round down, not toward zero: with origin 50 and tile width 100, pixel 0
  // lies in column -1, whose tile starts at -50. The last pixel is clip.x + clip.w - 1, so a tile
  // that starts just past the clip is left out.
  const auto c0 = floor_div(clip.x - origin_x, tile_w), c1 = floor_div(clip.x + clip.w - 1 - origin_x, tile_w);
  const auto r0 = floor_div(clip.y - origin_y, tile_h), r1 = floor_div(clip.y + clip.h - 1 - origin_y, tile_h);
  for (auto r = r0; r <= r1; ++r)
    for (auto c = c0; c <= c1; ++c)
      out.emplace_back(origin_x + static_cast<int>(c) * tile_w, origin_y + static_cast<int>(r) * tile_h);
  return out;
}

namespace {

// The progress reports of one preparation stage, in the caller's terms.
std::function<void(int, int, long long, bool)> stage(const core::LoadingProgress& progress, const char* title,
                                                     const char* unit) {
  // Without a listener the result is an empty function, not a wrapper that would call an empty one
  // and throw.
  if (!progress) return nullptr;
  // The listener is copied, but title and unit are kept as plain pointers, so they must outlive
  // the returned function. String literals do.
  return [progress, title, unit](int done, int total, long long bytes, bool forced) {
    progress({title, unit, done, total, bytes, forced});
  };
}

// Where an object's picture comes from.
struct PictureKey {
  // Used to find the path and to word errors. The picture maps go by path and cropping instead, so
  // two artwork keys with the same file share a picture.
  std::string artwork;
  std::filesystem::path path;
  bool cropped = false;
};

// Every lookup and every preparation of a billboard goes through this key, so they agree on file
// and cropping. It throws for an object without artwork.
PictureKey picture_key(const std::map<std::string, std::filesystem::path>& paths, const levels::RuntimeObject& object,
                       levels::BeaconState beacon_state) {
  const std::string key = [&] {
    try {
      return LevelBillboards::artwork_key(object, beacon_state);
    } catch (const std::exception&) {
      // Whatever artwork_key() throws is replaced by one message that names the object's kind, the
      // same as for a key without a path below.
      throw std::runtime_error("Unsupported angled top-down object: " + object.kind_name);
    }
  }();
  auto path = paths.find(key);
  if (path == paths.end()) throw std::runtime_error("Unsupported angled top-down object: " + object.kind_name);
  return {key, path->second, is_cropped_kind(object.kind)};
}

// Scales a billboard picture and prepares it for drawing, refusing one that
// would not fit the budget: by its scaled size before any memory is taken
// for it, then by what the prepared picture holds.
std::runtime_error billboard_refusal(const std::string& why, const levels::RuntimeObject& object, const PictureKey& key,
                                     int w, int h) {
  return std::runtime_error(why + ": object " + object.object_id + " (artwork " + key.artwork + ", " +
                            std::to_string(w) + " x " + std::to_string(h) + " pixels)");
}

// bytes is the total held so far. It grows only after the picture is built and accepted, so a
// refusal leaves the caller's count as it was.
platform::Picture scale_billboard(const platform::Image& image, int w, int h, const levels::RuntimeObject& object,
                                  const PictureKey& key, long long& bytes) {
  auto refusal = [&](const std::string& why) { return billboard_refusal(why, object, key, w, h); };
  // The 4LL makes the product 64-bit before it can overflow an int. A picture of 1000 x 2000 asks
  // for 8,000,000 bytes and is compared with what is left of the budget.
  if (4LL * w * h > BILLBOARD_BUDGET_BYTES - bytes) throw refusal("Billboard pictures exceed the 128 MiB budget");
  try {
    // Blended as the library blends run-length encoded pictures, which is
    // how billboards have always looked.
    platform::Picture picture(platform::smooth_scale_surface(image, w, h), platform::PictureBlend::Encoded);
    const auto need = static_cast<long long>(picture.bytes());
    // The prepared picture need not take four bytes per pixel, so its real size is tested as well.
    // This refusal is a runtime_error and passes the bad_alloc handler below untouched.
    if (need > BILLBOARD_BUDGET_BYTES - bytes) throw refusal("Billboard pictures exceed the 128 MiB budget");
    bytes += need;
    return picture;
  } catch (const std::bad_alloc&) {
    throw refusal("Out of memory for a billboard picture");
  }
}

}  // namespace

// The order of the steps matters: the crater height and occlusion helpers are built from *craters,
// and settle_on_ground() needs the ground that prepare_ground() fills. A failure in any step
// throws, so no half-prepared assets reach a renderer.
AngledSceneAssets::AngledSceneAssets(const levels::LevelWorld& world, const levels::PreparedLevel& prepared,
                                     const core::LoadingProgress& progress)
    : paths(LevelBillboards::default_paths()) {
  const platform::Image artwork = platform::load_required_image(asset_paths::catalogue().SURFACE_ARTWORK_PATH);
  // A check draws nothing, so it shows no progress of preparing pictures.
  const core::LoadingProgress shown = core::PREPARE_DRAWING ? progress : nullptr;
  if (prepared.fissures)
    fissure_tiles.prepare(prepared.fissures->layer, stage(shown, "Hollowmere - preparing fissure cache", "Tiles"));
  craters = std::make_unique<AngledCraterRenderer>(world);
  crater_height = std::make_unique<AngledCraterHeight>(*craters);
  crater_occlusion = std::make_unique<AngledCraterOcclusion>(
      *craters, stage(shown, "Hollowmere - preparing crater depth", "Craters"));
  prepare_ground(world, artwork);
  craters->settle_on_ground(ground);
  prepare_billboards(world);
}

// The size check and the far ground colour come first, so a run that draws nothing still refuses
// an oversized world. In such a run the ground stays unset.
void AngledSceneAssets::prepare_ground(const levels::LevelWorld& world, const platform::Image& artwork) {
  const auto [w, h] = ground_target_size(world.width, world.height);
  const auto bg = settings::BACKGROUND_COLOR;
  far_ground = get_far_ground_color(artwork, {bg[0], bg[1], bg[2], 255});
  // The size is measured against the budget above; only drawing needs the picture.
  if (!core::PREPARE_DRAWING) return;
  // Transparent parts of the artwork take the far ground colour before scaling, so the scaled tile
  // has no see-through pixels and can be copied without blending. draw() relies on this when it
  // skips the background fill.
  platform::Image opaque = platform::flatten_over(artwork, far_ground);
  ground = platform::smooth_scale_surface(opaque, w, h);
  ground.set_opaque_copy();
  // The byte count uses the surface's pitch, so it includes any padding at the end of the rows.
  const platform::Json record{{"source_size", platform::Json::array({artwork.width(), artwork.height()})},
                              {"prepared_size", platform::Json::array({w, h})},
                              {"cache_bytes", static_cast<long long>(ground.sdl_pitch()) * h},
                              {"mapping", "4 repeats per world axis"}};
  std::cout << "[ANGLED GROUND] " << record.dump() << std::endl;
}

void AngledSceneAssets::prepare_billboards(const levels::LevelWorld& world) {
  // Every billboard is scaled now, beacons in both states, so walking into
  // view of an object never stalls a frame.
  for (const auto& object : world.objects) {
    if (!is_billboard_kind(object->kind)) continue;
    add_billboard(*object, object->beacon_state);
    // The other state may use other artwork and so need its own picture. If both states resolve to
    // the same one, add_billboard() returns early.
    if (object->kind == levels::ObjectKind::Beacon) add_billboard(*object, levels::toggled(object->beacon_state));
  }
}

// Works through two caches: images_ loads each file and cropping once, and pictures_ holds one
// scaled copy per size. An object that looks like an earlier one adds nothing to either.
void AngledSceneAssets::add_billboard(const levels::RuntimeObject& object, levels::BeaconState beacon_state) {
  const PictureKey key = picture_key(paths, object, beacon_state);
  auto image = images_.find({key.path.string(), key.cropped});
  if (image == images_.end())
    image = images_
                .emplace(std::make_pair(key.path.string(), key.cropped),
                         std::make_shared<const platform::Image>(load_billboard_image(key.path, key.cropped)))
                .first;
  // The drawn size comes from the object's diameter and the image's shape. billboard() repeats
  // this same calculation to find the picture, so the two must stay alike.
  const auto [w, h] = billboard_size(2 * object.radius, settings::PIXELS_PER_METER, *image->second);
  const auto picture = std::make_tuple(key.path.string(), key.cropped, w, h);
  // Leaves before the budget is touched, so a hundred equal rocks are counted once.
  if (pictures_.count(picture) || measured_.count(picture)) return;
  if (!core::PREPARE_DRAWING) {
    // The scaled size alone decides the budget's refusal.
    if (4LL * w * h > BILLBOARD_BUDGET_BYTES - billboard_bytes)
      throw billboard_refusal("Billboard pictures exceed the 128 MiB budget", object, key, w, h);
    // Nothing is scaled here, so four bytes per pixel stand in for the picture's real size. The
    // running total still lets many billboards that fit one by one be refused together.
    billboard_bytes += 4LL * w * h;
    measured_.insert(picture);
    return;
  }
  // scale_billboard() adds to billboard_bytes through its reference. If it throws, nothing has
  // been put in the map.
  pictures_.emplace(picture, scale_billboard(*image->second, w, h, object, key, billboard_bytes));
}

std::shared_ptr<const platform::Image> AngledSceneAssets::image_for(const levels::RuntimeObject& object,
                                                                    levels::BeaconState beacon_state) const {
  const PictureKey key = picture_key(paths, object, beacon_state);
  auto it = images_.find({key.path.string(), key.cropped});
  return it == images_.end() ? nullptr : it->second;
}

// Callers may keep the returned pointer as long as the assets live: map entries do not move, and
// the map is filled only during construction.
const platform::Picture* AngledSceneAssets::billboard(const levels::RuntimeObject& object,
                                                      levels::BeaconState beacon_state) const {
  // Looked up every frame for every object in view: the key is made once.
  const PictureKey key = picture_key(paths, object, beacon_state);
  auto image = images_.find({key.path.string(), key.cropped});
  if (image == images_.end()) return nullptr;
  const auto [w, h] = billboard_size(2 * object.radius, settings::PIXELS_PER_METER, *image->second);
  auto it = pictures_.find(std::make_tuple(key.path.string(), key.cropped, w, h));
  return it == pictures_.end() ? nullptr : &it->second;
}

// Members are initialised in the order the class declares them, and camera_ reads player_, so
// player_ has to stay declared ahead of it. Passing null assets makes this renderer prepare its
// own.
AngledTopdownRenderer::AngledTopdownRenderer(const SceneInputs& inputs, std::shared_ptr<const AngledSceneAssets> assets,
                                             const core::LoadingProgress& progress)
    : world_(inputs.world),
      player_(inputs.player),
      prepared_(inputs.prepared),
      assets_(assets ? std::move(assets)
                     : std::make_shared<const AngledSceneAssets>(*inputs.world, *inputs.prepared, progress)),
      camera_(inputs.screen.width(), inputs.screen.height(), player_->position),
      billboards_(world_) {
  sprite_ = std::make_unique<AnimatedDirectionalSprite>(SpriteOptions::player());
  // Scales all frames now, so the first step in a new direction does not wait for scaling.
  sprite_->prepare(settings::PIXELS_PER_METER);
  reset();
}

// Needed after the player is placed somewhere new: the sprite forgets its walk and measures the
// next distance from here.
void AngledTopdownRenderer::reset() {
  camera_.follow(player_->position);
  sprite_->reset(player_->position);
}

// Call this after the player has moved, since the sprite compares the position with the one from
// its last update.
void AngledTopdownRenderer::update(double dt, Vec2 direction) {
  sprite_->update(dt, direction, player_->position);
  camera_.follow(player_->position);
}

const std::vector<AngledTopdownRenderer::Standing>& AngledTopdownRenderer::standing() const {
  const std::uint64_t revision = world_->objects.revision();
  // The first call always rebuilds, because an empty optional equals no revision. After that the
  // list is kept until the revision changes, so any change to the set, order or depth of the
  // objects has to come with a new one.
  if (standing_revision_ == revision) return standing_;
  standing_.clear();
  for (auto& entry : billboards_.entries()) {
    Standing placed;
    placed.rock = entry.object->kind == levels::ObjectKind::Rock;
    placed.may_front = !placed.rock && entry.object->kind != levels::ObjectKind::Debris;
    placed.depth_y = entry.depth_y;
    placed.object = std::move(entry.object);
    standing_.push_back(std::move(placed));
  }
  // Recorded last, so an exception during the rebuild does not mark a partial list as current. The
  // rebuild also drops the picture pointers kept in the old entries; they are found again at the
  // next draw.
  standing_revision_ = revision;
  return standing_;
}

const std::vector<std::size_t>& AngledTopdownRenderer::ordered() const {
  using Keyed = std::pair<DrawKey, std::size_t>;
  const std::vector<Standing>& list = standing();
  const Vec2 p = player_->position;
  // Sorted by (y, rank), ties kept in list order. Most billboards keep their
  // own depth and so are in that order already; only rocks, footprints with
  // a front line at the player's x and the player take other keys. Those few
  // are sorted and merged in by (y, rank, place in the list): the same order
  // a stable sort of every key gives.
  auto before = [](const Keyed& a, const Keyed& b) {
    if (a.first.y < b.first.y) return true;
    if (b.first.y < a.first.y) return false;
    if (a.first.rank != b.first.rank) return a.first.rank < b.first.rank;
    // The place in the list settles every remaining tie, so no two entries compare equal and
    // std::sort gives the same result as a stable sort.
    return a.second < b.second;
  };
  moved_.clear();
  order_.clear();
  order_.reserve(list.size() + 1);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Standing& placed = list[i];
    if (placed.rock) {
      // Minus infinity puts rocks ahead of every finite depth, so all else is painted over them.
      moved_.push_back({{-std::numeric_limits<double>::infinity(), 0}, i});
      continue;
    }
    if (placed.may_front && placed.object->hill_shape) {
      // The front line is taken at the player's x, so a slanted or curved edge is judged where the
      // player stands. No value there means the object keeps its own depth.
      if (auto front = placed.object->hill_shape->front_y_at(p.x)) {
        // A larger y is drawn later. With the player at y 5, a front at 6 is drawn after the
        // player and hides them; a front at exactly 5 gets rank 0 and is drawn before them.
        moved_.push_back({{*front, p.y < *front ? 2 : 0}, i});
        continue;
      }
    }
    order_.push_back(i);
  }
  // The player's rank of 1 comes after billboards of rank 0 at the same y. list.size() is no
  // billboard's place, so it marks the player until the merge writes PLAYER.
  moved_.push_back({{p.y, 1}, list.size()});
  std::sort(moved_.begin(), moved_.end(), before);

  const std::size_t kept = order_.size();
  order_.resize(kept + moved_.size());
  // Merged from the back into the free tail, so no second list is needed.
  std::size_t a = kept, b = moved_.size(), out = order_.size();
  // With depths 1, 4 and 6 and the player at 5, entry 2 moves to the last slot, PLAYER takes the
  // one before it, and the result is 0, 1, PLAYER, 2. Once no moved entry is left, the remaining
  // kept ones are already in place, so the loop can stop.
  while (b > 0) {
    const Keyed& m = moved_[b - 1];
    if (a > 0 && before(m, {{list[order_[a - 1]].depth_y, 0}, order_[a - 1]})) {
      order_[--out] = order_[--a];
    } else {
      order_[--out] = m.second == list.size() ? PLAYER : m.second;
      --b;
    }
  }
  return order_;
}

std::vector<levels::ObjectRef> AngledTopdownRenderer::draw_order() const {
  const std::vector<std::size_t>& order = ordered();
  std::vector<levels::ObjectRef> out;
  out.reserve(order.size());
  // ordered() has just refreshed standing_, so its positions are valid here.
  for (std::size_t i : order) out.push_back(i == PLAYER ? nullptr : standing_[i].object);
  return out;
}

void AngledTopdownRenderer::draw(platform::Surface& screen, const instruments::ScannerView& scanner) {
  // The opaque ground tiles cover every pixel, so the background fill would
  // only be painted over.
  if (!assets_->ground.valid()) {
    const auto bg = settings::BACKGROUND_COLOR;
    screen.fill({bg[0], bg[1], bg[2], 255});
  }
  draw_ground(screen);
  if (prepared_->fissures) assets_->fissure_tiles.draw(screen, camera_, prepared_->fissures->layer, show_danger);
  // Drawn before the billboards, so the ring lies on the ground and objects stand over it.
  draw_scanner(screen, scanner);
  // The list is scratch owned by the renderer; nothing called in this loop may run ordered()
  // again, or the positions would change underway.
  for (std::size_t i : ordered()) {
    if (i == PLAYER)
      draw_player(screen);
    else
      draw_billboard(screen, standing_[i]);
  }
}

void AngledTopdownRenderer::draw_ground(platform::Surface& screen) const {
  if (assets_->ground.valid())
    assets_->craters->draw_with_ground(screen, camera_, assets_->ground);
  else
    assets_->craters->draw(screen, camera_);
}

// The reference must stay valid after the call, because draw_billboard() keeps its address. Both
// maps allow that: their entries stay put when others are added.
const platform::Picture& AngledTopdownRenderer::billboard_picture(const levels::RuntimeObject& object) {
  if (const platform::Picture* shared = assets_->billboard(object, object.beacon_state)) return *shared;
  // An object that joined the world after the assets were prepared.
  const PictureKey key = picture_key(assets_->paths, object, object.beacon_state);
  const auto image = billboards_.image_for(key.path, key.cropped);
  const auto [w, h] = billboard_size(2 * object.radius, settings::PIXELS_PER_METER, *image);
  const auto picture = std::make_tuple(key.path.string(), key.cropped, w, h);
  auto it = late_pictures_.find(picture);
  if (it == late_pictures_.end()) {
    // The shared assets are const, so their count cannot be raised. The late pictures are added up
    // afresh instead, and only when a new one has to be made.
    long long bytes = assets_->billboard_bytes;
    for (const auto& [k, late] : late_pictures_) bytes += static_cast<long long>(late.bytes());
    it = late_pictures_.emplace(picture, scale_billboard(*image, w, h, object, key, bytes)).first;
  }
  return it->second;
}

void AngledTopdownRenderer::draw_billboard(platform::Surface& screen, Standing& placed) {
  const levels::RuntimeObject& object = *placed.object;
  // Looked up once per object and beacon state: with thousands of objects
  // the lookup by artwork key would cost more than the drawing.
  const auto state = static_cast<std::size_t>(object.beacon_state);
  // The state's number is the index, so it has to be 0 or 1 to match the two slots.
  const platform::Picture* found = placed.pictures[state];
  if (!found) {
    found = &billboard_picture(object);
    placed.pictures[state] = found;
  }
  const platform::Picture& picture = *found;
  const int w = picture.width(), h = picture.height();
  const Vec2 p = camera_.project(object.position);
  // The anchor is a fraction of the picture: at width 40, anchor 0.5 and x 100, the left edge is
  // at 80.
  const int left = round_px(p.x - w * object.anchor.x), top = round_px(p.y - h * object.anchor.y);
  if (left >= screen.width() || top >= screen.height() || left + w <= 0 || top + h <= 0) return;
  picture.draw(screen, left, top);
}

void AngledTopdownRenderer::draw_scanner(platform::Surface& screen, const instruments::ScannerView& scanner) const {
  if (!scanner.enabled || scanner.radius <= 0) return;
  const Vec2 c = camera_.project(player_->position);
  // A circle on the ground appears flattened on screen, so the vertical radius is scaled down as
  // the ground is.
  const double rx = scanner.radius * settings::PIXELS_PER_METER, ry = rx * settings::GROUND_Y_SCALE;
  const platform::Rect box{round_px(c.x - rx), round_px(c.y - ry), round_px(2 * rx), round_px(2 * ry)};
  if (box.x >= screen.width() || box.y >= screen.height() || box.x + box.w <= 0 || box.y + box.h <= 0) return;
  const auto a = settings::SCAN_AREA_COLOR, b = settings::SCAN_BORDER_COLOR;
  // The centre and radii come from the rounded box, so the ellipse fills exactly the rectangle
  // tested against the screen.
  screen.blend_ellipse_ring({box.x + box.w / 2.0, box.y + box.h / 2.0}, box.w / 2.0, box.h / 2.0, 2.0,
                            {a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]});
}

void AngledTopdownRenderer::draw_player(platform::Surface& screen) {
  // Feet at the player's position, lowered into a crater bowl or raised on
  // its rim, and lifted onto the rock underfoot; crater rims in front hide
  // the rows they cover.
  Vec2 feet = assets_->crater_height->player_point(camera_, player_->position);
  // Screen y grows downward, so subtracting the rock's height lifts the feet.
  if (prepared_->rocks) feet.y -= prepared_->rocks->height_at(player_->position) * AngledTopdownCamera::vertical_scale();
  assets_->crater_occlusion->draw_player(screen, camera_, player_->position, *sprite_, feet);
}

}  // namespace rendering

namespace rendering {

// assets is both input and output: it is reused when it already belongs to the wanted view,
// otherwise replaced by a new set, so the caller can hand it to the next renderer. Only its type
// is checked, so it must come from the same level.
std::unique_ptr<SceneRenderer> make_scene_renderer(settings::RendererKind kind, const SceneInputs& inputs,
                                                   std::shared_ptr<const SceneAssets>& assets,
                                                   const core::LoadingProgress& progress) {
  if (kind == settings::RendererKind::AngledTopdown) {
    auto angled = std::dynamic_pointer_cast<const AngledSceneAssets>(assets);
    // The cast gives null both for missing assets and for those of the other view.
    if (!angled) {
      angled = std::make_shared<const AngledSceneAssets>(*inputs.world, *inputs.prepared, progress);
      assets = angled;
    }
    return std::make_unique<AngledTopdownRenderer>(inputs, std::move(angled));
  }
  if (kind == settings::RendererKind::Perspective) {
    auto perspective = std::dynamic_pointer_cast<const PerspectiveSceneAssets>(assets);
    if (!perspective) {
      perspective = std::make_shared<const PerspectiveSceneAssets>(*inputs.world);
      assets = perspective;
    }
    return std::make_unique<LevelRenderer>(inputs, std::move(perspective));
  }
  throw std::logic_error("Scene renderer not available in this build");
}

}  // namespace rendering
