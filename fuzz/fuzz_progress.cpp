// Progress documents: the slot reader, every section owner's restore on its
// own section, the whole document's checks, and for a document they accept
// the full restore a load builds aside (never committed, so every input
// meets the same game). The game is the campaign level, built head-less once.

#include <cstddef>
#include <cstdint>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "campaign/campaign_state.hpp"
#include "campaign/outing_vitals.hpp"
#include "campaign/research_journal.hpp"
#include "core/asset_paths.hpp"
#include "fuzz_support.hpp"
#include "game/dialogue_progress.hpp"
#include "game/level_game.hpp"
#include "game/progress_runtime.hpp"
#include "instruments/magnetometer.hpp"
#include "instruments/manual_map.hpp"
#include "levels/player_beacons.hpp"
#include "navigation/inertial_navigation.hpp"
#include "navigation/route_history.hpp"
#include "progress/level_progress.hpp"
#include "progress/progress_store.hpp"
#include "core/settings.hpp"

namespace {

using platform::Json;

game::LevelGame* the_game = nullptr;

double fixed_clock() { return 100.0; }

const Json& section_of(const Json& document, const char* key) {
  static const Json none;
  return document.is_object() && document.contains(key) ? document.at(key) : none;
}

void restore_sections(game::LevelGame& game, const Json& document) {
  using fuzz::expect_refusal_or_success;
  expect_refusal_or_success([&] { campaign::OutingVitals::from_data(document.contains("vitals") ? &document.at("vitals") : nullptr); });
  expect_refusal_or_success([&] { game.briefing().validate(section_of(document, "briefing")); });
  expect_refusal_or_success([&] {
    ui::DialogPanel panel;
    game::restore_dialogue(document, panel, game.default_dialogue_program(), game.dialogue_programs().story_program,
                           game.script_digests());
  });
  expect_refusal_or_success([&] {
    const auto magnetometer = instruments::Magnetometer::from_data(section_of(document, "magnetometer"), fixed_clock);
    instruments::ManualMap::from_data(section_of(document, "manual_map"), magnetometer.samples());
  });
  expect_refusal_or_success([&] {
    const auto record = navigation::NavigationRecord::from_data(section_of(document, "navigation"));
    navigation::RouteHistory::from_data(section_of(document, "route_history"),
                                        record.navigation().estimated_position(), settings::NAV_ROUTE_SAMPLE_DISTANCE);
  });
  expect_refusal_or_success([&] {
    campaign::CampaignState::from_data(document.contains("campaign") ? &document.at("campaign") : nullptr);
  });
  expect_refusal_or_success([&] {
    campaign::ResearchJournal::from_data(section_of(document, "journal"), [](const std::string&) { return true; });
  });
}

progress::SectionChecks checks_of(const Json& document) {
  return {[&document](const Json& manual_map, const Json&) {
            const auto instrument = instruments::Magnetometer::from_data(section_of(document, "magnetometer"), fixed_clock);
            instruments::ManualMap::from_data(manual_map, instrument.samples());
          },
          progress::check_player_beacons};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init_environment();
  try {
    const levels::Level level = levels::load_level(asset_paths::catalogue().MAPS_DIR / "campaign.level.json");
    the_game = new game::LevelGame(level);
    the_game->clock = fixed_clock;
    the_game->progress_store = progress::ProgressStore(std::filesystem::temp_directory_path() /
                                                       ("hollowmere-fuzz-progress-" + std::to_string(getpid())));
    // A seed for the corpus: the document this very game saves.
    if (const char* seed = std::getenv("HOLLOWMERE_FUZZ_WRITE_SEED")) {
      std::ofstream(seed, std::ios::binary) << platform::write_json(game::snapshot(*the_game), 2);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot build the campaign game (data root %s): %s\n",
                 asset_paths::catalogue().PROJECT_ROOT.c_str(), e.what());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  game::LevelGame& game = *the_game;
  const std::string id = game.world().level.id.str();
  std::filesystem::create_directories(game.progress_store.root());
  {
    std::ofstream out(game.progress_store.path(id), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Json document;
  bool read = false;
  fuzz::expect_refusal_or_success([&] {
    document = game.progress_store.load(id);
    read = true;
  });
  if (!read) return 0;
  restore_sections(game, document);
  fuzz::expect_refusal_or_success([&] {
    progress::validate_payload(document, game.world().level, game::field_sources(), checks_of(document));
    game::prepare(game, document);
  });
  return 0;
}
