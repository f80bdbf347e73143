/*
 * Holds the level tools for stereo buffers, the wavetable builder and two delay effects. The
 * effects take one stereo sample per tick and return only the wet signal, leaving the dry mix to
 * the caller. Their delay lines and filters keep state between ticks, so samples must be fed in
 * order.
 */
#include "dsp.hpp"

#include <algorithm>

namespace synth {

void LoopBuffer::mix(const LoopBuffer& o, double gain) {
  // `o` must be at least as long as this buffer; anything beyond this length is ignored.
  for (std::size_t i = 0; i < size(); ++i) {
    l[i] += static_cast<float>(o.l[i] * gain);
    r[i] += static_cast<float>(o.r[i] * gain);
  }
}

double LoopBuffer::peak() const {
  double p = 0.0;
  for (std::size_t i = 0; i < size(); ++i) p = std::max({p, std::fabs(double(l[i])), std::fabs(double(r[i]))});
  return p;
}

double LoopBuffer::rms() const {
  double sum = 0.0;
  for (std::size_t i = 0; i < size(); ++i) sum += double(l[i]) * l[i] + double(r[i]) * r[i];
  return size() ? std::sqrt(sum / (2.0 * double(size()))) : 0.0;
}

void LoopBuffer::set_rms(double dbfs) {
  // Silence is left alone, as no gain could bring it to a level.
  double v = rms();
  if (v > 0.0) scale(db_gain(dbfs) / v);
}

void LoopBuffer::scale(double gain) {
  for (std::size_t i = 0; i < size(); ++i) {
    l[i] = static_cast<float>(l[i] * gain);
    r[i] = static_cast<float>(r[i] * gain);
  }
}

void normalize_peak(LoopBuffer& b, double dbfs) {
  double p = b.peak();
  if (p > 0.0) b.scale(db_gain(dbfs) / p);
}

Wavetable::Wavetable(const std::vector<double>& harmonics) : table_(kSize + 1, 0.0f) {
  std::vector<double> t(kSize, 0.0);
  for (std::size_t h = 0; h < harmonics.size(); ++h)
    if (harmonics[h] != 0.0)
      for (int i = 0; i < kSize; ++i) t[i] += harmonics[h] * std::sin(kTwoPi * double(h + 1) * i / kSize);
  // Dividing by the peak puts every table at 1 whatever its harmonics, so at least one of them
  // must be non-zero.
  double p = 0.0;
  for (double v : t) p = std::max(p, std::fabs(v));
  for (int i = 0; i < kSize; ++i) table_[i] = static_cast<float>(t[i] / p);
  // The extra entry repeats the first, so reading between the last point and the next needs no
  // wrap.
  table_[kSize] = table_[0];
}

namespace {

std::size_t samples(double seconds) { return std::max<std::size_t>(1, std::size_t(std::llround(seconds * kRate))); }

std::size_t scaled(int base, double size) { return std::max<std::size_t>(1, std::size_t(std::llround(base * size))); }

}  // namespace

Reverb::Reverb(double rt60_s, double size, double damping_hz, double predelay_s) : predelay_(samples(predelay_s)) {
  // Mutually prime lengths keep the echoes from lining up into a flutter.
  static constexpr int kDiffusers[] = {142, 107, 379, 277};
  static constexpr int kLengths[kLines] = {1531, 1733, 1949, 2129, 2357, 2593, 2803, 3061};
  for (int d : kDiffusers) diffusers_.emplace_back(scaled(d, size));
  for (int i = 0; i < kLines; ++i) {
    std::size_t n = scaled(kLengths[i], size);
    lines_.emplace_back(n);
    // Each pass loses its share of the 60 dB due over `rt60_s`, so long and short lines die away
    // together. At 44.1 kHz and 2.2 s, 1531 samples give about 0.90 and 3061 about 0.80.
    gains_[i] = std::pow(10.0, -3.0 * double(n) / (rt60_s * kRate));
    damp_[i].set(damping_hz);
  }
}

std::pair<double, double> Reverb::tick(double l, double r) {
  double x = predelay_.read();
  predelay_.write(0.5 * (l + r));
  // Allpass stages: they smear a click into many echoes without colouring the steady tone.
  for (auto& d : diffusers_) {
    constexpr double g = 0.6;
    double delayed = d.read();
    double v = x - g * delayed;
    d.write(v);
    x = delayed + g * v;
  }
  double o[kLines], h[kLines];
  for (int i = 0; i < kLines; ++i) {
    o[i] = lines_[i].read();
    h[i] = damp_[i].tick(o[i]);
  }
  // Hadamard mixing: every line feeds every other without losing energy.
  for (int span = 1; span < kLines; span *= 2)
    for (int i = 0; i < kLines; i += 2 * span)
      for (int j = i; j < i + span; ++j) {
        // Both values are copied first because the next line overwrites one of them.
        double a = h[j], b = h[j + span];
        h[j] = a + b;
        h[j + span] = a - b;
      }
  // Three passes of sums and differences raise the energy eightfold; this brings it back, or the
  // feedback could grow.
  constexpr double kNorm = 0.35355339059327373;  // 1/sqrt(8)
  for (int i = 0; i < kLines; ++i) lines_[i].write(h[i] * kNorm * gains_[i] + ((i & 1) ? x : -x) * 0.5);
  double left = o[0] - o[2] + o[4] - o[6];
  double right = o[1] - o[3] + o[5] - o[7];
  return {0.5 * left, 0.5 * right};
}

PingPong::PingPong(double delay_s, double feedback, double tone_hz)
    : dl_(samples(delay_s)), dr_(samples(delay_s)), feedback_(feedback) {
  tone_l_.set(tone_hz);
  tone_r_.set(tone_hz);
}

std::pair<double, double> PingPong::tick(double l, double r) {
  double yl = dl_.read(), yr = dr_.read();
  // The input enters on the left only, and each side feeds the other. With a feedback of 0.5,
  // echoes come left, right, left at 1, 0.5 and 0.25, before the tone filters.
  dl_.write(0.5 * (l + r) + feedback_ * tone_r_.tick(yr));
  dr_.write(feedback_ * tone_l_.tick(yl));
  return {yl, yr};
}

}  // namespace synth
