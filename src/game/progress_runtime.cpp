#include "game/progress_runtime.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>

#include "campaign/campaign.hpp"
#include "core/settings.hpp"
#include "game/dialogue_progress.hpp"
#include "game/level_game.hpp"
#include "instruments/magnetic_field.hpp"
#include "levels/player_beacons.hpp"
#include "progress/level_progress.hpp"
#include "progress/progress_error.hpp"

namespace game {

using platform::Json;

const std::vector<progress::MagneticSourceRow>& field_sources() {
  static const std::vector<progress::MagneticSourceRow> rows = [] {
    std::vector<progress::MagneticSourceRow> out;
    for (const auto& s : instruments::MagneticField::SOURCES) out.push_back({s.x, s.y, s.peak, s.width});
    return out;
  }();
  return rows;
}

namespace {

// The checks the document's owners make of their sections.
progress::SectionChecks section_checks(const Json& document, const std::function<double()>& clock) {
  return {[&document, clock](const Json& manual_map, const Json&) {
            // The map's marks name samples of the library saved beside it.
            const Json& saved = document.contains("magnetometer") ? document.at("magnetometer") : Json();
            const auto instrument = instruments::Magnetometer::from_data(saved, clock);
            instruments::ManualMap::from_data(manual_map, instrument.samples());
          },
          progress::check_player_beacons};
}

bool is_level_object(const levels::Level& level, const std::string& id) {
  return std::any_of(level.objects.begin(), level.objects.end(),
                     [&](const auto& object) { return object->object_id() == id; });
}

const Json* section(const Json& document, const char* key) {
  return document.contains(key) ? &document.at(key) : nullptr;
}

// A section the document's checks let be absent, as null: its owner reads
// null as "nothing saved".
const Json& optional_section(const Json& document, const char* key) {
  static const Json absent;
  return document.contains(key) ? document.at(key) : absent;
}

// Runs a check whose refusal the player must read as the progress' own.
template <typename F>
auto as_progress(F&& f) {
  try {
    return f();
  } catch (const progress::SectionError& e) {
    throw progress::ProgressError(e.what());
  } catch (const levels::BeaconError& e) {
    throw progress::ProgressError(e.what());
  }
}

}  // namespace

void require_ready(const PlaySimulation& play) {
  if (play.memory().fall_started || play.memory().wait_release)
    throw progress::ProgressError("Дождитесь окончания падения и возвращения управления.");
  if (auto waits = play.magnetometer_waits()) throw progress::ProgressError(*waits);
}

Json snapshot(PlaySimulation& play, const LevelBriefing& briefing) {
  require_ready(play);
  PlayBundle& s = play.bundle();
  const levels::LevelWorld& world = play.world();
  const Vec2 position = play.player().position;
  const auto& clock = play.factory().clock();

  Json document = Json::object();
  document["schema"] = progress::PROGRESS_SCHEMA;
  document["version"] = progress::PROGRESS_VERSION;
  document["level_id"] = world.level.id.json();
  document["player_beacons"] = levels::serialize_beacons(world);
  document["level_fingerprint"] = progress::fingerprint(world.level, field_sources());
  document["player_position"] = Json::array({position.x, position.y});
  document["navigation"] = navigation::NavigationRecord::capture(s.navigation, s.sensor).to_data();
  document["route_history"] = s.route_history.to_data(s.navigation.estimated_position());
  document["magnetometer"] = s.magnetometer.to_data();
  document["manual_map"] = s.manual_map.to_data();
  document["scanner_enabled"] = s.scanner.is_enabled();
  std::vector<std::string> collected;
  for (const auto& object : world.level.objects)
    if (object->kind() == levels::ObjectKind::Debris && !world.objects.find(object->object_id()))
      collected.push_back(object->object_id());
  std::sort(collected.begin(), collected.end());
  document["collected_debris"] = collected;
  // Level play keeps no inspections.
  document["inspected_objects"] = Json::array();
  document["journal"] = s.research_journal.to_data();
  if (play.campaign().enabled()) document["campaign"] = play.campaign().state().to_data();
  if (s.radio) document["radio"] = s.radio->to_data();
  document["vitals"] = s.vitals.to_data();
  document["briefing"] = briefing.to_data();
  document["dialogue"] = pack_dialogue(*s.dialog_panel, s.dialogues.completed, play.talk().object_id(),
                                       play.talk().digests());

  // Checked as a load will check it, so a save that cannot be loaded is never written.
  progress::validate_payload(document, world.level, field_sources(), section_checks(document, clock));
  as_progress([&] {
    instruments::Magnetometer::from_data(document["magnetometer"], clock);
    if (document.contains("campaign")) campaign::CampaignState::from_data(&document["campaign"]);
    campaign::OutingVitals::from_data(&document["vitals"]);
    briefing.validate(document["briefing"]);
    return 0;
  });
  ui::DialogPanel scratch;
  restore_dialogue(document, scratch, play.talk().default_program(), play.talk().programs().story_program,
                   play.talk().digests());
  progress::validate_position(world, position, play.player().radius, play.factory().prepared()->hazard_query());
  return document;
}

PreparedRestore prepare(PlaySimulation& play, const LevelBriefing& briefing, const Json& document,
                        const BundleBuild& build) {
  PreparedRestore out;
  const levels::Level& level = play.world().level;
  const auto& clock = play.factory().clock();
  campaign::OutingVitals vitals;
  // The document is checked before anything is built: a refused save costs
  // no rebuild.
  progress::validate_payload(document, level, field_sources(), section_checks(document, clock));
  as_progress([&] {
    vitals = campaign::OutingVitals::from_data(section(document, "vitals"));
    out.briefing = briefing.validate(document.contains("briefing") ? document.at("briefing") : Json());
    return 0;
  });
  ui::DialogPanel scratch;
  restore_dialogue(document, scratch, play.talk().default_program(), play.talk().programs().story_program,
                   play.talk().digests());
  auto next = build();
  PlayBundle& b = *next;
  const DialogueRestore talk = restore_dialogue(document, *b.dialog_panel, play.talk().default_program(),
                                                play.talk().programs().story_program, play.talk().digests());
  as_progress([&] {
    // Reads the game's clock at each use, as a new game's instrument does.
    b.magnetometer = instruments::Magnetometer::from_data(document.at("magnetometer"), clock);
    const auto record = navigation::NavigationRecord::from_data(document.at("navigation"));
    b.navigation = record.navigation();
    b.sensor.set_distance_travelled(record.sensor_distance);
    b.route_history = navigation::RouteHistory::from_data(
        optional_section(document, "route_history"), b.navigation.estimated_position(), settings::NAV_ROUTE_SAMPLE_DISTANCE);
    b.manual_map = instruments::ManualMap::from_data(optional_section(document, "manual_map"), b.magnetometer.samples());
    b.campaign = std::make_unique<campaign::Campaign>(*b.world, section(document, "campaign"));
    // What this game heard stays heard with what the save heard: F9 never replays a talk.
    if (b.radio) {
      if (const auto& heard = play.bundle().radio) b.radio->restore(heard->to_data());
      b.radio->restore(optional_section(document, "radio"));
    }
    return 0;
  });
  if (b.campaign->enabled()) vitals.oxygen = std::min(vitals.oxygen, b.campaign->oxygen_limit());
  b.vitals = vitals;

  levels::LevelWorld& world = *b.world;
  for (const auto& id : document.at("collected_debris")) {
    const std::string& object_id = id.get_ref<const std::string&>();
    if (const auto object = world.objects.find(object_id)) levels::collect_debris(world, *object);
  }
  b.dialogues.completed = talk.completed;
  for (const auto& id : talk.completed)
    if (const auto object = world.objects.find(id)) {
      object->dialogue_completed = true;
      // A finished conversation's effect stands: a beacon it lit shines again.
      const auto& lit = object->dialogue_effect.beacon_state;
      if (object->kind == levels::ObjectKind::Beacon && lit) object->beacon_state = *lit;
    }
  b.research_journal = campaign::ResearchJournal::from_data(
      optional_section(document, "journal"), [&](const std::string& id) { return is_level_object(level, id); });

  const auto& point = document.at("player_position");
  b.player->position = {point[0].get<double>(), point[1].get<double>()};
  const auto hazard = play.factory().prepared()->hazard_query();
  as_progress([&] {
    levels::restore_beacons(world, optional_section(document, "player_beacons"), hazard);
    return 0;
  });
  progress::validate_position(world, b.player->position, b.player->radius, hazard);
  // The open conversation's object must be one the player can talk to in the
  // restored world; without a conversation on screen the id means nothing.
  if (talk.active_object_id && b.dialog_panel->is_visible()) {
    const auto& active = *talk.active_object_id;
    const bool found = std::any_of(world.interactive_objects.begin(), world.interactive_objects.end(),
                                   [&](const auto& object) { return object->object_id == active; });
    if (!found) throw progress::ProgressError("Некорректный объект активного диалога.");
    out.dialog_object_id = active;
  }
  b.magnetometer.sync(b.player->position);
  b.scanner.restore(document.at("scanner_enabled").get<bool>());
  out.bundle = std::move(next);
  return out;
}

void commit(LevelGame& game, PreparedRestore restore, bool after_fall) {
  PlayBundle& b = *restore.bundle;
  campaign::BriefingState briefing = restore.briefing;
  briefing.active = false;
  game.view().panels.briefing->restore(briefing);
  b.player->fall_hit.reset();
  // The conversation on screen is not saved yet: a story scene saved open
  // starts again when the player asks for it.
  if (!b.dialog_panel->is_visible()) b.campaign->forget_open_scene();
  // The objects that spoke by themselves are play's memory, not the save's:
  // a load must not make the one the player stands by speak again.
  b.dialogues.auto_last_id = game.play().bundle().dialogues.auto_last_id;
  game.install(std::move(restore.bundle), std::move(restore.renderer), after_fall, restore.dialog_object_id);
}

std::string slot_id(const LevelGame& game, Slot slot) {
  const std::string id = game.level().id.str();
  return slot == Slot::DayStart ? id + "#day-start" : id;
}

bool slot_exists(const LevelGame& game, Slot slot) {
  std::error_code ec;
  return std::filesystem::exists(game.progress_store.path(slot_id(game, slot)), ec);
}

std::optional<std::string> save_to_store(LevelGame& game) {
  try {
    const Json document = snapshot(game.play(), *game.view().panels.briefing);
    // A morning's save is also the day's start, written first: when it
    // fails, the slot is left as it was with it.
    const campaign::Campaign& c = game.play().campaign();
    if (c.enabled() && c.state().phase == campaign::Phase::Base)
      game.progress_store.save(slot_id(game, Slot::DayStart), document);
    game.progress_store.save(slot_id(game, Slot::Outing), document);
  } catch (const std::exception& e) {
    std::cout << "[LEVEL PROGRESS] Save failed: " << e.what() << std::endl;
    return std::string(e.what());
  }
  std::cout << "[LEVEL PROGRESS] Saved successfully" << std::endl;
  return std::nullopt;
}

namespace {

// A save accepted through the old respawn rule or its map's earlier
// fingerprint gets the current one; the slot's old bytes are kept once beside it.
void migrate_fingerprint(LevelGame& game, Json document) {
  try {
    const std::string current = progress::fingerprint(game.level(), field_sources());
    if (document.at("level_fingerprint") == current) return;
    document["level_fingerprint"] = current;
    const std::string id = game.level().id.str();
    const std::filesystem::path slot = game.progress_store.path(id);
    std::filesystem::path backup = slot;
    backup.replace_extension(game.level().legacy_respawn ? ".before-no-respawn.json" : ".before-map-update.json");
    // copy_file refuses an existing file: the first old copy is the one kept.
    if (!std::filesystem::exists(backup)) std::filesystem::copy_file(slot, backup);
    game.progress_store.save(id, document);
  } catch (const std::exception& e) {
    std::cout << "[LEVEL PROGRESS] Fingerprint migration failed: " << e.what() << std::endl;
  }
}

}  // namespace

std::optional<std::string> load_from_store(LevelGame& game, bool after_fall, Slot slot) {
  Json document;
  try {
    if (!after_fall) require_ready(game.play());
    document = game.progress_store.load(slot_id(game, slot));
    std::unique_ptr<rendering::SceneRenderer> renderer;
    PreparedRestore restore = prepare(game.play(), *game.view().panels.briefing, document, [&] {
      auto [bundle, view] = game.build_bundle();
      renderer = std::move(view);
      return std::move(bundle);
    });
    restore.renderer = std::move(renderer);
    commit(game, std::move(restore), after_fall);
  } catch (const std::exception& e) {
    std::cout << "[LEVEL PROGRESS] Load failed: " << e.what() << std::endl;
    return std::string(e.what());
  }
  if (slot == Slot::Outing) migrate_fingerprint(game, std::move(document));
  std::cout << "[LEVEL PROGRESS] Loaded successfully" << std::endl;
  return std::nullopt;
}

}  // namespace game
