#pragma once
// The soak run: many frames of seeded random play on one level game, counting
// every failure and watching the process's memory.

#include <cstdint>

namespace game {
class LevelGame;
}

namespace bench {

struct SoakResult {
  long long frames = 0;
  double rss_start_mb = 0;  // after the first tenth of the frames
  double rss_end_mb = 0;
  int errors = 0;
  // What the run went through, to show it played what it claims.
  int saves = 0, loads = 0, dialogues = 0, falls = 0, restarts = 0;
};

// Plays `frames` frames of 1/60 s: walking and running, every instrument and
// panel key, the journal, dialogues advanced and answered, saves and loads
// through the game's own F5 and F9, and now and then a fall into a fissure
// and the restart after it. The game's clock is taken over; its saves go to
// a temporary folder.
SoakResult run_soak(game::LevelGame& game, long long frames, std::uint32_t seed);

}  // namespace bench
