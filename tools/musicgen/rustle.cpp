// Inside the suit on the long walk home: slow breathing close to the ear,
// the fabric of the suit creasing with every bounding step, and the hiss of
// the air supply under it all. Fifteen breaths of four seconds make the loop.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "instruments.hpp"
#include "pieces.hpp"

namespace musicgen {

namespace {

constexpr int kBreaths = 15;
constexpr double kBreathCycle = 4.0;
constexpr double kStep = 1.25;

struct Band {
  double hz, q, gain;
};

// Noise through a few band-passes whose centres glide by `glide` (a ratio)
// from start to end; left and right share most of their noise so the sound
// sits in the middle of the head without being a flat mono point.
void breath(LoopBuffer& out, double start, double dur, double attack, double hold, std::initializer_list<Band> bands,
            double glide, double lowpass_hz, double amp, Rng& rng) {
  const double release = std::max(0.05, dur - attack - hold);
  const auto n = static_cast<std::size_t>(std::llround(dur * kRate));
  std::vector<Band> bs(bands);
  std::vector<Svf> fl(bs.size()), fr(bs.size());
  // The band-passes' gentle skirts would let too much hiss through.
  Svf soft_l, soft_r;
  soft_l.set(lowpass_hz, 0.7071);
  soft_r.set(lowpass_hz, 0.7071);
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double e = asr(t, attack, hold, release);
    // Air flows fastest at the top of the breath: brighter as it swells.
    double shift = std::pow(glide, t / dur) * (0.9 + 0.2 * e);
    if ((i & 15) == 0)
      for (std::size_t k = 0; k < bs.size(); ++k) {
        fl[k].set(bs[k].hz * shift, bs[k].q);
        fr[k].set(bs[k].hz * shift * 1.03, bs[k].q);
      }
    double common = rng.gauss();
    double xl = 0.8 * common + 0.6 * rng.gauss(), xr = 0.8 * common + 0.6 * rng.gauss();
    double yl = 0.0, yr = 0.0;
    for (std::size_t k = 0; k < bs.size(); ++k) {
      yl += bs[k].gain * fl[k].tick(xl).bp;
      yr += bs[k].gain * fr[k].tick(xr).bp;
    }
    cur.add(soft_l.tick(yl).lp * e * amp, soft_r.tick(yr).lp * e * amp);
  }
}

// One crease of fabric: a short burst of bright noise with a few crackles.
void grain(LoopBuffer& out, double start, double amp, double pan, Rng& rng) {
  const double len = rng.range(0.012, 0.07);
  const double attack = rng.range(0.002, 0.006);
  const double tau = len / 3.0;
  Svf hp, bp, soft;
  hp.set(rng.range(900.0, 2500.0), 0.7);
  bp.set(rng.range(1500.0, 4500.0), 1.5);
  soft.set(8000.0, 0.7071);
  auto [gl, gr] = pan_gains(std::clamp(pan, -1.0, 1.0));
  const auto n = static_cast<std::size_t>(std::llround((attack + len * 2.5) * kRate));
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double e = t < attack ? rise(t / attack) : std::exp(-(t - attack) / tau);
    // The tail is faded out to exactly zero so the grain never ends on a step.
    e *= 1.0 - rise((double(i) / n - 0.85) / 0.15);
    double x = rng.gauss() + (rng.uniform() < 0.008 ? 2.0 * rng.bipolar() : 0.0);
    double y = soft.tick(0.6 * hp.tick(x).hp + 0.4 * bp.tick(x).bp).lp * e * amp;
    cur.add(y * gl, y * gr);
  }
}

// The softer slide of sleeve against body under the creases.
void swish(LoopBuffer& out, double start, double dur, double amp, double pan, Rng& rng) {
  Svf f;
  auto [gl, gr] = pan_gains(std::clamp(pan, -1.0, 1.0));
  const auto n = static_cast<std::size_t>(std::llround(dur * kRate));
  const double centre = rng.range(2200.0, 3800.0);
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    if ((i & 15) == 0) f.set(centre * (0.8 + 0.4 * t / dur), 0.7);
    double y = f.tick(rng.gauss()).bp * asr(t, 0.35 * dur, 0.0, 0.65 * dur) * amp;
    cur.add(y * gl, y * gr);
  }
}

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
