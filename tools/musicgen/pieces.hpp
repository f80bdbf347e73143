#pragma once
// The four pieces. Each returns one period of its loop, not yet levelled.

#include "synth/dsp.hpp"

namespace musicgen {

// The building blocks are shared with the sound generator.
using namespace synth;

LoopBuffer menu_theme();    // title menu
LoopBuffer main_theme();    // walking the plain
LoopBuffer ending_theme();  // the last evening
LoopBuffer suit_rustle();   // breathing inside the suit on the walk home

}  // namespace musicgen
