/*
 * Builds a crater's textured terrain mesh and flat apron once, then draws the visible craters each
 * frame into two shared buffers. Vertices come from the terrain, get texture coordinates from the
 * projector, and the finished faces are sorted once. For a frame, begin_frame finds or builds the
 * meshes and lists the visible craters, draw_rows fills and blends one band of rows, and
 * finish_frame joins what the bands wrote. The calls must come in that order, because draw_rows
 * only reads the view and the list that begin_frame sets. Within a band the terrain goes first,
 * since its depth decides which apron pixels are left out.
 */
#include "rendering/crater_meshes.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "platform/scaled_draw.hpp"
#include "rendering/perspective_camera.hpp"

namespace rendering {

namespace {

// Meshes are never coarser than this around the ring.
constexpr int MIN_SEGMENTS = 48;
// Points this close to the painted camera's plane, or behind it, are off the picture.
constexpr double BEHIND_PAINTED_CAMERA = 1e-9;
// The outer ring must lie on the ground within this.
constexpr double GROUND_LEVEL = 1e-8;

bool finite(double v) { return std::isfinite(v); }

// Faces nearest the camera first. The view always looks due north, so depth
// order is south-to-north order whatever the camera's position, and one
// order made once serves every frame: pixels hidden behind the near rim then
// fail the depth test before any texture work.
void nearest_first(GroundMesh& mesh) {
  // y grows south and the camera looks north, so the largest y of the three corners is the face's
  // nearest point.
  const auto south = [&](const std::array<int, 3>& f) {
    return std::max({mesh.vertices[static_cast<std::size_t>(f[0])][1], mesh.vertices[static_cast<std::size_t>(f[1])][1],
                     mesh.vertices[static_cast<std::size_t>(f[2])][1]});
  };
  // Only the faces are reordered, never the vertices they index. Stable sorting keeps faces of
  // equal y in their built order, so the same mesh always comes out the same.
  std::stable_sort(mesh.faces.begin(), mesh.faces.end(),
                   [&](const auto& a, const auto& b) { return south(a) > south(b); });
}

}  // namespace

// ---------------------------------------------------------------- projection

ReferenceTextureProjector::ReferenceTextureProjector(double width, double height, double reference_depth,
                                                     double reference_height, Vec2 anchor, double anchor_height,
                                                     Vec2 uv_scale, Vec2 uv_offset)
    : width_(width),
      height_(height),
      reference_depth_(reference_depth),
      reference_height_(reference_height),
      anchor_(anchor),
      anchor_height_(anchor_height),
      uv_scale_(uv_scale),
      uv_offset_(uv_offset) {
  // Finiteness is tested before the signs because NaN compares false with everything and would
  // pass the "<= 0" tests below.
  for (double v : {width, height, reference_depth, reference_height, anchor.x, anchor.y, anchor_height, uv_scale.x,
                   uv_scale.y, uv_offset.x, uv_offset.y})
    if (!finite(v)) throw std::invalid_argument("Projection values must be finite");
  if (width <= 0 || height <= 0 || reference_depth <= 0 || uv_scale.x <= 0 || uv_scale.y <= 0)
    throw std::invalid_argument("Projection dimensions and UV scale must be positive");
}

// The picture's width in metres follows from the crater: radius 4 and a width factor of 2.5 give 2
// * 4 * 2.5 = 20 m. A 400 by 200 picture then stands 10 m high at height_scale 1. object_scale
// multiplies the viewpoint's distances and the anchor height, but not this width or height.
ReferenceTextureProjector ReferenceTextureProjector::for_crater(const CraterVisual& visual) {
  const TextureStyle& style = visual.screen_style;
  const platform::Image& picture = *visual.image;
  const double width = 2 * visual.radius * visual.artwork_width_factor;
  // A picture of zero width gets aspect 0 instead of a division by zero; the resulting height of 0
  // is then refused by the constructor.
  const double aspect = picture.width() > 0 ? double(picture.height()) / picture.width() : 0.0;
  const double scale = visual.object_scale;
  return ReferenceTextureProjector(width, width * aspect * style.height_scale, style.reference_depth * scale,
                                   style.reference_height * scale, style.anchor, style.anchor_height * scale);
}

// Perspective by similar triangles: an offset at the crater centre's depth keeps its size, and a
// nearer one grows by reference depth over depth. With a reference depth of 20, a width of 10 and
// x = 2, the point lies 0.2 right of the anchor at y = 0, and 0.4 at y = 10, where the depth has
// halved.
Vec2 ReferenceTextureProjector::uv(double x, double y, double z) const {
  const double depth = reference_depth_ - y;
  if (depth <= BEHIND_PAINTED_CAMERA) return {-1, -1};
  const double u = anchor_.x + x * reference_depth_ / (depth * width_);
  // Subtracting the anchor's own projected height makes the point at the crater centre with z =
  // anchor_height_ land exactly on anchor_.y. A larger z gives a smaller v, higher up in the
  // picture.
  const double v =
      anchor_.y + (reference_depth_ * (reference_height_ - z) / depth - (reference_height_ - anchor_height_)) / height_;
  // The scale works about the anchor, which therefore moves only by the offset: with anchor 0.5,
  // scale 2 and no offset, u = 0.6 becomes 0.7.
  return {anchor_.x + (u - anchor_.x) * uv_scale_.x + uv_offset_.x,
          anchor_.y + (v - anchor_.y) * uv_scale_.y + uv_offset_.y};
}

// ---------------------------------------------------------------- apron

GroundMesh build_apron(const std::vector<levels::GroundVertex>& packed, int segments, double factor, Vec2 outer_centre,
                       Vec2 crater_centre, const ReferenceTextureProjector& projector) {
  if (!finite(factor) || factor < 1) throw std::invalid_argument("Apron factor must be finite and at least 1");
  const int n = std::max(MIN_SEGMENTS, segments);
  if (n < 3 || packed.size() < static_cast<std::size_t>(n))
    throw std::invalid_argument("Expected packed vertices ending in the physical outer ring");
  GroundMesh apron;
  // At factor 1 the new ring would coincide with the old one and every triangle would have no
  // area, so the mesh stays empty and draw_apron returns at once.
  if (factor == 1) return apron;
  apron.vertices.reserve(2 * static_cast<std::size_t>(n));
  // The ring is found by position alone, so the packed vertices must still be in the order the
  // terrain mesh gave them: of 500 vertices with n = 48, the ring starts at index 452.
  const std::size_t first = packed.size() - static_cast<std::size_t>(n);
  for (std::size_t i = first; i < packed.size(); ++i) {
    levels::GroundVertex p = packed[i];
    for (double v : p)
      if (!finite(v)) throw std::invalid_argument("Physical outer ring must be finite and at ground level");
    // Rounding noise is tolerated and then flattened: a height of 5e-9 passes and becomes exactly
    // 0, while 2e-8 throws.
    if (std::abs(p[2]) > GROUND_LEVEL) throw std::invalid_argument("Physical outer ring must be finite and at ground level");
    p[2] = 0;
    apron.vertices.push_back(p);
  }
  for (int i = 0; i < n; ++i) {
    const auto& p = apron.vertices[static_cast<std::size_t>(i)];
    // Each ring point moves away from the ellipse's own centre: with the centre at x = 10, a point
    // at 14 and factor 1.5 land at 16.
    const double x = outer_centre.x + (p[0] - outer_centre.x) * factor;
    const double y = outer_centre.y + (p[1] - outer_centre.y) * factor;
    // The projector expects offsets from the crater centre, which may differ from the ellipse's
    // centre used for scaling. The inner ring keeps the coordinates it was packed with, so picture
    // and terrain meet without a seam.
    const Vec2 uv = projector.uv(x - crater_centre.x, y - crater_centre.y, 0.0);
    apron.vertices.push_back({x, y, 0.0, uv.x, uv.y});
  }
  apron.faces.reserve(2 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Inner points are 0 to n - 1 and outer ones n to 2n - 1. The modulo closes the ring: with n =
    // 48, the last quad has i = 47 and j = 0 and uses points 47, 95, 48 and 0.
    const int j = (i + 1) % n;
    apron.faces.push_back({i, n + i, n + j});
    apron.faces.push_back({i, n + j, j});
  }
  std::ostringstream line;
  line << "[APRON] factor=" << factor << ", extra triangles=" << apron.faces.size() << "; physical mesh unchanged";
  std::cout << line.str() << std::endl;
  return apron;
}

// ---------------------------------------------------------------- visibility

bool crater_may_be_visible(const CraterVisual& visual, const PerspectiveCamera& camera, const ClipBox& clip,
                           double apron_factor) {
  const levels::Ellipse& outer = visual.terrain.outer();
  const double grow = std::max(1.0, apron_factor);
  const double cx = visual.position.x + outer.dx(), cy = visual.position.y + outer.dy();
  const double rx = outer.rx() * grow, ry = outer.ry() * grow;
  // Depth is measured northward from the camera, so the southern edge is nearest: camera y 20,
  // centre 10 and ry 3 give depths from 7 to 13.
  double near = camera.position.y - (cy + ry);
  const double far = camera.position.y - (cy - ry);
  if (far < camera.near_distance) return false;
  // A camera above or beside the crater can have the southern edge behind it; clamping to the near
  // plane keeps a negative or zero depth out of the divisions below.
  near = std::max(near, camera.near_distance);
  // Ground level is always included, because the apron lies there whatever the bowl and rim
  // heights are.
  const double low = std::min(0.0, -visual.terrain.bowl_depth()), high = std::max(0.0, visual.terrain.rim_height());
  const double half = camera.screen_width / 2.0, f = camera.focal_length;
  bool all_left = true, all_right = true, all_above = true, all_below = true;
  // For a fixed depth the screen position is linear in x or z, and for a fixed x or z it is linear
  // in 1/depth. The extremes therefore fall on the corners tested here, and a crater is rejected
  // only if all of them lie beyond the same side.
  for (double depth : {near, far}) {
    for (double x : {cx - rx, cx + rx}) {
      const double sx = half + f * (x - camera.position.x) / depth;
      all_left = all_left && sx < clip.left - 1;
      all_right = all_right && sx > clip.right + 1;
    }
    for (double z : {low, high}) {
      const double sy = camera.horizon_y + f * (camera.height - z) / depth;
      all_above = all_above && sy < clip.top - 1;
      all_below = all_below && sy > clip.bottom + 1;
    }
  }
  return !(all_left || all_right || all_above || all_below);
}

// ---------------------------------------------------------------- meshes

CraterMesh make_crater_mesh(const CraterVisual& visual, int segments, int radial_steps, double apron_factor,
                            std::shared_ptr<const GroundTexture> texture) {
  // The same clamp as in build_apron, which takes the last n vertices as the outer ring; both must
  // agree on n.
  const int n = std::max(MIN_SEGMENTS, segments);
  const levels::TerrainMesh mesh = visual.terrain.mesh(visual.position, n, radial_steps);
  const ReferenceTextureProjector projector = ReferenceTextureProjector::for_crater(visual);
  CraterMesh out;
  out.terrain.vertices.reserve(mesh.vertices.size());
  for (const levels::Vec3& p : mesh.vertices) {
    const Vec2 uv = projector.uv(p.x - visual.position.x, p.y - visual.position.y, p.z);
    out.terrain.vertices.push_back({p.x, p.y, p.z, uv.x, uv.y});
  }
  out.terrain.faces = mesh.triangles;
  out.texture = texture ? std::move(texture)
                        : std::make_shared<const GroundTexture>(std::make_shared<const levels::PremultipliedTexture>(
                              levels::premultiplied_texture(*visual.image)));
  const Vec2 outer_centre{visual.position.x + visual.terrain.outer().dx(), visual.position.y + visual.terrain.outer().dy()};
  out.apron = build_apron(out.terrain.vertices, n, apron_factor, outer_centre, visual.position, projector);
  // Sorting waits until the apron is built, and both meshes need their own order because they are
  // drawn in separate passes.
  nearest_first(out.terrain);
  nearest_first(out.apron);
  return out;
}

CraterMeshes::CraterMeshes(const LevelVisuals& visuals, int segments, int radial_steps, double apron_factor)
    : segments_(segments), radial_steps_(radial_steps), apron_factor_(apron_factor) {
  std::map<const platform::Image*, std::shared_ptr<const GroundTexture>> textures;
  for (const auto& [object, visual] : visuals.craters()) {
    // The first crater with a given picture finds null here and has its texture built; storing
    // that texture back through the reference hands it to later craters with the same image
    // pointer.
    auto& texture = textures[visual->image.get()];
    auto mesh = std::make_shared<const CraterMesh>(make_crater_mesh(*visual, segments, radial_steps, apron_factor, texture));
    texture = mesh->texture;
    meshes_.emplace(visual.get(), std::move(mesh));
  }
}

std::shared_ptr<const CraterMesh> CraterMeshes::find(const CraterVisual* visual, int segments, int radial_steps,
                                                     double apron_factor) const {
  // The values are compared exactly as the constructor received them, before any clamping: a set
  // built with 32 segments is not found by asking for 48. A caller that gets null has to build the
  // mesh itself.
  if (segments != segments_ || radial_steps != radial_steps_ || apron_factor != apron_factor_) return nullptr;
  const auto it = meshes_.find(visual);
  return it == meshes_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- one crater

DecorativeApronCraterRenderer::DecorativeApronCraterRenderer(std::shared_ptr<const CraterVisual> visual,
                                                             std::shared_ptr<const CraterMesh> mesh)
    : visual_(std::move(visual)), mesh_(std::move(mesh)) {}

void DecorativeApronCraterRenderer::draw_terrain(GroundAlphaTarget& target, const GroundView& view,
                                                 const ClipBox& clip, ClipBox* written) const {
  render_ground_alpha(mesh_->terrain.vertices, mesh_->terrain.faces, *mesh_->texture, target, view, clip, true, nullptr,
                      written);
}

void DecorativeApronCraterRenderer::draw_apron(GroundAlphaTarget& target, const GroundView& view, const ClipBox& clip,
                                               const platform::Grid<float>* terrain, ClipBox* written) const {
  if (mesh_->apron.faces.empty()) return;
  render_ground_alpha(mesh_->apron.vertices, mesh_->apron.faces, *mesh_->texture, target, view, clip, true, terrain,
                      written);
}

// ---------------------------------------------------------------- all craters

MultiCraterRenderer::MultiCraterRenderer(int segments, int radial_steps, double apron_factor)
    : segments_(std::max(MIN_SEGMENTS, segments)), radial_steps_(std::max(3, radial_steps)), apron_factor_(apron_factor) {
  if (!finite(apron_factor) || apron_factor < 1) throw std::invalid_argument("Apron factor must be finite and at least 1");
}

void MultiCraterRenderer::draw(platform::Surface& screen, const PerspectiveCamera& camera,
                               const std::vector<LevelVisuals::Pair>& craters) {
  begin_frame(screen, camera, craters, 1);
  draw_rows(screen, 0, 0, screen.height());
  finish_frame();
}

void MultiCraterRenderer::begin_frame(const platform::Surface& screen, const PerspectiveCamera& camera,
                                      const std::vector<LevelVisuals::Pair>& craters, int bands) {
  if (screen.width() != camera.screen_width || screen.height() != camera.screen_height)
    throw std::invalid_argument("Gameplay crater renderer needs a screen-sized target");
  terrain_.resize(screen.width(), screen.height());
  apron_.resize(screen.width(), screen.height());
  terrain_written_.assign(static_cast<std::size_t>(std::max(1, bands)), ClipBox{});
  apron_written_.assign(static_cast<std::size_t>(std::max(1, bands)), ClipBox{});
  ++frame_;

  // Per-crater data of craters no longer passed in is forgotten.
  for (const auto& [object, visual] : craters) {
    auto it = per_crater_.find(visual.get());
    if (it == per_crater_.end()) {
      // Meshes are looked up or built for every crater passed in, visible or not, so one that
      // comes into view later in the level needs no building then.
      auto mesh = prepared_ ? prepared_->find(visual.get(), segments_, radial_steps_, apron_factor_) : nullptr;
      if (!mesh) mesh = std::make_shared<const CraterMesh>(make_crater_mesh(*visual, segments_, radial_steps_, apron_factor_));
      it = per_crater_.emplace(visual.get(), Entry{DecorativeApronCraterRenderer(visual, std::move(mesh)), frame_}).first;
    }
    it->second.seen = frame_;
  }
  // Entries not stamped with this frame's number go. The list of visible craters is filled
  // afterwards with pointers into the map, which stay valid because map nodes do not move.
  std::erase_if(per_crater_, [&](const auto& item) { return item.second.seen != frame_; });

  const ClipBox clip = ClipBox::of(screen.clip_rect());
  view_ = GroundView::of(camera);
  visible_.clear();
  for (const auto& [object, visual] : craters)
    if (crater_may_be_visible(*visual, camera, clip, apron_factor_)) visible_.push_back(&per_crater_.at(visual.get()).renderer);
  drawn_ = static_cast<int>(visible_.size());
}

// Bands may run side by side because each clears, draws and blends only its own rows and grows
// only its own box, so their row ranges must not overlap. Clearing comes before the early return;
// otherwise the last frame's depth would remain when no crater is visible.
void MultiCraterRenderer::draw_rows(platform::Surface& screen, int band, int top, int bottom) {
  terrain_.clear_rows(top, bottom);
  apron_.clear_rows(top, bottom);
  if (visible_.empty()) return;
  const ClipBox clip = ClipBox::of(platform::intersect(screen.clip_rect(), {0, top, screen.width(), bottom - top}));
  ClipBox& terrain_written = terrain_written_.at(static_cast<std::size_t>(band));
  for (const auto* crater : visible_) crater->draw_terrain(terrain_, view_, clip, &terrain_written);
  terrain_.blend_rows(screen, top, bottom);

  if (apron_factor_ <= 1) return;
  // Apron pixels behind the terrain are hidden as they are drawn, which is
  // what hide_apron_behind_terrain would do afterwards, without sampling them.
  ClipBox& apron_written = apron_written_.at(static_cast<std::size_t>(band));
  // A second loop, because the terrain of every crater must be in the depth buffer before any
  // apron is tested against it.
  for (const auto* crater : visible_) crater->draw_apron(apron_, view_, clip, &terrain_.depth, &apron_written);
  apron_.blend_rows(screen, top, bottom);
}

void MultiCraterRenderer::finish_frame() {
  // The boxes are emptied first because adding only enlarges them. depth_written() describes the
  // whole frame only after this join.
  terrain_.written = {};
  apron_.written = {};
  for (const ClipBox& box : terrain_written_) terrain_.written.add(box);
  for (const ClipBox& box : apron_written_) apron_.written.add(box);
}

}  // namespace rendering
