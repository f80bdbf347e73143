/*
 * Supplies the vector, box and interpolation arithmetic that the drawing code builds on. The
 * functions are pure and take their arguments by value. Degenerate input has defined results in
 * several places, such as zero-length vectors in normalize and empty boxes in unite.
 */
#pragma once
// Small vector types shared by the rasteriser and the painters.

#include <algorithm>
#include <cmath>

namespace art {

struct Vec2 {
  float x = 0, y = 0;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
inline float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float length(Vec2 a) { return std::sqrt(dot(a, a)); }
inline Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
// A quarter turn in the same sense as rotate with a positive angle: (1, 0) becomes (0, 1).
inline Vec2 perp(Vec2 a) { return {-a.y, a.x}; }
inline Vec2 normalize(Vec2 a) {
  float l = length(a);
  return l > 1e-12f ? a * (1.0f / l) : Vec2{0, 0};
}
inline Vec2 rotate(Vec2 a, float ang) {
  float c = std::cos(ang), s = std::sin(ang);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalize(Vec3 a) {
  float l = std::sqrt(dot(a, a));
  // Unlike the 2D version, a zero vector becomes +z, so callers still get a unit vector.
  return l > 1e-12f ? a * (1.0f / l) : Vec3{0, 0, 1};
}

// Axis-aligned box, [x0, x1) x [y0, y1).
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};
inline Box unite(Box a, Box b) {
  // An empty box is ignored, so a default Box can start an accumulation without pulling the result
  // towards the origin.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
// Boxes that do not overlap give reversed edges, which empty() reports as empty.
inline Box intersect(Box a, Box b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
inline Box grow(Box a, float d) { return {a.x0 - d, a.y0 - d, a.x1 + d, a.y1 + d}; }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }
// Example: smoothstep(0, 4, 1) has t = 0.25 and returns 0.15625. Passing e0 > e1 gives a falling
// ramp.
inline float smoothstep(float e0, float e1, float v) {
  float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

constexpr float kPi = 3.14159265358979f;

}  // namespace art
