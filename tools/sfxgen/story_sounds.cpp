// The world's sounds and the stingers of the days: things set down, picked
// up and fallen into, and short pieces in the music's own voices.

#include <cmath>

#include "shapes.hpp"
#include "sounds.hpp"
#include "synth/instruments.hpp"
#include "synth/suit.hpp"

namespace sfxgen {

namespace {

// A small metal part struck: the partials of a free bar, far from harmonic.
std::vector<synth::Partial> metal(double t60) {
  return {{1.0, 1.0, t60}, {2.76, 0.5, 0.6 * t60}, {5.40, 0.3, 0.4 * t60}, {8.93, 0.15, 0.25 * t60}};
}

const synth::PadVoice& pad() {
  static const Wavetable dark({1.0, 0.3, 0.1, 0.04});
  static const Wavetable bright({1.0, 0.5, 0.3, 0.2, 0.12, 0.08, 0.05});
  static const synth::PadVoice v{&dark, &bright, 0.6, 1.2, 7.0, 3, 0.0, 3.0};
  return v;
}

const synth::LeadVoice& lead() {
  static const Wavetable flute({1.0, 0.2, 0.08, 0.03});
  static const synth::LeadVoice v{&flute, 0.06, 0.5, 10.0, 4.8, 0.3, 0.04, 0.0, 0.0};
  return v;
}

struct Line {
  double at, dur, midi;
};

// A stinger: a chord held under a short line, in the hall of the themes.
LoopBuffer stinger(double seconds, std::initializer_list<double> chord, double chord_dur,
                   std::initializer_list<Line> melody, std::uint64_t seed) {
  LoopBuffer out = blank(seconds);
  Rng rng(seed);
  for (double m : chord) synth::pad_note(out, 0.0, chord_dur, m, 0.22, 0.0, pad(), rng);
  for (const Line& l : melody) synth::lead_note(out, l.at, l.dur, l.midi, 0.35, 0.0, lead(), rng);
  hall(out, 2.2, 0.35);
  fade_out(out, 0.6);
  return out;
}

}  // namespace

LoopBuffer beacon_placed(int) {
  // The spike driven into the regolith, then the mast's latch.
  LoopBuffer out = blank(0.6);
  Rng rng(0x42454131ull);
  thump(out, 0.0, 160.0, 70.0, 0.05, 1.0);
  for (int g = 0; g < 6; ++g) synth::grain(out, 0.005 + 0.05 * rng.uniform(), rng.range(0.6, 1.0), 0.0, rng);
  synth::modal_note(out, 0.12, 76.0, 0.8, 0.0, metal(0.25), 0.001, 0.0, rng);
  lowpass(out, 3500.0);
  helmet(out, 0.2);
  fade_out(out, 0.05);
  return out;
}

LoopBuffer beacon_switched(int) {
  LoopBuffer out = blank(0.5);
  Rng rng(0x42454132ull);
  click(out, 0.0, 0.5, 3000.0, rng);
  tone(out, 0.01, 0.05, 1318.5, 1318.5, 0.5, sine_table());
  synth::modal_note(out, 0.06, 93.0, 0.25, 0.0, metal(0.2), 0.002, 0.0, rng);
  fade_out(out, 0.05);
  return out;
}

LoopBuffer debris_collected(int) {
  // A gloved hand closing on a piece of metal and lifting it.
  LoopBuffer out = blank(0.75);
  Rng rng(0x44454252ull);
  synth::swish(out, 0.0, 0.25, 0.3, 0.0, rng);
  synth::modal_note(out, 0.08, 74.0, 0.5, 0.0, metal(0.35), 0.001, 0.0, rng);
  synth::modal_note(out, 0.13, 81.0, 0.25, 0.0, metal(0.25), 0.001, 0.0, rng);
  for (int g = 0; g < 4; ++g) synth::grain(out, 0.2 + 0.2 * rng.uniform(), rng.range(0.1, 0.25), 0.0, rng);
  lowpass(out, 4500.0);
  fade_out(out, 0.05);
  return out;
}

LoopBuffer fall_impact(int) {
  // The body landing on the fissure's floor: a heavy blow, rock and dust
  // sliding after it, then nothing (the fade takes over).
  LoopBuffer out = blank(1.6);
  Rng rng(0x46414c4cull);
  thump(out, 0.0, 110.0, 40.0, 0.22, 1.0);
  thump(out, 0.0, 220.0, 90.0, 0.05, 0.7);
  noise_burst(out, 0.0, 1.2, 1200.0, 350.0, 0.7, 2.5, 0.004, 0.25, rng);
  for (int g = 0; g < 24; ++g) {
    const double u = rng.uniform();
    synth::grain(out, 0.05 + 0.7 * u * u, rng.range(0.5, 1.2), 0.0, rng);
  }
  lowpass(out, 2200.0);
  helmet(out, 0.3);
  fade_out(out, 0.3);
  return out;
}

LoopBuffer death_sting(int) {
  // A low cluster swelling and dying away, with one cold glass note over it.
  LoopBuffer out = blank(3.5);
  Rng rng(0x44454154ull);
  for (double m : {50.0, 56.0, 57.0, 63.0}) synth::pad_note(out, 0.0, 1.2, m, 0.25, 0.0, pad(), rng);
  auto partials = synth::glass_partials();
  for (auto& p : partials) p.t60 *= 0.35;
  synth::modal_note(out, 0.05, 75.0, 0.35, 0.0, partials, 0.002, 0.0, rng);
  hall(out, 2.5, 0.4);
  fade_out(out, 0.8);
  return out;
}

LoopBuffer morning(int) {
  // D major rising, bright and short: a new day.
  return stinger(3.2, {50.0, 57.0, 62.0, 66.0}, 1.4,
                 {{0.2, 0.25, 74.0}, {0.45, 0.25, 78.0}, {0.7, 0.25, 81.0}, {0.95, 0.9, 86.0}}, 0x4d4f524eull);
}

LoopBuffer sleep(int) {
  // Falling slowly to rest, the chord thinning out.
  return stinger(4.2, {45.0, 52.0, 57.0, 61.0}, 2.0, {{0.3, 0.7, 76.0}, {1.0, 0.7, 73.0}, {1.7, 1.4, 69.0}},
                 0x534c4550ull);
}

LoopBuffer ending_earth(int) {
  // Home: a wide major line climbing to a held high note.
  return stinger(5.5, {43.0, 50.0, 55.0, 59.0, 62.0}, 3.0,
                 {{0.3, 0.5, 67.0}, {0.8, 0.5, 71.0}, {1.3, 0.5, 74.0}, {1.8, 0.6, 79.0}, {2.4, 1.8, 78.0}},
                 0x45415254ull);
}

LoopBuffer ending_stay(int) {
  // Staying: a minor line that settles on the sixth, neither sad nor glad.
  return stinger(5.5, {45.0, 52.0, 57.0, 60.0, 64.0}, 3.0,
                 {{0.3, 0.6, 69.0}, {0.9, 0.6, 72.0}, {1.5, 0.6, 76.0}, {2.1, 0.5, 74.0}, {2.6, 1.8, 77.0}},
                 0x53544159ull);
}

}  // namespace sfxgen
