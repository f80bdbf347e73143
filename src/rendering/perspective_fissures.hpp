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
  // Works out the layer's textures now, the danger overlay's too, so
  // neither the first frame nor the first F6 does.
  void prepare(const levels::FissureLayer& layer);
  std::size_t prepared_textures() const { return textures_.size(); }
  void draw(platform::Surface& screen, const PerspectiveCamera& camera, const levels::FissureLayer& layer,
            bool show_danger);

  // The same in steps: begin on the drawing thread, then rows [top, bottom)
  // on any thread, each band growing its own `written` box.
  void begin(const platform::Surface& screen, const levels::FissureLayer& layer);
  void draw_rows(platform::Surface& screen, const GroundView& view, const levels::FissureLayer& layer, bool show_danger,
                 int top, int bottom, ClipBox& written) const;

 private:
  void pass(platform::Surface& screen, const GroundView& view, const levels::FissureLayer& layer, bool danger,
            int top, int bottom, ClipBox& written) const;
  const GroundTexture& texture(const std::shared_ptr<const levels::PremultipliedTexture>& texels);

  mutable GroundAlphaTarget target_;  // rows of it are drawn by the band that owns them
  // Textures of the layer, by their texels (shared between fissures).
  std::map<const levels::PremultipliedTexture*, GroundTexture> textures_;
};

}  // namespace rendering
