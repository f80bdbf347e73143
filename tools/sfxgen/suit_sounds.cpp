// The suit: boots on regolith heard through the suit, the breath inside the
// helmet, and the low-oxygen alarm.

#include <cmath>

#include "shapes.hpp"
#include "sounds.hpp"
#include "synth/suit.hpp"

namespace sfxgen {

namespace {

constexpr double kStepSeconds = 0.34;
// Heard through the boot and the suit: the body of the blow, little of the
// crunch, nothing of the air the Moon does not have.
constexpr double kThroughSuitHz = 2600.0;

// Breaths: a calm cycle and the quick one of a wearer short of air. Each
// loop holds a few breaths, slightly different, so it does not tick.
constexpr double kCalmCycle = 3.6;
constexpr int kCalmBreaths = 2;
constexpr double kFastCycle = 1.6;
constexpr int kFastBreaths = 4;

// The alarm: high enough to cut through the breathing, low enough not to
// shriek; the critical one faster and higher.
constexpr double kAlarmHz = 880.0;
constexpr double kCriticalHz = 1175.0;

LoopBuffer breaths(double cycle, int count, double depth_in, double depth_out, std::uint64_t seed) {
  LoopBuffer out(frames(cycle * count));
  Rng rng(seed);
  const double in_share = 0.36, out_share = 0.46;
  for (int b = 0; b < count; ++b) {
    const double t = b * cycle + rng.range(-0.03, 0.03) * cycle;
    const double in_len = in_share * cycle * rng.range(0.95, 1.05);
    const double depth = rng.range(0.9, 1.05);
    synth::breath(out, t, in_len, 0.35 * in_len, 0.15 * in_len, {{1500.0, 1.3, 1.0}, {4200.0, 1.0, 0.35}}, 1.25, 6500.0,
                  depth_in * depth, rng);
    const double out_start = t + in_len + 0.06 * cycle;
    const double out_len = out_share * cycle * rng.range(0.95, 1.05);
    synth::breath(out, out_start, out_len, 0.18 * out_len, 0.12 * out_len,
                  {{550.0, 2.5, 1.0}, {1300.0, 3.0, 0.6}, {2600.0, 2.0, 0.25}}, 0.88, 4000.0, depth_out * depth, rng);
  }
  // The visor close to the mouth, round the loop so the seam stays whole.
  LoopBuffer visor = out;
  Reverb box(0.3, 0.12, 7000.0, 0.002);
  process_loop(visor, box);
  out.mix(visor, 0.35);
  HighPass rumble(80.0);
  process_loop(out, rumble);
  return out;
}

// A run of beeps at the start of a loop of `period` seconds.
LoopBuffer beeps(double period, int count, double hz, double length, double gap) {
  LoopBuffer out(frames(period));
  for (int k = 0; k < count; ++k) {
    // The last of a group falls a fourth: the ear reads it as a warning.
    const double f = (k == count - 1 && count > 1) ? hz * 0.75 : hz;
    tone(out, k * (length + gap), length, f, f, 1.0, soft_square(), 0.004, 0.02);
  }
  lowpass(out, 5000.0);
  return out;
}

}  // namespace

LoopBuffer step(int variant) {
  Rng rng(0x5354455000ull + variant);
  LoopBuffer out = blank(kStepSeconds);
  const double pitch = rng.range(0.88, 1.12);
  // The heel's blow, pitched where small speakers still give it body.
  thump(out, 0.0, 170.0 * pitch, 85.0 * pitch, 0.04, 1.0);
  noise_burst(out, 0.0, 0.12, 500.0 * pitch, 300.0 * pitch, 1.2, 1.2, 0.003, 0.03, rng);
  // Regolith crunching under the sole: a few grains within the first tenth.
  const int grains = 5 + static_cast<int>(rng.uniform() * 5.0);
  for (int g = 0; g < grains; ++g) {
    const double u = rng.uniform();
    synth::grain(out, 0.004 + 0.09 * u * u, rng.range(0.6, 1.2), 0.0, rng);
  }
  synth::swish(out, 0.01, rng.range(0.12, 0.18), 0.12, 0.0, rng);
  lowpass(out, kThroughSuitHz * rng.range(0.9, 1.1));
  helmet(out, 0.25);
  fade_out(out, 0.03);
  return out;
}

LoopBuffer breath_calm(int) { return breaths(kCalmCycle, kCalmBreaths, 0.7, 1.0, 0x42524541ull); }

// Shorter, deeper and through the mouth both ways: the in-breath too has
// the lower vowel bands of a gasp.
LoopBuffer breath_fast(int) { return breaths(kFastCycle, kFastBreaths, 1.0, 1.2, 0x46415354ull); }

LoopBuffer oxygen_alarm(int) { return beeps(2.0, 2, kAlarmHz, 0.16, 0.08); }

LoopBuffer oxygen_alarm_critical(int) { return beeps(1.0, 3, kCriticalHz, 0.09, 0.05); }

}  // namespace sfxgen
