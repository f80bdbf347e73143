#pragma once
// The fissures' pass of the perspective view: every fissure's ground quad
// through the ground rasteriser into one screen-sized buffer, blended over
// the ground once. With the danger overlay on, a second pass lays the red
// dangerous pixels on top. Fissures are flat and hide nothing.

#include <map>

#include "levels/fissure_hazards.hpp"
#include "platform/surface.hpp"
#include "rendering/ground_alpha.hpp"

namespace rendering {

class PerspectiveFissures {
 public:
  // Works out the layer's textures now, so the first frame does not.
  void prepare(const levels::FissureLayer& layer);
  void draw(platform::Surface& screen, const PerspectiveCamera& camera, const levels::FissureLayer& layer,
            bool show_danger);

 private:
  void pass(platform::Surface& screen, const GroundView& view, const levels::FissureLayer& layer, bool danger);
  const GroundTexture& texture(const std::shared_ptr<const levels::PremultipliedTexture>& texels);

  GroundAlphaTarget target_;
  // Textures of the layer, by their texels (shared between fissures).
  std::map<const levels::PremultipliedTexture*, GroundTexture> textures_;
};

}  // namespace rendering
