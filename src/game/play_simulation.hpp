#pragma once
// Play itself, without a screen: the components of an outing in one
// replaceable bundle, the memory play keeps between frames, and the steps of
// a frame. It takes the player's commands (held ones in each frame's
// PlayInput, pressed ones through `press`) and asks its host to show
// messages, the death screen and to save. Tests and the campaign explorer
// drive it head-less; the level game draws it.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign.hpp"
#include "core/sound_cue.hpp"
#include "game/bundle_factory.hpp"
#include "game/conversation_director.hpp"
#include "game/play_input.hpp"
#include "game/play_rules.hpp"
#include "levels/level_format.hpp"
#include "levels/level_world.hpp"

namespace game {

// What play remembers from one frame to the next and never saves; a restore
// or a restart starts it afresh.
struct PlayMemory {
  std::optional<std::string> nearby_object_id;
  std::optional<double> fall_started;  // the game's clock, seconds
  // After a fall or a restart, movement waits until every movement key is up.
  bool wait_release = false;
  bool danger_held = false;  // the danger overlay's command at the previous update
  // E acted: nothing more acts on it until it is released.
  bool interact_latched = false;
  // Metres walked since the last step was heard.
  double walked_since_step = 0.0;
};

// What play asks of the screen around it.
class PlayHost {
 public:
  virtual ~PlayHost() = default;
  virtual void show_message(const std::string& title, const std::string& text) = 0;
  virtual bool message_shown() const = 0;
  // How far the panels and menus over play hold it at this moment: asked at
  // each step, as a step may open one.
  virtual PlayHolds holds() const = 0;
  // Opens the death screen with the reason the outing ended.
  virtual void show_death(const std::string& reason) = 0;
  // Saves the outing; the player's text on failure.
  virtual std::optional<std::string> save() = 0;
  virtual void quit() = 0;
  // Something happened that is heard; play itself makes no sound.
  virtual void cue(sound::SoundCue /*cue*/) {}
  // The radio keeps silent: something covers play, or a talk is still being heard.
  virtual bool radio_quiet() const { return false; }
};

// What a frame's update did that the view shows: the renderer follows play,
// never the other way round.
struct PlayStep {
  bool moved = false;  // the player's movement ran: animate the walk
  Vec2 direction;      // the direction the player was steered
  bool danger_toggled = false;
  std::optional<campaign::RadioCall> radio;  // a radio talk started now: the view plays it
};

class PlaySimulation {
 public:
  // `clock` is the game's time in seconds (falls, the magnetometer's holds);
  // `held` tells the conversation's guard which inputs are down. Builds the
  // first bundle; any failure propagates.
  PlaySimulation(const Level& level, PlayHost& host, std::function<double()> clock,
                 ui::DialogPanel::HeldQuery held = nullptr, const BundleFactory::BundleHook& first_built = nullptr);
  ~PlaySimulation();

  const Level& level() const { return factory_.level(); }
  PlayBundle& bundle() { return *bundle_; }
  const PlayBundle& bundle() const { return *bundle_; }
  PlayMemory& memory() { return memory_; }
  const PlayMemory& memory() const { return memory_; }
  LevelWorld& world() { return *bundle_->world; }
  const LevelWorld& world() const { return *bundle_->world; }
  entities::LevelPlayer& player() { return *bundle_->player; }
  const entities::LevelPlayer& player() const { return *bundle_->player; }
  campaign::Campaign& campaign() { return *bundle_->campaign; }
  const campaign::Campaign& campaign() const { return *bundle_->campaign; }
  // What the campaign asks play to do (save, messages, scenes, beacons).
  campaign::CampaignHost& campaign_host();
  const PlayRules& rules() const { return *rules_; }
  ConversationDirector& talk() { return talk_; }
  const ConversationDirector& talk() const { return talk_; }
  BundleFactory& factory() { return factory_; }
  const BundleFactory& factory() const { return factory_; }

  // Swaps a bundle built aside in and starts the memory afresh, the
  // conversation's owner being `dialog_object_id`; `after_fall` makes
  // movement wait for the keys to be released.
  void install(std::unique_ptr<PlayBundle> next, bool after_fall,
               std::optional<std::string> dialog_object_id = std::nullopt);

  // Another level in place of this one (saved again under --watch): its
  // factory, rules, scripts and first bundle are made aside, so a failure
  // changes nothing; then the bundle is installed as a new game's.
  void replace_level(const Level& level, const BundleFactory::BundleHook& built = nullptr);

  // Tells the host of something heard (the conversations' news go this way).
  void cue(sound::SoundCue cue) { host_.cue(cue); }

  // One frame.
  PlayStep update(const PlayInput& input, double dt);
  // A pressed command of play (E, the fix, the scanner, the magnetometer);
  // false for a command that is not play's.
  bool press(Command command);

  // Interaction with the world.
  ObjectRef find_nearby_object() const;
  ObjectRef nearby_object() const;  // as refreshed by the last update
  bool try_interact();
  bool try_navigation_fix();
  // Sets a beacon down at the player's feet, moves the player clear of it and
  // says how it went; every refusal leaves play as it was.
  std::string place_beacon();
  // The presets file read at every placement; the catalogue's by default.
  std::filesystem::path object_presets_path;
  // Takes a debris object out of the world; false when it was gone.
  bool collect_debris(const std::string& object_id);
  // A true movement of the player reaches the instruments: the magnetometer,
  // then the movement sensor into the estimate, then the route.
  void advance_instruments(Vec2 actual_movement);
  // The final walk's extra eastward drift of the estimate (not counted as
  // path since the fix); the route records the moved estimate.
  void drift_estimate_east(double metres);
  // N records (at the estimate) and B restarts the comparison, both asking
  // for the magnetic panel; V steps through the samples or drops a pending
  // look-alike.
  void use_magnetometer(Command command);
  // What the magnetometer waits for before the outing may be saved or ended
  // (a recording to stop, a look-alike to keep or drop); nothing when idle.
  std::optional<std::string> magnetometer_waits() const;
  // The prompt line for where the player stands; empty when there is none.
  std::string interaction_prompt() const { return rules_->prompt(*this); }
  // Play was paused from `paused_at` to `now`: a fall's fade running then
  // goes on where it stopped, not where the clock is now.
  void resume_after_pause(double paused_at, double now);
  // Where the player stands, as the campaign sees it.
  campaign::Surroundings surroundings() const;

  // Set when N or B asked for the magnetic panel; the view clears it.
  bool magnetic_panel_asked = false;
  // Whether a panel over play stands in the way of a beacon's placement.
  std::function<bool()> placement_blocked;

 private:
  class StoryHost;

  // The update's steps, in order; each returns false to end the update.
  bool step_auto_dialogue();
  bool step_fall();
  bool step_wait_release(const PlayInput& input);
  bool step_defeat();
  double step_move(const PlayInput& input, double dt, PlayStep& out);
  void step_record_fall();
  void step_radio(PlayStep& out);
  void refresh_nearby_object();
  std::string place_beacon_here();
  // The magnetometer's news since `before`: a match, a look-alike question.
  void cue_magnetometer(instruments::MagnetometerState before);

  PlayHost& host_;
  BundleFactory factory_;
  std::unique_ptr<PlayRules> rules_;
  std::unique_ptr<StoryHost> story_host_;
  ConversationDirector talk_;
  std::unique_ptr<PlayBundle> bundle_;
  PlayMemory memory_;
};

}  // namespace game
