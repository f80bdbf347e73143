/*
 * Turns a fissure layer's textured triangles into cropped picture tiles once, then copies those
 * tiles to the screen on later frames. Preparing first lists the tile squares that the items'
 * bounds touch, then rasterises them into a shared scratch buffer, trims the result to its visible
 * box and stores it in the plain or the danger list. Drawing reads those lists and needs a prior
 * preparation with the same layer object and scale, otherwise it throws. Both stages use
 * world-anchored pixels, so a moving camera changes an offset and not the tiles.
 */
#include "rendering/angled_fissure_renderer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <stdexcept>

#include "core/numbers.hpp"
#include "core/settings.hpp"
#include "platform/image.hpp"
#include "platform/json.hpp"

namespace rendering {

namespace {

// Rounds before clamping, so 300 gives 255 and -3 gives 0 instead of wrapping in the byte cast.
std::uint8_t clamp_byte(double v) { return static_cast<std::uint8_t>(std::clamp(numbers::round_px(v), 0, 255)); }

}  // namespace

namespace {

// Pixels [x0, x1) × [y0, y1) of a tile.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The columns of row centre `py` where all three barycentric weights can be
// at least -1e-9, widened by a pixel each way: the exact test still decides
// each pixel, this only spares it the columns far outside the triangle.
std::pair<int, int> triangle_span(Vec2 a, Vec2 b, Vec2 c, double den, double py, int fx0, int fx1) {
  // Starts with the whole line, and each weight then cuts it from one side. With lo = 10.2 and hi
  // = 14.7 the centres inside belong to columns 10 to 14, and the result is 8 up to but not
  // including 17.
  double lo = -INFINITY, hi = INFINITY;
  // Each weight is slope * px + offset along the row.
  auto limit = [&](double slope, double offset) {
    // A zero slope means the weight is constant along the row. If it fails, an infinite lower
    // bound empties the span, and no later limit can bring it back down.
    if (slope == 0) {
      if (offset < -1e-9) lo = INFINITY;
      return;
    }
    // Solves slope * px + offset >= -1e-9 for px. Dividing by a negative slope flips the
    // inequality, so the bound then becomes an upper one.
    const double bound = (-1e-9 - offset) / slope;
    if (slope > 0)
      lo = std::max(lo, bound);
    else
      hi = std::min(hi, bound);
  };
  limit((b.y - c.y) / den, ((c.x - b.x) * (py - c.y) - (b.y - c.y) * c.x) / den);
  limit((c.y - a.y) / den, ((a.x - c.x) * (py - c.y) - (c.y - a.y) * c.x) / den);
  // The third weight is one minus the other two, so its slope and offset are derived from theirs.
  limit(-((b.y - c.y) + (c.y - a.y)) / den,
        1.0 - ((c.x - b.x) * (py - c.y) - (b.y - c.y) * c.x + (a.x - c.x) * (py - c.y) - (c.y - a.y) * c.x) / den);
  if (!(lo <= hi)) return {fx0, fx0};
  // Clamped while still double: a nearly flat slope can put the bound far outside the int range,
  // where the cast would be undefined.
  const double first = std::max(static_cast<double>(fx0), std::floor(lo - 0.5) - 1);
  const double last = std::min(static_cast<double>(fx1), std::ceil(hi - 0.5) + 2);
  if (!(first < last)) return {fx0, fx0};
  return {static_cast<int>(first), static_cast<int>(last)};
}

// Rasterises the item into `pixels` (ARGB rows of `width`, `height`), whose
// corner is at (tile_left, tile_top) in world-anchored pixels. Every pixel of
// the returned box is written, transparent where no triangle covers it.
std::optional<PixelBox> rasterise_into(std::uint32_t* pixels, int width, int height, const levels::GroundQuad& quad,
                                       const levels::PremultipliedTexture& texture, double sx, double sy,
                                       int tile_left, int tile_top) {
  if (quad.vertices.empty() || texture.empty()) return std::nullopt;
  std::vector<Vec2> p;
  p.reserve(quad.vertices.size());
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  for (const auto& v : quad.vertices) {
    // World position to pixels inside the tile. At 40 pixels per unit, x = 7 is pixel 280, which
    // is 24 in a tile whose left edge is at 256.
    const Vec2 q{v[0] * sx - tile_left, v[1] * sy - tile_top};
    p.push_back(q);
    min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
    min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
  }
  PixelBox box;
  box.x0 = std::max(0, numbers::saturate_px(std::floor(min_x)));
  box.y0 = std::max(0, numbers::saturate_px(std::floor(min_y)));
  box.x1 = std::min(width, numbers::saturate_px(std::ceil(max_x)));
  box.y1 = std::min(height, numbers::saturate_px(std::ceil(max_y)));
  // The item misses this tile. Nothing has been written yet, so the buffer still holds whatever it
  // held before.
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return std::nullopt;
  // Clears the box and nothing else. A reused buffer keeps an earlier tile's pixels outside it, so
  // callers must read within the returned box.
  for (int y = box.y0; y < box.y1; ++y)
    std::fill(pixels + static_cast<std::ptrdiff_t>(y) * width + box.x0, pixels + static_cast<std::ptrdiff_t>(y) * width + box.x1, 0u);
  for (const auto& face : quad.faces) {
    const Vec2 a = p[face[0]], b = p[face[1]], c = p[face[2]];
    const int fx0 = std::max(box.x0, numbers::saturate_px(std::floor(std::min({a.x, b.x, c.x}))));
    const int fx1 = std::min(box.x1, numbers::saturate_px(std::ceil(std::max({a.x, b.x, c.x}))));
    const int fy0 = std::max(box.y0, numbers::saturate_px(std::floor(std::min({a.y, b.y, c.y}))));
    const int fy1 = std::min(box.y1, numbers::saturate_px(std::ceil(std::max({a.y, b.y, c.y}))));
    if (fx0 >= fx1 || fy0 >= fy1) continue;
    // Twice the signed area of the triangle. For (0,0), (4,0), (0,4) it is 16, and with the last
    // two swapped -16; dividing by it makes the weights positive inside for either winding.
    const double den = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    // A triangle collapsed to a line or point has no area to fill and would divide by about zero
    // below.
    if (std::abs(den) < 1e-12) continue;
    const auto& va = quad.vertices[face[0]];
    const auto& vb = quad.vertices[face[1]];
    const auto& vc = quad.vertices[face[2]];
    for (int y = fy0; y < fy1; ++y) {
      const double py = y + 0.5;
      const auto [sx0, sx1] = triangle_span(a, b, c, den, py, fx0, fx1);
      std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
      for (int x = sx0; x < sx1; ++x) {
        const double px = x + 0.5;
        const double wa = ((b.y - c.y) * (px - c.x) + (c.x - b.x) * (py - c.y)) / den;
        const double wb = ((c.y - a.y) * (px - c.x) + (a.x - c.x) * (py - c.y)) / den;
        const double wc = 1.0 - wa - wb;
        // The small tolerance keeps centres lying on an edge shared by two triangles, so rounding
        // opens no seam between them. When both accept a pixel, the later face overwrites it.
        if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) continue;
        const double u = wa * va[3] + wb * vb[3] + wc * vc[3];
        const double v = wa * va[4] + wb * vb[4] + wc * vc[4];
        // The clamp matters at the far edge: with a width of 64, u = 1 gives column 64, which is
        // pulled back to 63.
        const int col = std::clamp(numbers::saturate_px(std::floor(u * texture.width)), 0, texture.width - 1);
        const int row_index = std::clamp(numbers::saturate_px(std::floor(v * texture.height)), 0, texture.height - 1);
        const auto& s = texture.at(col, row_index);
        const double alpha = s[3];
        // Undoes the premultiplication, since the surface takes straight colour. Colour is stored
        // as 0 to 255 times alpha and alpha as 0 to 1: a stored 60 with alpha 0.4 becomes 150 with
        // alpha byte 102. Zero alpha yields black instead of a division by zero.
        auto channel = [&](int k) { return alpha > 0 ? clamp_byte(s[k] / alpha) : std::uint8_t{0}; };
        row[x] = platform::Surface::pack({channel(0), channel(1), channel(2), clamp_byte(alpha * 255.0)});
      }
    }
  }
  return box;
}

// The pixels of `box` with alpha of at least 1, or nothing.
std::optional<PixelBox> visible_box(const std::uint32_t* pixels, int width, const PixelBox& box) {
  // Starts inside out, so the first visible pixel sets all four edges, and a box without one stays
  // inverted and is recognised below.
  PixelBox out{box.x1, box.y1, box.x0, box.y0};
  for (int y = box.y0; y < box.y1; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = box.x0; x < box.x1; ++x)
      if (row[x] >> 24) {
        out.x0 = std::min(out.x0, x), out.x1 = std::max(out.x1, x + 1);
        out.y0 = std::min(out.y0, y), out.y1 = std::max(out.y1, y + 1);
      }
  }
  if (out.x0 >= out.x1) return std::nullopt;
  return out;
}

// Copies `box` of the pixel rows into `target` at (x, y), replacing its pixels.
void copy_box(const std::uint32_t* pixels, int width, const PixelBox& box, platform::Surface& target, int x, int y) {
  // Does no clipping: the box must fit inside the target at the given place.
  for (int row = box.y0; row < box.y1; ++row)
    std::copy(pixels + static_cast<std::ptrdiff_t>(row) * width + box.x0,
              pixels + static_cast<std::ptrdiff_t>(row) * width + box.x1, target.row(y + row - box.y0) + x);
}

}  // namespace

void rasterise_item(platform::Surface& tile, const levels::GroundQuad& quad, const levels::PremultipliedTexture& texture,
                    double sx, double sy, int tile_left, int tile_top) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(tile.width()) * tile.height());
  const auto box = rasterise_into(pixels.data(), tile.width(), tile.height(), quad, texture, sx, sy, tile_left, tile_top);
  // The covered box replaces the tile's pixels: the tile is fresh and
  // transparent, and a blended copy would darken the partly transparent rim.
  if (box) copy_box(pixels.data(), tile.width(), *box, tile, box->x0, box->y0);
}

// Builds everything in local lists and swaps them in at the end, so an exception from a limit or
// from progress during the build leaves the earlier cache usable.
void AngledFissureRenderer::prepare(const levels::FissureLayer& layer, const FissureProgress& progress) {
  const double sx = settings::PIXELS_PER_METER, sy = settings::PIXELS_PER_METER * settings::GROUND_Y_SCALE;
  if (!(std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0)) throw std::runtime_error("Invalid orthographic scale");
  // The layer is recognised by address, not by content, so changing its items in place does not
  // cause a rebuild.
  if (prepared_layer_ == &layer && sx_ == sx && sy_ == sy) return;
  const auto start = std::chrono::steady_clock::now();

  struct Candidate {
    int left, top;
    std::size_t item;
  };
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < layer.items.size(); ++i) {
    const auto& quad = layer.items[i].geometry;
    if (quad.vertices.empty() || quad.faces.empty()) continue;
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const auto& v : quad.vertices) {
      min_x = std::min(min_x, v[0]), max_x = std::max(max_x, v[0]);
      min_y = std::min(min_y, v[1]), max_y = std::max(max_y, v[1]);
    }
    // Counted in double: the tile range of a far or huge fissure need not fit an int.
    const double fc0 = std::floor(min_x * sx / TILE_SIZE), fc1 = std::ceil(max_x * sx / TILE_SIZE) - 1;
    // An edge exactly on a boundary does not claim the next tile: pixels 10 to 512 give rows 0 and
    // 1.
    const double fr0 = std::floor(min_y * sy / TILE_SIZE), fr1 = std::ceil(max_y * sy / TILE_SIZE) - 1;
    const double count = std::max(fc1 - fc0 + 1, 0.0) * std::max(fr1 - fr0 + 1, 0.0);  // NaN stays NaN
    // Tested before this item's tiles are added, and negated so that a NaN count is refused too.
    if (!(static_cast<double>(candidates.size()) + count <= MAX_CANDIDATES))
      throw std::runtime_error("Fissure cache exceeds candidate tile limit");
    if (count == 0) continue;
    // Tiles are placed in pixels, so both corners must fit an int too.
    for (double corner : {fc0, fc1 + 1, fr0, fr1 + 1}) numbers::checked_int(corner * TILE_SIZE, "Fissure tile position");
    const int c0 = static_cast<int>(fc0), c1 = static_cast<int>(fc1), r0 = static_cast<int>(fr0), r1 = static_cast<int>(fr1);
    // Candidates follow the layer's item order. The tile lists inherit it, so where items overlap
    // the later one is drawn on top.
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) candidates.push_back({c * TILE_SIZE, r * TILE_SIZE, i});
  }

  const int total = static_cast<int>(candidates.size());
  if (progress) progress(0, total, 0, true);
  std::vector<FissureTile> plain, danger;
  long long bytes = 0;
  // One tile's pixels, reused: each rasterisation clears what it covers.
  std::vector<std::uint32_t> scratch(static_cast<std::size_t>(TILE_SIZE) * TILE_SIZE);
  for (int done = 0; done < total; ++done) {
    const Candidate& cand = candidates[static_cast<std::size_t>(done)];
    const auto& item = layer.items[cand.item];
    for (int pass = 0; pass < 2; ++pass) {
      const auto& texture = pass == 0 ? item.texture : item.danger;
      if (!texture) continue;
      const auto area =
          rasterise_into(scratch.data(), TILE_SIZE, TILE_SIZE, item.geometry, *texture, sx, sy, cand.left, cand.top);
      const auto box = area ? visible_box(scratch.data(), TILE_SIZE, *area) : std::nullopt;
      if (!box) continue;
      platform::Surface kept(box->x1 - box->x0, box->y1 - box->y0);
      copy_box(scratch.data(), TILE_SIZE, *box, kept, 0, 0);
      // Counts the uncompressed size, taken before run-length encoding is enabled.
      bytes += static_cast<long long>(kept.sdl_pitch()) * kept.height();
      if (bytes > MAX_BYTES) throw std::runtime_error("Fissure cache exceeds 256 MiB budget");
      kept.enable_rle();
      (pass == 0 ? plain : danger).push_back({cand.left + box->x0, cand.top + box->y0, std::move(kept)});
    }
    if (progress) progress(done + 1, total, bytes, false);
  }

  plain_ = std::move(plain);
  danger_ = std::move(danger);
  prepared_layer_ = &layer;
  sx_ = sx;
  sy_ = sy;
  stats_ = {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            static_cast<int>(plain_.size()), static_cast<int>(danger_.size()), bytes};
  // The new cache is already in place here, so a throw from this last call does not undo it.
  if (progress) progress(total, total, bytes, true);
  const platform::Json record{{"prepare_seconds", stats_.prepare_seconds},
                              {"normal_tiles", stats_.normal_tiles},
                              {"danger_tiles", stats_.danger_tiles},
                              {"cache_bytes", stats_.cache_bytes}};
  std::cout << "[ANGLED FISSURE CACHE] " << record.dump() << std::endl;
}

void AngledFissureRenderer::draw(platform::Surface& target, const AngledTopdownCamera& camera,
                                 const levels::FissureLayer& layer, bool overlay) const {
  const double sx = settings::PIXELS_PER_METER, sy = settings::PIXELS_PER_METER * settings::GROUND_Y_SCALE;
  if (prepared_layer_ != &layer || sx != sx_ || sy != sy_)
    throw std::logic_error("Call fissure_visual.prepare(screen, fissures.layer) during loading");
  // Puts the camera position at the middle of the target: with a width of 800, 40 pixels per unit
  // and camera x = 10, the offset is 0.
  const double ox = target.width() * 0.5 - camera.position.x * sx;
  const double oy = target.height() * 0.5 - camera.position.y * sy;
  const platform::Rect clip = target.clip_rect();
  auto copy = [&](const std::vector<FissureTile>& tiles) {
    for (const auto& tile : tiles) {
      const int x = numbers::round_px(tile.left + ox), y = numbers::round_px(tile.top + oy);
      // Skips tiles wholly outside the clip rectangle; one that merely touches its edge shares no
      // pixel with it and is skipped as well.
      if (x >= clip.x + clip.w || y >= clip.y + clip.h || x + tile.image.width() <= clip.x ||
          y + tile.image.height() <= clip.y)
        continue;
      target.blit(tile.image, x, y);
    }
  };
  // The danger tiles must come second so that they lie over the plain picture.
  copy(plain_);
  if (overlay) copy(danger_);
}

}  // namespace rendering
