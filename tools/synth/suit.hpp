#pragma once
// Sounds of the suit: breathing close to the ear and the creases and slides
// of its fabric. Shared by the walk-home loop and the suit's effects.

#include <initializer_list>

#include "dsp.hpp"

namespace synth {

struct Band {
  double hz, q, gain;
};

// Noise through a few band-passes whose centres glide by `glide` (a ratio)
// from start to end; left and right share most of their noise so the sound
// sits in the middle of the head without being a flat mono point.
void breath(LoopBuffer& out, double start, double dur, double attack, double hold, std::initializer_list<Band> bands,
            double glide, double lowpass_hz, double amp, Rng& rng);

// One crease of fabric: a short burst of bright noise with a few crackles.
void grain(LoopBuffer& out, double start, double amp, double pan, Rng& rng);

// The softer slide of sleeve against body under the creases.
void swish(LoopBuffer& out, double start, double dur, double amp, double pan, Rng& rng);

}  // namespace synth
