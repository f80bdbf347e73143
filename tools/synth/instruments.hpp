#pragma once
// The generators' instruments. Each writes one note into a loop buffer; times
// are in seconds from the start of the loop and wrap round its end.

#include <vector>

#include "dsp.hpp"

namespace synth {

// Slow, detuned, gently breathing chord tone.
struct PadVoice {
  const Wavetable* dark = nullptr;
  const Wavetable* bright = nullptr;
  double attack = 2.5;
  double release = 3.5;
  double detune_cents = 7.0;
  int unison = 3;
  double width = 0.6;          // how far the unison copies spread from the note's pan
  double swell_seconds = 7.0;  // one dark-bright-dark cycle of the timbre
};
void pad_note(LoopBuffer& out, double start, double dur, double midi, double amp, double pan, const PadVoice& v,
              Rng& rng);

// Sustained melodic voice: flute-like with breath, or a warmer filtered tone.
struct LeadVoice {
  const Wavetable* table = nullptr;
  double attack = 0.15;
  double release = 0.6;
  double vibrato_cents = 12.0;
  double vibrato_hz = 4.8;
  double vibrato_delay = 0.35;
  double breath = 0.05;      // air noise, with a short chiff at the onset
  double filter_low = 0.0;   // low-pass at this multiple of the pitch when quiet (0 = none)
  double filter_high = 0.0;  // ... and at this multiple at full level
};
void lead_note(LoopBuffer& out, double start, double dur, double midi, double amp, double pan, const LeadVoice& v,
               Rng& rng);

// Struck or plucked tone as a sum of decaying partials.
struct Partial {
  double ratio, amp, t60;
};
std::vector<Partial> glass_partials();
std::vector<Partial> harp_partials(double t60);
void modal_note(LoopBuffer& out, double start, double midi, double amp, double pan, const std::vector<Partial>& partials,
                double attack, double spread, Rng& rng);

// A tone held through the whole loop: its pitch is nudged so a whole number
// of cycles fits, and its slow swell repeats a whole number of times.
void drone(LoopBuffer& out, double midi, double amp, double pan, const Wavetable& table, int swells, Rng& rng);

// Band of noise drifting in pitch and level, periodic over the loop: the
// thin lunar wind that is not really there.
void wind(LoopBuffer& out, double center_hz, double q, double amp, int sweeps, Rng& rng);

}  // namespace synth
