#pragma once
// Our own deterministic randomness: integer hashing, a seeded generator and
// lattice noise. Nothing here depends on the standard library's engines or
// distributions, whose output may differ between library versions.

#include <cstdint>

namespace art {

uint32_t hash32(uint32_t v);
uint32_t hash2(int x, int y, uint32_t seed);
uint32_t hash3(int x, int y, int z, uint32_t seed);
// Uniform in [0, 1) from a hash.
inline float unit(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t next();
  float uniform() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }
  float range(float a, float b) { return a + (b - a) * uniform(); }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // Roughly normal (sum of uniforms).
  float gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0f) * 1.7320508f; }

 private:
  uint64_t s_;
};

// Smooth value noise in [0, 1).
float value_noise(float x, float y, uint32_t seed);
// Gradient noise in about [-1, 1].
float gradient_noise(float x, float y, uint32_t seed);
// Gradient noise that repeats every px lattice cells across and py down.
float periodic_noise(float x, float y, int px, int py, uint32_t seed);
// Fractal sums of gradient noise; result roughly in [-1, 1].
float fbm(float x, float y, int octaves, uint32_t seed, float gain = 0.5f);
float periodic_fbm(float x, float y, int px, int py, int octaves, uint32_t seed, float gain = 0.5f);
// Ridged noise in [0, 1]: sharp crests, for cracks and rock strata.
float ridged(float x, float y, int octaves, uint32_t seed);

}  // namespace art
