#pragma once
// The look shared by every picture: one sun in the north-west, regolith
// greys with a slight warm or cool cast, and shading helpers for the
// pseudo-3D shapes the painters build from.

#include <cstdint>

#include "raster/mesh.hpp"
#include "raster/noise.hpp"
#include "raster/sketch.hpp"

namespace art::style {

// World light (x east, y south, z up): north-west, about 52 degrees high.
Vec3 sun();
// The same sun for upright pictures (x right, y down, z towards the viewer):
// it comes from the upper left.
Vec3 screen_light();

// Lambert shading with a cool ambient term; `vis` is cast-shadow visibility,
// `ao` ambient occlusion, `gloss` a metallic highlight strength.
Rgba lit(Rgba albedo, Vec3 n, Vec3 light, float vis = 1.0f, float ao = 1.0f, float gloss = 0.0f, float shininess = 24.0f,
         Vec3 viewer = {0, 0, 1});
// Direction to the game's camera in world axes (58 degrees up, from the south).
Vec3 world_viewer();

// Options for painting meshes under the common sun.
RenderOptions mesh_options(int ss = 3);

// Regolith colour: tone 0 dark .. 1 light, warmth -1 cool .. 1 warm.
Rgba regolith(float tone, float warmth = 0.0f);

// Small brightness variation for texture.
Rgba grain(Rgba c, Vec2 p, float amount, uint32_t seed, float scale = 1.0f);

// Paints that shade a flat shape as if it were round.
Paint sphere(Vec2 c, float rx, float ry, Rgba albedo, float gloss = 0.0f, float grain_amount = 0.0f, uint32_t seed = 1);
Paint cylinder(Vec2 a, Vec2 b, float r, Rgba albedo, float gloss = 0.0f, float grain_amount = 0.0f, uint32_t seed = 1);
Paint flat(Vec3 normal, Rgba albedo, float gloss = 0.0f, float grain_amount = 0.0f, uint32_t seed = 1);

// Palette.
inline const Rgba kSuit = rgb(0.93f, 0.93f, 0.91f);
inline const Rgba kSuitShade = rgb(0.70f, 0.72f, 0.76f);
inline const Rgba kVisor = rgb(0.86f, 0.62f, 0.17f);
inline const Rgba kMetal = rgb(0.72f, 0.74f, 0.77f);
inline const Rgba kDarkMetal = rgb(0.36f, 0.37f, 0.40f);
inline const Rgba kFoil = rgb(0.84f, 0.66f, 0.30f);
inline const Rgba kPanel = rgb(0.10f, 0.15f, 0.30f);
inline const Rgba kShadow = rgb(0.06f, 0.065f, 0.08f);
inline const Rgba kLamp = rgb(1.0f, 0.72f, 0.28f);

}  // namespace art::style
