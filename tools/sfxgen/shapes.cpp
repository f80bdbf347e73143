/*
 * Builds sounds by layering gestures and then shaping the whole buffer. The generators add the
 * same signal to both sides from their start time on, so they can overlap; the filters, rooms and
 * fade rewrite the buffer in place, so they affect only what was added before them. Noise draws
 * from the caller's generator, so reordering calls changes the sound.
 */
#include "shapes.hpp"

#include <algorithm>
#include <cmath>

namespace sfxgen {

namespace {

// Runs a stereo effect (tick(l, r) -> pair) once over the buffer, keeping
// the dry signal and adding the effect at `wet`.
template <class Effect>
void process_once(LoopBuffer& b, Effect& fx, double dry, double wet) {
  // Whatever the effect still holds when the buffer ends is dropped, so the buffer needs room for
  // the tail.
  for (std::size_t i = 0; i < b.size(); ++i) {
    auto [l, r] = fx.tick(b.l[i], b.r[i]);
    b.l[i] = static_cast<float>(dry * b.l[i] + wet * l);
    b.r[i] = static_cast<float>(dry * b.r[i] + wet * r);
  }
}

template <class Pick>
void filter_once(LoopBuffer& b, double hz, double q, Pick pick) {
  // One filter per side, since each carries its own state from sample to sample.
  Svf fl, fr;
  fl.set(hz, q);
  fr.set(hz, q);
  for (std::size_t i = 0; i < b.size(); ++i) {
    b.l[i] = static_cast<float>(pick(fl.tick(b.l[i])));
    b.r[i] = static_cast<float>(pick(fr.tick(b.r[i])));
  }
}

std::vector<double> odd_harmonics(int count, double tilt) {
  std::vector<double> h;
  // Even harmonics stay in as zeros because the place in the list sets the harmonic's number. With
  // a tilt of 1.6 the third gets about 0.17.
  for (int n = 1; n <= count; ++n) h.push_back(n % 2 ? 1.0 / std::pow(n, tilt) : 0.0);
  return h;
}

}  // namespace

void tone(LoopBuffer& out, double start, double dur, double f0, double f1, double amp, const Wavetable& table,
          double attack, double release) {
  const std::size_t n = frames(dur);
  const double hold = std::max(0.0, dur - attack - release);
  double phase = 0.0;
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // Equal times cover equal intervals: from 440 to 880 Hz, halfway is 622 Hz. Both ends must be
    // above zero.
    const double f = f0 * std::pow(f1 / f0, t / dur);
    const double y = table.at(phase) * asr(t, attack, hold, release) * amp;
    cur.add(y, y);
    // Phase is summed in cycles, so the wave stays unbroken while the pitch moves.
    phase += f / kRate;
    if (phase >= 1.0) phase -= 1.0;
  }
}

void noise_burst(LoopBuffer& out, double start, double dur, double hz0, double hz1, double q, double amp, double attack,
                 double tau, Rng& rng) {
  const std::size_t n = frames(dur);
  Svf f;
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // Retuned every 16 samples, the first included, so the filter is set before it is used.
    if ((i & 15) == 0) f.set(hz0 * std::pow(hz1 / hz0, t / dur), q);
    double e = t < attack ? rise(t / attack) : std::exp(-(t - attack) / tau);
    // The last tenth fades to zero: the burst never stops on a step.
    e *= 1.0 - rise((t / dur - 0.9) / 0.1);
    const double y = f.tick(rng.gauss()).bp * e * amp;
    cur.add(y, y);
  }
}

void thump(LoopBuffer& out, double start, double f0, double f1, double tau, double amp) {
  const std::size_t n = frames(6.0 * tau);
  constexpr double kAttack = 0.003;
  double phase = 0.0;
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    // The pitch falls twice as fast as the level: from 160 to 70 Hz it is near 82 Hz after one
    // `tau`.
    const double f = f1 + (f0 - f1) * std::exp(-t / (0.5 * tau));
    // The second factor starts its fade a fifth of the way in, bringing the tail to zero by the
    // cut at six `tau`.
    double e =
        (t < kAttack ? rise(t / kAttack) : std::exp(-(t - kAttack) / tau)) * (1.0 - rise(double(i) / n * 1.25 - 0.25));
    const double y = std::sin(kTwoPi * phase) * e * amp;
    cur.add(y, y);
    phase += f / kRate;
    if (phase >= 1.0) phase -= 1.0;
  }
}

void click(LoopBuffer& out, double start, double amp, double hz, Rng& rng) {
  noise_burst(out, start, 0.012, hz, hz, 0.9, amp, 0.0004, 0.0018, rng);
}

void lowpass(LoopBuffer& b, double hz) {
  filter_once(b, hz, 0.7071, [](const Svf::Out& o) { return o.lp; });
}

void highpass(LoopBuffer& b, double hz) {
  filter_once(b, hz, 0.7071, [](const Svf::Out& o) { return o.hp; });
}

void bandpass(LoopBuffer& b, double hz, double q) {
  filter_once(b, hz, q, [](const Svf::Out& o) { return o.bp; });
}

void helmet(LoopBuffer& b, double wet) {
  Reverb box(0.3, 0.12, 7000.0, 0.002);
  process_once(b, box, 1.0, wet);
}

void hall(LoopBuffer& b, double rt60, double wet) {
  Reverb room(rt60, 1.0, 5000.0, 0.02);
  process_once(b, room, 1.0, wet);
}

void fade_out(LoopBuffer& b, double seconds) {
  const std::size_t n = std::min(b.size(), frames(seconds));
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = b.size() - n + k;
    // Counting from k + 1 makes the last gain exactly zero.
    const double g = 1.0 - rise(double(k + 1) / n);
    b.l[i] = static_cast<float>(b.l[i] * g);
    b.r[i] = static_cast<float>(b.r[i] * g);
  }
}

const Wavetable& sine_table() {
  static const Wavetable t({1.0});
  return t;
}

const Wavetable& soft_square() {
  static const Wavetable t(odd_harmonics(9, 1.6));
  return t;
}

const Wavetable& warm_table() {
  static const Wavetable t({1.0, 0.45, 0.25, 0.14, 0.08, 0.05, 0.03});
  return t;
}

}  // namespace sfxgen
