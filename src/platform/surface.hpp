#pragma once
// Owning wrapper of a 32-bit ARGB surface, and the few primitives the game
// draws directly.

#include <cstdint>
#include <memory>

struct SDL_Surface;

namespace platform {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Vec2f {
  double x = 0, y = 0;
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
  void fill_rect(const Rect& rect, Color color);           // replaces pixels, clipped
  void blend_rect(const Rect& rect, Color color);          // alpha-blends, clipped
  // Circles and ellipses are blended and clipped to the clip rectangle.
  void fill_circle(double cx, double cy, double radius, Color color);  // blended, anti-aliased edge
  void circle_outline(double cx, double cy, double radius, double thickness, Color color);
  void fill_ellipse(double cx, double cy, double rx, double ry, Color color);
  // Copies with SDL's blending; `dest` may lie partly outside.
  void blit(const Surface& source, int x, int y);
  // Copies the part `from` of `source` with its top-left at (x, y).
  void blit(const Surface& source, const Rect& from, int x, int y);

  int sdl_pitch() const;
  // The clip rectangle cut to the surface.
  Rect clip_rect() const;
  // A filled ellipse with an outline of `thickness` pixels, each colour with
  // its own alpha, composed first and blended once over the surface.
  void blend_ellipse_ring(Vec2f centre, double rx, double ry, double thickness, Color fill, Color outline);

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

}  // namespace platform
