/*
 * Draws craters as flat pictures on the slanted ground and hides the parts of the player that
 * stand behind crater terrain. The renderer scales each picture once and stores its pixel offset
 * from the world origin; settle_on_ground can bake the ground in beneath it, which turns later
 * drawing into plain copying. The height sampler lifts the player's screen point by the terrain
 * under it. The occlusion turns each crater's mesh into a depth atlas at construction, then
 * compares the sprite with it row by row. Pictures and atlases share the same world-anchored pixel
 * grid, so they must be rounded alike.
 */
#include "rendering/angled_craters.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "core/numbers.hpp"
#include "core/settings.hpp"
#include "platform/image_ops.hpp"
#include "platform/json.hpp"
#include "rendering/animated_sprite.hpp"
#include "rendering/level_billboards.hpp"

namespace rendering {

namespace {

using numbers::round_px;

// A larger depth is nearer the viewer. Minus infinity therefore loses to any terrain depth and
// exceeds no limit, so a cell left at this value hides nothing.
constexpr float NO_DEPTH = -std::numeric_limits<float>::infinity();


double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rectangles that merely touch do not meet: with a clip from 0 to 100, a picture starting at x 100
// is outside.
bool meets(const platform::Rect& clip, int x, int y, int w, int h) {
  return x < clip.x + clip.w && y < clip.y + clip.h && x + w > clip.x && y + h > clip.y;
}

}  // namespace

// Gives the picture's top-left pixel relative to the world origin, independent of the camera. At
// 10 pixels per metre and a ground scale of 0.5, a 20 by 10 picture anchored at its middle and
// placed at (3, 4) gets 30 - 10 = 20 and 20 - 5 = 15.
PixelOffset flat_picture_offset(Vec2 position, Vec2 anchor, int width, int height) {
  const double ppm = settings::PIXELS_PER_METER, k = settings::GROUND_Y_SCALE;
  return {round_px(position.x * ppm - width * anchor.x), round_px(position.y * ppm * k - height * anchor.y)};
}

AngledCraterRenderer::AngledCraterRenderer(const levels::LevelWorld& world) : AngledCraterRenderer(LevelVisuals(world)) {}

AngledCraterRenderer::AngledCraterRenderer(LevelVisuals visuals) : visuals_(std::move(visuals)) {
  const double ppm = settings::PIXELS_PER_METER;
  // The test is for what must hold, then negated, so NaN is refused along with zero and negative
  // scales.
  if (!(std::isfinite(ppm) && ppm > 0)) throw std::runtime_error("Invalid crater display scale");
  const auto start = std::chrono::steady_clock::now();
  long long bytes = 0;
  for (const auto& [object, visual] : visuals_.craters()) {
    const platform::Image& image = *visual->image;
    // The picture is painted as seen at the slant: it keeps its own aspect.
    const auto [w, h] = billboard_size(2 * visual->radius * visual->artwork_width_factor, ppm, image);
    // Tested on the planned size before the memory is taken, and again below with the real pitch,
    // because a surface's rows may be padded. The widening keeps the product out of int range
    // trouble.
    if (bytes + static_cast<long long>(w) * h * 4 > MAX_BYTES)
      throw std::runtime_error("Flat crater artwork exceeds 128 MiB budget");
    platform::Surface picture = platform::nearest_scale(image, w, h).to_surface();
    bytes += static_cast<long long>(picture.sdl_pitch()) * picture.height();
    if (bytes > MAX_BYTES) throw std::runtime_error("Flat crater artwork exceeds 128 MiB budget");
    // Opaque runs copy faster encoded (the picture is blitted when it is laid
    // on the ground, or each frame before that); the depth atlases read the
    // pixels before the first blit encodes them.
    FlatCraterPicture entry;
    entry.y = visual->position.y;
    entry.id = object->object_id;
    entry.position = visual->position;
    entry.anchor = visual->anchor;
    const PixelOffset offset = flat_picture_offset(visual->position, visual->anchor, w, h);
    entry.offset_x = offset.x;
    entry.offset_y = offset.y;
    entry.picture = platform::EncodedSurface(std::move(picture));
    entries_.push_back(std::move(entry));
  }
  // Northern craters come first, so southern ones are drawn over them; equal y falls back to the
  // id, which makes the order independent of how the level lists them. Baking and both drawing
  // methods rely on this order.
  std::stable_sort(entries_.begin(), entries_.end(), [](const FlatCraterPicture& a, const FlatCraterPicture& b) {
    return a.y < b.y || (a.y == b.y && a.id < b.id);
  });
  const platform::Json record{{"count", entries_.size()},
                              {"prepare_seconds", seconds_since(start)},
                              {"cache_bytes", bytes},
                              {"mode", "flat artwork; no rim occlusion or height displacement"}};
  std::cout << "[ANGLED CRATER ARTWORK] " << record.dump() << std::endl;
}

// Returns a pointer into entries_, or null for an unknown id, so it must not be kept longer than
// the renderer.
const FlatCraterPicture* AngledCraterRenderer::entry(const std::string& id) const {
  for (const auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

void AngledCraterRenderer::settle_on_ground(const platform::Surface& ground) {
  const int gw = ground.width(), gh = ground.height();
  // An empty ground has no pixels to repeat and would make the wrapping below divide by zero.
  if (gw <= 0 || gh <= 0) return;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    FlatCraterPicture& e = entries_[i];
    const int w = e.picture.width(), h = e.picture.height();
    platform::Surface baked(w, h);
    for (int y = 0; y < h; ++y) {
      // The ground repeats as a tile, and offsets can be negative. For a tile 256 pixels high, row
      // -3 wraps to 253, where the plain remainder would give -3 and read outside the tile.
      const std::uint32_t* src = ground.row(static_cast<int>(numbers::floor_mod(e.offset_y + y, gh)));
      std::uint32_t* dst = baked.row(y);
      for (int x = 0; x < w; ++x) dst[x] = src[numbers::floor_mod(e.offset_x + x, gw)];
    }
    // Earlier craters overlapping this one show through its transparent parts.
    for (std::size_t j = 0; j < i; ++j) {
      const FlatCraterPicture& before = entries_[j];
      // The earlier picture is moved into this one's coordinates: offsets 100 and 130 put it at
      // -30. Its own picture is used and not its baked copy, whose ground would cover what is
      // already there.
      before.picture.draw(baked, before.offset_x - e.offset_x, before.offset_y - e.offset_y);
    }
    e.picture.draw(baked, 0, 0);
    baked.set_opaque_copy();
    e.on_ground = std::move(baked);
  }
}

void AngledCraterRenderer::draw(platform::Surface& target, const AngledTopdownCamera& camera) const {
  const platform::Rect clip = target.clip_rect();
  // The origin is rounded once and whole offsets are added to it, so all craters move together.
  // Rounding each crater's screen position separately would let neighbours slip by a pixel as the
  // camera moves.
  const Vec2 origin = camera.project({0, 0});
  for (const auto& e : entries_) {
    // Placed exactly as the ground tiles are, so a baked ground lines up.
    const int x = round_px(origin.x) + e.offset_x, y = round_px(origin.y) + e.offset_y;
    if (e.on_ground.valid()) {
      // A baked picture overwrites its whole rectangle, including parts of earlier craters. The
      // image stays right because those parts were baked into it, in the same order as here.
      if (meets(clip, x, y, e.on_ground.width(), e.on_ground.height())) target.blit(e.on_ground, x, y);
    } else if (meets(clip, x, y, e.picture.width(), e.picture.height())) {
      e.picture.draw(target, x, y);
    }
  }
}

void AngledCraterRenderer::draw_with_ground(platform::Surface& target, const AngledTopdownCamera& camera,
                                            const platform::Surface& ground) const {
  const platform::Rect clip = target.clip_rect();
  const int gw = ground.width(), gh = ground.height();
  if (clip.w <= 0 || clip.h <= 0 || gw <= 0 || gh <= 0) return;
  const Vec2 origin = camera.project({0, 0});
  const int ox = round_px(origin.x), oy = round_px(origin.y);
  // The craters in view, in drawing order. All are settled on the ground
  // when it is laid; otherwise they are blended over the plain ground.
  struct Placed {
    const platform::Surface* picture;
    int x, y;
  };
  std::vector<Placed> placed;
  // Copying is all or nothing: a single unsettled crater clears the list, the plain ground then
  // fills the whole clip, and draw lays the craters over it at the end. The flag is tested before
  // the size is read, so an unset surface is not measured.
  bool settled = true;
  for (const auto& e : entries_) {
    settled = settled && e.on_ground.valid();
    const Placed p{&e.on_ground, ox + e.offset_x, oy + e.offset_y};
    if (settled && meets(clip, p.x, p.y, p.picture->width(), p.picture->height())) placed.push_back(p);
  }
  if (!settled) placed.clear();

  const int left = clip.x, right = clip.x + clip.w;
  std::vector<std::pair<int, int>> covered;
  for (int ty = clip.y; ty < clip.y + clip.h; ++ty) {
    std::uint32_t* row = target.row(ty);
    // Widened before subtracting so that a far-off origin cannot overflow int.
    const std::uint32_t* src = ground.row(static_cast<int>(numbers::floor_mod(std::int64_t(ty) - oy, gh)));
    auto copy_ground = [&](int from, int to) {
      int column = static_cast<int>(numbers::floor_mod(std::int64_t(from) - ox, gw));
      while (from < to) {
        // Copies up to the tile's right edge, then starts again at column 0. For a tile 256 wide,
        // 20 pixels starting at column 250 are copied as 6 and then 14.
        const int n = std::min(to - from, gw - column);
        std::memcpy(row + from, src + column, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        from += n;
        column = 0;
      }
    };
    // The ground goes only where no crater on this row will be copied.
    covered.clear();
    for (const Placed& c : placed)
      if (ty >= c.y && ty < c.y + c.picture->height())
        covered.emplace_back(std::max(c.x, left), std::min(c.x + c.picture->width(), right));
    // Sorted by left edge, the spans can be swept once to find the gaps. In a clip from 0 to 100,
    // spans 10-40 and 30-60 leave ground to copy at 0-10 and 60-100.
    std::sort(covered.begin(), covered.end());
    int x = left;
    for (const auto& [from, to] : covered) {
      if (from > x) copy_ground(x, from);
      // The maximum matters when a span lies inside an earlier one: taking its end directly would
      // move x back and copy ground for nothing.
      x = std::max(x, to);
    }
    if (x < right) copy_ground(x, right);
    // Goes through the craters in drawing order, not in the sorted order of the spans, so the
    // later crater ends up on top.
    for (const Placed& c : placed) {
      if (ty < c.y || ty >= c.y + c.picture->height()) continue;
      // Pictures that miss the clip were not placed, so the run has at least one pixel; a negative
      // length would turn into a huge unsigned one.
      const int from = std::max(c.x, left), to = std::min(c.x + c.picture->width(), right);
      std::memcpy(row + from, c.picture->row(ty - c.y) + (from - c.x),
                  static_cast<std::size_t>(to - from) * sizeof(std::uint32_t));
    }
  }
  if (!settled) draw(target, camera);
}

AngledCraterHeight::AngledCraterHeight(const AngledCraterRenderer& craters)
    : craters_(craters.visuals().get_crater_visuals()), z_scale_(vertical_pixels_per_metre()) {
  std::stable_sort(craters_.begin(), craters_.end(),
                   [](const auto& a, const auto& b) { return a.first->object_id < b.first->object_id; });
}

std::pair<std::optional<std::string>, double> AngledCraterHeight::sample(Vec2 position) const {
  const LevelVisuals::Pair* best = nullptr;
  double best_norm = 0;
  // Sorted by identifier, so a strict comparison leaves ties to the smaller one.
  for (const auto& pair : craters_) {
    const CraterVisual& v = *pair.second;
    if (!v.terrain.contains(v.position, position)) continue;
    // Where craters overlap, the position belongs to the one with the smallest norm in its outer
    // outline: of 0.4 and 0.7, the first supplies both the id and the height.
    const double n = v.terrain.outer().norm(position.x - v.position.x, position.y - v.position.y);
    if (!best || n < best_norm) best = &pair, best_norm = n;
  }
  // Off all craters the height is zero, so player_point leaves the projected point where it was.
  if (!best) return {std::nullopt, 0.0};
  return {best->first->object_id, best->second->height_at(position)};
}

Vec2 AngledCraterHeight::player_point(const AngledTopdownCamera& camera, Vec2 position) const {
  Vec2 p = camera.project(position);
  // Screen y grows downward, so height is subtracted: a projected y of 300 at 0.5 m with 20 pixels
  // per metre becomes 290. A negative height moves the point down.
  p.y -= sample(position).second * z_scale_;
  return p;
}

// Projects the crater's mesh to world-anchored pixels, sizes the atlas to its bounds, fills in
// each triangle's depth, and finally clears the cells the picture does not show. Throws if the
// atlas would exceed the budget or its corners do not fit an int.
CraterDepthAtlas crater_depth_atlas(const CraterVisual& visual, const platform::Surface& picture, Vec2 anchor,
                                    long long budget) {
  const double ppm = settings::PIXELS_PER_METER, k = settings::GROUND_Y_SCALE;
  // For the slant, k and c act as sine and cosine: a k of 0.6 gives a c of 0.8. The maximum keeps
  // round-off from putting a negative number under the root.
  const double zs = vertical_pixels_per_metre(), c = std::sqrt(std::max(0.0, 1.0 - k * k));
  const levels::TerrainMesh mesh = visual.terrain.mesh(visual.position, 96, 12);

  struct Projected {
    double x, y, d;
  };
  std::vector<Projected> p;
  p.reserve(mesh.vertices.size());
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const auto& v : mesh.vertices) {
    // Depth grows towards the viewer, with southward distance and with height. At k 0.6, a metre
    // south adds 0.8 and a metre up adds 0.6.
    const Projected q{v.x * ppm, v.y * ppm * k - v.z * zs, v.y * c + v.z * k};
    min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
    min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
    p.push_back(q);
  }
  CraterDepthAtlas atlas;
  // Measured in double first: a huge or far crater's extent need not fit an int.
  const double left = std::floor(min_x), top = std::floor(min_y);
  // The extra one makes the last pixel inclusive: x from 10.2 to 14.5 gives left 10 and a width of
  // 15 + 1 - 10 = 6.
  const double dw = std::ceil(max_x) + 1 - left, dh = std::ceil(max_y) + 1 - top;
  // The negated comparison refuses NaN as well. A mesh without vertices leaves infinite bounds and
  // also fails here.
  if (!(dw * dh * 4 <= static_cast<double>(budget))) throw std::runtime_error("Crater depth cache exceeds 128 MiB");
  atlas.left = numbers::checked_int(left, "Crater depth cache left");
  atlas.top = numbers::checked_int(top, "Crater depth cache top");
  // The results are dropped; these two calls prove that the right and bottom edges fit an int,
  // which the casts below rely on.
  numbers::checked_int(left + dw, "Crater depth cache right");
  numbers::checked_int(top + dh, "Crater depth cache bottom");
  const int w = static_cast<int>(dw), h = static_cast<int>(dh);  // within the checked corners
  atlas.depth = platform::Grid<float>(w, h, NO_DEPTH);

  for (const auto& t : mesh.triangles) {
    const Projected a = p[static_cast<std::size_t>(t[0])], b = p[static_cast<std::size_t>(t[1])],
                    cc = p[static_cast<std::size_t>(t[2])];
    const double den = (b.y - cc.y) * (a.x - cc.x) + (cc.x - b.x) * (a.y - cc.y);
    // The denominator is twice the triangle's signed area on screen. Near zero the triangle is
    // seen edge-on, covers no pixels, and would spoil the divisions below.
    if (std::abs(den) < 1e-12) continue;
    // The triangle's bounding box in atlas cells, cut to the atlas and half-open, which is why the
    // upper limits add one.
    const int x0 = std::max(0, numbers::saturate_px(std::floor(std::min({a.x, b.x, cc.x}))) - atlas.left);
    const int x1 = std::min(w, numbers::saturate_px(std::ceil(std::max({a.x, b.x, cc.x}))) - atlas.left + 1);
    const int y0 = std::max(0, numbers::saturate_px(std::floor(std::min({a.y, b.y, cc.y}))) - atlas.top);
    const int y1 = std::min(h, numbers::saturate_px(std::ceil(std::max({a.y, b.y, cc.y}))) - atlas.top + 1);
    for (int row = y0; row < y1; ++row) {
      float* out = atlas.depth.row(row);
      const double py = atlas.top + row + 0.5;
      for (int col = x0; col < x1; ++col) {
        const double px = atlas.left + col + 0.5;
        // These are the pixel centre's barycentric weights. Dividing by the signed area makes them
        // positive inside the triangle whichever way its corners wind.
        const double wa = ((b.y - cc.y) * (px - cc.x) + (cc.x - b.x) * (py - cc.y)) / den;
        const double wb = ((cc.y - a.y) * (px - cc.x) + (a.x - cc.x) * (py - cc.y)) / den;
        const double wc = 1.0 - wa - wb;
        // The small tolerance keeps round-off from leaving uncovered pixels along an edge shared
        // by two triangles.
        if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) continue;
        // The view is orthographic, so depth blends linearly.
        const float d = static_cast<float>(wa * a.d + wb * b.d + wc * cc.d);
        // Where surfaces overlap on screen, the one nearest the viewer stays: of depths 4.0 and
        // 4.5, 4.5 is kept whatever the order of the triangles.
        out[col] = std::max(out[col], d);
      }
    }
  }

  // Terrain where the picture shows nothing must never hide the player. The
  // picture's pixel of an atlas pixel is the one drawn over it on screen.
  const PixelOffset placed = flat_picture_offset(visual.position, anchor, picture.width(), picture.height());
  // Turns atlas cells into picture pixels: with the atlas at 100 and the picture at 90, atlas
  // column 0 reads picture column 10.
  const int ox = atlas.left - placed.x, oy = atlas.top - placed.y;
  for (int row = 0; row < h; ++row) {
    float* out = atlas.depth.row(row);
    const int py = oy + row;
    const std::uint32_t* src = py >= 0 && py < picture.height() ? picture.row(py) : nullptr;
    for (int col = 0; col < w; ++col) {
      const int px = ox + col;
      // The top byte is alpha. Pixels at 8 or below count as showing nothing, as do cells that
      // fall outside the picture.
      if (!src || px < 0 || px >= picture.width() || (src[px] >> 24) <= 8) out[col] = NO_DEPTH;
    }
  }
  return atlas;
}

AngledCraterOcclusion::AngledCraterOcclusion(const AngledCraterRenderer& craters, const CraterDepthProgress& progress)
    : k_(settings::GROUND_Y_SCALE),
      c_(std::sqrt(std::max(0.0, 1.0 - settings::GROUND_Y_SCALE * settings::GROUND_Y_SCALE))),
      z_scale_(vertical_pixels_per_metre()) {
  // Seen straight from above nothing can stand in front of anything.
  if (c_ < 1e-8) return;
  const auto start = std::chrono::steady_clock::now();
  const auto& pairs = craters.visuals().craters();
  const int total = static_cast<int>(pairs.size());
  for (int i = 0; i < total; ++i) {
    // Reports before each crater and once more after the last. The final argument is true on the
    // first of these calls and on the closing one.
    if (progress) progress(i, total, bytes_, i == 0);
    const auto& [object, visual] = pairs[static_cast<std::size_t>(i)];
    const FlatCraterPicture* flat = craters.entry(object->object_id);
    if (!flat) throw std::logic_error("No flat picture for crater " + object->object_id);
    // Each crater gets what the earlier ones left of the budget, so the limit covers all atlases
    // together. The pixels are read before encoding, so this object has to be built before the
    // pictures are first drawn or settled on the ground.
    CraterDepthAtlas atlas = crater_depth_atlas(*visual, flat->picture.pixels_before_encoding(), flat->anchor, MAX_BYTES - bytes_);
    bytes_ += static_cast<long long>(atlas.depth.width) * atlas.depth.height * 4;
    atlases_.push_back(std::move(atlas));
  }
  if (progress) progress(total, total, bytes_, true);
  const platform::Json record{
      {"count", atlases_.size()}, {"prepare_seconds", seconds_since(start)}, {"cache_bytes", bytes_}};
  std::cout << "[ANGLED CRATER DEPTH] " << record.dump() << std::endl;
}

// The world origin's pixel on this target, rounded as the renderer rounds it. It uses the target's
// size where the camera's projection uses its own screen size, so the two must match for atlases
// and pictures to line up.
PixelOffset AngledCraterOcclusion::screen_shift(const platform::Surface& target, const AngledTopdownCamera& camera) const {
  const double ppm = settings::PIXELS_PER_METER;
  return {round_px(target.width() * 0.5 - camera.position.x * ppm),
          round_px(target.height() * 0.5 - camera.position.y * ppm * k_)};
}

void AngledCraterOcclusion::draw_player(platform::Surface& target, const AngledTopdownCamera& camera, Vec2 player,
                                        AnimatedDirectionalSprite& sprite, Vec2 ground) {
  const platform::Surface& frame = sprite.scaled_frame(settings::PIXELS_PER_METER);
  const int w = frame.width(), h = frame.height();
  const int left = round_px(ground.x - w * sprite.anchor().x), top = round_px(ground.y - h * sprite.anchor().y);
  if (!meets(target.clip_rect(), left, top, w, h)) return;
  // Away from every crater's terrain nothing is hidden: the prepared frame
  // is drawn as it stands.
  const PixelOffset shift = screen_shift(target, camera);
  bool near_terrain = false;
  for (const auto& atlas : atlases_) {
    // The sprite's corner in atlas cells, computed in 64 bits so that a distant crater cannot
    // overflow.
    const long long ax = static_cast<long long>(left) - shift.x - atlas.left;
    const long long ay = static_cast<long long>(top) - shift.y - atlas.top;
    // An ordinary overlap test: a sprite 32 wide at ax -10 still reaches cell 21 and counts as
    // near.
    near_terrain = near_terrain || (ax < atlas.depth.width && ax + w > 0 && ay < atlas.depth.height && ay + h > 0);
  }
  if (!near_terrain) {
    sprite.scaled_picture(settings::PIXELS_PER_METER).draw(target, left, top);
    return;
  }
  draw_player(target, camera, player, frame, sprite.anchor(), ground);
}

void AngledCraterOcclusion::draw_player(platform::Surface& target, const AngledTopdownCamera& camera, Vec2 player,
                                        const platform::Surface& frame, Vec2 anchor, Vec2 ground) {
  const int w = frame.width(), h = frame.height();
  const int left = round_px(ground.x - w * anchor.x), top = round_px(ground.y - h * anchor.y);
  if (!meets(target.clip_rect(), left, top, w, h)) return;
  // The layer is kept between calls and replaced when the frame's size changes. The frame is
  // copied in afresh each time because the loop below erases parts of it.
  if (!layer_.valid() || layer_.width() != w || layer_.height() != h) layer_ = platform::Surface(w, h);
  for (int row = 0; row < h; ++row)
    std::memcpy(layer_.row(row), frame.row(row), static_cast<std::size_t>(w) * sizeof(std::uint32_t));

  if (!atlases_.empty()) {
    const double ppm = settings::PIXELS_PER_METER;
    // Screen to world-anchored pixels.
    const PixelOffset shift = screen_shift(target, camera);
    // Row heights are measured from the unrounded ground origin.
    const double shift_y = target.height() * 0.5 - camera.position.y * ppm * k_;
    const double feet_y = player.y * ppm * k_;
    for (const auto& atlas : atlases_) {
      // Atlas cell of the layer's top-left pixel, on the ground's pixel grid
      // as the crater's picture is.
      const int ax = numbers::saturate_px(static_cast<double>(left) - shift.x - atlas.left);
      const int ay = numbers::saturate_px(static_cast<double>(top) - shift.y - atlas.top);
      // The part of the sprite that lies over the atlas: ax -10 starts at sprite column 10, while
      // ax 5 in an atlas 20 wide ends at column 15.
      const int c0 = std::max(0, -ax), c1 = std::min(w, atlas.depth.width - ax);
      const int r0 = std::max(0, -ay), r1 = std::min(h, atlas.depth.height - ay);
      for (int row = r0; row < r1; ++row) {
        // The sprite stands upright through the player's position: each row
        // is a height above the ground there, and so a view depth.
        const double y = top + row + 0.5 - shift_y;
        // With the feet at y 200, a row at 180 and 20 pixels per metre of height, this row of the
        // sprite is 1 m above the ground. Rows below the feet give a negative height.
        const double actor_z = (feet_y - y) / z_scale_;
        // The view depth of this sprite row, by the same formula as the atlas depths. The bias is
        // the margin by which terrain must be nearer before it hides the player, so surfaces at
        // about the same depth do not flicker through.
        const float limit = static_cast<float>(player.y * c_ + actor_z * k_ + DEPTH_BIAS);
        const float* depth = atlas.depth.row(ay + row) + ax;
        std::uint32_t* out = layer_.row(row);
        // Clears the alpha byte and leaves the colour bits. No later atlas sets it again, so a
        // pixel hidden by one crater stays hidden.
        for (int col = c0; col < c1; ++col)
          if (depth[col] > limit) out[col] &= 0x00FFFFFFu;
      }
    }
  }
  target.blit(layer_, left, top);
}

}  // namespace rendering
