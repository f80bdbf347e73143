#pragma once
// The rasteriser of textured ground geometry in the perspective view: crater
// terrain, the painted aprons around craters and the flat fissure pictures.
// Triangles are cut at the near plane, projected, and filled with
// perspective-correct texture coordinates behind an inverse-depth test into
// a straight-alpha colour buffer that the caller then blends over the frame.
//
// Depth is written for every covered pixel, also where the picture is
// transparent: a crater's shape hides what lies behind it even where its
// picture shows nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "levels/fissure_geometry.hpp"
#include "levels/fissure_hazards.hpp"
#include "platform/grid.hpp"
#include "platform/surface.hpp"

namespace rendering {

class PerspectiveCamera;

// The camera values the rasteriser needs (those of PerspectiveCamera).
struct GroundView {
  double camera_x = 0, camera_y = 0, camera_height = 0;
  double horizon = 0, focal_length = 0, near_distance = 1;

  static GroundView of(const PerspectiveCamera& camera);
};

// Half-open pixel rectangle [left, right) × [top, bottom).
struct ClipBox {
  int left = 0, top = 0, right = 0, bottom = 0;

  static ClipBox of(const platform::Rect& rect) { return {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h}; }
  platform::Rect rect() const { return {left, top, right - left, bottom - top}; }
  bool empty() const { return right <= left || bottom <= top; }
  // Grows to cover `other`.
  void add(const ClipBox& other);
};

// A premultiplied float texture ready for the rasteriser. For nearest
// sampling every texel's finished colour-buffer pixel is worked out once, so
// the inner loop does one load and one store per pixel instead of a
// division per channel. Those pixels are kept in 4 × 4 blocks of one cache
// line each: a picture shrunk on screen is read a few texels apart in both
// directions, and blocks keep such neighbours together.
class GroundTexture {
 public:
  GroundTexture() = default;
  explicit GroundTexture(std::shared_ptr<const levels::PremultipliedTexture> texels);

  int width() const { return texels_ ? texels_->width : 0; }
  int height() const { return texels_ ? texels_->height : 0; }
  const levels::PremultipliedTexture& texels() const { return *texels_; }
  // Straight ARGB8888 pixel of texel (x, y).
  std::uint32_t pixel(int x, int y) const { return pixel_in(blocks(), blocks_across_, x, y); }
  // The same from the blocks held in locals, for inner loops.
  const std::uint32_t* blocks() const { return pixels_.data() + start_; }
  std::size_t blocks_across() const { return blocks_across_; }
  static std::uint32_t pixel_in(const std::uint32_t* blocks, std::size_t across, int x, int y) {
    const std::size_t block = static_cast<std::size_t>(y >> 2) * across + static_cast<std::size_t>(x >> 2);
    return blocks[block * 16 + static_cast<std::size_t>((y & 3) * 4 + (x & 3))];
  }

 private:
  std::shared_ptr<const levels::PremultipliedTexture> texels_;
  std::size_t blocks_across_ = 0;
  std::size_t start_ = 0;  // first pixel on a cache-line boundary
  std::vector<std::uint32_t> pixels_;
};

// The straight-alpha pixel a premultiplied sample becomes: each colour
// channel divided by alpha and truncated, alpha rounded; transparent black
// at alpha 1e-8 and below.
std::uint32_t straight_pixel(float red, float green, float blue, float alpha);

// A screen-sized colour buffer (straight ARGB, readable as an image with
// per-pixel alpha) and its inverse-depth buffer (1 / metres, 0 = empty).
// `written` grows over every pixel the rasteriser may have touched, and each
// row keeps the run of columns it touched, so clearing, blending and apron
// hiding visit only those.
struct GroundAlphaTarget {
  platform::Surface colour;
  platform::Grid<float> depth;
  ClipBox written;
  std::vector<int> row_left, row_right;  // [left, right) per row; empty when left ≥ right

  // Reallocates when the size changes (then all clear).
  void resize(int width, int height);
  // Zeroes what was written since the last clear.
  void clear();
  // The same for rows [top, bottom) alone, leaving `written` as it is: a
  // band of rows is cleared while another thread clears the rest.
  void clear_rows(int top, int bottom);
  // Blends the written colour pixels over the opaque `screen`.
  void blend_over(platform::Surface& screen) const;
  // The same for rows [top, bottom).
  void blend_rows(platform::Surface& screen, int top, int bottom) const;
  // The box of the rows' runs: every run starts and ends on a pixel the
  // rasteriser gave a depth, so this is the box of the depth drawn.
  std::optional<platform::Rect> run_bounds() const;
  int width() const { return depth.width; }
  int height() const { return depth.height; }
};

// Rasterises the triangles `faces` of `vertices` (x, y, z, u, v) with
// `texture` into `target`, inside `clip`. Nearer geometry wins; at equal
// inverse depth the first drawn keeps the pixel. With `nearest` false the
// texture is sampled bilinearly. With `hidden_behind`, pixels whose depth
// there is as near or nearer (and present) keep their depth but are written
// transparent without sampling: what hide_apron_behind_terrain would clear
// anyway costs no texture work. Each row is filled the same whatever the
// clip's top and bottom, so bands of rows may be drawn apart, on several
// threads, each growing its own `written` box (the target's when null).
void render_ground_alpha(std::span<const levels::GroundVertex> vertices, std::span<const std::array<int, 3>> faces,
                         const GroundTexture& texture, GroundAlphaTarget& target, const GroundView& view,
                         const ClipBox& clip, bool nearest, const platform::Grid<float>* hidden_behind = nullptr,
                         ClipBox* written = nullptr);

// Clears the alpha of every apron pixel inside `box` whose terrain is as
// near as the apron or nearer (and present).
void hide_apron_behind_terrain(platform::Surface& apron_colour, const platform::Grid<float>& apron_depth,
                               const platform::Grid<float>& terrain_depth, const ClipBox& box);
// The same over the pixels the apron pass wrote.
void hide_apron_behind_terrain(GroundAlphaTarget& apron, const platform::Grid<float>& terrain_depth);

// Runs both kernels once on tiny buffers. Made on the start-up worker while
// the loading picture shows; with native code it only pages the kernels in,
// but it is the first use wherever a later kernel needs preparing.
void warm_up_gameplay_craters();

// Sets the six crater-mesh switches for the run and returns the action that
// restores them as they were (unset ones become unset again).
std::function<void()> prepare_gameplay_craters();

}  // namespace rendering
