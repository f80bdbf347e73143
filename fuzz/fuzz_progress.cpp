// Progress documents: the slot reader, every section owner's restore on its
// own section, the whole document's checks, and for a document they accept
// the full restore a load builds aside (never committed, so every input
// meets the same play). Play is the campaign level's, built once, with no display.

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
#include "game/level_briefing.hpp"
#include "game/play_simulation.hpp"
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

// Gives the same reading, 100.0, at every call, so that a restore which asks for the time gives
// the same result when an input is run again.
double fixed_clock() { return 100.0; }

// Play asks nothing of a screen here: a restore is never committed.
class QuietHost final : public game::PlayHost {
 public:
  void show_message(const std::string&, const std::string&) override {}
  bool message_shown() const override { return false; }
  game::PlayHolds holds() const override { return {}; }
  void show_death(const std::string&) override {}
  std::optional<std::string> save() override { return std::nullopt; }
  void quit() override {}
};

// A global, so that it lives as long as the play built with it, which is never deleted.
QuietHost host;
// These three are null until LLVMFuzzerInitialize sets them. The code below uses them unchecked,
// which holds because a build that throws ends the process before the first input.
game::PlaySimulation* the_play = nullptr;
game::LevelBriefing* the_briefing = nullptr;
progress::ProgressStore* the_store = nullptr;

// A missing key, or a document that is no object, gives the shared default value, so the readers
// meet an absent section as an ordinary argument. The result can be a reference into the document,
// which must outlive it.
const Json& section_of(const Json& document, const char* key) {
  static const Json none;
  return document.is_object() && document.contains(key) ? document.at(key) : none;
}

// Each group of sections has its own guard, so a refusal in one does not keep the later ones from
// being tried. A document with bad vitals still has its journal read.
void restore_sections(game::PlaySimulation& play, const Json& document) {
  using fuzz::expect_refusal_or_success;
  expect_refusal_or_success([&] { campaign::OutingVitals::from_data(document.contains("vitals") ? &document.at("vitals") : nullptr); });
  expect_refusal_or_success([&] { the_briefing->validate(section_of(document, "briefing")); });
  expect_refusal_or_success([&] {
    ui::DialogPanel panel;
    game::restore_dialogue(document, panel, play.talk().default_program(), play.talk().programs().story_program,
                           play.talk().digests());
  });
  // The map is read against the magnetometer's samples, so the magnetometer comes first, and if it
  // is refused the map is not tried here.
  expect_refusal_or_success([&] {
    const auto magnetometer = instruments::Magnetometer::from_data(section_of(document, "magnetometer"), fixed_clock);
    instruments::ManualMap::from_data(section_of(document, "manual_map"), magnetometer.samples());
  });
  // The route history needs the estimated position of the restored navigation record, hence one
  // guard for both.
  expect_refusal_or_success([&] {
    const auto record = navigation::NavigationRecord::from_data(section_of(document, "navigation"));
    navigation::RouteHistory::from_data(section_of(document, "route_history"),
                                        record.navigation().estimated_position(), settings::NAV_ROUTE_SAMPLE_DISTANCE);
  });
  expect_refusal_or_success([&] {
    campaign::CampaignState::from_data(document.contains("campaign") ? &document.at("campaign") : nullptr);
  });
  // The radio's memory, restored into a copy of the campaign's director.
  if (const auto& radio = play.bundle().radio) {
    expect_refusal_or_success([&] {
      campaign::RadioDirector copy = *radio;
      copy.restore(section_of(document, "radio"));
    });
  }
  // The predicate answers true to every string, so its answer never depends on the level or the
  // play.
  expect_refusal_or_success([&] {
    campaign::ResearchJournal::from_data(section_of(document, "journal"), [](const std::string&) { return true; });
  });
}

// The first check keeps a reference to the document, so the returned checks must not outlive it.
// It reads the magnetometer again, because the map's checks need its samples.
progress::SectionChecks checks_of(const Json& document) {
  return {[&document](const Json& manual_map, const Json&) {
            const auto instrument = instruments::Magnetometer::from_data(section_of(document, "magnetometer"), fixed_clock);
            instruments::ManualMap::from_data(manual_map, instrument.samples());
          },
          progress::check_player_beacons};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Comes first: the data root has to be set before the catalogue is asked for the level, and
  // SDL's drivers before the fonts are made.
  fuzz::init_environment();
  try {
    const levels::Level level = levels::load_level(asset_paths::catalogue().MAPS_DIR / "campaign.level.json");
    the_play = new game::PlaySimulation(level, host, fixed_clock);
    the_briefing = new game::LevelBriefing(ui::make_font(settings::UI_FONT_SIZE), ui::make_font(settings::UI_TITLE_SIZE),
                                           campaign::level_missions(level));
    // The process id keeps fuzzers that run side by side from overwriting each other's slot.
    the_store = new progress::ProgressStore(std::filesystem::temp_directory_path() /
                                            ("hollowmere-fuzz-progress-" + std::to_string(getpid())));
    // A seed for the corpus: the document this very play saves.
    if (const char* seed = std::getenv("HOLLOWMERE_FUZZ_WRITE_SEED")) {
      std::ofstream(seed, std::ios::binary) << platform::write_json(game::snapshot(*the_play, *the_briefing), 2);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cannot build the campaign game (data root %s): %s\n",
                 asset_paths::catalogue().PROJECT_ROOT.c_str(), e.what());
    // A campaign that cannot be built is a matter of the setup and not of an input, so this is a
    // plain exit and not an abort.
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  game::PlaySimulation& play = *the_play;
  progress::ProgressStore& store = *the_store;
  const std::string id = play.world().level.id.str();
  std::filesystem::create_directories(store.root());
  {
    // The inner block closes the stream, and so flushes it, before the store reads the same path.
    std::ofstream out(store.path(id), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Json document;
  // The guard returns in the same way after a refusal and after a success. This flag is set only
  // when the load came back, so a refused input stops here.
  bool read = false;
  fuzz::expect_refusal_or_success([&] {
    document = store.load(id);
    read = true;
  });
  if (!read) return 0;
  restore_sections(play, document);
  fuzz::expect_refusal_or_success([&] {
    // The checks run first, and prepare is reached only when they do not throw. It gets a way to
    // build a new play by the same rules, and its result is dropped.
    progress::validate_payload(document, play.world().level, game::field_sources(), checks_of(document));
    game::prepare(play, *the_briefing, document, [&] { return play.factory().build(play.rules()); });
  });
  return 0;
}
