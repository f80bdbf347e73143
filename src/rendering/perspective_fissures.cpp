#include "rendering/perspective_fissures.hpp"

#include "platform/scaled_draw.hpp"
#include "rendering/perspective_camera.hpp"

namespace rendering {

void PerspectiveFissures::prepare(const levels::FissureLayer& layer) {
  for (const levels::FissureItem& item : layer.items)
    if (item.texture && !item.texture->empty()) texture(item.texture);
}

void PerspectiveFissures::draw(platform::Surface& screen, const PerspectiveCamera& camera,
                               const levels::FissureLayer& layer, bool show_danger) {
  if (layer.items.empty()) return;
  target_.resize(screen.width(), screen.height());
  const GroundView view = GroundView::of(camera);
  pass(screen, view, layer, false);
  if (show_danger) pass(screen, view, layer, true);
}

void PerspectiveFissures::pass(platform::Surface& screen, const GroundView& view, const levels::FissureLayer& layer,
                               bool danger) {
  target_.clear();
  const ClipBox clip = ClipBox::of(screen.clip_rect());
  for (const levels::FissureItem& item : layer.items) {
    const auto& texels = danger ? item.danger : item.texture;
    if (!texels || texels->empty()) continue;
    render_ground_alpha(item.geometry.vertices, item.geometry.faces, texture(texels), target_, view, clip, true);
  }
  target_.blend_over(screen);
}

const GroundTexture& PerspectiveFissures::texture(const std::shared_ptr<const levels::PremultipliedTexture>& texels) {
  auto it = textures_.find(texels.get());
  if (it == textures_.end()) it = textures_.emplace(texels.get(), GroundTexture(texels)).first;
  return it->second;
}

}  // namespace rendering
