/*
 * Runs level play one frame at a time: update passes a fixed row of gates (holds, night,
 * conversations, arrival at the base, falls, movement, breathing), and a gate that stops play ends
 * the frame there. Pressed commands come in separately through press. Both work on the present
 * PlayBundle, which install swaps whole, and on PlayMemory, the latches and timers that the swap
 * clears. Where the campaign and a free level differ, the PlayRules decide, and the campaign acts
 * back on play through StoryHost. The magnetometer follows the player's true movement, while
 * navigation follows a sensor's measurement of it.
 */
#include "game/play_simulation.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/asset_paths.hpp"
#include "core/key_hints.hpp"
#include "core/translation.hpp"
#include "levels/object_presets.hpp"
#include "levels/player_beacons.hpp"
#include "navigation/navigation_fix.hpp"

namespace game {

namespace {

// One step is heard for each frame of the walk cycle, so the feet and the
// sound agree; running covers the stride sooner and so steps faster.
constexpr double STEP_STRIDE_METRES = settings::PLAYER_WALK_FRAME_DISTANCE;
// place_beacon recognises success by comparing the answer with this text, so the successful return
// and the comparison must share the constant.
constexpr const char* BEACON_PLACED_TEXT = "Маяк установлен.";

}  // namespace

// What the campaign asks of play, carried out on the bundle in use.
class PlaySimulation::StoryHost final : public campaign::CampaignHost {
 public:
  StoryHost(PlaySimulation& sim, PlayHost& host) : sim_(sim), host_(host) {}
  bool save() override {
    // The error text is kept for save_error(), which the campaign can ask for afterwards; a
    // successful save clears it.
    const std::optional<std::string> error = host_.save();
    save_error_ = error.value_or("");
    return !error;
  }
  std::string save_error() const override { return save_error_; }
  void show_message(const std::string& title, const std::string& text) override { host_.show_message(title, text); }
  void open_scene(const campaign::StoryScene& scene, const dialogue::StoryVariables& variables) override {
    sim_.talk().open_scene(scene, variables);
  }
  std::string place_beacon() override { return sim_.place_beacon(); }
  void collect_debris(const std::string& object_id) override { sim_.collect_debris(object_id); }
  campaign::OutingVitals& vitals() override { return sim_.bundle().vitals; }
  void add_journal_entry(const campaign::JournalEntry& entry) override { sim_.bundle().research_journal.add(entry); }
  void quit() override {
    std::cout << "[CAMPAIGN] quit from the ending" << std::endl;
    host_.quit();
  }

 private:
  PlaySimulation& sim_;
  PlayHost& host_;
  std::string save_error_;
};

PlaySimulation::PlaySimulation(const Level& level, PlayHost& host, std::function<double()> clock,
                               ui::DialogPanel::HeldQuery held, const BundleFactory::BundleHook& first_built)
    : object_presets_path(asset_paths::catalogue().OBJECT_PRESETS_PATH),
      host_(host),
      factory_(level, std::move(clock), std::move(held)),
      rules_(make_play_rules(level)),
      story_host_(std::make_unique<StoryHost>(*this, host)),
      talk_(*this) {
  // Built in the body because the factory needs the finished rules to outfit the bundle; the
  // dialogue programs follow because they are loaded for that bundle's world.
  bundle_ = factory_.build(*rules_, first_built);
  talk_.load_programs(world(), level.id.str());
}

PlaySimulation::~PlaySimulation() = default;

// Everything for the new level is first built in locals, and the members change only afterwards.
// If building or loading throws, play goes on with the old level intact.
void PlaySimulation::replace_level(const Level& level, const BundleFactory::BundleHook& built) {
  BundleFactory factory = factory_.for_level(level);
  std::unique_ptr<PlayRules> rules = make_play_rules(level);
  std::unique_ptr<PlayBundle> bundle = factory.build(*rules, built);
  DialoguePrograms programs = load_level_dialogues(*bundle->world, level.id.str());
  // Must be read before install, which replaces the bundle that holds this player.
  const Vec2 stood = player().position;
  factory_ = std::move(factory);
  rules_ = std::move(rules);
  talk_.use_programs(std::move(programs));
  install(std::move(bundle), false);
  talk_.forget();
  // The player stays where they stand when the new level lets them; the
  // instruments start from there as they would from the spawn.
  if (levels::disk_problem(world(), stood, player().radius, factory_.prepared()->hazard_query())) return;
  // Reached when the old position is free in the new level; otherwise the player stays at the
  // spawn. Navigation and route start afresh here, so the jump from the spawn does not count as a
  // walk or leave the estimate behind.
  PlayBundle& b = *bundle_;
  b.player->position = stood;
  b.navigation = navigation::InertialNavigation(stood);
  b.route_history = navigation::RouteHistory(stood, settings::NAV_ROUTE_SAMPLE_DISTANCE);
  b.magnetometer.sync(stood);
}

campaign::CampaignHost& PlaySimulation::campaign_host() { return *story_host_; }

// Puts a finished bundle in use and drops what belonged to the old one: a running fall, the
// interact latch, the nearby object and the distance towards the next footstep.
void PlaySimulation::install(std::unique_ptr<PlayBundle> next, bool after_fall,
                             std::optional<std::string> dialog_object_id) {
  bundle_ = std::move(next);
  const bool danger_held = memory_.danger_held;
  memory_ = PlayMemory{};
  // The danger overlay's command stays as it was: a key held through a load
  // is not a new press.
  memory_.danger_held = danger_held;
  // After a fall the movement keys may still be down from the walk that caused it; play waits for
  // their release, so the player does not walk straight back in.
  memory_.wait_release = after_fall;
  talk_.reset(std::move(dialog_object_id));
}

// ---------------------------------------------------------------- update

PlayStep PlaySimulation::update(const PlayInput& input, double dt) {
  // An early return hands back what was gathered so far: a danger overlay toggle is still reported
  // when a fall then stops the frame, with moved left unset by step_move.
  PlayStep out;
  if (host_.holds().simulation) return out;
  // The keys are let go under any panel too: a panel's button after a
  // restart must not find play still waiting for them.
  if (memory_.wait_release && !input.movement_held()) memory_.wait_release = false;
  if (rules_->update_sleep(*this, dt)) return out;
  if (talk_.update(dt)) return out;
  // Arrival is asked about only with no message or conversation on screen, as it may end the day
  // or open a conversation of its own.
  if (!host_.message_shown() && !talk_.shown() && !rules_->arrive(*this)) return out;
  // A panel waiting for the player (the briefing, the campaign's) holds the rest.
  if (host_.holds().panel) return out;
  if (!step_auto_dialogue()) return out;
  // Interact acts once per press: the latch set by try_interact stays until a frame that gets this
  // far finds the command released.
  if (!input.holding(Command::Interact)) memory_.interact_latched = false;
  const bool danger = input.holding(Command::DangerOverlay);
  // True on the first frame of a press only: held over three frames, the command toggles once.
  out.danger_toggled = danger && !memory_.danger_held;
  memory_.danger_held = danger;
  if (!step_fall()) return out;
  if (!step_wait_release(input)) return out;
  // Comes after step_fall, so a fall already under way still reaches its death screen behind a
  // message or the tablet.
  if (host_.holds().movement) return out;
  if (!step_defeat()) return out;
  const double walked = step_move(input, dt, out);
  step_radio(out);
  // The base's own air ends the frame's breathing, not a fall: a step into a
  // fissure is a fall wherever it is.
  if (rules_->breathe(*this, dt, walked) && !step_defeat()) return out;
  // When the defeat check above ends the frame, a fissure hit in the same step is not recorded,
  // and the defeat stands alone.
  step_record_fall();
  return out;
}

// The step functions that return bool share one meaning: true lets the frame go on, false ends it.
// Here false means a conversation has just started by itself.
bool PlaySimulation::step_auto_dialogue() {
  if (memory_.fall_started || memory_.wait_release || host_.message_shown()) return true;
  return !talk_.start_automatic();
}

// Returns false for the whole length of a fall, so movement, radio and breathing stand still. With
// a fade of 2 seconds and a start at 10.0, the death screen comes on the first frame at 12.0 or
// later.
bool PlaySimulation::step_fall() {
  if (!memory_.fall_started) return true;
  std::cout << "[BLOCK] fall_started" << std::endl;
  if (factory_.clock()() - *memory_.fall_started >= level().fall.fade_seconds.num()) host_.show_death("Падение в разлом");
  return false;
}

bool PlaySimulation::step_wait_release(const PlayInput& input) {
  if (!memory_.wait_release) return true;
  std::cout << "[BLOCK] wait_release" << std::endl;
  // A held run command or a tilted stick also counts as movement here and keeps play waiting.
  if (input.movement_held()) return false;
  memory_.wait_release = false;
  return true;
}

// Asked before the walk, for vitals already spent, and again after it, once breathing has used
// oxygen.
bool PlaySimulation::step_defeat() {
  if (auto reason = bundle_->vitals.defeat_reason()) {
    host_.show_death(*reason);
    return false;
  }
  return true;
}

double PlaySimulation::step_move(const PlayInput& input, double dt, PlayStep& out) {
  const Vec2 direction = input.direction();
  auto& world = this->world();
  const Vec2 before = player().position;
  player().update(direction, dt, world.size(), &world.obstacles, input.speed_factor());
  // The distance really covered, not the one asked for: a player pushing against an obstacle moves
  // no instrument, makes no footsteps and has no walked metres to breathe for.
  const Vec2 moved = player().position - before;
  advance_instruments(moved);
  bundle_->scanner.update(dt, player().position, bundle_->geological_sites);
  out.moved = true;
  out.direction = direction;
  refresh_nearby_object();
  const double walked = std::hypot(moved.x, moved.y);
  memory_.walked_since_step += walked;
  if (memory_.walked_since_step >= STEP_STRIDE_METRES) {
    // The remainder carries over to keep the rhythm even. With a stride of 1.0, 0.9 metres plus
    // 0.3 gives one step and leaves 0.2. A frame that covers several strides still sounds one
    // step.
    memory_.walked_since_step = std::fmod(memory_.walked_since_step, STEP_STRIDE_METRES);
    cue(sound::SoundCue::Step);
  }
  return walked;
}

void PlaySimulation::step_record_fall() {
  // The first hit starts the timer; the second condition keeps a later hit from restarting it.
  if (player().fall_hit && !memory_.fall_started) {
    const auto& hit = *player().fall_hit;
    std::cout << "[FISSURE HIT] " << hit.label << " at " << hit.point.x << " " << hit.point.y << std::endl;
    memory_.fall_started = factory_.clock()();
    cue(sound::SoundCue::FallImpact);
  }
}

void PlaySimulation::step_radio(PlayStep& out) {
  auto& radio = bundle_->radio;
  // A bundle without a radio leaves here, before the campaign's state is read.
  if (!radio) return;
  const campaign::CampaignState& state = campaign().state();
  campaign::RadioMoment moment;
  moment.day = state.day;
  moment.outing = state.phase == campaign::Phase::Active;
  moment.task_done = campaign::task_done(state);
  moment.position = player().position;
  // Points into the live campaign state instead of copying it, so the moment must not outlive that
  // state.
  moment.variables = &state.story_variables;
  moment.oxygen = bundle_->vitals.oxygen;
  moment.oxygen_limit = campaign().oxygen_limit();
  moment.now = factory_.clock()();
  moment.quiet = host_.radio_quiet();
  out.radio = radio->next(moment);
  if (out.radio) std::cout << "[RADIO] " << out.radio->id << std::endl;
}

// ---------------------------------------------------------------- commands

bool PlaySimulation::press(Command command) {
  // True means the command belongs to play, not that it succeeded: a navigation fix refused for
  // distance still returns true.
  switch (command) {
    case Command::Interact: try_interact(); return true;
    case Command::NavigationFix: try_navigation_fix(); return true;
    case Command::Scanner:
      bundle_->scanner.toggle();
      if (bundle_->scanner.is_enabled()) cue(sound::SoundCue::ScannerSweep);
      return true;
    case Command::MagnetometerRecord:
    case Command::MagnetometerRestart:
    case Command::MagnetometerNext: use_magnetometer(command); return true;
    default: return false;
  }
}

ObjectRef PlaySimulation::find_nearby_object() const {
  // Serves as both the reach and the best distance so far, so an object exactly at the limit still
  // counts.
  double best = settings::INTERACTION_DISTANCE;
  ObjectRef found;
  const Vec2 p = player().position;
  for (const auto& object : world().interactive_objects) {
    if (!object->can_interact()) continue;
    const double d = levels::interaction_distance(*object, p, player().radius);
    // Equal distances: the later object in world order wins.
    if (d <= best) {
      best = d;
      found = object;
    }
  }
  return found;
}

ObjectRef PlaySimulation::nearby_object() const {
  // Memory holds the id, not the object, and the lookup goes to the world now in use.
  const auto& id = memory_.nearby_object_id;
  return id ? world().objects.find(*id) : nullptr;
}

void PlaySimulation::refresh_nearby_object() {
  const auto nearby = find_nearby_object();
  memory_.nearby_object_id = nearby ? std::optional<std::string>(nearby->object_id) : std::nullopt;
}

bool PlaySimulation::try_interact() {
  // The latch makes a held key act once, and a fall or the wait after one blocks interaction
  // altogether.
  if (memory_.fall_started || memory_.wait_release || memory_.interact_latched) return false;
  // The rules come first: in the campaign, a story action at this spot wins over the object lying
  // nearest.
  if (rules_->interact(*this)) {
    memory_.interact_latched = true;
    talk_.settle_campaign_scene();
    return true;
  }
  const ObjectRef object = find_nearby_object();
  std::cout << "[TRY INTERACT] " << (object ? object->object_id : "None")
            << " node=" << (object && !object->dialogue_node.empty() ? object->dialogue_node : "None") << std::endl;
  if (!object) return false;
  memory_.interact_latched = true;
  // A conversation comes before the object's own action. A beacon with a one-time dialogue speaks
  // until that dialogue is completed, and from then on the same key switches it; with a repeatable
  // dialogue it goes on speaking.
  if (!object->dialogue_node.empty() && !(object->dialogue_once && object->dialogue_completed)) {
    talk_.request(object->dialogue_node, object->object_id);
    return true;
  }
  if (object->kind == levels::ObjectKind::Beacon) {
    object->beacon_state = levels::toggled(object->beacon_state);
    std::cout << "[BEACON] " << object->object_id << " " << levels::beacon_state_name(object->beacon_state)
              << std::endl;
    cue(sound::SoundCue::BeaconSwitched);
  } else if (object->kind == levels::ObjectKind::Debris) {
    collect_debris(object->object_id);
  }
  return true;
}

bool PlaySimulation::collect_debris(const std::string& object_id) {
  const ObjectRef object = world().objects.find(object_id);
  // An id that finds no object counts as nothing removed, and no sound is played.
  const bool removed = object && levels::collect_debris(world(), *object);
  if (removed) {
    std::cout << "[DEBRIS] collected " << object_id << std::endl;
    cue(sound::SoundCue::DebrisCollected);
  }
  // Refreshed at once, because the stored id may name the debris just taken and the next movement
  // step may be some frames away.
  refresh_nearby_object();
  return removed;
}

bool PlaySimulation::try_navigation_fix() {
  const auto& w = world();
  const navigation::FixPoint fix{w.navigation_fix_position, w.navigation_fix_radius};
  if (!fix.reaches(player().position)) {
    cue(sound::SoundCue::FixRefused);
    host_.show_message(navigation::FIX_TITLE, navigation::FIX_TOO_FAR);
    return false;
  }
  auto& navigation = bundle_->navigation;
  // Taken before the correction overwrites it. The route needs both ends of the jump to begin a
  // new segment, so the correction is not recorded as ground walked.
  const Vec2 previous = navigation.estimated_position();
  navigation.correct_position(fix.position);
  bundle_->route_history.start_new_segment(previous, navigation.estimated_position());
  cue(sound::SoundCue::FixTaken);
  host_.show_message(navigation::FIX_TITLE, navigation::FIX_TAKEN);
  return true;
}

// Adds the sound to place_beacon_here and hands its text back unchanged: the success text gets the
// placing sound, any other answer the refusal.
std::string PlaySimulation::place_beacon() {
  std::string said = place_beacon_here();
  cue(said == BEACON_PLACED_TEXT ? sound::SoundCue::BeaconPlaced : sound::SoundCue::MenuRefused);
  return said;
}

std::string PlaySimulation::place_beacon_here() {
  // placement_blocked is an optional callback; while it is unset, it blocks nothing.
  if ((placement_blocked && placement_blocked()) || memory_.fall_started || memory_.wait_release)
    return "Установка сейчас недоступна.";

  // The file is read at every placement; what is wrong with it is told in
  // the log, the player gets a short answer and nothing is placed.
  levels::BeaconPreset preset;
  try {
    preset = levels::beacon_preset(levels::load_object_presets(object_presets_path));
  } catch (const levels::ObjectPresetError& e) {
    std::cout << "[BEACON] presets refused: " << e.what() << std::endl;
    switch (e.reason) {
      case levels::ObjectPresetError::Reason::Missing: return "Нет файла заготовок объектов.";
      case levels::ObjectPresetError::Reason::Unreadable: return "Файл заготовок объектов не читается.";
      case levels::ObjectPresetError::Reason::Invalid: break;
    }
    return "В файле заготовок нет годного маяка.";
  }

  LevelWorld& world = this->world();
  entities::LevelPlayer& player = this->player();
  const std::string id = levels::next_beacon_id(world);
  const levels::HazardDiskQuery hazard = factory_.prepared()->hazard_query();
  ObjectRef beacon;
  const Vec2 start = player.position;
  std::optional<Vec2> end;
  // The beacon is checked while still detached from the world. A bad location or a missing exit
  // therefore returns with the world and the player unchanged.
  try {
    beacon = levels::make_player_beacon(id, player.position, preset);
    levels::check_beacon_location(world, *beacon, hazard);
    end = levels::find_exit(start, player.radius, *beacon, world.playable_bounds, world.obstacles, hazard);
  } catch (const levels::BeaconError& e) {
    std::cout << "[BEACON] refused " << id << ": " << e.what() << std::endl;
    return e.what();
  }
  if (!end) {
    std::cout << "[BEACON] refused " << id << ": no exit" << std::endl;
    return "Нет безопасного места для небольшого сдвига.";
  }

  // The point of no return: all refusals lie above, and from here on the world changes.
  levels::attach_beacon(world, beacon);
  const Vec2 shift = *end - start;
  // The new beacon may push the player aside. A real shift goes through the instruments like a
  // walk, or the position estimate would miss it; it costs no oxygen and adds nothing to the
  // footstep distance. The small threshold skips shifts that are mere rounding.
  if (std::hypot(shift.x, shift.y) > 1e-10) {
    player.position = *end;
    advance_instruments(shift);
  }
  refresh_nearby_object();
  std::cout << "[BEACON] placed " << id << " at " << beacon->position.x << " " << beacon->position.y << " player at "
            << player.position.x << " " << player.position.y << std::endl;
  return BEACON_PLACED_TEXT;
}

void PlaySimulation::advance_instruments(Vec2 actual_movement) {
  auto& b = *bundle_;
  const auto before = b.magnetometer.state();
  b.magnetometer.update(actual_movement, b.player->position);
  cue_magnetometer(before);
  // Navigation gets the sensor's reading, not the true movement, so its estimate can part from the
  // player's position. The route records that estimate and must come after this update.
  b.navigation.update(b.sensor.measure(actual_movement));
  b.route_history.record(b.navigation.estimated_position());
}

void PlaySimulation::use_magnetometer(Command command) {
  auto& magnetometer = bundle_->magnetometer;
  const auto before = magnetometer.state();
  if (command == Command::MagnetometerRecord) {
    magnetic_panel_asked = true;
    // Toggling may leave the recording state as it was, so the start or stop sound depends on a
    // comparison with the state before the call.
    const bool was_recording = magnetometer.recording();
    magnetometer.toggle_recording(bundle_->navigation.estimated_position());
    if (magnetometer.recording() != was_recording)
      cue(was_recording ? sound::SoundCue::RecordingStop : sound::SoundCue::RecordingStart);
  } else if (command == Command::MagnetometerRestart) {
    magnetic_panel_asked = true;
    magnetometer.toggle_comparing();
    cue(sound::SoundCue::ComparisonRestart);
  } else {
    magnetometer.cycle_reference();
    cue(sound::SoundCue::NextSample);
  }
  // The command itself may have led to a match or a look-alike question, which is heard in
  // addition to the command's own sound.
  cue_magnetometer(before);
}

// A text here means the outing cannot end yet; the campaign's rules show it both as a prompt and
// as a message. A running recording is named before a pending duplicate.
std::optional<std::string> PlaySimulation::magnetometer_waits() const {
  const auto& magnetometer = bundle_->magnetometer;
  if (magnetometer.recording())
    return key_hints::with_key(text::tr("Сначала завершите запись аномалии клавишей {key}."), "magnetometer_record");
  if (magnetometer.duplicate_pending())
    return text::fill(text::tr("Сначала решите, сохранять ли похожий образец: {record} или {next}."),
                      {{"record", key_hints::key("magnetometer_record")}, {"next", key_hints::key("magnetometer_next")}});
  return std::nullopt;
}

void PlaySimulation::cue_magnetometer(instruments::MagnetometerState before) {
  using instruments::MagnetometerState;
  const MagnetometerState now = bundle_->magnetometer.state();
  // Only a change of state is heard, so a match that lasts many frames sounds once.
  if (now == before) return;
  if (now == MagnetometerState::Recognized) cue(sound::SoundCue::MatchFound);
  if (now == MagnetometerState::Duplicate) cue(sound::SoundCue::LookAlikeQuestion);
}

// Moves the estimate alone; the player's true position stays. Positive metres go east, and the
// shifted point enters the route at once.
void PlaySimulation::drift_estimate_east(double metres) {
  auto& b = *bundle_;
  b.navigation.estimated_x += metres;
  b.route_history.record(b.navigation.estimated_position());
}

void PlaySimulation::resume_after_pause(double paused_at, double now) {
  auto& fall = memory_.fall_started;
  // Moves the start forward by the length of the pause. A fall begun at 10 and paused at 12
  // resumes at 20 with its start at 18, so 2 seconds have still passed. A fall begun after
  // paused_at is left alone.
  if (fall && *fall <= paused_at) *fall += now - paused_at;
}

campaign::Surroundings PlaySimulation::surroundings() const {
  const auto& p = player();
  // Whether the player is at the base comes from the rules, so the campaign's decisions agree with
  // the prompt and the breathing.
  return campaign().surroundings(world(), p.position, p.radius, rules_->at_base(*this));
}

}  // namespace game
