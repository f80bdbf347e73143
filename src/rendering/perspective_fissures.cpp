/*
 * Draws the fissures in passes: pictures first, then the danger overlay if it is wanted. begin()
 * sizes the shared buffer and caches the textures. It must run before draw_rows(), which is const
 * and can only look textures up. draw() does both steps for the whole screen.
 */
#include "rendering/perspective_fissures.hpp"

#include "platform/scaled_draw.hpp"
#include "rendering/perspective_camera.hpp"

namespace rendering {

void PerspectiveFissures::prepare(const levels::FissureLayer& layer) {
  for (const levels::FissureItem& item : layer.items)
    for (const auto* texels : {&item.texture, &item.danger})
      if (*texels && !(*texels)->empty()) texture(*texels);
}

void PerspectiveFissures::draw(platform::Surface& screen, const PerspectiveCamera& camera,
                               const levels::FissureLayer& layer, bool show_danger) {
  if (layer.items.empty()) return;
  begin(screen, layer);
  // Starts the box afresh, so it covers this frame's drawing alone.
  target_.written = {};
  draw_rows(screen, GroundView::of(camera), layer, show_danger, 0, screen.height(), target_.written);
}

void PerspectiveFissures::begin(const platform::Surface& screen, const levels::FissureLayer& layer) {
  if (layer.items.empty()) return;
  target_.resize(screen.width(), screen.height());
  prepare(layer);  // finds them all after the first frame
}

void PerspectiveFissures::draw_rows(platform::Surface& screen, const GroundView& view,
                                    const levels::FissureLayer& layer, bool show_danger, int top, int bottom,
                                    ClipBox& written) const {
  if (layer.items.empty()) return;
  // Both passes use the same buffer rows, and each clears them first, so the pictures must be
  // blended onto the screen before the overlay is rendered.
  pass(screen, view, layer, false, top, bottom, written);
  if (show_danger) pass(screen, view, layer, true, top, bottom, written);
}

void PerspectiveFissures::pass(platform::Surface& screen, const GroundView& view, const levels::FissureLayer& layer,
                               bool danger, int top, int bottom, ClipBox& written) const {
  target_.clear_rows(top, bottom);
  // Limits drawing to the band: rows 240 to 480 give a clip 240 high.
  const ClipBox clip = ClipBox::of(platform::intersect(screen.clip_rect(), {0, top, screen.width(), bottom - top}));
  for (const levels::FissureItem& item : layer.items) {
    const auto& texels = danger ? item.danger : item.texture;
    if (!texels || texels->empty()) continue;
    render_ground_alpha(item.geometry.vertices, item.geometry.faces, textures_.at(texels.get()), target_, view, clip,
                        true, nullptr, &written);
  }
  target_.blend_rows(screen, top, bottom);
}

// Keyed by address, so fissures sharing texels share one entry. References into a std::map stay
// valid as more entries are added.
const GroundTexture& PerspectiveFissures::texture(const std::shared_ptr<const levels::PremultipliedTexture>& texels) {
  auto it = textures_.find(texels.get());
  if (it == textures_.end()) it = textures_.emplace(texels.get(), GroundTexture(texels)).first;
  return it->second;
}

}  // namespace rendering
