#pragma once
// What is shown over the scene during play and who takes an event: the
// panels (kept across restores; only what they show is reset) and the
// overlays in one ordered list. Which layer gives way to which is decided in
// one place, `shown_layers`, and every overlay draws by that answer.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/level_briefing.hpp"
#include "levels/level_world.hpp"
#include "game/play_input.hpp"
#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/author_notes.hpp"
#include "ui/magnetic_panel.hpp"
#include "ui/message_panel.hpp"
#include "ui/navigation_tablet.hpp"
#include "ui/radio_strip.hpp"
#include "ui/vitals_hud.hpp"

namespace game {

class LevelGame;
class PlaySimulation;

// How far an overlay holds play: not at all, the whole simulation (menus,
// the death screen), everything but the conversations it opens (a panel
// waiting for the player: the briefing) or only the player's movement and
// oxygen (a message, the navigation tablet), after falls and defeats have
// had their turn.
enum class PlayHold { None, Simulation, Panel, Movement };

// Where an overlay is drawn among the fixed layers over the scene.
// While a menu is up the session draws the whole frame instead.
// The campaign's panels and ending lie under a message, so a message they
// cause (a failed save, no battery) is read, not hidden under them.
enum class DrawLayer {
  Backdrop = 0, Hud = 1, Instruments = 2, Prompt = 3, Radio = 4, Tablet = 5, Briefing = 6, Campaign = 7, Message = 8,
  Fade = 9, Dialogue = 10, AuthorNotes = 11
};

// This frame's answer to "what is on screen", from which layer covers which.
struct ShownLayers {
  bool message = false;   // a message, unless the death screen took over
  bool dialogue = false;  // a conversation, unless a message covers it
  bool tablet = false;
  bool magnetic_panel = false;  // gives way to a conversation, whose box would show it through
  bool hud = false;             // the condition bars, likewise
  bool prompt = false;          // only over bare play
  bool briefing = false;
  bool campaign = false;        // the campaign's panels and ending, unless the death screen took over
  bool radio = false;           // the radio strip: over bare play only
};

// The event is N or V while the magnetometer waits for one of them: the
// key a text on screen asks for, which no panel or menu may keep from play.
std::optional<Command> magnetometer_asks(const LevelGame& game, const platform::Event& event);

class Overlay {
 public:
  virtual ~Overlay() = default;
  // True when the overlay took the event; it then goes no further.
  virtual bool handle_event(LevelGame& game, const platform::Event& event) = 0;
  virtual PlayHold holds_play(const LevelGame& /*game*/) const { return PlayHold::None; }
  virtual DrawLayer layer() const = 0;
  virtual void draw(LevelGame& game, const ShownLayers& shown, platform::Surface& screen) = 0;
};

// The panels of play. They outlive bundles: a restore resets what they show.
struct PlayPanels {
  std::unique_ptr<ui::MessagePanel> message;
  std::unique_ptr<ui::NavigationTablet> tablet;
  std::unique_ptr<ui::MagneticPanel> magnetic;
  std::unique_ptr<ui::VitalsHUD> vitals_hud;
  std::unique_ptr<LevelBriefing> briefing;  // drawn and asked on free levels only
  std::unique_ptr<ui::RadioStrip> radio;
};

class PlayView {
 public:
  // Makes the panels (their artwork and fonts) and the overlays in event
  // order. The campaign (`story`) has its own panels instead of a briefing.
  PlayView(const levels::LevelWorld& world, bool story);
  ~PlayView();

  PlayPanels panels;
  // Under --watch: the refused save's message and the level's warnings, over
  // everything; kept across the panels' renewal by a new level.
  ui::AuthorNotes author_notes;

  void show_message(const std::string& title, const std::string& text) { panels.message->open(title, text); }
  bool message_open() const { return panels.message->is_visible(); }
  bool tablet_open() const { return panels.tablet->is_open(); }
  // The briefing belongs to free levels.
  bool briefing_open() const { return !story_ && panels.briefing->is_open(); }
  // Shows the outing's map and beacons in the magnetic panel's map tab.
  void bind(PlaySimulation& sim);
  // The message and the tablet close (the death screen takes over).
  void close_panels() {
    panels.message->close();
    panels.tablet->close();
  }
  // A restore: the panels stay the player's own, closed, forgetting what they showed.
  void reset();
  // A restart from the level's start: panels as a new game has them.
  void renew_panels(const levels::LevelWorld& world);
  // Another level took this one's place: the campaign's or a free one's panels.
  void set_story(bool story) { story_ = story; }

  // An event for the open message; "back" is heard when Esc closes it.
  void message_event(LevelGame& game, const platform::Event& event);
  // The overlays in event order take the event until one keeps it.
  void handle_event(LevelGame& game, const platform::Event& event);
  PlayHolds holds(const LevelGame& game) const;
  ShownLayers shown_layers(const LevelGame& game) const;
  // A dialogue, a message, a menu, the death screen, a campaign panel, the
  // briefing or the tablet is on screen: the radio neither shows nor speaks.
  bool radio_covered(const LevelGame& game) const;
  // Everything over the scene, layer by layer.
  void draw(LevelGame& game, platform::Surface& screen);

 private:
  bool story_;
  std::vector<std::unique_ptr<Overlay>> overlays_;  // event order
  std::vector<Overlay*> layers_;                     // drawing order
};

}  // namespace game
