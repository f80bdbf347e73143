// The instruments, the radio and the menus: small electronic voices. The
// instruments and the menus share a vocabulary (a rising pair says "on", a
// falling pair "off", a low buzz "no"), each family in its own register.

#include <cmath>

#include "shapes.hpp"
#include "sounds.hpp"
#include "synth/instruments.hpp"

namespace sfxgen {

namespace {

constexpr double kBlip = 0.07;
// The instruments speak around 700-1000 Hz, the menus an octave higher, so
// the two never sound like each other.
constexpr double kLowHz = 660.0;
constexpr double kHighHz = 990.0;
// The radio's voice band.
constexpr double kRadioHz = 1800.0;

// Two blips from f0 to f1: rising means on, falling means off.
LoopBuffer pair(double f0, double f1, double length, std::uint64_t seed) {
  LoopBuffer out = blank(0.3);
  Rng rng(seed);
  click(out, 0.0, 0.25, 3500.0, rng);
  tone(out, 0.005, length, f0, f0, 0.8, sine_table());
  tone(out, 0.015 + length, length, f1, f1, 0.8, sine_table());
  tone(out, 0.015 + length, length, 2.0 * f1, 2.0 * f1, 0.12, sine_table());
  fade_out(out, 0.02);
  return out;
}

// A low double buzz: refused.
LoopBuffer buzz(double hz, double length, std::uint64_t seed) {
  LoopBuffer out = blank(0.36);
  Rng rng(seed);
  for (int k = 0; k < 2; ++k) tone(out, k * (length + 0.04), length, hz, hz * 0.97, 0.7, soft_square(), 0.005, 0.02);
  lowpass(out, 3000.0);
  fade_out(out, 0.02);
  return out;
}

// A device powering up (or down when `opening` is false): a switch's click
// and a hum gliding up (down) an octave.
LoopBuffer power(double low_hz, double crackle_hz, bool opening, std::uint64_t seed) {
  LoopBuffer out = blank(0.34);
  Rng rng(seed);
  const double f0 = opening ? low_hz : 2.0 * low_hz, f1 = opening ? 2.0 * low_hz : low_hz;
  const double switch_at = opening ? 0.0 : 0.2;
  click(out, switch_at, 0.6, crackle_hz, rng);
  tone(out, opening ? 0.01 : 0.0, 0.2, f0, f1, 0.5, warm_table(), 0.03, 0.08);
  noise_burst(out, opening ? 0.01 : 0.0, 0.2, crackle_hz, crackle_hz * (opening ? 1.5 : 0.66), 2.0, 0.25, 0.02, 0.08,
              rng);
  fade_out(out, 0.03);
  return out;
}

// A struck glass note, for the answers an instrument is pleased with; damped
// to a short ring (the note lasts 1.4 times its longest decay).
void glass(LoopBuffer& out, double at, double midi, double amp, Rng& rng) {
  constexpr double kDamping = 0.12;
  auto partials = synth::glass_partials();
  for (auto& p : partials) p.t60 *= kDamping;
  synth::modal_note(out, at, midi, amp, 0.0, partials, 0.002, 0.0, rng);
}

}  // namespace

LoopBuffer recording_start(int) { return pair(kLowHz, kHighHz, kBlip, 0x52454331ull); }

LoopBuffer recording_stop(int) { return pair(kHighHz, kLowHz, kBlip, 0x52454332ull); }

LoopBuffer match_found(int) {
  // Glass partials ring long; the note is cut to a short tail.
  LoopBuffer out = blank(1.3);
  Rng rng(0x4d415443ull);
  const double notes[] = {79.0, 83.0, 86.0};  // a bright major triad, climbing
  for (int k = 0; k < 3; ++k) glass(out, 0.09 * k, notes[k], 0.5, rng);
  fade_out(out, 0.5);
  return out;
}

LoopBuffer comparison_restart(int) {
  LoopBuffer out = blank(0.36);
  Rng rng(0x52455354ull);
  tone(out, 0.0, 0.2, 1400.0, 500.0, 0.7, sine_table(), 0.004, 0.05);
  click(out, 0.22, 0.5, 3000.0, rng);
  tone(out, 0.23, kBlip, kLowHz, kLowHz, 0.6, sine_table());
  fade_out(out, 0.02);
  return out;
}

LoopBuffer next_sample(int variant) {
  LoopBuffer out = blank(0.2);
  Rng rng(0x4e455854ull + variant);
  const double f = variant == 0 ? 1046.5 : 1174.7;
  click(out, 0.0, 0.35, 4000.0, rng);
  tone(out, 0.004, 0.06, f, f, 0.8, sine_table());
  fade_out(out, 0.02);
  return out;
}

LoopBuffer look_alike(int) {
  // Up a sixth, the second note bending up at its end: a question.
  LoopBuffer out = blank(0.45);
  tone(out, 0.0, 0.12, 784.0, 784.0, 0.7, sine_table());
  tone(out, 0.15, 0.2, 1244.5, 1318.5, 0.7, sine_table(), 0.01, 0.06);
  tone(out, 0.15, 0.2, 2489.0, 2637.0, 0.08, sine_table(), 0.01, 0.06);
  fade_out(out, 0.02);
  return out;
}

LoopBuffer scanner_sweep(int) {
  LoopBuffer out = blank(1.25);
  Rng rng(0x5343414eull);
  noise_burst(out, 0.0, 1.2, 400.0, 6000.0, 3.0, 0.8, 0.3, 0.6, rng);
  // The scanning tone wobbles as it climbs, like a search.
  const double wobble_hz = 9.0;
  double phase = 0.0;
  auto cur = out.at(0.0);
  for (std::size_t i = 0; i < frames(1.1); ++i) {
    const double t = double(i) / kRate;
    const double f = 300.0 * std::pow(6.0, t / 1.1) * (1.0 + 0.03 * std::sin(kTwoPi * wobble_hz * t));
    const double y = std::sin(kTwoPi * phase) * asr(t, 0.08, 0.8, 0.22) * 0.35;
    cur.add(y, y);
    phase += f / kRate;
    if (phase >= 1.0) phase -= 1.0;
  }
  fade_out(out, 0.05);
  return out;
}

LoopBuffer fix_taken(int) {
  LoopBuffer out = blank(1.1);
  Rng rng(0x46495854ull);
  tone(out, 0.0, kBlip, kHighHz, kHighHz, 0.5, sine_table());
  glass(out, 0.08, 79.0, 0.5, rng);
  glass(out, 0.2, 86.0, 0.45, rng);
  fade_out(out, 0.35);
  return out;
}

LoopBuffer fix_refused(int) { return buzz(220.0, 0.12, 0x4e4f4649ull); }

LoopBuffer tablet_open(int) { return power(220.0, 2500.0, true, 0x54414231ull); }

LoopBuffer tablet_close(int) { return power(220.0, 2500.0, false, 0x54414232ull); }

// The magnetic panel is the older box: lower, with more crackle.
LoopBuffer panel_open(int) { return power(140.0, 1400.0, true, 0x50414e31ull); }

LoopBuffer panel_close(int) { return power(140.0, 1400.0, false, 0x50414e32ull); }

LoopBuffer radio_in(int) {
  // The key pressed, the carrier's squelch, then the line is open.
  LoopBuffer out = blank(0.22);
  Rng rng(0x52414431ull);
  click(out, 0.0, 0.9, 2500.0, rng);
  noise_burst(out, 0.006, 0.16, kRadioHz, kRadioHz * 1.3, 0.8, 0.5, 0.004, 0.05, rng);
  bandpass(out, kRadioHz, 0.5);
  fade_out(out, 0.02);
  return out;
}

LoopBuffer radio_out(int) {
  // The squelch tail, a short roger beep, the key let go.
  LoopBuffer out = blank(0.26);
  Rng rng(0x52414432ull);
  noise_burst(out, 0.0, 0.12, kRadioHz * 1.3, kRadioHz, 0.8, 0.45, 0.01, 0.05, rng);
  tone(out, 0.1, 0.06, 1400.0, 1400.0, 0.35, sine_table());
  click(out, 0.18, 0.8, 2500.0, rng);
  bandpass(out, kRadioHz, 0.5);
  fade_out(out, 0.02);
  return out;
}

LoopBuffer typing_tick(int variant) {
  LoopBuffer out = blank(0.03);
  Rng rng(0x5449434bull + variant);
  click(out, 0.0, 1.0, 3000.0 + 450.0 * variant, rng);
  lowpass(out, 6000.0);
  fade_out(out, 0.005);
  return out;
}

LoopBuffer menu_hover(int variant) {
  LoopBuffer out = blank(0.08);
  const double notes[] = {1568.0, 1661.2, 1760.0};
  tone(out, 0.0, 0.045, notes[variant % 3], notes[variant % 3], 0.6, sine_table(), 0.002, 0.035);
  fade_out(out, 0.01);
  return out;
}

LoopBuffer menu_press(int) { return pair(2.0 * kLowHz, 2.0 * kHighHz, 0.05, 0x50524553ull); }

LoopBuffer menu_back(int) { return pair(2.0 * kHighHz, 2.0 * kLowHz, 0.05, 0x4241434bull); }

LoopBuffer menu_refused(int) { return buzz(196.0, 0.07, 0x52454655ull); }

}  // namespace sfxgen
