#pragma once
// The instrument kit the interface pictures are built from: scratched dark
// plates with bevelled edges, brass trim, rivets, amber lamps and glows, and
// our own monoline lettering. Everything is lit from the upper left, like
// the scene.

#include <cstdint>
#include <string_view>

#include "raster/shapes.hpp"
#include "raster/sketch.hpp"

namespace art::kit {

inline const Rgba kPlate = rgb(0.155f, 0.158f, 0.165f);
inline const Rgba kPlateDark = rgb(0.075f, 0.08f, 0.088f);
inline const Rgba kBrass = rgb(0.80f, 0.60f, 0.31f);
inline const Rgba kBrassDark = rgb(0.45f, 0.32f, 0.16f);
inline const Rgba kAmber = rgb(1.0f, 0.68f, 0.26f);
inline const Rgba kCyan = rgb(0.45f, 0.86f, 0.95f);
inline const Rgba kGlass = rgb(0.035f, 0.045f, 0.05f);

// A rectangle with rounded corners, in final pixels.
struct RRect {
  float x0, y0, x1, y1, r = 0;
  RRect inset(float d) const { return {x0 + d, y0 + d, x1 - d, y1 - d, r > d ? r - d : 0.0f}; }
};
// Signed distance, negative inside.
float distance(const RRect& q, Vec2 p);
ShapeRef shape(const RRect& q);

struct Finish {
  Rgba albedo = kPlate;
  float bevel = 4.0f;     // width of the sloped edge
  float relief = 1.0f;    // > 0 raised, < 0 sunken
  float gloss = 0.0f;
  float brushed = 0.08f;  // strength of the horizontal brushing
  float grain = 0.05f;
  float wear = 0.0f;      // lighter worn metal along the edges
  float grime = 0.25f;    // darkening towards the inner edge of the flat
  uint32_t seed = 1;
};
// Colour of a bevelled plate under the common light.
Paint plate(const RRect& q, const Finish& f);
// Paints the plate into the sketch.
void fill_plate(Sketch& s, const RRect& q, const Finish& f, float opacity = 1.0f);
// A brass frame: the band between q and q.inset(width).
void brass_ring(Sketch& s, const RRect& q, float width, uint32_t seed, Rgba metal = kBrass);

// Fine light scratches inside the box (only where something is painted).
void scratches(Sketch& s, Box b, int count, uint32_t seed, float opacity = 0.12f);
void rivet(Sketch& s, Vec2 c, float r, Rgba metal = kBrass);
// A slotted screw head.
void screw(Sketch& s, Vec2 c, float r, float angle);
// Soft light: `strength` of `colour` fading out at radius r (painted over).
void glow(Sketch& s, Vec2 c, float r, Rgba colour, float strength);
// Radial soft light stretched to an ellipse.
void glow(Sketch& s, Vec2 c, float rx, float ry, Rgba colour, float strength);
// An indicator lamp in a small bezel.
void lamp(Sketch& s, Vec2 c, float r, Rgba colour, bool lit);

// Monoline capitals (A-Z, 0-9, '-', '.', '/', blank) on a 4 x 6 grid.
struct Lettering {
  float cap = 20;       // cap height in pixels
  float weight = 0.16f; // stroke width as a share of the cap height
  float tracking = 0.5f;  // extra space between letters, in grid units
};
float text_width(std::string_view text, const Lettering& l);
// The letters as one shape; `at` is the top-left corner of the cap box.
ShapeRef text_shape(std::string_view text, Vec2 at, const Lettering& l);
// Engraved or embossed letters: the shape filled with `paint`, with a dark
// shadow and a light edge on the lit side.
void letters(Sketch& s, std::string_view text, Vec2 at, const Lettering& l, const Paint& paint, bool embossed = true);

// Hash-based uniform number in [a, b).
float jitter(uint32_t seed, int i, float a, float b);

}  // namespace art::kit
