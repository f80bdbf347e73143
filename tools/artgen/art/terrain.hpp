#pragma once
// Terrain pictures: a height field is lit by the common sun (with cast
// shadows and ambient occlusion) and then drawn in the game's angled view.
// Craters, hills and rocks are all painted this way, so their geometry
// matches the heights the game gives them.

#include <functional>

#include "art/style.hpp"
#include "raster/relief.hpp"

namespace art {

struct Surface {
  Rgba albedo;  // alpha 0 where the picture should stay transparent
  float gloss = 0.0f;
};

struct TerrainLook {
  float relief = 1.5f;          // exaggerates slopes for shading only
  float shadow_reach = 4.0f;    // metres searched for occluders
  float shadow_softness = 0.04f;
  float cavity_radius = 0.4f;   // metres
  float cavity_strength = 2.5f;
};

using SurfaceFn = std::function<Surface(Vec2 p, float z)>;

// Lights every cell and projects the relief into a w x h picture in which
// the world origin lands at `origin` (final pixels), `ppm` pixels per metre.
Canvas paint_terrain(Relief& relief, const SurfaceFn& surface, const TerrainLook& look, int w, int h, Vec2 origin,
                     float ppm, int ss);

}  // namespace art

namespace art {

// Adds a rounded boulder (a flattened dome) to the relief.
void stamp_boulder(Relief& r, Vec2 c, float radius, float height, uint32_t seed);
// Adds a small bowl crater with a raised rim.
void stamp_craterlet(Relief& r, Vec2 c, float radius, float depth);
// Clears faint pixels hanging more than `keep` pixels below the lowest
// solid (alpha > 127) pixel of each column, and columns without any solid
// pixel, so the picture's foot is exactly its collision front.
void clean_foot(Canvas& c, int keep = 1);

}  // namespace art

namespace art {

// An object standing on the ground (rock, hill, blocking crater): the relief
// is painted on a canvas just large enough, the foot is cleaned so nothing
// faint hangs below it, and the picture is cropped to its visible pixels.
Canvas paint_standing(Relief& relief, const SurfaceFn& surface, const TerrainLook& look, float ppm, int ss);

}  // namespace art
