#pragma once
// Walkable craters in the perspective view: each crater's terrain mesh, bowl
// below and rim above the ground, is rasterised every frame with the
// crater's picture wrapped onto it by a reference projection. The picture
// was painted as the crater seen from one viewpoint; projecting every vertex
// into that painted view gives its texture coordinate, so from the moving
// camera the near rim rises and the far wall opens up. A flat "apron" ring
// carries the painted surroundings outward onto the ground; it has no
// height and is removed wherever the crater's own terrain is in front.
//
// The terrain's inverse-depth buffer is what hides objects and the player
// behind rims.

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "core/geometry.hpp"
#include "platform/surface.hpp"
#include "rendering/crater_visuals.hpp"
#include "rendering/ground_alpha.hpp"

namespace rendering {

// Triangles with texture coordinates, (x, y, z, u, v) per vertex.
struct GroundMesh {
  std::vector<levels::GroundVertex> vertices;
  std::vector<std::array<int, 3>> faces;
};

// The painted viewpoint of a crater picture: a camera `reference_depth`
// metres south of the crater centre, `reference_height` metres up, looking
// north; the picture's anchor shows the centre at `anchor_height`. Lengths
// in metres.
class ReferenceTextureProjector {
 public:
  // All values must be finite ("Projection values must be finite"); width,
  // height, reference depth and the texture scales positive ("Projection
  // dimensions and UV scale must be positive").
  ReferenceTextureProjector(double width, double height, double reference_depth, double reference_height, Vec2 anchor,
                            double anchor_height, Vec2 uv_scale = {1, 1}, Vec2 uv_offset = {0, 0});
  // The crater's picture as its style places it.
  static ReferenceTextureProjector for_crater(const CraterVisual& visual);

  // Texture coordinates of a point relative to the crater centre (y grows
  // south, z up); (−1, −1), off the picture, behind the painted camera.
  Vec2 uv(double x, double y, double z) const;

  double width() const { return width_; }
  double height() const { return height_; }

 private:
  double width_, height_, reference_depth_, reference_height_;
  Vec2 anchor_;
  double anchor_height_;
  Vec2 uv_scale_, uv_offset_;
};

// The flat ring around the physical crater, from the packed physical
// vertices whose last max(48, segments) rows are the outer ellipse at ground
// level: that ring scaled by `factor` away from the outer ellipse's centre.
// Logs "[APRON] …" with the triangle count. Empty for a factor of 1.
GroundMesh build_apron(const std::vector<levels::GroundVertex>& packed, int segments, double factor, Vec2 outer_centre,
                       Vec2 crater_centre, const ReferenceTextureProjector& projector);

// Conservative: false only when the crater (its outer ellipse grown by the
// apron factor, from bowl floor to rim top) lies wholly behind the near
// plane or more than a pixel beyond one side of `clip`.
bool crater_may_be_visible(const CraterVisual& visual, const PerspectiveCamera& camera, const ClipBox& clip,
                           double apron_factor);

// Everything one crater draws from, worked out once: the terrain mesh with
// texture coordinates, its picture as a texture and its apron.
struct CraterMesh {
  GroundMesh terrain;
  std::shared_ptr<const GroundTexture> texture;
  GroundMesh apron;
};

// Built with the level renderer's values and shared by every renderer of a
// level; crater pictures used by several craters share one texture.
class CraterMeshes {
 public:
  CraterMeshes(const LevelVisuals& visuals, int segments, int radial_steps, double apron_factor);
  // The prepared mesh of a visual built with these values, or null.
  std::shared_ptr<const CraterMesh> find(const CraterVisual* visual, int segments, int radial_steps,
                                         double apron_factor) const;

 private:
  int segments_, radial_steps_;
  double apron_factor_;
  std::map<const CraterVisual*, std::shared_ptr<const CraterMesh>> meshes_;
};

// Builds a crater's mesh; `texture` is taken when given (a shared picture).
CraterMesh make_crater_mesh(const CraterVisual& visual, int segments, int radial_steps, double apron_factor,
                            std::shared_ptr<const GroundTexture> texture = nullptr);

// One crater's drawing, with nearest-texel sampling.
class DecorativeApronCraterRenderer {
 public:
  DecorativeApronCraterRenderer(std::shared_ptr<const CraterVisual> visual, std::shared_ptr<const CraterMesh> mesh);

  const CraterVisual& visual() const { return *visual_; }
  const CraterMesh& mesh() const { return *mesh_; }
  // `written`, when given, grows instead of the target's own box (a band of rows).
  void draw_terrain(GroundAlphaTarget& target, const GroundView& view, const ClipBox& clip,
                    ClipBox* written = nullptr) const;
  // The apron; its pixels behind `terrain` are left transparent.
  void draw_apron(GroundAlphaTarget& target, const GroundView& view, const ClipBox& clip,
                  const platform::Grid<float>* terrain = nullptr, ClipBox* written = nullptr) const;

 private:
  std::shared_ptr<const CraterVisual> visual_;  // keeps the identity it is filed under alive
  std::shared_ptr<const CraterMesh> mesh_;
};

// All craters of a frame in one shared terrain buffer (nearer terrain of one
// crater hides farther terrain of another) and one shared apron pass.
class MultiCraterRenderer {
 public:
  // Segments at least 48, steps at least 3, apron factor finite and ≥ 1.
  MultiCraterRenderer(int segments, int radial_steps, double apron_factor);

  // Meshes prepared for the level, taken instead of building them here.
  void share(std::shared_ptr<const CraterMeshes> prepared) { prepared_ = std::move(prepared); }

  // Draws the craters over `screen` (which must have the camera's size:
  // "Gameplay crater renderer needs a screen-sized target") and keeps the
  // terrain's inverse depth for the caller.
  void draw(platform::Surface& screen, const PerspectiveCamera& camera, const std::vector<LevelVisuals::Pair>& craters);

  // The same in steps: begin on the drawing thread with the number of
  // bands, draw each band's rows [top, bottom) on any thread, then finish
  // on the drawing thread once every band is done.
  void begin_frame(const platform::Surface& screen, const PerspectiveCamera& camera,
                   const std::vector<LevelVisuals::Pair>& craters, int bands);
  void draw_rows(platform::Surface& screen, int band, int top, int bottom);
  void finish_frame();

  const platform::Grid<float>& depth() const { return terrain_.depth; }
  // The part of depth() this frame may have written.
  const ClipBox& depth_written() const { return terrain_.written; }
  // The box of the terrain depth drawn this frame, read off the rows' runs.
  std::optional<platform::Rect> depth_bounds() const { return terrain_.run_bounds(); }
  int drawn() const { return drawn_; }
  std::size_t cached() const { return per_crater_.size(); }

  int segments() const { return segments_; }
  int radial_steps() const { return radial_steps_; }
  double apron_factor() const { return apron_factor_; }

 private:
  struct Entry {
    DecorativeApronCraterRenderer renderer;
    unsigned long long seen;
  };
  int segments_, radial_steps_;
  double apron_factor_;
  std::shared_ptr<const CraterMeshes> prepared_;
  std::map<const CraterVisual*, Entry> per_crater_;
  unsigned long long frame_ = 0;
  GroundAlphaTarget terrain_, apron_;
  std::vector<const DecorativeApronCraterRenderer*> visible_;  // reused every frame
  GroundView view_;
  // What each band wrote of the terrain and the apron, joined when all are done.
  std::vector<ClipBox> terrain_written_, apron_written_;
  int drawn_ = 0;
};

}  // namespace rendering
