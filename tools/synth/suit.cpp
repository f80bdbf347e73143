/*
 * Makes suit sounds by passing random noise through filters, shaping it with an envelope and
 * adding it to a LoopBuffer through a wrapping cursor. The three functions don't call each other,
 * and each starts with filters at rest, so overlapping sounds simply sum. Their link is the
 * caller's Rng: the order of calls decides which noise each one gets.
 */
#include "suit.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace synth {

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
        // Tuning the right side 3 percent higher widens the image a little.
        fr[k].set(bs[k].hz * shift * 1.03, bs[k].q);
      }
    double common = rng.gauss();
    // 0.8² + 0.6² = 1 keeps unit variance while the sides correlate at 0.64.
    double xl = 0.8 * common + 0.6 * rng.gauss(), xr = 0.8 * common + 0.6 * rng.gauss();
    double yl = 0.0, yr = 0.0;
    for (std::size_t k = 0; k < bs.size(); ++k) {
      yl += bs[k].gain * fl[k].tick(xl).bp;
      yr += bs[k].gain * fr[k].tick(xr).bp;
    }
    cur.add(soft_l.tick(yl).lp * e * amp, soft_r.tick(yr).lp * e * amp);
  }
}

void grain(LoopBuffer& out, double start, double amp, double pan, Rng& rng) {
  const double len = rng.range(0.012, 0.07);
  const double attack = rng.range(0.002, 0.006);
  const double tau = len / 3.0;
  Svf hp, bp, soft;
  hp.set(rng.range(900.0, 2500.0), 0.7);
  bp.set(rng.range(1500.0, 4500.0), 1.5);
  soft.set(8000.0, 0.7071);
  auto [gl, gr] = pan_gains(std::clamp(pan, -1.0, 1.0));
  // The decay lasts 7.5 time constants, falling to about 0.0006 even before the final fade.
  const auto n = static_cast<std::size_t>(std::llround((attack + len * 2.5) * kRate));
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double e = t < attack ? rise(t / attack) : std::exp(-(t - attack) / tau);
    // The tail is faded out to exactly zero so the grain never ends on a step.
    e *= 1.0 - rise((double(i) / n - 0.85) / 0.15);
    // About one sample in 125 gets an extra spike, and only those draw a further random number.
    double x = rng.gauss() + (rng.uniform() < 0.008 ? 2.0 * rng.bipolar() : 0.0);
    double y = soft.tick(0.6 * hp.tick(x).hp + 0.4 * bp.tick(x).bp).lp * e * amp;
    cur.add(y * gl, y * gr);
  }
}

void swish(LoopBuffer& out, double start, double dur, double amp, double pan, Rng& rng) {
  Svf f;
  auto [gl, gr] = pan_gains(std::clamp(pan, -1.0, 1.0));
  const auto n = static_cast<std::size_t>(std::llround(dur * kRate));
  const double centre = rng.range(2200.0, 3800.0);
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    if ((i & 15) == 0) f.set(centre * (0.8 + 0.4 * t / dur), 0.7);
    // With no hold the peak falls at 35 percent: 0.14 s into a 0.4 s swish.
    double y = f.tick(rng.gauss()).bp * asr(t, 0.35 * dur, 0.0, 0.65 * dur) * amp;
    cur.add(y * gl, y * gr);
  }
}

}  // namespace synth
