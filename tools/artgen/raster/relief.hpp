#pragma once
// Height fields in world metres and their picture in the game's angled view.
// The angled view is an orthographic look from about 58 degrees: a world
// point (x, y, z) lands at (x * ppm, y * ppm * k - z * ppm * c) with
// k = 0.85 and c = sqrt(1 - k^2). Painting terrain this way keeps rims,
// bowls and mounds in the same geometry the game uses for heights.

#include <functional>
#include <vector>

#include "raster/canvas.hpp"

namespace art {

struct AngledView {
  float ppm = 40.0f;  // pixels per metre across
  float k = 0.85f;    // depth foreshortening
  float c() const;    // height foreshortening, sqrt(1 - k^2)
};

class Relief {
 public:
  // Covers [x0, x0 + nx * cell) x [y0, y0 + ny * cell) in metres.
  Relief(float x0, float y0, float cell, int nx, int ny);

  float x0() const { return x0_; }
  float y0() const { return y0_; }
  float cell() const { return cell_; }
  int nx() const { return nx_; }
  int ny() const { return ny_; }
  Vec2 point(int i, int j) const { return {x0_ + (i + 0.5f) * cell_, y0_ + (j + 0.5f) * cell_}; }

  float& z(int i, int j) { return z_[idx(i, j)]; }
  float z(int i, int j) const { return z_[idx(clampi(i, nx_), clampi(j, ny_))]; }
  Rgba& colour(int i, int j) { return col_[idx(i, j)]; }

  void fill_heights(const std::function<float(Vec2)>& height);
  float height_at(float x, float y) const;
  Rgba colour_at(float x, float y) const;
  // Surface normal (x east, y south, z up), heights scaled by `relief`.
  Vec3 normal(int i, int j, float relief = 1.0f) const;
  // 1 where the sun at `light` reaches the cell, 0 in cast shadow, soft between.
  std::vector<float> sun_visibility(Vec3 light, float relief, float max_distance, float softness) const;
  // Hollows darker, crests lighter: (local mean - height), in metres.
  std::vector<float> cavity(float radius_m) const;

  // Paints the relief into `target`, which holds `ss` samples per final pixel;
  // world (0, 0, 0) lands at final pixel `origin`.
  void project(Canvas& target, int ss, Vec2 origin, const AngledView& view) const;
  // The same, box-filtered straight into a final-size picture without
  // holding the supersampled one.
  Canvas project_resolved(int w, int h, int ss, Vec2 origin, const AngledView& view) const;

 private:
  size_t idx(int i, int j) const { return static_cast<size_t>(j) * nx_ + i; }
  static int clampi(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }
  // Fills one column of samples (nearest relief wins), transparent elsewhere.
  void project_column(std::vector<Rgba>& column, float x, int ss, Vec2 origin, const AngledView& view) const;
  float x0_, y0_, cell_;
  int nx_, ny_;
  std::vector<float> z_;
  std::vector<Rgba> col_;
};

}  // namespace art
