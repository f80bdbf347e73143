#pragma once
// Everything around play that is not play: the title menu over the loading
// picture, the pause menu, the death screen, the transitions between them
// and the music. The game offers the session every event no message or
// conversation took, lets it draw the whole frame while a menu is up, and
// advances it while it leaves the title.

#include <memory>
#include <optional>
#include <string>

#include "core/sound_effects.hpp"
#include "game/levels_menu.hpp"
#include "game/music.hpp"
#include "game/settings_menu.hpp"
#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/loading_screen.hpp"
#include "ui/session_menu.hpp"

namespace game {

class LevelGame;

inline constexpr double TRANSITION_SECONDS = 2.5;
// The title menu fades in after the bars have been closing for this long.
inline constexpr double MENU_DELAY_SECONDS = 1.0;
// The title's buttons act from this opacity on: a button acts once it can be seen.
inline constexpr int MENU_VISIBLE_ALPHA = 128;
// The death screen's keys wait this long (and for every key to be let go
// once), so a key pressed to act just as death came does not skip its reason.
inline constexpr double DEATH_KEYS_DELAY_SECONDS = 1.0;

inline constexpr const char* CLOSE_HINT = "Для выхода выберите «Сохранить и выйти».";
inline constexpr const char* CONFIRM_NEW = "Слот будет заменён. Нажмите «Новая игра» ещё раз.";
inline constexpr const char* SAVED_TEXT = "Вылазка сохранена.";
inline constexpr const char* SAVE_FAILED_PREFIX = "Сохранение не выполнено: ";
inline constexpr const char* SAVE_FAILED = "Сохранение не выполнено: {error}";

enum class TransitionPhase { In, Out, None };

struct Transition {
  TransitionPhase phase = TransitionPhase::In;
  double started = 0.0;  // the game's clock, seconds
  // What starts when the bars have opened: a new game or the saved one.
  std::optional<ui::MenuAction> action;
};

// The window lost the focus, the controller went away or its Start button:
// play pauses.
bool asks_for_pause(const platform::Event& event);
// A key of the pause command pressed (the player's, Esc by default). The
// controller's B makes an Esc too, which only closes what is open.
bool is_pause_key(const platform::Event& event);

class LevelSession {
 public:
  // Starts in the title menu with the menu music; `loading` is drawn behind it.
  LevelSession(LevelGame& game, std::shared_ptr<ui::LoadingScreen> loading);

  Music music;
  // Every effect, loaded here at the start; after the music, which reports
  // a missing device for both.
  sound::SoundEffects effects;
  ui::SessionMenu menu;
  // "Настройки" of the title and the pause menu, over either.
  SettingsMenu settings;
  std::shared_ptr<ui::LoadingScreen> loading;
  Transition transition;
  // The last frame of play, kept while the pause menu is open.
  std::optional<platform::Surface> background;
  std::optional<double> opened_at;
  bool confirm_new = false;
  // "Уровни" over the title.
  LevelsMenu levels;
  // "Сохранить и выйти" was refused its save once: the next press quits without it.
  bool confirm_quit = false;
  // The death screen: when it opened, and whether every key was up since.
  double death_at = 0.0;
  bool death_keys_free = false;
  // The enabled button the mouse was last over: a hover is heard once.
  std::optional<ui::MenuAction> hovered;

  bool paused() const { return menu.mode.has_value(); }
  bool in_mode(ui::MenuMode mode) const { return menu.mode == mode; }
  bool death_shown() const { return in_mode(ui::MenuMode::Death); }

  // Leaves every menu for play, with the play music.
  void start_without_menu(LevelGame& game);
  void show_death(LevelGame& game, const std::string& reason);
  // The title now stands for another level (chosen in "Уровни"): its save decides "Продолжить".
  void level_changed(LevelGame& game);
  // The pause menu over the frozen frame; a fall's fade waits with it.
  void open(LevelGame& game);
  void close(LevelGame& game);
  // Saves the outing into the level's slot; the status line says how it went.
  bool save(LevelGame& game);
  bool handle_event(LevelGame& game, const platform::Event& event);
  // The whole frame while a menu is up.
  void draw(LevelGame& game);
  // Ends the leaving transition once the bars are open.
  void update(LevelGame& game, double dt);

  double bars_progress(double now) const;
  int menu_alpha(double now) const;

 private:
  bool handle_death_event(LevelGame& game, const platform::Event& event);
  // A menu's keys and mouse: the focus moved or the mouse came over another
  // button; the action chosen, if any.
  std::optional<ui::MenuAction> menu_event(const platform::Event& event, bool& taken);
  void handle_title_event(LevelGame& game, const platform::Event& event);
  void handle_pause_event(LevelGame& game, const platform::Event& event);
  void run_title_action(LevelGame& game, ui::MenuAction action);
  void run_pause_action(LevelGame& game, ui::MenuAction action);
  void run_death_action(LevelGame& game, ui::MenuAction action);
  // The quit of "Сохранить и выйти": after the save, or without one once confirmed.
  void save_and_quit(LevelGame& game);
  void begin_exit(LevelGame& game, ui::MenuAction action);
  void load_and_play(LevelGame& game);
  bool slot_exists(const LevelGame& game) const;
};

}  // namespace game
