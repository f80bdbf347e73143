/*
 * Runs the four-day story as a state machine: Start takes a day from Base to Active, the return to
 * base makes it Evening, and sleep leads to the next day's Base, until day 4 closes with an
 * ending. The caller reports what is near through Surroundings; interact, auto_base and action
 * then open scenes through CampaignHost. An open scene is held in state_.pending, which blocks
 * other scenes until finish_dialog clears it and applies its effect. Starting an outing and
 * sleeping are undone when the host cannot save. On other levels enabled_ is false and the story
 * stays idle.
 */
#include "campaign/campaign.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "campaign/story_journal.hpp"
#include "core/translation.hpp"

namespace campaign {

namespace {

using levels::ObjectKind;
using levels::RuntimeObject;

constexpr const char* ICE_ARTWORK = "crater_ice";
constexpr const char* FAR_BUILDING_ARTWORK = "base";
// Reach around a place: beyond the object's collision circle, or beyond the
// solid part of debris artwork, so the player need not bump into it.
constexpr double PLACE_REACH = 3.0;
constexpr double CIRCLE_REACH = 2.0;
// The sleep fade: the new day is stored at the darkest moment, halfway.
constexpr double SLEEP_COMMIT_SECONDS = 1.0;
constexpr double SLEEP_SECONDS = 2.0;
// Dore's repairs: the engineer's salvage of day 2 costs the rover, the night
// before day 3 mends it.
constexpr double DORE_SALVAGE_COST = 35.0;
constexpr double DORE_LEAST_AFTER_SALVAGE = 1.0;
constexpr double DORE_MENDED = 100.0;
// What each return brings to the base: the ice of day 1 becomes oxygen, the
// salvage of day 2 oxygen tanks and batteries.
constexpr double ICE_OXYGEN = 60.0;
constexpr double SALVAGE_OXYGEN = 200.0;
constexpr int SALVAGE_BATTERIES = 3;
constexpr const char* ANSWER_PLACED = "Маяк установлен.";

// Read from the level itself, so collected debris never moves a role elsewhere.
// The flag a finding's scene earns once it is heard.
StoryFlag scene_flag(Scene scene) {
  switch (scene) {
    case Scene::Ice1: return StoryFlag::Ice1;
    case Scene::Metal: return StoryFlag::Metal;
    case Scene::Beacon2: return StoryFlag::Beacon2;
    case Scene::Record1: return StoryFlag::Record1;
    case Scene::Record2: return StoryFlag::Record2;
    case Scene::None:
    case Scene::Morning:
    case Scene::Evening: break;
  }
  // Reached only for scenes that earn no flag. finish_dialog deals with None, Morning and Evening
  // in cases of their own before its default branch calls this.
  throw std::logic_error("A scene without a flag: " + std::string(scene_name(scene)));
}

bool plays(const levels::LevelObject& o, Place place) {
  switch (place) {
    case Place::Ice: {
      const auto* crater = o.as<levels::CraterObject>();
      return crater && crater->artwork.str() == ICE_ARTWORK;
    }
    case Place::Debris: return o.kind() == ObjectKind::Debris;
    case Place::Station: return o.kind() == ObjectKind::Station;
    case Place::Final: {
      const auto* base = o.as<levels::BaseObject>();
      return base && base->artwork.str() == FAR_BUILDING_ARTWORK;
    }
    // The home base is not looked for among the objects; Surroundings::at_base reports it.
    case Place::Base: return false;
  }
  return false;
}

// The order must match `slots` in choose_roles, which pairs the two arrays by index.
constexpr Place STORY_PLACES[] = {Place::Ice, Place::Debris, Place::Station, Place::Final};

Vec2 centre(const RuntimeObject& o) { return o.position + o.collision_offset; }

// PLACE_REACH is the floor for small objects. With a player radius of 0.5, a collision radius of 0
// gives 2.5, raised to 3.0, while a collision radius of 4 gives 6.5.
bool circle_near(Vec2 at, double collision_radius, Vec2 player, double player_radius) {
  return distance(player, at) <= std::max(PLACE_REACH, collision_radius + player_radius + CIRCLE_REACH);
}

// The stock is counted in hundredths of a tank, so 60 is shown as "0.60" and 200 as "2.00".
std::string format_stock(double stock) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", stock / 100.0);
  return text;
}

}  // namespace

// The day's route times its margin, converted at the same rate as oxygen_for_distance, so a full
// fill lasts for the route and the margin. The day is checked first because it indexes both
// tables.
double oxygen_limit(int day) {
  if (day < 1 || day > 4) throw std::invalid_argument("Некорректный день.");
  return ROUTE_METERS[day - 1] * OXYGEN_MARGIN[day - 1] * 100.0 / OXYGEN_METERS_PER_TANK;
}

double oxygen_for_distance(double meters) {
  // NaN would pass a test for negative values alone, since every ordered comparison with it is
  // false; isfinite catches it.
  if (!std::isfinite(meters) || meters < 0) throw std::invalid_argument("Некорректный пройденный путь.");
  return meters * 100.0 / OXYGEN_METERS_PER_TANK;
}

std::string_view place_name(Place place) {
  switch (place) {
    case Place::Base: return "base";
    case Place::Ice: return "ice";
    case Place::Debris: return "debris";
    case Place::Station: return "station";
    case Place::Final: return "final";
  }
  return "";
}

bool CampaignRoles::includes(const std::string& object_id) const {
  // Without this test an empty id would match a role that has not been filled in.
  if (object_id.empty()) return false;
  return object_id == ice || object_id == debris || object_id == station || object_id == final_building ||
         std::find(ice_sites.begin(), ice_sites.end(), object_id) != ice_sites.end();
}

const std::string& CampaignRoles::id(Place place) const {
  // The method returns a reference, so the empty answer has to outlive the call.
  static const std::string none;
  switch (place) {
    case Place::Ice: return ice;
    case Place::Debris: return debris;
    case Place::Station: return station;
    case Place::Final: return final_building;
    case Place::Base: return none;
  }
  return none;
}

CampaignRoles choose_roles(const levels::LevelWorld& world) {
  CampaignRoles roles;
  std::string* const slots[] = {&roles.ice, &roles.debris, &roles.station, &roles.final_building};
  for (std::size_t i = 0; i < std::size(STORY_PLACES); ++i) {
    const Place place = STORY_PLACES[i];
    const levels::LevelObject* best = nullptr;
    for (const auto& o : world.level.objects) {
      if (!plays(*o, place)) continue;
      if (place == Place::Ice) roles.ice_sites.push_back(o->object_id());
      // The matching object nearest the spawn takes the role, and the strict comparison keeps the
      // earlier one in level order when two are equally far. For ice the other craters are not
      // lost: each one was added to ice_sites above.
      if (!best || distance(o->position.pair(), world.spawn) < distance(best->position.pair(), world.spawn))
        best = o.get();
    }
    // A map must offer an object for each of the four places; otherwise the campaign cannot be
    // constructed.
    if (!best) throw std::runtime_error("На сюжетной карте нет объекта: " + std::string(place_name(place)));
    *slots[i] = best->object_id();
  }
  return roles;
}

bool Surroundings::near(Place place) const {
  switch (place) {
    case Place::Base: return at_base;
    case Place::Ice: return nearby_ice.has_value();
    case Place::Debris: return near_debris;
    case Place::Station: return near_station;
    case Place::Final: return near_final;
  }
  return false;
}

bool task_done(const CampaignState& state) {
  static constexpr StoryFlag TASKS[] = {StoryFlag::Ice1, StoryFlag::Metal, StoryFlag::Record1, StoryFlag::Record2};
  // Day 1 looks for Ice1 and day 3 for Record1; a day outside 1 to 4 takes the nearest entry
  // instead of reading past the table. Beacon2 is not in the table, so day 3 can be finished
  // without it.
  return state.has_flag(TASKS[std::clamp(state.day, 1, 4) - 1]);
}

// Once the day's flag is set the goal becomes the base. Both the objective text and
// plan_interaction follow from this, so they cannot disagree about where to go.
Place target(const CampaignState& state) {
  if (task_done(state)) return Place::Base;
  static constexpr Place TARGETS[] = {Place::Ice, Place::Debris, Place::Station, Place::Final};
  return TARGETS[std::clamp(state.day, 1, 4) - 1];
}

std::string objective(const CampaignState& state) {
  using text::tr;
  if (state.phase == Phase::Ended) return tr("Экспедиция завершена");
  if (state.phase == Phase::Evening)
    return state.day == 4 ? tr("Последний разговор и решение") : tr("Разговор с командой и сон");
  switch (target(state)) {
    case Place::Base: return tr("Вернуться на базу");
    case Place::Ice: return tr("Добыть лёд");
    case Place::Debris: return tr("Разобрать обломки");
    case Place::Station: return tr("Найти и исследовать исследовательскую базу");
    case Place::Final: return tr("Вскрыть дальнюю постройку");
  }
  return "";
}

std::string ending_picture(const CampaignState& state) {
  return state.ending == Ending::Stay ? "ending_stay.png" : "ending_departure.png";
}

std::string soundtrack(const CampaignState& state) {
  // Tested before the Record2 line because an evening of day 4 reached through return_to_base
  // already has that flag, and the other track would win.
  if (state.day == 4 && (state.phase == Phase::Evening || state.phase == Phase::Ended)) return "ending_theme.mp3";
  if (state.day == 4 && state.has_flag(StoryFlag::Record2)) return "suit_rustle.mp3";
  return "main theme.mp3";
}

Campaign::Campaign(const levels::LevelWorld& world, const platform::Json* data)
    : enabled_(world.level.id.str() == CAMPAIGN_LEVEL_ID) {
  bool ice_beacons_saved = false;
  state_ = CampaignState::from_data(data, &ice_beacons_saved);
  // The state is read on every level, but roles are chosen on the campaign map alone: choose_roles
  // throws when a place is missing, which a free level may well lack.
  if (!enabled_) return;
  roles_ = choose_roles(world);
  // Authored places, for nearness once an object is gone from the world.
  for (const auto& o : world.level.objects) {
    const std::string& id = o->object_id();
    const bool role = std::any_of(std::begin(STORY_PLACES), std::end(STORY_PLACES),
                                  [&](Place place) { return roles_.id(place) == id; });
    // Ice craters beyond the chosen one are kept too, since each of them can take a beacon on day
    // 1.
    if (!role && std::find(roles_.ice_sites.begin(), roles_.ice_sites.end(), id) == roles_.ice_sites.end()) continue;
    // An object already gone from the world has no collision radius to read and gets 0, so its
    // reach then depends on the player's radius alone.
    const auto runtime = world.objects.find(id);
    places_.push_back({id, {o->position.pair(), runtime ? runtime->collision_radius : 0.0}});
  }
  // Saves from before ice beacons were recorded: the first one stands at the ice.
  if (!ice_beacons_saved && state_.has_flag(StoryFlag::Ice1)) state_.ice_beacons = {roles_.ice};
}

bool Campaign::panel_open() const {
  return enabled_ && (state_.phase == Phase::Base || state_.phase == Phase::Evening || state_.phase == Phase::Ended);
}

Surroundings Campaign::surroundings(const levels::LevelWorld& world, Vec2 player, double player_radius,
                                    bool at_base) const {
  Surroundings out;
  out.at_base = at_base;
  // at_base is passed on even when the campaign is off; the other fields keep their defaults.
  if (!enabled_) return out;
  // Distance to a place, or infinity when out of reach.
  auto reach = [&](const std::string& id) {
    constexpr double FAR = std::numeric_limits<double>::infinity();
    if (const auto o = world.objects.find(id)) {
      // Debris is measured to its solid shape to decide whether it is in reach, yet the value
      // returned is the distance to its centre. For debris, station and final building only finite
      // or infinite matters; the ice search below compares the values themselves.
      if (o->debris_shape)
        return o->debris_shape->distance_to_solid(player) <= player_radius + PLACE_REACH ? distance(player, centre(*o))
                                                                                         : FAR;
      return circle_near(centre(*o), o->collision_radius, player, player_radius) ? distance(player, centre(*o)) : FAR;
    }
    // Gone (collected debris): its authored place still counts.
    for (const auto& [place_id, record] : places_)
      if (place_id == id)
        return circle_near(record.position, record.collision_radius, player, player_radius)
                   ? distance(player, record.position)
                   : FAR;
    return FAR;
  };
  // A crater out of reach yields infinity, which is not less than the starting value, so
  // nearby_ice stays empty when none is close. On a tie the earlier crater in ice_sites stays.
  double nearest = std::numeric_limits<double>::infinity();
  for (const auto& id : roles_.ice_sites)
    if (const double d = reach(id); d < nearest) {
      nearest = d;
      out.nearby_ice = id;
    }
  out.near_debris = std::isfinite(reach(roles_.debris));
  out.near_station = std::isfinite(reach(roles_.station));
  out.near_final = std::isfinite(reach(roles_.final_building));
  return out;
}

void Campaign::consume_oxygen(CampaignHost& host, double meters) const {
  // Computed before the phase is tested, so a negative or non-finite distance throws even when no
  // oxygen would be used.
  const double used = oxygen_for_distance(meters);
  if (!enabled_ || state_.phase != Phase::Active) return;
  auto& vitals = host.vitals();
  vitals.oxygen = std::max(0.0, vitals.oxygen - used);
}

// The changed state is kept when saving fails and the player is told. Start and update_sleep do
// not use this, because they have to roll back.
void Campaign::save_or_report(CampaignHost& host) {
  if (!host.save()) host.show_message("Сохранение не выполнено", host.save_error());
}

void Campaign::open_scene(CampaignHost& host, Scene scene) {
  if (state_.pending != Scene::None) return;
  const auto name = scene_name(scene);
  // Morning and Evening scenes share one name across the days, so the day has to match as well;
  // other scenes are found by name alone.
  const bool by_day = scene == Scene::Morning || scene == Scene::Evening;
  for (const auto& s : story_scenes())
    if (s.pending == name && (!by_day || s.day == state_.day)) {
      host.open_scene(s, state_.story_variables);
      // Set only after the host has opened the scene. The host must therefore not call
      // finish_dialog from inside open_scene: it would find nothing pending and return, and the
      // scene would then be marked open. If no scene matches, pending stays None and a later call
      // can try again.
      state_.pending = scene;
      return;
    }
}

// Closes the outing: supplies for days 1 and 2 are added once, as the phase leaves Active here and
// both callers require Active.
void Campaign::return_to_base(CampaignHost& host) {
  state_.phase = Phase::Evening;
  state_.evening_index = 0;
  // The stock is bounded by what a save may hold; the days' rations never reach it.
  if (state_.day == 1) state_.oxygen_stock = std::min(MAX_OXYGEN_STOCK, state_.oxygen_stock + ICE_OXYGEN);
  if (state_.day == 2) {
    state_.oxygen_stock = std::min(MAX_OXYGEN_STOCK, state_.oxygen_stock + SALVAGE_OXYGEN);
    state_.batteries = std::min(MAX_BATTERIES, state_.batteries + SALVAGE_BATTERIES);
    auto& vitals = host.vitals();
    // The cost stops at the floor: 80 becomes 45, but 20 becomes 1 and not -15.
    vitals.dore_durability = std::max(DORE_LEAST_AFTER_SALVAGE, vitals.dore_durability - DORE_SALVAGE_COST);
  }
  // The phase and evening_index must be set by now, because Talk opens the evening scene only in
  // Evening with index 0. Saving comes last so that it covers the new supplies.
  action(host, PanelActionKind::Talk);
  save_or_report(host);
}

std::string Campaign::place_ice_beacon(CampaignHost& host, const std::string& crater) {
  auto& beacons = state_.ice_beacons;
  if (std::find(beacons.begin(), beacons.end(), crater) != beacons.end())
    return "Маяк уже установлен. Вернитесь на базу.";
  std::string answer = host.place_beacon();
  // The host's answer is compared as exact text, so ANSWER_PLACED must stay equal to what the host
  // returns on success, before any translation. After a refusal nothing is recorded and the crater
  // can be tried again.
  if (answer == ANSWER_PLACED && beacons.size() < MAX_ICE_BEACONS) beacons.push_back(crater);
  return answer;
}

// Decides what the interaction would do without changing anything; interact carries it out. The
// order of the tests is the priority: the base, ice on day 1, closed buildings, the beacon of day
// 3, and last the day's goal. Moving a test changes which one wins where two places overlap.
InteractionPlan Campaign::plan_interaction(const Surroundings& around) const {
  if (!enabled_) return {};
  if (state_.phase != Phase::Active) return {Interaction::Idle};
  if (around.at_base) return {task_done(state_) ? Interaction::ReturnToBase : Interaction::TaskNotDone};
  if (state_.day == 1 && around.nearby_ice) {
    const std::string& crater = *around.nearby_ice;
    // The first crater visited plays the scene. Once Ice1 is set, craters offer only their
    // beacons, and these do not count towards the day's task.
    if (!state_.has_flag(StoryFlag::Ice1)) return {Interaction::IceScene, crater};
    const auto& beacons = state_.ice_beacons;
    const bool set = std::find(beacons.begin(), beacons.end(), crater) != beacons.end();
    return {set ? Interaction::IceBeaconSet : Interaction::IceBeacon, crater};
  }
  // The third value is the day the building opens, which interact puts into its message.
  if (around.near_station && state_.day < 3) return {Interaction::Locked, {}, 3};
  if (around.near_final && state_.day < 4) return {Interaction::Locked, {}, 4};
  // An extra step at the debris, offered on day 3 until either the beacon stands or the station's
  // record has been heard.
  if (state_.day == 3 && !task_done(state_) && !state_.has_flag(StoryFlag::Beacon2) && around.near_debris)
    return {Interaction::Beacon2Scene};
  const Place goal = target(state_);
  if (goal == Place::Base || !around.near(goal)) {
    // Idle makes interact return true and None makes it return false, so the caller can tell a
    // story place with nothing to do from open ground.
    const bool near_place = around.nearby_ice || around.near_debris || around.near_station || around.near_final;
    return {near_place ? Interaction::Idle : Interaction::None};
  }
  return {Interaction::Goal};
}

bool Campaign::interact(CampaignHost& host, const Surroundings& around) {
  const InteractionPlan plan = plan_interaction(around);
  switch (plan.kind) {
    case Interaction::None: return false;
    case Interaction::Idle: break;
    case Interaction::TaskNotDone: host.show_message("Задание не завершено", objective(state_)); break;
    case Interaction::ReturnToBase: return_to_base(host); break;
    case Interaction::IceScene:
      // The same test as in open_scene, made earlier to protect pending_ice: otherwise a press at
      // another crater during the scene would move the beacon there.
      if (state_.pending == Scene::None) {
        state_.pending_ice = plan.crater;
        open_scene(host, Scene::Ice1);
      }
      break;
    case Interaction::IceBeacon:
    case Interaction::IceBeaconSet: host.show_message("Ледяной кратер", place_ice_beacon(host, plan.crater)); break;
    case Interaction::Locked:
      host.show_message("Объект закрыт", text::fill(text::tr("Доступ к этой постройке появится в день {day}. Сейчас: {task}"),
                                                    {{"day", std::to_string(plan.unlock_day)}, {"task", objective(state_)}}));
      break;
    case Interaction::Beacon2Scene: open_scene(host, Scene::Beacon2); break;
    case Interaction::Goal:
      if (state_.pending != Scene::None) break;  // the place's scene is open already
      // Day 1 has no case, because its ice is caught earlier in plan_interaction and comes here as
      // IceScene.
      switch (state_.day) {
        case 2:
          host.collect_debris(roles_.debris);
          open_scene(host, Scene::Metal);
          break;
        case 3: open_scene(host, Scene::Record1); break;
        case 4: open_scene(host, Scene::Record2); break;
        default: break;
      }
      break;
  }
  return true;
}

void Campaign::note_visits(CampaignHost& host, const Surroundings& around) {
  const auto note = [&](Place place, const std::string& id) {
    if (noted_places_.count(id)) return;
    // Marked before the entry is looked up, so a place that has no entry is not looked up again on
    // each call.
    noted_places_.insert(id);
    if (auto entry = place_entry(place, id)) host.add_journal_entry(*entry);
  };
  if (around.nearby_ice) note(Place::Ice, *around.nearby_ice);
  for (const Place place : {Place::Debris, Place::Station, Place::Final})
    if (around.near(place)) note(place, roles_.id(place));
}

const dialogue::YarnProgram* Campaign::story_program() {
  // Loaded on first use and then kept; the returned pointer belongs to story_program_. A failed
  // load is not remembered, so the next call tries again.
  if (!story_program_) {
    try {
      story_program_ = std::make_shared<const dialogue::FinalYarnProgram>();
    } catch (const dialogue::YarnError&) {
      return nullptr;  // the campaign checked the story at its start; the entry then goes without the text
    }
  }
  return story_program_.get();
}

void Campaign::note_find(CampaignHost& host, Scene scene) {
  // Stays empty for scenes without a record and when the story cannot be loaded; the entry is then
  // made without that text.
  std::string record;
  if (scene == Scene::Record1 || scene == Scene::Record2)
    if (const auto* program = story_program())
      record = record_text(*program, scene == Scene::Record1 ? "CruelBase" : "OldPiligrims");
  if (auto entry = find_entry(scene, state_.story_variables, record)) host.add_journal_entry(*entry);
  if (scene == Scene::Record2) host.add_journal_entry(hull_beacon_entry());
}

void Campaign::auto_base(CampaignHost& host, const Surroundings& around) {
  if (!enabled_ || sleeping()) return;
  if (state_.phase == Phase::Active) note_visits(host, around);
  // Coming back needs no key press: being at the base with the task done is enough.
  if (state_.phase == Phase::Active && task_done(state_) && around.at_base) return return_to_base(host);
  // Opens the evening talk if it has not been heard and no scene is open, for instance with a
  // loaded state that stands at that point. Without it the player would be stuck, since the
  // evening panel offers no action at index 0.
  if (state_.phase == Phase::Evening && state_.pending == Scene::None && state_.evening_index == 0)
    action(host, PanelActionKind::Talk);
}

void Campaign::finish_dialog(CampaignHost& host, const std::optional<dialogue::StoryVariables>& variables) {
  if (!enabled_ || state_.pending == Scene::None) return;
  // Done while the scene is still pending, so an exception here would leave the story where it
  // was. Without variables the earlier ones stay.
  if (variables) state_.story_variables = dialogue::validate_variables(*variables);
  const Scene scene = state_.pending;
  state_.pending = Scene::None;
  // The second beacon counts only once it stands: a refused placement is
  // shown and the scene may be tried again.
  if (scene == Scene::Beacon2) {
    const std::string answer = host.place_beacon();
    if (answer != ANSWER_PLACED) {
      host.show_message(text::tr("Маяк не установлен"), answer);
      return;
    }
  }
  switch (scene) {
    case Scene::None: return;
    case Scene::Morning: state_.morning_done = true; break;
    case Scene::Evening: {
      // Index 0 means the talk has not been heard; sleep and the endings need it above 0.
      state_.evening_index = std::min(2, state_.evening_index + 1);
      // On day 4 the talk itself can settle the ending: 1 stays and 2 goes to Earth. With another
      // value the evening goes on, and the panel offers both choices.
      const int ending = state_.story_variables["Ending"];
      if (state_.day == 4 && (ending == 1 || ending == 2)) {
        state_.ending = ending == 1 ? Ending::Stay : Ending::Earth;
        state_.phase = Phase::Ended;
        save_or_report(host);
      }
      break;
    }
    default:
      state_.add_flag(scene_flag(scene));
      note_find(host, scene);
      // Among the scenes that earn a flag, this is the one after which a save is asked for here.
      if (scene == Scene::Record2) save_or_report(host);
      break;
  }
  if (scene == Scene::Ice1) {
    // Without a remembered crater the beacon goes to the one nearest the spawn. This is a copy, so
    // clearing pending_ice below does not touch it.
    const std::string crater = state_.pending_ice.empty() ? roles_.ice : state_.pending_ice;
    const std::string answer = place_ice_beacon(host, crater);
    state_.pending_ice.clear();
    host.show_message("Лёд добыт", text::tr(answer) + " " + text::tr("Лёд погружен на Мак-о. Вернитесь на базу."));
  }
  if (scene == Scene::Record1)
    host.show_message("Запись прочитана",
                      "Вернитесь на базу, чтобы обсудить находку с инженером и связаться с Землёй.");
}

void Campaign::action(CampaignHost& host, PanelActionKind name) {
  if (!enabled_) return;
  // Comes before the next test so that quitting works during sleep and while a scene is open.
  if (name == PanelActionKind::Quit) return host.quit();
  if (sleeping() || state_.pending != Scene::None) return;
  if (name == PanelActionKind::Talk) {
    if (state_.phase == Phase::Base && !state_.morning_done) open_scene(host, Scene::Morning);
    if (state_.phase == Phase::Evening && state_.evening_index == 0) open_scene(host, Scene::Evening);
    return;
  }
  if (name == PanelActionKind::Start && state_.phase == Phase::Base && state_.morning_done) {
    if (state_.batteries <= 0) {
      host.show_message("Нет батареи", "Нужны детали из обломков. Загрузите контрольную точку.");
      return;
    }
    auto& vitals = host.vitals();
    // The whole state is copied because the steps below change the stock, batteries, phase and
    // flags, and a failed save must put all of them back.
    const CampaignState before = state_;
    const double oxygen_before = vitals.oxygen;
    const double limit = oxygen_limit();
    // Oxygen above the day's limit goes back to the stock before the fill is worked out. With a
    // limit of 150, a level of 170 returns 20 and then takes nothing.
    if (vitals.oxygen > limit) {
      state_.oxygen_stock = std::min(MAX_OXYGEN_STOCK, state_.oxygen_stock + vitals.oxygen - limit);
      vitals.oxygen = limit;
    }
    // Takes what is missing, or as much as the stock holds. With a limit of 150, a level of 40 and
    // a stock of 60, the fill is 60, leaving a level of 100 and a stock of 0.
    const double fill = std::min(limit - vitals.oxygen, state_.oxygen_stock);
    vitals.oxygen += fill;
    state_.oxygen_stock -= fill;
    --state_.batteries;
    state_.phase = Phase::Active;
    // No scene earns Ice2; setting out on day 2 does.
    if (state_.day == 2) state_.add_flag(StoryFlag::Ice2);
    // Saved after every change so that the file holds the started outing. On failure the battery
    // and the oxygen are returned and the phase is Base again.
    if (!host.save()) {
      state_ = before;
      vitals.oxygen = oxygen_before;
      host.show_message("Не удалось начать вылазку", host.save_error());
    }
    return;
  }
  // Only starts the clock. The day changes later in update_sleep, and until then sleeping() keeps
  // other actions except Quit from running.
  if (name == PanelActionKind::Sleep && state_.phase == Phase::Evening && state_.day <= 3 && state_.evening_index > 0) {
    sleep_time_ = 0.0;
    sleep_committed_ = false;
    return;
  }
  if ((name == PanelActionKind::Earth || name == PanelActionKind::Stay) && state_.phase == Phase::Evening &&
      state_.day == 4 && state_.evening_index > 0) {
    state_.phase = Phase::Ended;
    state_.ending = name == PanelActionKind::Earth ? Ending::Earth : Ending::Stay;
    save_or_report(host);
  }
}

// Advances the fade and returns true while it is still running. A dt that is negative or not
// finite counts as 0, so the clock cannot run backwards.
bool Campaign::update_sleep(CampaignHost& host, double dt) {
  if (!sleep_time_) return false;
  *sleep_time_ += std::isfinite(dt) ? std::max(0.0, dt) : 0.0;
  // The flag makes the change happen once, although later calls are past this moment too. One long
  // step of 3.0 seconds both stores the day here and ends the fade below.
  if (*sleep_time_ >= SLEEP_COMMIT_SECONDS && !sleep_committed_) {
    sleep_committed_ = true;
    auto& vitals = host.vitals();
    const CampaignState before = state_;
    const double dore_before = vitals.dore_durability;
    state_.day = std::min(4, state_.day + 1);
    state_.phase = Phase::Base;
    state_.morning_done = false;
    state_.evening_index = 0;
    // The day has already moved on, so 3 means the night after day 2.
    if (state_.day == 3) vitals.dore_durability = DORE_MENDED;
    if (!host.save()) {
      // A failed save brings back the evening and the rover's durability and ends the fade at
      // once, so the player can choose sleep again.
      state_ = before;
      vitals.dore_durability = dore_before;
      sleep_time_.reset();
      sleep_committed_ = false;
      host.show_message("Сон не сохранён", host.save_error());
      return false;
    }
  }
  if (*sleep_time_ >= SLEEP_SECONDS) {
    sleep_time_.reset();
    sleep_committed_ = false;
    return false;
  }
  return true;
}

int Campaign::sleep_veil_alpha() const {
  if (!sleep_time_) return 0;
  // The veil climbs for the first second and falls in the second one: 0.5 gives 127.5, rounded to
  // 128, 1.0 gives 255, 1.5 gives 128 again and 2.0 gives 0.
  const double t = *sleep_time_;
  // Halves to even, as every rounding in the game.
  return static_cast<int>(std::nearbyint(255.0 * std::max(0.0, std::min({1.0, t, SLEEP_SECONDS - t}))));
}

std::string_view panel_action_name(PanelActionKind action) {
  // Indexed by the enum's value, so the names must stay in the order of PanelActionKind.
  static constexpr std::string_view NAMES[] = {"talk", "start", "sleep", "earth", "stay", "quit"};
  return NAMES[static_cast<std::size_t>(action)];
}

PanelContent Campaign::panel() const {
  PanelContent out;
  if (state_.phase == Phase::Ended) {
    out.actions.push_back({PanelActionKind::Quit, text::tr("Выйти из игры")});
    return out;
  }
  const bool morning = state_.phase == Phase::Base;
  using text::tr;
  const std::string day = std::to_string(state_.day);
  out.rows.push_back(text::fill(morning ? tr("День {day} — утро на базе") : tr("День {day} — вечер на базе"), {{"day", day}}));
  out.rows.push_back(objective(state_));
  out.rows.push_back(text::fill(tr("Батареи: {batteries} | Кислород на базе: {oxygen} балл."),
                                {{"batteries", std::to_string(state_.batteries)},
                                 {"oxygen", format_stock(state_.oxygen_stock)}}));
  if (morning) {
    // Day 2 is the only day with one companion; the label agrees in number.
    static constexpr const char* COMPANIONS[] = {"Спутники: Исследовательница и Мак-о", "Спутник: Инженер",
                                                 "Спутники: Исследовательница и Мак-о", "Спутники: Инженер и Мак-о"};
    // Not clamped, unlike the table in task_done, so the day must be from 1 to 4; update_sleep
    // stops it at 4.
    out.rows.push_back(tr(COMPANIONS[state_.day - 1]));
    if (!state_.morning_done)
      out.actions.push_back({PanelActionKind::Talk, tr("Разговор с командой")});
    else
      out.actions.push_back({PanelActionKind::Start, tr("Начать вылазку")});
  } else if (state_.phase == Phase::Evening && state_.evening_index > 0) {
    // Reached only once the evening talk has been heard; before that the panel has its rows but no
    // button. Day 4 has no night after it and offers the two endings instead.
    if (state_.day <= 3)
      out.actions.push_back({PanelActionKind::Sleep, tr("Лечь спать")});
    else
      out.actions = {{PanelActionKind::Earth, tr("Вернуться на Землю")}, {PanelActionKind::Stay, tr("Остаться на Луне")}};
  }
  return out;
}

// A disabled campaign still holds a state read from its data, so enabled_ is asked first and other
// levels keep the main theme.
std::string Campaign::soundtrack() const { return enabled_ ? campaign::soundtrack(state_) : "main theme.mp3"; }

}  // namespace campaign
