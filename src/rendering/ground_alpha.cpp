/*
 * Turns ground triangles into screen pixels: render_ground_alpha moves each face into camera
 * space, clip_near cuts it, and Raster fills the one or two triangles that remain, row by row,
 * into a GroundAlphaTarget. The target's per-row column runs are the shared record of what was
 * touched: the fill widens them, while clearing, blending and apron hiding walk them. The target
 * has to be resized before drawing and cleared between pictures, and blending comes last. Terrain
 * can hide apron pixels during the fill, through hidden_behind, or afterwards, through
 * hide_apron_behind_terrain; both use the same tolerance.
 */
#include "rendering/ground_alpha.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "core/settings.hpp"
#include "platform/scaled_draw.hpp"
#include "rendering/layer_blend.hpp"
#include "rendering/perspective_camera.hpp"

namespace rendering {

namespace {

// A pixel centre on an edge counts as covered: neighbouring triangles of a
// mesh leave no cracks between them.
constexpr double COVER_SLACK = 1e-9;
// Triangles of (nearly) no area on screen are skipped.
constexpr double DEGENERATE_AREA = 1e-10;
// Coordinates this close outside the picture still sample its border.
constexpr double UV_SLACK = 1e-7;
// Samples this transparent or less are written as transparent black.
constexpr double CLEAR_ALPHA = 1e-8;
// Apron pixels within this of the terrain's inverse depth count as behind it.
constexpr double APRON_TIE = 1e-12;
// Rows ahead whose buffer lines a triangle's row asks for (measured best of
// 1 to 3 on the crater pass), and pixels of 4 bytes in a 64-byte line.
constexpr int PREFETCH_ROWS = 2;
constexpr int LINE_PIXELS = 16;

// A corner in camera space: across, depth ahead, height, texture.
struct Corner {
  double x, depth, z, u, v;
};

// A projected corner carrying inverse depth and texture over depth.
struct Projected {
  // Across the screen, 1/depth and u/depth change linearly, while depth and u do not. The fill
  // therefore interpolates these and gets u back as u_inv / inv.
  double x, y, inv, u_inv, v_inv;
};

// Linear mixing of all five values is exact only before the perspective division, so clipping has
// to happen in camera space. t = 0 gives a, t = 1 gives b.
Corner mix(const Corner& a, const Corner& b, double t) {
  return {a.x + (b.x - a.x) * t, a.depth + (b.depth - a.depth) * t, a.z + (b.z - a.z) * t, a.u + (b.u - a.u) * t,
          a.v + (b.v - a.v) * t};
}

// Cuts a triangle to depth ≥ near, walking its edges from the third corner
// to the first; writes 0, 3 or 4 corners.
int clip_near(const Corner (&triangle)[3], double near, Corner (&out)[4]) {
  // With near 1 and corner depths 3, 0.5 and 2, the walk keeps the first corner, adds a cut at t =
  // 0.8 on the first edge and one at t = 1/3 on the second, then keeps the third corner: four in
  // all.
  int count = 0;
  const Corner* previous = &triangle[2];
  bool previous_in = previous->depth >= near;
  for (const Corner& current : triangle) {
    const bool in = current.depth >= near;
    // One end is at or beyond near and the other is not, so the depths differ and the divisor is
    // not zero. Adding the cut before the current corner keeps the outline in order, which the
    // later split into two triangles relies on.
    if (in != previous_in)
      out[count++] = mix(*previous, current, (near - previous->depth) / (current.depth - previous->depth));
    if (in) out[count++] = current;
    previous = &current;
    previous_in = in;
  }
  return count;
}

// Channels must already lie in 0 to 255: nothing is masked, so a larger value would spill into the
// neighbouring channel.
std::uint32_t pack(int r, int g, int b, int a) {
  return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// Clamps while still in double, because converting a double beyond the range of int is undefined
// and corners far off screen can project that far.
int clamp_int(double v, int lo, int hi) { return static_cast<int>(std::clamp(v, double(lo), double(hi))); }

// Holds references for the length of one render call. Its methods are const, yet they write
// through `target` and `written`.
struct Raster {
  const GroundTexture& texture;
  GroundAlphaTarget& target;
  const ClipBox& clip;
  bool nearest;
  const platform::Grid<float>* hidden_behind;
  ClipBox& written;

  // Mixes the four texels while they are premultiplied and divides by alpha only at the end, so
  // the colour of a transparent texel does not bleed into the result. u spans texel centres: at
  // width 5, u = 0.3 gives tx = 1.2, so texels 1 and 2 mix with fx = 0.2.
  std::uint32_t bilinear(double u, double v) const {
    const int w = texture.width(), h = texture.height();
    const double tx = std::clamp(u, 0.0, 1.0) * (w - 1), ty = std::clamp(v, 0.0, 1.0) * (h - 1);
    // At u = 1 the left texel is already the last one, so the right neighbour is held to it
    // instead of reading past the edge.
    const int x0 = int(tx), y0 = int(ty), x1 = std::min(w - 1, x0 + 1), y1 = std::min(h - 1, y0 + 1);
    const double fx = tx - x0, fy = ty - y0;
    const auto& t = texture.texels();
    const auto &p00 = t.at(x0, y0), &p10 = t.at(x1, y0), &p01 = t.at(x0, y1), &p11 = t.at(x1, y1);
    double out[4];
    for (int c = 0; c < 4; ++c) {
      const double top = p00[c] + (p10[c] - p00[c]) * fx, bottom = p01[c] + (p11[c] - p01[c]) * fx;
      out[c] = top + (bottom - top) * fy;
    }
    return straight_pixel(float(out[0]), float(out[1]), float(out[2]), float(out[3]));
  }

  void triangle(const Projected& a, const Projected& b, const Projected& c) const {
    // The sampling mode is chosen once per triangle and compiled into the fill, which keeps the
    // test out of the pixel loop.
    if (nearest) fill<true>(a, b, c);
    else fill<false>(a, b, c);
  }

  template <bool NEAREST>
  void fill(const Projected& a, const Projected& b, const Projected& c) const {
    const double min_x = std::min({a.x, b.x, c.x}), max_x = std::max({a.x, b.x, c.x});
    const double min_y = std::min({a.y, b.y, c.y}), max_y = std::max({a.y, b.y, c.y});
    // Columns run over [x0, x1): a triangle from 2.3 to 5.1 gives 2 to 6. One wholly outside the
    // clip collapses to an empty range and is dropped below.
    const int x0 = clamp_int(std::floor(min_x), clip.left, clip.right), x1 = clamp_int(std::ceil(max_x), clip.left, clip.right);
    const int y0 = clamp_int(std::floor(min_y), clip.top, clip.bottom), y1 = clamp_int(std::ceil(max_y), clip.top, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    // Twice the signed area. The weights are divided by it, so its sign cancels and triangles of
    // either winding are filled.
    const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (std::abs(d) < DEGENERATE_AREA) return;
    // Weights relative to corner c: w0 = k0x·qx + k0y·qy, w1 likewise, and
    // w2 = 1 − w0 − w1. Inverse depth and texture over depth are the
    // weighted sums of the corners', so they step by a constant per column.
    const double k0x = (b.y - c.y) / d, k0y = (c.x - b.x) / d, k1x = (c.y - a.y) / d, k1y = (a.x - c.x) / d;
    const auto slope = [&](double va, double vb, double vc) { return (va - vc) * k0x + (vb - vc) * k1x; };
    const double inv_dx = slope(a.inv, b.inv, c.inv), u_dx = slope(a.u_inv, b.u_inv, c.u_inv),
                 v_dx = slope(a.v_inv, b.v_inv, c.v_inv);
    // Rows solve each edge for the column; the divisions are made once here.
    const double k2x = -(k0x + k1x);
    // The zero stored for a flat edge is not used as a reciprocal: `edge` multiplies by it only
    // when the step is non-zero.
    const double per_k0x = k0x != 0 ? 1 / k0x : 0, per_k1x = k1x != 0 ? 1 / k1x : 0, per_k2x = k2x != 0 ? 1 / k2x : 0;
    const int tw = texture.width(), th = texture.height();
    const std::uint32_t* const blocks = texture.blocks();
    const std::size_t across = texture.blocks_across();
    const double tx_scale = tw - 1, ty_scale = th - 1;
    bool any = false;
    for (int row = y0; row < y1; ++row) {
      const double qy = row + 0.5 - c.y;
      const double r0 = k0y * qy, r1 = k1y * qy;
      // The pixel centres inside all three edges form one run; found by
      // solving each edge for the column instead of testing every pixel.
      double lo = x0 + 0.5 - c.x, hi = x1 - 0.5 - c.x;
      bool none = false;
      // Each weight is base + step · q, with q the distance from corner c. A rising weight limits
      // the run on the left, a falling one on the right, and a constant one accepts or rejects the
      // whole row. Base -2 with step 0.5 needs q of about 4 or more.
      const auto edge = [&](double base, double step, double per_step) {
        if (step > 0) lo = std::max(lo, (-COVER_SLACK - base) * per_step);
        else if (step < 0) hi = std::min(hi, (-COVER_SLACK - base) * per_step);
        else if (base < -COVER_SLACK) none = true;
      };
      edge(r0, k0x, per_k0x);
      edge(r1, k1x, per_k1x);
      edge(1 - r0 - r1, k2x, per_k2x);
      if (none || !(lo <= hi)) continue;
      // Turns distances back into columns whose centres lie at column + 0.5. With c.x = 10, lo =
      // 2.2 and hi = 5.2, the run is columns 12 to 14 and `last` is 15. The lower bound x0 - 1
      // lets a run that ends left of the box come out empty instead of covering column x0.
      const int first = std::max(x0, clamp_int(std::ceil(lo + c.x - 0.5), x0 - 1, x1));
      const int last = std::min(x1, clamp_int(std::floor(hi + c.x - 0.5), x0 - 1, x1) + 1);
      if (first >= last) continue;
      any = true;
      // The run is widened before the depth test and must cover every pixel written below, or
      // clear_rows would leave old depth behind. Only this row's entries change, so separate bands
      // of rows do not share any.
      target.row_left[static_cast<std::size_t>(row)] = std::min(target.row_left[static_cast<std::size_t>(row)], first);
      target.row_right[static_cast<std::size_t>(row)] = std::max(target.row_right[static_cast<std::size_t>(row)], last);
      const double qx = first + 0.5 - c.x;
      const double w0 = r0 + k0x * qx, w1 = r1 + k1x * qx, w2 = 1 - w0 - w1;
      double inv = w0 * a.inv + w1 * b.inv + w2 * c.inv;
      double u_inv = w0 * a.u_inv + w1 * b.u_inv + w2 * c.u_inv;
      double v_inv = w0 * a.v_inv + w1 * b.v_inv + w2 * c.v_inv;
      float* depth = target.depth.row(row);
      std::uint32_t* colour = target.colour.row(row);
      const float* front = hidden_behind ? hidden_behind->row(row) : nullptr;
      // The buffers are larger than the caches and each row of a triangle
      // starts on fresh lines: ask for the lines of a row ahead now, so
      // they arrive while this row is drawn.
      if (row + PREFETCH_ROWS < y1) {
        // Guesses that the row ahead covers the same columns as this one. A wrong guess costs only
        // time, since a prefetch changes no data.
        const int ahead = row + PREFETCH_ROWS;
        const float* ahead_front = front ? hidden_behind->row(ahead) : nullptr;
        for (int at = first; at < last; at += LINE_PIXELS) {
          __builtin_prefetch(target.depth.row(ahead) + at, 1);
          __builtin_prefetch(target.colour.row(ahead) + at, 1);
          if (ahead_front) __builtin_prefetch(ahead_front + at, 0);
        }
      }
      for (int col = first; col < last; ++col, inv += inv_dx, u_inv += u_dx, v_inv += v_dx) {
        // The depth test before any texture work: hidden pixels cost only
        // their weights. Ties keep what was drawn first.
        const float stored = static_cast<float>(inv);
        // Larger inverse depth is nearer: 8 m stores 0.125 and beats 0.1 from 10 m, and an empty
        // pixel's 0 loses to anything ahead. Comparing the value already rounded to float keeps
        // equal surfaces equal; the unrounded double could win a tie by rounding alone.
        if (!(stored > depth[col])) continue;
        depth[col] = stored;
        const double to_depth = 1.0 / inv;
        const double u = u_inv * to_depth, v = v_inv * to_depth;
        if (u < -UV_SLACK || u > 1 + UV_SLACK || v < -UV_SLACK || v > 1 + UV_SLACK ||
            (front && front[col] > 0 && double(front[col]) >= double(stored) - APRON_TIE)) {
          // Zero is written, not skipped, because a farther triangle drawn earlier may have left a
          // colour that this nearer surface now covers.
          colour[col] = 0;
        } else if constexpr (NEAREST) {
          // Adding 0.5 before truncation picks the closest texel: at width 5, u = 0.4 gives 1.6 +
          // 0.5 and so texel 2.
          const int tx = std::min(tw - 1, int(std::clamp(u, 0.0, 1.0) * tx_scale + 0.5));
          const int ty = std::min(th - 1, int(std::clamp(v, 0.0, 1.0) * ty_scale + 0.5));
          colour[col] = GroundTexture::pixel_in(blocks, across, tx, ty);
        } else {
          colour[col] = bilinear(u, v);
        }
      }
    }
    // Adds the triangle's clipped bounding box, which may be larger than the pixels filled; the
    // row runs are the tighter record.
    if (any) written.add({x0, y0, x1, y1});
  }
};

}  // namespace

GroundView GroundView::of(const PerspectiveCamera& camera) {
  // Filled by position, so the order must follow the fields of GroundView.
  return {camera.position.x, camera.position.y, camera.height, camera.horizon_y, camera.focal_length,
          camera.near_distance};
}

void ClipBox::add(const ClipBox& other) {
  if (other.empty()) return;
  // An empty box is replaced, not merged: merging {5, 5, 8, 8} into the default zeros would
  // stretch it to the origin.
  if (empty()) {
    *this = other;
    return;
  }
  left = std::min(left, other.left);
  top = std::min(top, other.top);
  right = std::max(right, other.right);
  bottom = std::max(bottom, other.bottom);
}

std::uint32_t straight_pixel(float red, float green, float blue, float alpha) {
  // Written as a negated comparison so that a NaN alpha also ends as transparent black, and so
  // that the division below has a non-zero divisor.
  if (!(alpha > CLEAR_ALPHA)) return 0;
  const auto channel = [&](float premultiplied) {
    // Colour arrives as 0 to 255 times alpha: 50 at alpha 0.5 becomes 100. The clamp catches
    // quotients that rounding or the input pushes outside a byte.
    return static_cast<int>(std::clamp(double(premultiplied) / double(alpha), 0.0, 255.0));
  };
  const int a = std::clamp(static_cast<int>(double(alpha) * 255 + 0.5), 0, 255);
  return pack(channel(red), channel(green), channel(blue), a);
}

GroundTexture::GroundTexture(std::shared_ptr<const levels::PremultipliedTexture> texels) : texels_(std::move(texels)) {
  if (!texels_ || texels_->empty()) throw std::invalid_argument("Ground texture is empty");
  const int w = texels_->width, h = texels_->height;
  // Rounds up to whole blocks, so a width of 10 takes 3 blocks and the unused texels stay zero.
  blocks_across_ = static_cast<std::size_t>((w + 3) / 4);
  pixels_.assign(blocks_across_ * static_cast<std::size_t>((h + 3) / 4) * 16 + 15, 0);
  // Pixels to skip to reach a 64-byte boundary: an address 16 past one skips 48 bytes, or 12
  // pixels. The outer remainder turns 64 into 0 when already aligned, and the 15 spare pixels
  // above cover the largest shift.
  start_ = (64 - reinterpret_cast<std::uintptr_t>(pixels_.data()) % 64) % 64 / 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto& t = texels_->at(x, y);
      // Must match the layout pixel_in reads. With 3 blocks across, texel (5, 2) is in block 1 at
      // place 2 · 4 + 1 = 9, which is index 25 after start_.
      const std::size_t block = static_cast<std::size_t>(y >> 2) * blocks_across_ + static_cast<std::size_t>(x >> 2);
      pixels_[start_ + block * 16 + static_cast<std::size_t>((y & 3) * 4 + (x & 3))] = straight_pixel(t[0], t[1], t[2], t[3]);
    }
}

void GroundAlphaTarget::resize(int width, int height) {
  // At an unchanged size the old contents stay, so resizing does not replace clear().
  if (width == this->width() && height == this->height() && colour.valid()) return;
  colour = platform::Surface(width, height);
  depth = platform::Grid<float>(width, height, 0.0f);
  written = {};
  // Left at the width and right at 0 mark an empty run, and the first min and max of a fill then
  // set both ends directly.
  row_left.assign(static_cast<std::size_t>(height), width);
  row_right.assign(static_cast<std::size_t>(height), 0);
}

void GroundAlphaTarget::clear() {
  clear_rows(0, height());
  written = {};
}

void GroundAlphaTarget::clear_rows(int top, int bottom) {
  // Every row outside the runs keeps an empty run, so the rows' own runs
  // bound the work without the shared `written` box.
  for (int y = std::max(0, top); y < std::min(height(), bottom); ++y) {
    const auto i = static_cast<std::size_t>(y);
    // Empty runs must be skipped: right minus left would be negative and wrap to a huge count.
    if (row_left[i] < row_right[i]) {
      const auto count = static_cast<std::size_t>(row_right[i] - row_left[i]);
      std::memset(colour.row(y) + row_left[i], 0, count * 4);
      std::fill_n(depth.row(y) + row_left[i], count, 0.0f);
    }
    row_left[i] = width();
    row_right[i] = 0;
  }
}

void GroundAlphaTarget::blend_over(platform::Surface& screen) const { blend_rows(screen, 0, height()); }

void GroundAlphaTarget::blend_rows(platform::Surface& screen, int top, int bottom) const {
  if (screen.width() != width() || screen.height() != height())
    throw std::invalid_argument("Ground layer and screen sizes differ");
  // The rows' own runs bound the work, as in clear_rows.
  for (int y = std::max(0, top); y < std::min(height(), bottom); ++y) {
    const auto i = static_cast<std::size_t>(y);
    // A run may span gaps between triangles; those pixels are zero, and alpha 0 leaves the
    // screen's colour as it was.
    if (row_left[i] < row_right[i])
      blend_over_opaque_row(screen.row(y) + row_left[i], colour.row(y) + row_left[i],
                            static_cast<std::size_t>(row_right[i] - row_left[i]));
  }
}

std::optional<platform::Rect> GroundAlphaTarget::run_bounds() const {
  int left = width(), top = height(), right = 0, bottom = 0;
  for (int y = 0; y < height(); ++y) {
    const auto i = static_cast<std::size_t>(y);
    if (row_left[i] >= row_right[i]) continue;
    left = std::min(left, row_left[i]);
    right = std::max(right, row_right[i]);
    top = std::min(top, y);
    // Rows are visited downwards, so the last non-empty one sets the bottom. If none is found,
    // right stays 0 and the result is nullopt.
    bottom = y + 1;
  }
  if (right <= left || bottom <= top) return std::nullopt;
  return platform::Rect{left, top, right - left, bottom - top};
}

void render_ground_alpha(std::span<const levels::GroundVertex> vertices, std::span<const std::array<int, 3>> faces,
                         const GroundTexture& texture, GroundAlphaTarget& target, const GroundView& view,
                         const ClipBox& clip_in, bool nearest, const platform::Grid<float>* hidden_behind,
                         ClipBox* written) {
  if (texture.width() <= 0 || texture.height() <= 0) throw std::invalid_argument("Ground texture is empty");
  // The fill indexes rows and columns without checking them, so the clip is cut to the target
  // here.
  const ClipBox clip{std::max(0, clip_in.left), std::max(0, clip_in.top), std::min(target.width(), clip_in.right),
                     std::min(target.height(), clip_in.bottom)};
  if (clip.empty()) return;
  if (hidden_behind && (hidden_behind->width != target.width() || hidden_behind->height != target.height()))
    throw std::invalid_argument("Apron and terrain buffers differ in size");
  const Raster raster{texture, target, clip, nearest, hidden_behind, written ? *written : target.written};
  const double half_width = target.width() / 2.0;
  const auto count = static_cast<int>(vertices.size());
  Corner corners[3];
  Corner kept[4];
  Projected screen[4];
  for (const auto& face : faces) {
    for (int k = 0; k < 3; ++k) {
      const int i = face[k];
      // Indices are checked as faces are reached, so faces before a bad one have already been
      // drawn when this throws.
      if (i < 0 || i >= count) throw std::out_of_range("Ground face refers to a missing vertex");
      const auto& p = vertices[static_cast<std::size_t>(i)];
      // World y decreases ahead of the camera, so depth is camera_y minus y.
      corners[k] = {p[0] - view.camera_x, view.camera_y - p[1], p[2], p[3], p[4]};
    }
    const int n = clip_near(corners, view.near_distance, kept);
    if (n < 3) continue;
    for (int k = 0; k < n; ++k) {
      // Clipping leaves depths of at least near_distance, which must be positive for this division
      // and the depth test to hold.
      const double inv = 1.0 / kept[k].depth;
      // With half width 2, focal length 1, horizon 2 and camera height 1, ground 1 m across and 3
      // m ahead lands at (2.33, 2.33); at 2 m ahead y is 2.5, lower on screen.
      screen[k] = {half_width + view.focal_length * kept[k].x * inv,
                   view.horizon + view.focal_length * (view.camera_height - kept[k].z) * inv, inv, kept[k].u * inv,
                   kept[k].v * inv};
    }
    raster.triangle(screen[0], screen[1], screen[2]);
    // A four-cornered cut is split along the diagonal from corner 0. Pixels on the shared edge may
    // be visited twice, but the strict depth test keeps the first.
    if (n == 4) raster.triangle(screen[0], screen[2], screen[3]);
  }
}

void hide_apron_behind_terrain(platform::Surface& apron_colour, const platform::Grid<float>& apron_depth,
                               const platform::Grid<float>& terrain_depth, const ClipBox& box_in) {
  if (apron_depth.width != terrain_depth.width || apron_depth.height != terrain_depth.height ||
      apron_colour.width() != apron_depth.width || apron_colour.height() != apron_depth.height)
    throw std::invalid_argument("Apron and terrain buffers differ in size");
  const ClipBox box{std::max(0, box_in.left), std::max(0, box_in.top), std::min(apron_depth.width, box_in.right),
                    std::min(apron_depth.height, box_in.bottom)};
  // Terrain at 0.2 (5 m) hides an apron at 0.1 (10 m), while 0 means no terrain and hides nothing.
  // Clearing alpha alone is enough, as blending ignores colour under alpha 0.
  for (int y = box.top; y < box.bottom; ++y) {
    std::uint32_t* colour = apron_colour.row(y);
    const float* apron = apron_depth.row(y);
    const float* terrain = terrain_depth.row(y);
    for (int x = box.left; x < box.right; ++x)
      if ((colour[x] >> 24) != 0 && terrain[x] > 0 && double(terrain[x]) >= double(apron[x]) - APRON_TIE)
        colour[x] &= 0x00FFFFFFu;
  }
}

void hide_apron_behind_terrain(GroundAlphaTarget& apron, const platform::Grid<float>& terrain_depth) {
  // The rows come from `apron.written`, so bands drawn with their own boxes must be added to it
  // first or they are passed over.
  for (int y = std::max(0, apron.written.top); y < std::min(apron.height(), apron.written.bottom); ++y) {
    const auto i = static_cast<std::size_t>(y);
    if (apron.row_left[i] < apron.row_right[i])
      hide_apron_behind_terrain(apron.colour, apron.depth, terrain_depth, {apron.row_left[i], y, apron.row_right[i], y + 1});
  }
}

void warm_up_gameplay_craters() {
  const levels::GroundVertex triangle[3] = {{-1, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0.5, 1}};
  const std::array<int, 3> face{0, 1, 2};
  auto ones = std::make_shared<levels::PremultipliedTexture>(2, 2, std::array<float, 4>{1, 1, 1, 1});
  const GroundTexture texture(std::move(ones));
  GroundAlphaTarget target;
  target.resize(4, 4);
  render_ground_alpha(triangle, std::span(&face, 1), texture, target, {0, 3, 1, 2, 1, 1}, {0, 0, 4, 4}, true);
  platform::Surface apron(2, 2);
  const platform::Grid<float> zeros(2, 2, 0.0f);
  hide_apron_behind_terrain(apron, zeros, zeros, {0, 0, 2, 2});
}

std::function<void()> prepare_gameplay_craters() {
  using namespace settings;
  // The copies are taken when this lambda is built, so it must come before the assignments below.
  // If calls are nested, the undo actions have to run in reverse order, because a later one
  // captured the overridden values.
  auto undo = [enabled = CRATER_MESH_ENABLED, labels = CRATER_MESH_LABELS, occlusion = CRATER_MESH_OCCLUSION_ENABLED,
               texture = CRATER_MESH_TEXTURE_ENABLED, resolution = CRATER_MESH_TEXTURE_RESOLUTION,
               lighting = CRATER_MESH_TEXTURE_LIGHTING] {
    CRATER_MESH_ENABLED = enabled;
    CRATER_MESH_LABELS = labels;
    CRATER_MESH_OCCLUSION_ENABLED = occlusion;
    CRATER_MESH_TEXTURE_ENABLED = texture;
    CRATER_MESH_TEXTURE_RESOLUTION = resolution;
    CRATER_MESH_TEXTURE_LIGHTING = lighting;
  };
  CRATER_MESH_ENABLED = true;
  CRATER_MESH_LABELS = std::vector<std::string>{};
  CRATER_MESH_OCCLUSION_ENABLED = true;
  CRATER_MESH_TEXTURE_ENABLED = true;
  CRATER_MESH_TEXTURE_RESOLUTION = 1.0;
  CRATER_MESH_TEXTURE_LIGHTING = 0.0;
  return undo;
}

}  // namespace rendering
