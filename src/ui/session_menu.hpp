#pragma once
// The session's three menus: the title over the loading picture, the pause
// menu over its artwork, the death screen, and the music volume slider of
// the first two. The menu only draws and reports what was clicked; the
// session decides what happens.

#include <optional>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/art_screen.hpp"
#include "ui/menu_focus.hpp"
#include "ui/skin.hpp"

namespace ui {

// What the volume slider moves (the game's music player).
class VolumeControl {
 public:
  virtual ~VolumeControl() = default;
  virtual double volume() const = 0;
  virtual void set_volume(double value) = 0;
};

enum class MenuMode { Title, Pause, Death };

enum class MenuAction { New, Continue, Levels, Quit, Resume, Save, Load, SaveAndQuit, Settings, RestartDay };

// Where the mouse is, in screen pixels; off the screen before it moved.
struct Pointer {
  int x = -1, y = -1;
};

struct MenuButton {
  platform::Rect rect;
  MenuAction action;
};

// What a key did in the menu: whether it was the menu's, and the button it confirmed.
struct MenuKeyResult {
  bool taken = false;
  std::optional<MenuAction> action;
};

inline constexpr double VOLUME_KEY_STEP = 0.05;  // one Left/Right press on the focused volume


class SessionMenu {
 public:
  // Without `music` there is no volume slider.
  SessionMenu(FontHandle font, FontHandle title_font, VolumeControl* music);

  std::optional<MenuMode> mode = MenuMode::Title;
  bool can_continue = false;  // a saved outing exists
  std::string error;          // the status line
  // The death screen's restart is the day's (the campaign), not the level's.
  bool restart_is_day = false;
  // The enabled buttons as last drawn: what a click can hit.
  std::vector<MenuButton> action_rects;
  platform::Rect volume_track, volume_area;
  bool dragging_volume = false;
  // The keyboard's and the pad's place: the mode's buttons top to bottom
  // (disabled ones passed over), then the volume.
  MenuFocus focus;

  // Draws the menu of the current mode; `mouse` lights the button under it.
  // The title is drawn at `alpha` (clamped to 0 … 255 and kept).
  void draw(platform::Surface& screen, Pointer mouse, std::optional<int> alpha = std::nullopt);
  void draw_title(platform::Surface& screen, Pointer mouse);
  void draw_pause(platform::Surface& screen, Pointer mouse);
  void draw_death(platform::Surface& screen, Pointer mouse);
  void draw_volume(platform::Surface& screen, const platform::Rect& box);
  // The slider's drag: true when the event was the slider's.
  bool handle_volume_event(const platform::Event& event);
  // The enabled button under a point, as last drawn.
  std::optional<MenuAction> action_at(int x, int y) const;
  // Up/Down move the focus, Left/Right turn the focused volume, E, Return
  // and Space confirm the focused button. Keys of no use here are not taken.
  MenuKeyResult handle_focus_key(const platform::Event& event);
  // Once the keys are in use the mouse moves the focus too.
  void hover(int x, int y);
  int alpha() const { return alpha_; }

 private:
  void set_volume_from(int x);
  void draw_title_slider(platform::Surface& screen);
  bool lit(std::size_t i, const platform::Rect& rect, Pointer mouse) const;
  std::size_t focus_count() const;
  bool focus_enabled(std::size_t i) const;
  // The button at focus place `i`; none for the volume.
  std::optional<MenuAction> focus_action(std::size_t i) const;
  bool volume_focused() const;

  FontHandle font_, title_font_;
  VolumeControl* music_;
  int alpha_ = 255;
  platform::Surface layer_;  // the title composed for a fade
  ArtScreen pause_art_, death_art_;
};

}  // namespace ui
