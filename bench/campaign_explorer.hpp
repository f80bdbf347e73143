#pragma once
// The campaign explorer: plays whole campaigns head-less through injected
// input events only, each frame drawn, with a seeded policy that mixes
// purposeful play (the day's route walked by held keys, E at the places,
// every scene talked through with random answers, the panels' buttons)
// with rare mischief (every instrument key, F5 and F9, the pause menu, Esc,
// random clicks, detours into fissures and out of oxygen, standing still,
// keys held through menus, a lost focus). It reports the runs that end
// nowhere: stuck (nothing changes for two minutes of game time while the
// policy keeps pressing what the screen asks for) or failed.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/geometry.hpp"
#include "platform/input.hpp"

namespace game {
class LevelGame;
}

namespace bench {

struct ExploreOptions {
  std::uint32_t seed = 1;
  int runs = 1;
  // Frames of 1/20 s a run may take before it counts as failed.
  long long frame_budget = 60000;
  // A run ends well once this day's morning comes (0: only at an ending);
  // the test suite plays the first day only.
  int last_day = 0;
  // While the player just walks, one frame in this many is drawn (the
  // suite's short runs); menus, panels and talks are drawn every frame, as
  // their buttons are the ones last drawn.
  int draw_every = 1;
};

struct ExploreRun {
  std::uint32_t seed = 0;
  bool ended = false;  // an ending (or the last day's morning) was reached
  bool stuck = false;
  std::string failure;  // an exception, or the budget spent
  int day = 0, deaths = 0, loads = 0;
  long long frames = 0;
  std::vector<std::string> last_events;  // the last 30, oldest first
};

struct ExploreSummary {
  int runs = 0, endings = 0, stuck = 0, deaths = 0, loads = 0;
  long long frames = 0;
  // "explore runs=N endings=E stuck=K deaths=D loads=L frames=F"
  std::string line() const;
};

// The keys a player holds to head along `to`: the nearest of the eight
// W A S D directions (none for a tiny step), and Shift when running.
std::set<platform::Key> steering_keys(Vec2 to, bool run);

// One run on `game` (the campaign), from the level's start with the game's
// clock and saves taken over (saves go to a temporary folder).
ExploreRun explore_once(game::LevelGame& game, std::uint32_t seed, const ExploreOptions& options);

// `options.runs` runs with seeds seed, seed + 1, …; a stuck or failed run is
// reported to `report` (its seed, day and last events) and the next goes on.
ExploreSummary explore(game::LevelGame& game, const ExploreOptions& options, std::string* report = nullptr);

}  // namespace bench
