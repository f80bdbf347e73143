#pragma once
// The effects. Each returns one whole sound, not yet levelled: a one-shot
// ends in silence, a loop is exactly one period. `variant` counts from 0 and
// changes the details (timing, pitch, grain) of sounds heard again and again.

#include "synth/dsp.hpp"

namespace sfxgen {

using synth::LoopBuffer;

// The suit.
LoopBuffer step(int variant);
LoopBuffer breath_calm(int variant);
LoopBuffer breath_fast(int variant);
LoopBuffer oxygen_alarm(int variant);
LoopBuffer oxygen_alarm_critical(int variant);

// The instruments.
LoopBuffer recording_start(int variant);
LoopBuffer recording_stop(int variant);
LoopBuffer match_found(int variant);
LoopBuffer comparison_restart(int variant);
LoopBuffer next_sample(int variant);
LoopBuffer look_alike(int variant);
LoopBuffer scanner_sweep(int variant);
LoopBuffer fix_taken(int variant);
LoopBuffer fix_refused(int variant);
LoopBuffer tablet_open(int variant);
LoopBuffer tablet_close(int variant);
LoopBuffer panel_open(int variant);
LoopBuffer panel_close(int variant);

// The radio and the menus.
LoopBuffer radio_in(int variant);
LoopBuffer radio_out(int variant);
LoopBuffer typing_tick(int variant);
LoopBuffer menu_hover(int variant);
LoopBuffer menu_press(int variant);
LoopBuffer menu_back(int variant);
LoopBuffer menu_refused(int variant);

// The world and the days.
LoopBuffer beacon_placed(int variant);
LoopBuffer beacon_switched(int variant);
LoopBuffer debris_collected(int variant);
LoopBuffer fall_impact(int variant);
LoopBuffer death_sting(int variant);
LoopBuffer morning(int variant);
LoopBuffer sleep(int variant);
LoopBuffer ending_earth(int variant);
LoopBuffer ending_stay(int variant);

}  // namespace sfxgen
