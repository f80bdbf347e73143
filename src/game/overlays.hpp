#pragma once
// The input overlays of level play, in the order events reach them: each
// takes an event or passes it on, says whether it holds play still, and
// draws itself in its layer. A new panel or menu is one more overlay in the
// list, not another branch of the event routing.

#include <memory>
#include <vector>

#include "platform/input.hpp"
#include "platform/surface.hpp"

namespace game {

class LevelGame;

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
  Backdrop = 0, Hud = 1, Instruments = 2, Prompt = 3, Tablet = 4, Briefing = 5, Campaign = 6, Message = 7, Fade = 8,
  Dialogue = 9
};

class Overlay {
 public:
  virtual ~Overlay() = default;
  // True when the overlay took the event; it then goes no further.
  virtual bool handle_event(LevelGame& game, const platform::Event& event) = 0;
  virtual PlayHold holds_play(const LevelGame& /*game*/) const { return PlayHold::None; }
  virtual DrawLayer layer() const = 0;
  virtual void draw(LevelGame& game, platform::Surface& screen) = 0;
};

// The overlays of level play in event order: the message, the open
// dialogue, the session's menus, Esc and close request, the campaign's
// panels, the briefing, the navigation tablet, the magnetic panel, the play
// keys, and the layers that only draw (prompt, fall fade).
std::vector<std::unique_ptr<Overlay>> make_play_overlays();

}  // namespace game
