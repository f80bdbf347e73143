// A few seeds of the campaign explorer on the shipped map: the first day
// played by injected events with mischief, each seed reaching the next
// morning (the walk drawn on one frame in ten, to keep it short). The long
// runs over the whole campaign, every frame drawn, are frame_bench --explore.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "campaign_explorer.hpp"
#include "core/asset_paths.hpp"
#include "game/level_game.hpp"

TEST(CampaignExplorer, AFewSeedsOfTheFirstDayEndWell) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  game::LevelGame game(levels::load_level(asset_paths::catalogue().MAPS_DIR / "campaign.level.json"));
  bench::ExploreOptions options;
  options.seed = 7;
  options.runs = 2;
  options.last_day = 2;
  options.frame_budget = 8000;
  options.draw_every = 10;
  std::string report;
  const bench::ExploreSummary summary = bench::explore(game, options, &report);
  EXPECT_EQ(summary.endings, summary.runs) << report << summary.line();
  EXPECT_EQ(summary.stuck, 0);
}
