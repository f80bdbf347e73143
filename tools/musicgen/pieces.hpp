#pragma once
// The four pieces. Each returns one period of its loop, not yet levelled.

#include "dsp.hpp"

namespace musicgen {

LoopBuffer menu_theme();    // title menu
LoopBuffer main_theme();    // walking the plain
LoopBuffer ending_theme();  // the last evening
LoopBuffer suit_rustle();   // breathing inside the suit on the walk home

}  // namespace musicgen
