#pragma once
// The four-day campaign's rules: the day's oxygen, the story's places on the
// campaign map, what the player is asked to do, what E does where, and the
// steps from morning to evening to the next day. The campaign decides; the
// level game carries out what it asks through `CampaignHost`, so nothing here
// knows the game.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "campaign/campaign_state.hpp"
#include "campaign/outing_vitals.hpp"
#include "campaign/research_journal.hpp"
#include "campaign/story_scenes.hpp"
#include "core/geometry.hpp"
#include "levels/level_world.hpp"

namespace campaign {

// On day 4, once the last record is read, the estimate drifts east by this
// much for every metre walked.
inline constexpr double FINAL_DRIFT_PER_METRE = 0.12;

// The day's oxygen limit in percent of a tank: its route with the reserve.
double oxygen_limit(int day);
// Oxygen walking `meters` uses, in percent of a tank. A distance that is not
// finite or is negative raises std::invalid_argument("Некорректный пройденный путь.").
double oxygen_for_distance(double meters);

// The story's places. Base is where the day ends, not a level object's role.
enum class Place { Base, Ice, Debris, Station, Final };
std::string_view place_name(Place place);

// The level's objects that play the story's places: each the candidate
// nearest the spawn, so a map may hold several. Chosen from the level as
// authored, so they stay the same after debris is collected.
struct CampaignRoles {
  std::string ice, debris, station, final_building;
  std::vector<std::string> ice_sites;  // every ice crater, in level order
  const std::string& id(Place place) const;
  // The object plays a place of the story (an ice crater counts, any of them).
  bool includes(const std::string& object_id) const;
};
// Raises std::runtime_error("На сюжетной карте нет объекта: " + role) for a
// role without candidates.
CampaignRoles choose_roles(const levels::LevelWorld& world);

// Where the player stands, as far as the campaign cares.
struct Surroundings {
  bool at_base = false;
  std::optional<std::string> nearby_ice;  // the nearest ice crater in reach
  bool near_debris = false, near_station = false, near_final = false;
  bool near(Place place) const;
};

// The day's task is done once its flag is held.
bool task_done(const CampaignState& state);
Place target(const CampaignState& state);
std::string objective(const CampaignState& state);
// The picture of the end: staying on the Moon, or the departure home.
std::string ending_picture(const CampaignState& state);
// The music track for the state; disabled campaigns play the main theme.
std::string soundtrack(const CampaignState& state);

// What the level game does for the campaign.
class CampaignHost {
 public:
  virtual ~CampaignHost() = default;
  // Writes the progress; false when that failed, the reason in save_error().
  virtual bool save() = 0;
  virtual std::string save_error() const = 0;
  virtual void show_message(const std::string& title, const std::string& text) = 0;
  // Starts the story at the scene, with a copy of these variables, tied to no object.
  virtual void open_scene(const StoryScene& scene, const dialogue::StoryVariables& variables) = 0;
  // Places a player beacon where the player stands; returns the placement's answer.
  virtual std::string place_beacon() = 0;
  // Removes the debris object and its picture from the world.
  virtual void collect_debris(const std::string& object_id) = 0;
  virtual OutingVitals& vitals() = 0;
  // Adds a finding to the research journal (shown with J and saved); an
  // entry whose id is there already is left as it was.
  virtual void add_journal_entry(const JournalEntry& entry) { (void)entry; }
  virtual void quit() = 0;
};

// What E does where the player stands. The key carries it out and the
// prompt line describes it, so the two can never disagree.
enum class Interaction {
  None,          // not the campaign's: the level's own objects answer
  Idle,          // taken, nothing happens (not out on a walk, or away from the goal)
  TaskNotDone,   // at the base before the day's task
  ReturnToBase,  // at the base with the task done
  IceScene,      // day 1 at an ice crater before the ice is taken
  IceBeacon,     // day 1 at an ice crater afterwards: a beacon there
  IceBeaconSet,  // the same, its beacon already standing
  Locked,        // a building that opens on a later day
  Beacon2Scene,  // day 3 at the debris: the second beacon's scene
  Goal,          // the day's place: its task
};
struct InteractionPlan {
  Interaction kind = Interaction::None;
  std::string crater;  // IceScene, IceBeacon, IceBeaconSet
  int unlock_day = 0;  // Locked
};

// A few lines over the ending's picture: what the player's choices left
// behind. `south_beacon_lit`: the beacon «Юг» of the map shines at the end.
std::vector<std::string> epilogue(const CampaignState& state, bool south_beacon_lit);

// The record's spoken text: the lines of a story node read out by nobody in
// particular, one per line.
std::string record_text(const dialogue::YarnProgram& program, const std::string& node);

// What a campaign panel button does, and its name in the log.
enum class PanelActionKind { Talk, Start, Sleep, Earth, Stay, Quit };
std::string_view panel_action_name(PanelActionKind action);

// A campaign panel button.
struct PanelAction {
  PanelActionKind action = PanelActionKind::Quit;
  std::string label;
  bool operator==(const PanelAction&) const = default;
};
struct PanelContent {
  std::vector<std::string> rows;
  std::vector<PanelAction> actions;
};

class Campaign {
 public:
  // Restores the state from a saved section (null: a new game) and, on the
  // campaign level, picks the roles. Raises progress::SectionError for a
  // refused record and std::runtime_error for a map missing a role.
  Campaign(const levels::LevelWorld& world, const platform::Json* data = nullptr);

  bool enabled() const { return enabled_; }
  const CampaignState& state() const { return state_; }
  const CampaignRoles& roles() const { return roles_; }
  double oxygen_limit() const { return campaign::oxygen_limit(state_.day); }

  // The base's panels take the screen: the level game neither moves the
  // player nor runs its own interactions.
  bool panel_open() const;
  bool sleeping() const { return sleep_time_.has_value(); }

  // Where the player stands relative to the story's places.
  Surroundings surroundings(const levels::LevelWorld& world, Vec2 player, double player_radius, bool at_base) const;

  // Walking `meters` in the outing.
  void consume_oxygen(CampaignHost& host, double meters) const;
  // What the E key would do here.
  InteractionPlan plan_interaction(const Surroundings& around) const;
  // The E key; true when the campaign took it.
  bool interact(CampaignHost& host, const Surroundings& around);
  // Each update while neither a dialogue nor a message is shown. On the
  // walk, the first time near each story place adds it to the journal.
  void auto_base(CampaignHost& host, const Surroundings& around);
  // The story program the records are read from for the journal; the
  // shipped one is read when first needed if none is given.
  void set_story_program(std::shared_ptr<const dialogue::YarnProgram> program) { story_program_ = std::move(program); }
  // The dialogue panel has just closed; `variables` are the story's when the
  // closed dialogue ran the story program.
  void finish_dialog(CampaignHost& host, const std::optional<dialogue::StoryVariables>& variables);
  // A panel button, or the campaign's own step.
  void action(CampaignHost& host, PanelActionKind name);
  // A scene saved while open whose conversation did not come back with the
  // load: it is no longer open, so the player can start it again.
  void forget_open_scene() { state_.pending = Scene::None; }
  // Advances the sleep fade; true while it runs.
  bool update_sleep(CampaignHost& host, double dt);
  // Black over the screen during the fade, 0 to 255.
  int sleep_veil_alpha() const;

  // What the base's panel shows; at the end, only the quit button, over the ending picture.
  PanelContent panel() const;
  std::string soundtrack() const;

 private:
  void open_scene(CampaignHost& host, Scene scene);
  void return_to_base(CampaignHost& host);
  std::string place_ice_beacon(CampaignHost& host, const std::string& crater);
  // The saves that cannot be undone tell the player when they fail.
  void save_or_report(CampaignHost& host);
  void note_visits(CampaignHost& host, const Surroundings& around);
  // The journal's entry for what a finished scene found.
  void note_find(CampaignHost& host, Scene scene);
  const dialogue::YarnProgram* story_program();

  bool enabled_ = false;
  CampaignState state_;
  CampaignRoles roles_;
  // Where each place stood in the level, for nearness after debris is collected.
  struct PlaceRecord {
    Vec2 position;
    double collision_radius = 0.0;
  };
  std::vector<std::pair<std::string, PlaceRecord>> places_;
  std::shared_ptr<const dialogue::YarnProgram> story_program_;
  // Places already handed to the journal in this run, so standing near one
  // does not build its entry every frame.
  std::set<std::string> noted_places_;
  std::optional<double> sleep_time_;
  bool sleep_committed_ = false;
};

}  // namespace campaign
