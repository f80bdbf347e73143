// Inside the suit on the long walk home: slow breathing close to the ear,
// the fabric of the suit creasing with every bounding step, and the hiss of
// the air supply under it all. Fifteen breaths of four seconds make the loop.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "pieces.hpp"
#include "synth/instruments.hpp"
#include "synth/suit.hpp"

namespace musicgen {

namespace {

constexpr int kBreaths = 15;
constexpr double kBreathCycle = 4.0;
constexpr double kStep = 1.25;

}  // namespace

LoopBuffer suit_rustle() {
  const double loop_s = kBreaths * kBreathCycle;
  const auto frames = static_cast<std::size_t>(std::llround(loop_s * kRate));
  Rng rng(0x73756974);

  LoopBuffer breaths(frames);
  for (int b = 0; b < kBreaths; ++b) {
    double t = b * kBreathCycle + rng.range(-0.1, 0.1);
    double in_len = rng.range(1.3, 1.6);
    double depth = rng.range(0.85, 1.05);
    // Drawn in through the nose: narrower and higher.
    breath(breaths, t, in_len, 0.35 * in_len, 0.15 * in_len, {{1500.0, 1.3, 1.0}, {4200.0, 1.0, 0.35}}, 1.25,
           6500.0, 0.7 * depth, rng);
    // Let out through the mouth: vowel-like bands, falling as the lungs empty.
    double out_start = t + in_len + rng.range(0.15, 0.3);
    double out_len = rng.range(1.7, 2.0);
    breath(breaths, out_start, out_len, 0.18 * out_len, 0.12 * out_len,
           {{550.0, 2.5, 1.0}, {1300.0, 3.0, 0.6}, {2600.0, 2.0, 0.25}}, 0.88, 4000.0, depth, rng);
  }
  breaths.set_rms(-20.0);
  // The visor is a few centimetres away: a tiny, bright box.
  Reverb helmet(0.3, 0.12, 7000.0, 0.002);
  LoopBuffer visor = breaths;
  process_loop(visor, helmet);
  visor.set_rms(-27.0);

  LoopBuffer fabric(frames);
  const int steps = static_cast<int>(std::lround(loop_s / kStep));
  for (int k = 0; k < steps; ++k) {
    double t = k * kStep + rng.range(-0.08, 0.08);
    double side = (k % 2 == 0) ? -0.35 : 0.35;  // left arm, right arm
    double strength = (k % 4 == 3) ? rng.range(0.3, 0.5) : rng.range(0.6, 1.0);
    swish(fabric, t - 0.05, rng.range(0.22, 0.32), 0.5 * strength, side, rng);
    int count = 4 + static_cast<int>(rng.uniform() * 7.0);
    for (int g = 0; g < count; ++g) {
      double u = rng.uniform();
      grain(fabric, t + 0.35 * u * u, strength * rng.range(0.3, 1.0), side + rng.range(-0.3, 0.3), rng);
    }
  }
  fabric.set_rms(-25.0);

  LoopBuffer vent(frames);
  wind(vent, 450.0, 0.5, 1.0, 3, rng);
  wind(vent, 3200.0, 0.7, 0.35, 5, rng);
  vent.set_rms(-37.0);

  LoopBuffer master = std::move(breaths);
  for (const LoopBuffer* b : {&visor, &fabric, &vent}) master.mix(*b, 1.0);
  HighPass rumble(60.0);
  process_loop(master, rumble);
  return master;
}

}  // namespace musicgen
