/*
 * Produces repeatable pseudo-random numbers and smooth 2D noise from integer hashes. The noise
 * functions hash the lattice points around a position together with the seed and blend the four
 * results, so equal arguments give equal values and no table has to be prepared. Plain and
 * periodic gradient noise share one core and differ in how lattice points are hashed. The layered
 * variants sum octaves and divide by the total amplitude.
 */
#include "raster/noise.hpp"

#include <cmath>

namespace art {

// Each step is reversible, so different inputs never collide; zero maps to zero.
uint32_t hash32(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

uint32_t hash2(int x, int y, uint32_t seed) {
  return hash32(static_cast<uint32_t>(x) * 0x8da6b343U ^ hash32(static_cast<uint32_t>(y) * 0xd8163841U ^ seed));
}

uint32_t hash3(int x, int y, int z, uint32_t seed) { return hash2(x, y, hash32(static_cast<uint32_t>(z) * 0xcb1ab31fU ^ seed)); }

uint64_t Rng::next() {
  // The state just advances by a fixed odd step and the mixing touches a copy, so a given state
  // replays the same sequence.
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

// Slope and curvature are zero at 0 and 1, which hides the cell borders.
inline float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

inline int wrap(int v, int p) {
  // The remainder of a negative number is negative in C++, so -1 with period 4 must be moved to 3.
  int m = v % p;
  return m < 0 ? m + p : m;
}

// Gradient at a lattice point: one of 16 evenly spaced directions.
inline float grad(uint32_t h, float dx, float dy) {
  static const float dirs[16][2] = {
      {1.0f, 0.0f},        {0.9239f, 0.3827f},  {0.7071f, 0.7071f},  {0.3827f, 0.9239f},
      {0.0f, 1.0f},        {-0.3827f, 0.9239f}, {-0.7071f, 0.7071f}, {-0.9239f, 0.3827f},
      {-1.0f, 0.0f},       {-0.9239f, -0.3827f}, {-0.7071f, -0.7071f}, {-0.3827f, -0.9239f},
      {0.0f, -1.0f},       {0.3827f, -0.9239f}, {0.7071f, -0.7071f}, {0.9239f, -0.3827f}};
  const float* d = dirs[h & 15];
  return d[0] * dx + d[1] * dy;
}

template <class Lattice>
float gradient_core(float x, float y, Lattice lattice) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float dx = x - fx, dy = y - fy;
  float n00 = grad(lattice(ix, iy), dx, dy);
  float n10 = grad(lattice(ix + 1, iy), dx - 1, dy);
  float n01 = grad(lattice(ix, iy + 1), dx, dy - 1);
  float n11 = grad(lattice(ix + 1, iy + 1), dx - 1, dy - 1);
  float u = fade(dx), v = fade(dy);
  float a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
  // Unit gradients peak near 0.707 in the middle of a cell; the factor stretches the range to
  // about -1..1.
  return (a + (b - a) * v) * 1.41f;
}

}  // namespace

float value_noise(float x, float y, uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float u = fade(x - fx), v = fade(y - fy);
  float a = unit(hash2(ix, iy, seed)), b = unit(hash2(ix + 1, iy, seed));
  float c = unit(hash2(ix, iy + 1, seed)), d = unit(hash2(ix + 1, iy + 1, seed));
  float top = a + (b - a) * u, bot = c + (d - c) * u;
  return top + (bot - top) * v;
}

float gradient_noise(float x, float y, uint32_t seed) {
  return gradient_core(x, y, [seed](int i, int j) { return hash2(i, j, seed); });
}

float periodic_noise(float x, float y, int px, int py, uint32_t seed) {
  // Wrapping the lattice indices makes the pattern repeat every px by py units; both periods must
  // be positive.
  return gradient_core(x, y, [=](int i, int j) { return hash2(wrap(i, px), wrap(j, py), seed); });
}

float fbm(float x, float y, int octaves, uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * gradient_noise(x, y, seed + 1013u * o);
    norm += amp;
    amp *= gain;
    // Rotate a little between octaves so lattice rows do not line up.
    float nx = 1.6f * x + 1.2f * y + 17.3f, ny = -1.2f * x + 1.6f * y + 9.1f;
    x = nx, y = ny;
  }
  return sum / norm;
}

float periodic_fbm(float x, float y, int px, int py, int octaves, uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * periodic_noise(x, y, px, py, seed + 1013u * o);
    norm += amp;
    amp *= gain;
    // The scale must be exactly 2 with no rotation, and the periods grow along with it: a tile of
    // 4 becomes 8 units at period 8, so the tile still closes.
    x *= 2, y *= 2, px *= 2, py *= 2;
  }
  return sum / norm;
}

float ridged(float x, float y, int octaves, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    // Zero crossings of the noise become crests of height 1; squaring narrows them, so a noise
    // value of 0.5 drops to 0.25.
    float n = 1.0f - std::fabs(gradient_noise(x, y, seed + 7919u * o));
    sum += amp * n * n;
    norm += amp;
    amp *= 0.5f;
    x *= 2.03f, y *= 2.03f;
  }
  return sum / norm;
}

}  // namespace art
