#pragma once
// The background of the perspective view: a sky above the horizon, a band
// of mountains standing on it, the ground picture laid out in perspective
// below, and a drawn horizon line whose dark contour decides, column by
// column, where the ground begins.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/geometry.hpp"
#include "platform/image.hpp"
#include "platform/picture.hpp"
#include "platform/surface.hpp"
#include "rendering/perspective_camera.hpp"

namespace rendering {

// Horizontal shift of a picture that moves `parallax` pixels per metre the
// camera moves east, to the left.
double parallax_shift(double camera_x, double origin_x, double parallax);

// Left edges of the copies of a tile `tile_width` wide placed at `x`, from
// round(x) mod w − w in steps of w below `screen_width`.
std::vector<int> tile_positions(double x, int tile_width, int screen_width);

// The sky picture (opaque; "Sky not found: {path}" when missing).
platform::Image load_sky(const std::filesystem::path& path);
// The mountains cropped to their visible pixels; nothing when the file is
// missing (logged); "Mountains are fully transparent: {path}" when empty.
std::optional<platform::Image> load_mountains(const std::filesystem::path& path);
// The horizon line cropped to alpha of at least 8; nothing when missing
// (logged); "Horizon line is fully transparent: {path}" when empty.
std::optional<platform::Image> load_horizon_line(const std::filesystem::path& path);

class StaticHorizon {
 public:
  // Without mountains a ridge in the ground colour stands on the horizon.
  StaticHorizon(std::shared_ptr<const platform::Image> sky, std::shared_ptr<const platform::Image> mountains,
                double origin_x);

  // Sky, mountains and the sky's last row stretched below the horizon.
  // Rows from `covered_from` down are left alone: the ground, drawn next,
  // covers them whole.
  void draw(platform::Surface& screen, double horizon_y, platform::Color ground, Vec2 camera, int covered_from);

 private:
  void prepare(int screen_width, int sky_rows);

  std::shared_ptr<const platform::Image> sky_, mountains_;
  double origin_x_;
  platform::Surface sky_tile_;
  int sky_rows_ = -1;
  platform::Picture mountains_tile_;
  int mountains_screen_width_ = -1;
};

class HorizonLine {
 public:
  HorizonLine(std::shared_ptr<const platform::Image> picture, double origin_x);

  // One ground row per screen column, into `out`.
  void get_boundary(int screen_width, double horizon_y, Vec2 camera, std::vector<int>& out);
  void draw(platform::Surface& screen, double horizon_y, Vec2 camera);

  // Per tile column, the row where the ground begins: the first dark row
  // (alpha ≥ 8, every channel below `threshold`), else the first opaque
  // row; columns without one take their neighbours' values, interpolated.
  static std::vector<int> contour_of(const platform::Image& tile, int threshold);

  int tile_width() const { return tile_width_; }
  int tile_height() const { return tile_height_; }

 private:
  void prepare(int screen_width);
  double left(Vec2 camera) const;
  int top(double horizon_y) const;

  std::shared_ptr<const platform::Image> picture_;
  double origin_x_;
  int screen_width_ = -1, tile_width_ = 0, tile_height_ = 0;
  platform::Picture tile_;
  std::vector<int> contour_;
};

class GroundArtwork {
 public:
  explicit GroundArtwork(std::shared_ptr<const platform::Image> picture);

  // The colour of the far ground (the picture's top rows).
  platform::Color far_ground() const { return far_ground_; }

  // The picture laid once over the world rectangle (`centre`, `size`) and
  // repeated beyond it, drawn one screen row at a time from the boundary
  // (or just below the horizon) down. A boundary must have one row per
  // screen column ("Ground boundary width must equal screen width").
  void draw(platform::Surface& screen, const PerspectiveCamera& camera, Vec2 centre, Vec2 size,
            const std::vector<int>* boundary) const;
  // The same for the clip's rows in [top, bottom) alone; each row is drawn
  // as the whole would draw it.
  void draw_rows(platform::Surface& screen, const PerspectiveCamera& camera, Vec2 centre, Vec2 size,
                 const std::vector<int>* boundary, int top, int bottom) const;

  // Brightness (0..1) of the picture under a world position, averaged with
  // four points `radius` away and weighted by alpha; nothing when no sample
  // fell on the picture.
  std::optional<double> sample_brightness(Vec2 position, Vec2 centre, Vec2 size, double radius) const;
  const platform::Image& picture() const { return *picture_; }

 private:
  std::shared_ptr<const platform::Image> picture_;
  platform::Color far_ground_;
  platform::Surface opaque_;  // the picture over the far-ground colour
};

}  // namespace rendering
