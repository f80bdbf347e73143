/*
 * Adds notes and loop-long textures into a LoopBuffer, summing onto what is already there, so
 * sounds can be layered. The note functions work sample by sample through a cursor that wraps at
 * the loop's end, while drone and wind visit each frame once and stay periodic because their slow
 * movements complete whole cycles. glass_partials and harp_partials only supply data for
 * modal_note. Random values come from the caller's Rng, so adding, removing or reordering a draw
 * changes whatever is rendered later from the same generator.
 */
#include "instruments.hpp"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// Outside -1 to 1 the cosine or sine in pan_gains goes negative and would flip that side's
// polarity.
double clamp_pan(double p) { return std::clamp(p, -1.0, 1.0); }

std::size_t frames_of(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kRate)); }

}  // namespace

void pad_note(LoopBuffer& out, double start, double dur, double midi, double amp, double pan, const PadVoice& v,
              Rng& rng) {
  struct Copy {
    // phase counts in cycles and inc in cycles per sample, because Wavetable::at wants a phase in
    // [0, 1).
    double phase, inc, gl, gr;
    Rotor swell, drift;
  };
  const double f = midi_hz(midi);
  const int n_copies = std::max(1, v.unison);
  std::vector<Copy> copies;
  for (int k = 0; k < n_copies; ++k) {
    // Spreads the copies evenly from -1 to 1: three copies at 7 cents of detune sit at -7, 0 and 7
    // before the random offset. A lone copy is centred, which also avoids dividing by zero.
    double pos = n_copies == 1 ? 0.0 : 2.0 * k / (n_copies - 1) - 1.0;
    double cents = pos * v.detune_cents + rng.range(-1.5, 1.5);
    auto [gl, gr] = pan_gains(clamp_pan(pan + pos * v.width));
    copies.push_back({rng.uniform(), f * std::pow(2.0, cents / 1200.0) / kRate, gl, gr,
                      Rotor(1.0 / (v.swell_seconds * rng.range(0.8, 1.25)), rng.range(0.0, kTwoPi)),
                      Rotor(rng.range(0.05, 0.11), rng.range(0.0, kTwoPi))});
  }
  // A note shorter than its attack still completes it: dur 1 with attack 2.5 and release 3.5 gives
  // no hold and 6 seconds of sound.
  const double hold = std::max(0.0, dur - v.attack);
  const std::size_t n = frames_of(v.attack + hold + v.release);
  // Copies with unrelated phases add in power, so dividing by the root of their number keeps the
  // level roughly independent of unison.
  const double norm = amp / std::sqrt(double(n_copies));
  auto cur = out.at(start);
  // The envelope moves over seconds: evaluating it every 32 samples and
  // joining the points with straight lines is exact to the ear and cheap.
  double e = 0.0, de = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if ((i & 31) == 0) {
      e = asr(double(i) / kRate, v.attack, hold, v.release) * norm;
      // The far point may lie beyond the note, where asr returns 0, so the last segment still
      // heads for silence.
      de = (asr(double(i + 32) / kRate, v.attack, hold, v.release) * norm - e) / 32.0;
    } else {
      e += de;
    }
    double left = 0.0, right = 0.0;
    for (auto& c : copies) {
      double b = 0.5 + 0.5 * c.swell.value();
      double s = v.dark->at(c.phase) * (1.0 - b) + v.bright->at(c.phase) * b;
      s *= 1.0 + 0.12 * c.drift.value();
      left += s * c.gl;
      right += s * c.gr;
      c.phase += c.inc;
      if (c.phase >= 1.0) c.phase -= 1.0;
      c.swell.step();
      c.drift.step();
    }
    cur.add(left * e, right * e);
  }
}

void lead_note(LoopBuffer& out, double start, double dur, double midi, double amp, double pan, const LeadVoice& v,
               Rng& rng) {
  const double f = midi_hz(midi);
  const double hold = std::max(0.0, dur - v.attack);
  const double body = v.attack + hold;
  const std::size_t n = frames_of(body + v.release);
  auto [gl, gr] = pan_gains(clamp_pan(pan));
  Rotor vib(v.vibrato_hz * rng.range(0.95, 1.05), rng.range(0.0, kTwoPi));
  Svf air, tone;
  air.set(std::min(2.5 * f, 7000.0), 1.2);
  // filter_high alone switches the low-pass on; filter_low has no effect without it.
  const bool filtered = v.filter_high > 0.0;
  double phase = 0.0;
  auto cur = out.at(start);
  for (std::size_t i = 0; i < n; ++i) {
    double t = double(i) / kRate;
    double e = asr(t, v.attack, hold, v.release);
    // A slight swell through the held part keeps long notes alive.
    double shape = 0.88 + 0.12 * std::sin(kPi * std::min(1.0, t / body));
    // Vibrato is absent until the delay has passed and takes 0.8 s to reach full depth, so a delay
    // of 0.35 gives full vibrato at 1.15 s.
    double cents = v.vibrato_cents * rise((t - v.vibrato_delay) / 0.8) * vib.value();
    vib.step();
    double s = v.table->at(phase);
    // ln 2 / 1200 is the straight-line form of 2^(cents/1200), close enough at small depths: 12
    // cents gives 1.00693 against 1.00696.
    phase += f * (1.0 + cents * (0.6931471805599453 / 1200.0)) / kRate;
    if (phase >= 1.0) phase -= 1.0;
    if (filtered) {
      // Retuning leaves the filter's memory alone, so the tone runs on. The call at i = 0 is
      // essential, as the coefficients are zero until set.
      if ((i & 31) == 0) tone.set(f * (v.filter_low + (v.filter_high - v.filter_low) * e), 0.7071);
      s = tone.tick(s).lp;
    }
    // The noise factor starts at 1.85 and settles to 0.35 with a 50 ms time constant, which makes
    // the chiff.
    double noise = v.breath * (0.35 + 1.5 * std::exp(-t / 0.05)) * air.tick(rng.gauss()).bp;
    double y = (s + noise) * e * shape * amp;
    cur.add(y * gl, y * gr);
  }
}

std::vector<Partial> glass_partials() {
  // Nearly harmonic, upper partials dying fast: struck glass, soft mallet.
  return {{1.0, 1.0, 5.0},   {2.0, 0.28, 2.6},  {2.99, 0.12, 1.6},
          {4.07, 0.07, 1.0}, {5.32, 0.035, 0.6}, {6.8, 0.02, 0.4}};
}

std::vector<Partial> harp_partials(double t60) {
  // A string plucked near one end; stiffness stretches the upper partials a
  // little, and they fade sooner than the fundamental.
  std::vector<Partial> p;
  // Partials whose number times this lies near an integer almost vanish: the eighth gives 1.04 and
  // is weak, the fourth gives 0.52 and is near the sine's peak.
  constexpr double kPluck = 0.13;
  for (int n = 1; n <= 12; ++n)
    p.push_back({n * (1.0 + 0.0004 * n * n), std::fabs(std::sin(n * kPi * kPluck)) / std::pow(n, 1.1),
                 t60 / (1.0 + 0.45 * (n - 1))});
  return p;
}

void modal_note(LoopBuffer& out, double start, double midi, double amp, double pan, const std::vector<Partial>& partials,
                double attack, double spread, Rng& rng) {
  const double f0 = midi_hz(midi);
  for (const auto& p : partials) {
    double f = f0 * p.ratio;
    double a = amp * p.amp * rng.range(0.9, 1.1);
    auto [gl, gr] = pan_gains(clamp_pan(pan + spread * rng.bipolar()));
    // Skipped only after the random draws, so the generator advances equally at any pitch.
    if (f >= 0.45 * kRate) continue;
    // Damped resonator: y[n] = a r^n sin(w n) by its two-term recurrence.
    double w = kTwoPi * f / kRate;
    // Per-sample decay that reaches 10^-3, or -60 dB, after t60 seconds.
    double r = std::pow(10.0, -3.0 / (p.t60 * kRate));
    double c = 2.0 * r * std::cos(w), r2 = r * r;
    // Seeds samples 0 and -1 of the decaying sine, so the first step yields a r sin(w).
    double y0 = 0.0, ym1 = -a * std::sin(w) / r;
    // At 1.4 times t60 the partial is 84 dB down, so stopping there leaves no audible step.
    const std::size_t n = frames_of(p.t60 * 1.4);
    const std::size_t n_attack = std::max<std::size_t>(1, frames_of(attack));
    auto cur = out.at(start);
    for (std::size_t i = 0; i < n; ++i) {
      // The fade shapes only the output; the recurrence must continue from the unfaded y0.
      double y = i < n_attack ? y0 * rise(double(i) / n_attack) : y0;
      cur.add(y * gl, y * gr);
      double next = c * y0 - r2 * ym1;
      ym1 = y0;
      y0 = next;
    }
  }
}

void drone(LoopBuffer& out, double midi, double amp, double pan, const Wavetable& table, int swells, Rng& rng) {
  const std::size_t n = out.size();
  const double loop_s = out.seconds();
  // Whole cycles per loop; the second copy beats slowly against the first.
  const auto cycles = static_cast<std::uint64_t>(std::max(1.0, std::round(midi_hz(midi) * loop_s)));
  const auto beat = static_cast<std::uint64_t>(std::max(1.0, std::round(0.18 * loop_s)));
  const double ph_swell = rng.range(0.0, kTwoPi), ph_b = rng.uniform();
  auto [gl, gr] = pan_gains(clamp_pan(pan));
  for (std::size_t i = 0; i < n; ++i) {
    // Reducing an integer product keeps rounding errors from piling up over the loop, and frame n
    // would land exactly on phase 0.
    double pa = double((i * cycles) % n) / double(n);
    double pb = double((i * (cycles + beat)) % n) / double(n) + ph_b;
    if (pb >= 1.0) pb -= 1.0;
    double level = 0.7 + 0.3 * std::sin(kTwoPi * swells * double(i) / double(n) + ph_swell);
    double y = 0.5 * (table.at(pa) + table.at(pb)) * level * amp;
    out.l[i] += static_cast<float>(y * gl);
    out.r[i] += static_cast<float>(y * gr);
  }
}

void wind(LoopBuffer& out, double center_hz, double q, double amp, int sweeps, Rng& rng) {
  const std::size_t n = out.size();
  // The noise is stored because both passes must hear the same samples.
  std::vector<float> nl(n), nr(n);
  for (std::size_t i = 0; i < n; ++i) {
    nl[i] = static_cast<float>(rng.gauss());
    nr[i] = static_cast<float>(rng.gauss());
  }
  const double ph_f = rng.range(0.0, kTwoPi), ph_a = rng.range(0.0, kTwoPi);
  Svf fl, fr;
  // Twice round: the second pass starts with the filters holding the end of
  // the loop, so the noise runs on across the seam.
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < n; ++i) {
      double x = double(i) / double(n);
      if ((i & 15) == 0) {
        // Swings 0.7 octave either way: a 400 Hz centre moves between about 246 and 650 Hz.
        double fc = center_hz * std::pow(2.0, 0.7 * std::sin(kTwoPi * sweeps * x + ph_f));
        fl.set(fc, q);
        fr.set(fc, q);
      }
      double yl = fl.tick(nl[i]).bp, yr = fr.tick(nr[i]).bp;
      if (pass == 0) continue;
      // One more cycle than the pitch sweep, so loudness and pitch drift apart within the loop.
      double level = amp * (0.55 + 0.45 * std::sin(kTwoPi * (sweeps + 1) * x + ph_a));
      out.l[i] += static_cast<float>(yl * level);
      out.r[i] += static_cast<float>(yr * level);
    }
}

}  // namespace synth
