/*
 * Builds, mixes and rescales RGBA values through small functions that return a new colour; sums
 * and products may leave 0..1 until clamp_rgba is applied.
 */
#pragma once
// Colours are straight (non-premultiplied) RGBA floats in 0..1, in the same
// gamma space as the PNGs we write.

#include <cstdint>

#include "raster/geom.hpp"

namespace art {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

inline Rgba rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }
// 0xRRGGBB.
inline Rgba hex(uint32_t v, float a = 1.0f) {
  // 0xFF8000 gives r = 1, g = 128 / 255 (about 0.502) and b = 0.
  return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}
inline Rgba with_alpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }
// Channels are interpolated without weighting by alpha, so mixing towards transparent black also
// darkens the colour.
inline Rgba mix(Rgba a, Rgba b, float t) {
  return {lerpf(a.r, b.r, t), lerpf(a.g, b.g, t), lerpf(a.b, b.b, t), lerpf(a.a, b.a, t)};
}
inline Rgba mix_rgb(Rgba a, Rgba b, float t) {
  return {lerpf(a.r, b.r, t), lerpf(a.g, b.g, t), lerpf(a.b, b.b, t), a.a};
}
inline Rgba scale_rgb(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Rgba add_rgb(Rgba c, float k) { return {c.r + k, c.g + k, c.b + k, c.a}; }
inline Rgba mul_rgb(Rgba c, Rgba m) { return {c.r * m.r, c.g * m.g, c.b * m.b, c.a}; }
inline float luminance(Rgba c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
inline Rgba clamp_rgba(Rgba c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)}; }

}  // namespace art
