#pragma once
// The small gestures the effects are made of: tones that glide, bursts of
// filtered noise, thumps, clicks, and filters run once over a whole sound.
// Every function adds into the buffer; times are seconds from its start.

#include <cmath>
#include <cstddef>
#include <vector>

#include "synth/dsp.hpp"

namespace sfxgen {

using namespace synth;

inline std::size_t frames(double seconds) { return static_cast<std::size_t>(std::llround(seconds * kRate)); }
// A silent one-shot buffer of that length.
inline LoopBuffer blank(double seconds) { return LoopBuffer(frames(seconds)); }

// A tone gliding (exponentially) from f0 to f1 Hz, with the table's timbre,
// a rounded attack and release and a plain level in between.
void tone(LoopBuffer& out, double start, double dur, double f0, double f1, double amp, const Wavetable& table,
          double attack = 0.004, double release = 0.02);

// Noise through a band-pass whose centre glides from hz0 to hz1; it rises
// over `attack` and dies away with the time constant `tau`.
void noise_burst(LoopBuffer& out, double start, double dur, double hz0, double hz1, double q, double amp, double attack,
                 double tau, Rng& rng);

// A low, dull blow: a sine falling from f0 to f1 and dying with `tau`.
void thump(LoopBuffer& out, double start, double f0, double f1, double tau, double amp);

// One sharp click: a couple of milliseconds of bright, fast-dying noise.
void click(LoopBuffer& out, double start, double amp, double hz, Rng& rng);

// Filters and a room run once over the sound (not round a loop: a one-shot
// has silence at its end and must not bleed into its start).
void lowpass(LoopBuffer& b, double hz);
void highpass(LoopBuffer& b, double hz);
void bandpass(LoopBuffer& b, double hz, double q);
// The visor's tiny bright box, mixed in at `wet`.
void helmet(LoopBuffer& b, double wet);
// A hall for the stingers, mixed in at `wet`.
void hall(LoopBuffer& b, double rt60, double wet);
// Fades the last `seconds` to exactly zero so a one-shot never ends on a step.
void fade_out(LoopBuffer& b, double seconds);

// The tables the devices and stingers use.
const Wavetable& sine_table();
const Wavetable& soft_square();  // odd harmonics falling fast: a beeper
const Wavetable& warm_table();   // all harmonics gently falling: a pad or a reed

}  // namespace sfxgen
