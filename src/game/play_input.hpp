#pragma once
// The player's commands and one frame's input to play, in the game's own
// terms: play never sees a key, so which keys and buttons give a command is
// decided in one place, the key map.

#include <bitset>
#include <cstddef>

#include "core/geometry.hpp"

namespace game {

enum class Command {
  MoveUp, MoveDown, MoveLeft, MoveRight, Run, Interact, Journal, Tablet, NavigationFix, Scanner,
  MagnetometerRecord, MagnetometerRestart, MagnetometerNext, MagneticPanel, DangerOverlay, Save, Load, Pause,
  Fullscreen, RendererLog,
};
inline constexpr std::size_t COMMAND_COUNT = static_cast<std::size_t>(Command::RendererLog) + 1;

// How far the panels and menus over play hold it now; several can hold at
// once (a message over the briefing).
struct PlayHolds {
  bool simulation = false;  // a menu or the death screen: nothing moves
  bool panel = false;       // a panel waiting for the player: only its conversations run
  bool movement = false;    // a message or the tablet: falls and defeats still have their turn
};

struct PlayInput {
  // Commands held now; the danger overlay's also when tapped since the last
  // frame, so a tap shorter than a frame still counts.
  std::bitset<COMMAND_COUNT> held;
  // The controller's left stick past its dead zone; (0, 0) at rest.
  Vec2 stick;

  bool holding(Command command) const { return held[static_cast<std::size_t>(command)]; }
  void hold(Command command) { held.set(static_cast<std::size_t>(command)); }
  // The held movement as a direction (y grows southward); the stick when no
  // movement command is held.
  Vec2 direction() const;
  // Running multiplies the speed; the stick's tilt scales walking up to full speed.
  double speed_factor() const;
  // A movement or run command held, or the stick tilted.
  bool movement_held() const;
};

}  // namespace game
