#pragma once
// Building the components of an outing. A restart or a restore builds a
// whole new bundle aside and swaps it in, so code that needs a component
// looks it up at the time of use and never keeps it across frames. What
// depends only on the level's content is prepared once and shared by every
// bundle.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "campaign/campaign.hpp"
#include "campaign/outing_vitals.hpp"
#include "campaign/radio_director.hpp"
#include "campaign/research_journal.hpp"
#include "core/loading_progress.hpp"
#include "core/settings.hpp"
#include "dialogue/object_dialogues.hpp"
#include "entities/player.hpp"
#include "instruments/geological_scanner.hpp"
#include "instruments/magnetometer.hpp"
#include "instruments/manual_map.hpp"
#include "levels/level_format.hpp"
#include "levels/level_world.hpp"
#include "levels/prepared_level.hpp"
#include "navigation/inertial_navigation.hpp"
#include "navigation/route_history.hpp"
#include "ui/dialog_panel.hpp"

namespace game {

using levels::Level;
using levels::LevelWorld;
using levels::ObjectRef;

class PlayRules;

// The components of play: everything a restart or a restore replaces whole.
struct PlayBundle {
  std::shared_ptr<LevelWorld> world;
  std::shared_ptr<entities::LevelPlayer> player;
  // Present on every level, enabled only on the campaign's.
  std::unique_ptr<campaign::Campaign> campaign;
  // The voice on the radio during walks: the campaign's only.
  std::optional<campaign::RadioDirector> radio;
  campaign::ResearchJournal research_journal;
  campaign::OutingVitals vitals;
  dialogue::ObjectDialogues dialogues;
  instruments::GeologicalScanner scanner{settings::GEO_SCAN_RADIUS};
  // The world's geological sites; levels place none yet.
  std::vector<instruments::GeologicalSite> geological_sites;
  // Dead reckoning: the sensor's constants are read when the bundle is built.
  navigation::MovementSensor sensor = navigation::MovementSensor::from_settings();
  navigation::InertialNavigation navigation;
  navigation::RouteHistory route_history;
  // Reads the game's clock, so tests can drive its notices and holds.
  instruments::Magnetometer magnetometer{nullptr};
  // The anomaly marks the player put on the registered map.
  instruments::ManualMap manual_map;
  // The conversation on screen and its running script.
  std::unique_ptr<ui::DialogPanel> dialog_panel;
};

class BundleFactory {
 public:
  // `clock` is the game's time, `held` the conversation guard's question.
  BundleFactory(const Level& level, std::function<double()> clock, ui::DialogPanel::HeldQuery held);

  const Level& level() const { return level_; }
  // A factory for another level with the same clock and guard; it prepares
  // everything afresh (a level saved again under --watch).
  BundleFactory for_level(const Level& level) const { return BundleFactory(level, clock_, held_); }
  const std::function<double()>& clock() const { return clock_; }
  // Gameplay's preparation of the level, made by the first build.
  const std::shared_ptr<const levels::PreparedLevel>& prepared() const { return prepared_; }
  // The next bundle prepares the level's data again (after its artwork
  // changed on disk, and in tests of preparation).
  void forget_prepared() { prepared_.reset(); }

  // Called on a bundle once its world and player stand, before the level's
  // reference points are checked: the view prepares its pictures there, so
  // a refused level has had them prepared and logged.
  using BundleHook = std::function<void(const PlayBundle&, const std::shared_ptr<const levels::PreparedLevel>&)>;

  // A complete new bundle, fitted out by the rules; raises what the level's
  // checks raise and changes nothing of play.
  std::unique_ptr<PlayBundle> build(const PlayRules& rules, const BundleHook& built = nullptr) const;

 private:
  Level level_;
  std::function<double()> clock_;
  ui::DialogPanel::HeldQuery held_;
  mutable std::shared_ptr<const levels::PreparedLevel> prepared_;
  // The radio talks' script, read by the first campaign bundle.
  mutable std::shared_ptr<const dialogue::YarnProgram> radio_program_;
};

}  // namespace game
