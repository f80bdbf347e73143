#pragma once
// Owning wrapper of a 32-bit ARGB surface, and the few primitives the game
// draws directly.

#include <cstdint>
#include <memory>

#include "platform/vec2.hpp"

struct SDL_Surface;

namespace platform {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Surface {
 public:
  Surface() = default;
  Surface(int width, int height);          // ARGB8888, transparent black
  explicit Surface(SDL_Surface* adopted);  // takes ownership
  Surface(Surface&&) noexcept = default;
  Surface& operator=(Surface&&) noexcept = default;

  int width() const;
  int height() const;
  bool valid() const { return surface_ != nullptr; }
  SDL_Surface* sdl() const { return surface_.get(); }

  std::uint32_t* row(int y);
  const std::uint32_t* row(int y) const;
  Color pixel(int x, int y) const;

  void fill(Color color);
  void fill_rect(const Rect& rect, Color color);  // replaces pixels, clipped
  // Round shapes, blended with an anti-aliased edge, inside the clip
  // rectangle like fills and blits.
  void fill_circle(double cx, double cy, double radius, Color color);
  void circle_outline(double cx, double cy, double radius, double thickness, Color color);
  void fill_ellipse(double cx, double cy, double rx, double ry, Color color);
  // Copies with SDL's blending; `dest` may lie partly outside.
  void blit(const Surface& source, int x, int y);
  // The same at an overall opacity (0 … 255) on top of the source's own alpha.
  void blit(const Surface& source, int x, int y, std::uint8_t opacity);
  // Copies the part `from` of `source` with its top-left at (x, y).
  void blit(const Surface& source, const Rect& from, int x, int y);

  int sdl_pitch() const;
  // The clip rectangle cut to the surface (the whole surface when none is
  // set, nothing for an invalid surface).
  Rect clip_rect() const;
  // The part of `rect` inside the clip rectangle: where primitives that blend
  // pixel by pixel may write.
  Rect clipped(const Rect& rect) const;
  // A filled ellipse with an outline of `thickness` pixels, each colour with
  // its own alpha, composed first and blended once over the surface.
  void blend_ellipse_ring(Vec2 centre, double rx, double ry, double thickness, Color fill, Color outline);

  // Copies replace pixels instead of blending (opaque ground tiles).
  void set_opaque_copy();
  // Run-length encoding speeds up repeated blits of static art with alpha.
  void enable_rle();

  static std::uint32_t pack(Color c) {
    return (std::uint32_t(c.a) << 24) | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
  }

 private:
  struct Free {
    void operator()(SDL_Surface* s) const;
  };
  std::unique_ptr<SDL_Surface, Free> surface_;
};

// An independent copy with the same pixels, alpha included (a blit onto a
// clear surface would darken translucent edges).
Surface copy_of(const Surface& picture);

// Straight-alpha "over" of `color`, its alpha scaled by `coverage` (0..1),
// onto the packed pixel `dst`: the one blending rule of every primitive.
std::uint32_t blend_pixel(std::uint32_t dst, Color color, double coverage = 1.0);

// One channel of `src` at opacity `alpha` (0..255) over an opaque `dst`,
// rounded to nearest. Over an opaque pixel blend_pixel gives exactly this;
// the whole-number form serves lookup tables and opaque backgrounds.
inline int blend_channel(int src, int dst, int alpha) { return (src * alpha + dst * (255 - alpha) + 127) / 255; }

}  // namespace platform
