#pragma once
// Signal building blocks of the music and sound generators. Every piece is
// rendered into a buffer that holds exactly one period of its loop; anything
// that sounds past the end wraps round to the start, and effects run over the
// loop twice so their state at the seam is the steady state. The result is a
// signal that is truly periodic, so the loop seam cannot click. A one-shot
// sound uses a buffer long enough that nothing wraps.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

namespace synth {

inline constexpr int kRate = 44100;
inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// splitmix64: tiny and identical everywhere, so a seed always gives the same
// piece, byte for byte.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double bipolar() { return 2.0 * uniform() - 1.0; }
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // Near-normal with unit variance; four uniforms are plenty for noise.
  double gauss() { return (uniform() + uniform() + uniform() + uniform() - 2.0) * 1.7320508075688772; }

 private:
  std::uint64_t state_;
};

inline double midi_hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
inline double db_gain(double db) { return std::pow(10.0, db / 20.0); }

// Equal-power pan, -1 = left, +1 = right.
inline std::pair<double, double> pan_gains(double pan) {
  double a = (pan + 1.0) * kPi / 4.0;
  return {std::cos(a), std::sin(a)};
}

// 0 → 1 along half a cosine: no corners, so envelopes never click.
inline double rise(double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  return 0.5 - 0.5 * std::cos(kPi * x);
}

// Attack, hold and release, in seconds.
inline double asr(double t, double attack, double hold, double release) {
  if (t < 0.0) return 0.0;
  if (t < attack) return rise(t / attack);
  t -= attack;
  if (t < hold) return 1.0;
  t -= hold;
  if (t < release) return 1.0 - rise(t / release);
  return 0.0;
}

// Sine at a fixed rate by rotating a unit vector: one multiply-add per
// sample instead of a call to sin for every slow modulator.
class Rotor {
 public:
  Rotor(double hz, double phase)
      : c_(std::cos(phase)), s_(std::sin(phase)), dc_(std::cos(kTwoPi * hz / kRate)), ds_(std::sin(kTwoPi * hz / kRate)) {}
  double value() const { return s_; }
  void step() {
    double c = c_ * dc_ - s_ * ds_;
    s_ = s_ * dc_ + c_ * ds_;
    c_ = c;
  }

 private:
  double c_, s_, dc_, ds_;
};

// One period of stereo audio. Writes wrap round, so a note that starts near
// the end finishes at the beginning, exactly where the loop comes back to.
class LoopBuffer {
 public:
  explicit LoopBuffer(std::size_t frames) : l(frames, 0.0f), r(frames, 0.0f) {}
  std::size_t size() const { return l.size(); }
  double seconds() const { return static_cast<double>(size()) / kRate; }

  class Cursor {
   public:
    Cursor(LoopBuffer& b, std::size_t i) : b_(b), i_(i) {}
    void add(double left, double right) {
      b_.l[i_] += static_cast<float>(left);
      b_.r[i_] += static_cast<float>(right);
      if (++i_ == b_.size()) i_ = 0;
    }

   private:
    LoopBuffer& b_;
    std::size_t i_;
  };
  Cursor at(double seconds) {
    auto i = static_cast<long long>(std::llround(seconds * kRate)) % static_cast<long long>(size());
    if (i < 0) i += static_cast<long long>(size());
    return Cursor(*this, static_cast<std::size_t>(i));
  }

  void mix(const LoopBuffer& o, double gain);
  double peak() const;
  double rms() const;
  // Scales to the given RMS level (dBFS); silence stays silent.
  void set_rms(double dbfs);
  void scale(double gain);

  std::vector<float> l, r;
};

// Runs an effect (anything with tick(l, r) -> pair) round the loop twice and
// keeps the second pass: by then the effect's memory holds the end of the
// loop when the start goes through, just as it will when the track repeats.
// Works in place: the second pass reads each sample just before replacing it.
template <class Effect>
void process_loop(LoopBuffer& b, Effect& fx) {
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < b.size(); ++i) {
      auto [left, right] = fx.tick(b.l[i], b.r[i]);
      if (pass == 1) {
        b.l[i] = static_cast<float>(left);
        b.r[i] = static_cast<float>(right);
      }
    }
}

// Single-cycle table from harmonic amplitudes (sine phases), peak 1.
class Wavetable {
 public:
  static constexpr int kSize = 4096;
  explicit Wavetable(const std::vector<double>& harmonics);
  // phase in [0, 1)
  double at(double phase) const {
    double x = phase * kSize;
    int i = static_cast<int>(x);
    double f = x - i;
    i &= kSize - 1;
    return table_[i] + (table_[i + 1] - table_[i]) * f;
  }

 private:
  std::vector<float> table_;
};

// Topology-preserving state-variable filter: stays well behaved while its
// cutoff moves, which the breathing and wind textures rely on.
class Svf {
 public:
  struct Out {
    double lp, bp, hp;
  };
  void set(double cutoff_hz, double q) {
    double fc = std::fmin(cutoff_hz, 0.45 * kRate);
    g_ = std::tan(kPi * fc / kRate);
    k_ = 1.0 / q;
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  Out tick(double v0) {
    double v3 = v0 - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, v0 - k_ * v1 - v2};
  }

 private:
  double g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

class OnePoleLowpass {
 public:
  void set(double cutoff_hz) { a_ = 1.0 - std::exp(-kTwoPi * cutoff_hz / kRate); }
  double tick(double x) { return y_ += a_ * (x - y_); }

 private:
  double a_ = 1.0, y_ = 0.0;
};

class DelayLine {
 public:
  explicit DelayLine(std::size_t length) : buf_(length ? length : 1, 0.0) {}
  double read() const { return buf_[pos_]; }
  void write(double x) {
    buf_[pos_] = x;
    if (++pos_ == buf_.size()) pos_ = 0;
  }

 private:
  std::vector<double> buf_;
  std::size_t pos_ = 0;
};

// Eight-line feedback delay network with diffusing all-passes in front:
// a smooth, dense hall for the themes, or a tiny box for the helmet.
class Reverb {
 public:
  Reverb(double rt60_s, double size, double damping_hz, double predelay_s);
  std::pair<double, double> tick(double l, double r);

 private:
  static constexpr int kLines = 8;
  DelayLine predelay_;
  std::vector<DelayLine> diffusers_;
  std::vector<DelayLine> lines_;
  double gains_[kLines];
  OnePoleLowpass damp_[kLines];
};

// Stereo echo whose repeats bounce between the sides and darken.
class PingPong {
 public:
  PingPong(double delay_s, double feedback, double tone_hz);
  std::pair<double, double> tick(double l, double r);

 private:
  DelayLine dl_, dr_;
  double feedback_;
  OnePoleLowpass tone_l_, tone_r_;
};

// Removes rumble below the music (and any DC from asymmetric noise).
class HighPass {
 public:
  explicit HighPass(double cutoff_hz) {
    l_.set(cutoff_hz, 0.7071);
    r_.set(cutoff_hz, 0.7071);
  }
  std::pair<double, double> tick(double l, double r) { return {l_.tick(l).hp, r_.tick(r).hp}; }

 private:
  Svf l_, r_;
};

// Scales the loop so its highest sample sits at the given level.
void normalize_peak(LoopBuffer& b, double dbfs);

}  // namespace synth
