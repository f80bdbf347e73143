/*
 * Keeps the title, pause and death menus around play as one state: menu.mode holds a value while a
 * menu is up and is empty during play. handle_event passes an event to the layer that has priority
 * and returns true when the session took it, so play gets the rest. A chosen action acts at once
 * or, when a game starts from the title, begins an Out transition that update() must later finish.
 * The ways back into play meet in start_without_menu, which clears what the menus left behind. The
 * transition's start on the game's clock drives both the bars and the menu's opacity, and draw()
 * stacks the picture from the same state.
 */
#include "game/level_session.hpp"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "core/asset_paths.hpp"
#include "core/display_settings.hpp"
#include "core/numbers.hpp"
#include "core/settings.hpp"
#include "core/translation.hpp"
#include "core/user_settings.hpp"
#include "game/key_map.hpp"
#include "game/level_game.hpp"
#include "ui/skin.hpp"

namespace game {

using platform::Event;
using platform::Key;
using ui::MenuAction;
using ui::MenuMode;

// The menu is handed a pointer to the music, so music must stay declared before menu: members are
// built in declaration order and destroyed in reverse. Both volume callbacks store the settings on
// each call, so a changed volume does not wait for a later save.
LevelSession::LevelSession(LevelGame& game, std::shared_ptr<ui::LoadingScreen> loading_screen)
    : music(asset_paths::catalogue().MUSIC_DIR, user_settings::current().music_volume,
            [](double volume) {
              user_settings::current().music_volume = volume;
              user_settings::store();
            }),
      effects(asset_paths::catalogue().SOUNDS_DIR, user_settings::current().effects_volume,
              [](double volume) {
                user_settings::current().effects_volume = volume;
                user_settings::store();
              }),
      menu(ui::make_font(settings::UI_FONT_SIZE), ui::make_font(settings::UI_TITLE_SIZE), &music),
      loading(std::move(loading_screen)) {
  transition = {TransitionPhase::In, game.clock(), std::nullopt};
  menu.can_continue = slot_exists(game);
  music.update(true);
  // The title: no world to hear yet.
  effects.hold_world();
  // Said once, on the title of the run that found the file damaged.
  if (user_settings::started().damaged)
    menu.error = text::tr("Файл настроек повреждён: взяты настройки по умолчанию, он сохранён как settings.json.bad");
}

bool LevelSession::slot_exists(const LevelGame& game) const {
  // The error_code overload does not throw: a path that cannot be examined counts as no slot,
  // which just leaves "continue" unavailable.
  std::error_code ec;
  return std::filesystem::exists(game.progress_store.path(game.level().id.str()), ec);
}

// Shared end of closing the pause, loading, restarting after death and leaving the title.
// Resetting menu.mode is what makes paused() false. Both confirmations are dropped too, so a
// question left unanswered in one menu cannot count as answered the next time a menu opens.
void LevelSession::start_without_menu(LevelGame& game) {
  if (settings.is_open()) settings.close();
  transition = {TransitionPhase::None, game.clock(), std::nullopt};
  menu.mode.reset();
  menu.error.clear();
  menu.dragging_volume = false;
  menu.focus = {};
  confirm_new = false;
  confirm_quit = false;
  background.reset();
  opened_at.reset();
  hovered.reset();
  effects.release_world();
  music.update(false, game.play().campaign().soundtrack());
  std::cout << "[SESSION] play" << std::endl;
}

void LevelSession::show_death(LevelGame& game, const std::string& reason) {
  // A second call while the screen is up would replace the first reason and restart the key delay,
  // so it is ignored.
  if (in_mode(MenuMode::Death)) return;
  game.play().talk().panel().close();
  game.view().close_panels();
  menu.mode = MenuMode::Death;
  menu.error = reason;
  menu.can_continue = slot_exists(game);
  menu.restart_is_day = game.play().campaign().enabled();
  menu.dragging_volume = false;
  menu.focus = {};
  death_at = game.clock();
  // With no key held at the moment of death there is no release to wait for, and only the time
  // delay applies.
  death_keys_free = !game.input().any_key_held();
  // With no transition running menu_alpha gives 255, so the death screen is fully visible from its
  // first frame.
  transition = {TransitionPhase::None, game.clock(), std::nullopt};
  background.reset();
  effects.hold_world();
  effects.play(sound::SoundCue::DeathSting);
  std::cout << "[DEATH] " << reason << std::endl;
}

void LevelSession::open(LevelGame& game) {
  // If a menu is already up, copying the screen again would put that menu into the background and
  // move opened_at, losing part of the pause's length.
  if (paused()) return;
  background = platform::copy_of(game.screen());
  opened_at = game.clock();
  menu.error.clear();
  confirm_quit = false;
  menu.mode = MenuMode::Pause;
  menu.dragging_volume = false;
  menu.focus = {};
  hovered.reset();
  effects.hold_world();
  std::cout << "[SESSION] paused" << std::endl;
}

void LevelSession::close(LevelGame& game) {
  if (!in_mode(MenuMode::Pause)) return;
  // Must run before start_without_menu, which resets opened_at. Play gets both ends of the pause,
  // for example 40.0 and 55.0, and can account for the 15 seconds in between.
  if (opened_at) game.play().resume_after_pause(*opened_at, game.clock());
  start_without_menu(game);
}

// The menu's error line doubles as its status line, so success is written there as well. The
// result tells callers whether they may go on: a new game and the quit both depend on it.
bool LevelSession::save(LevelGame& game) {
  if (auto error = game.save_outing()) {
    std::cout << "[SESSION SAVE] " << *error << std::endl;
    menu.error = text::fill(text::tr(SAVE_FAILED), {{"error", text::tr(*error)}});
    effects.play(sound::SoundCue::MenuRefused);
    return false;
  }
  menu.can_continue = true;
  menu.error = SAVED_TEXT;
  return true;
}

// ---------------------------------------------------------------- input

bool LevelSession::handle_event(LevelGame& game, const Event& event) {
  // Once the title is being left the choice stands: events are swallowed so that a second press
  // cannot start another action before update() finishes the transition.
  if (transition.phase == TransitionPhase::Out) return true;
  if (event.type == Event::Type::Quit) {
    // Settings are handled and drawn above the menu, so they would hide the hint that is set
    // below.
    if (settings.is_open()) settings.close();
    if (in_mode(MenuMode::Title) || in_mode(MenuMode::Death)) {
      game.running = false;  // nothing is saved from here
    } else {
      open(game);
      // Set after open(), which clears the error line. If the pause menu was already up, open()
      // returns early and the hint still appears.
      menu.error = CLOSE_HINT;
    }
    return true;
  }
  if (in_mode(MenuMode::Death)) return handle_death_event(game, event);
  // Settings come before the fullscreen key and the menu below them, so a key pressed there goes
  // to the settings alone.
  if (settings.is_open() && paused()) {
    settings.handle_event(game, event);
    return true;
  }
  // F11 works in every menu as in play.
  if (event.type == Event::Type::KeyDown && KeyMap::current().is(Command::Fullscreen, event.key) && paused()) {
    display_settings::toggle_fullscreen();
    return true;
  }
  // One layer gets the event, in the order message, level list, volume control, menu buttons.
  // Returning true whichever took it keeps play from reacting under an open menu.
  if (paused()) {
    if (game.view().message_open()) {
      game.view().message_event(game, event);
    } else if (in_mode(MenuMode::Title) && levels.is_open()) {
      levels.handle_event(game, event);
    } else if (!menu.handle_volume_event(event)) {
      if (in_mode(MenuMode::Title))
        handle_title_event(game, event);
      else
        handle_pause_event(game, event);
    }
    return true;
  }
  // Play stops by itself when the player is gone: the window lost the
  // focus (another window, minimised) or the controller was pulled out;
  // Start pauses like Esc. The controller's B is Esc too, but only "back".
  if (asks_for_pause(event) ||
      (is_pause_key(event) && !event.from_pad && !game.view().message_open() && !game.view().tablet_open())) {
    game.view().panels.magnetic->manual_view.cancel();
    open(game);
    return true;
  }
  return false;
}

bool asks_for_pause(const Event& event) {
  using Type = Event::Type;
  return event.type == Type::FocusLost || event.type == Type::ControllerRemoved || event.type == Type::PauseRequest;
}

bool is_pause_key(const Event& event) {
  return event.type == Event::Type::KeyDown && KeyMap::current().is(Command::Pause, event.key);
}

bool LevelSession::handle_death_event(LevelGame& game, const Event& event) {
  if (game.view().message_open()) {
    game.view().message_event(game, event);
    return true;
  }
  // Keys become free at a release that leaves none held. With two keys down at death, letting go
  // of the first changes nothing and letting go of the second frees them. The time delay applies
  // besides: after a death at 10.0 a key press is ignored before 11.0 even if all keys are up.
  if (event.type == Event::Type::KeyUp && !game.input().any_key_held()) death_keys_free = true;
  // A key pressed to act or to close a message just as death came must not
  // skip the reason: keys wait; a click works at once.
  if (event.type == Event::Type::KeyDown &&
      (!death_keys_free || game.clock() - death_at < DEATH_KEYS_DELAY_SECONDS))
    return true;
  bool taken = false;
  std::optional<MenuAction> action = menu_event(event, taken);
  // A click beside the buttons takes the first way back there is.
  if (!action && event.type == Event::Type::MouseDown)
    action = menu.can_continue ? MenuAction::Load : MenuAction::RestartDay;
  if (action) run_death_action(game, *action);
  return true;
}

// Play starts only after the load or restart succeeded. On an error the mode stays Death, so the
// player can close the message and try the other button.
void LevelSession::run_death_action(LevelGame& game, MenuAction action) {
  std::optional<std::string> error;
  if (action == MenuAction::Load)
    error = game.load_outing(true);
  else if (action == MenuAction::RestartDay)
    error = game.restart_day();
  else
    return;
  if (error) {
    // The refusal names its reason over the death screen, whose other way back stays.
    game.view().show_message(action == MenuAction::Load ? "Загрузка не выполнена" : "Уровень не перезапущен", *error);
    effects.play(sound::SoundCue::MenuRefused);
    return;
  }
  // The crew answers the fall the reload has just undone.
  if (auto& radio = game.play().bundle().radio) radio->fall_survived(game.clock());
  start_without_menu(game);
}

void LevelSession::handle_title_event(LevelGame& game, const Event& event) {
  // Nothing acts while still (nearly) invisible in the fade-in.
  if (menu_alpha(game.clock()) < MENU_VISIBLE_ALPHA) return;
  // Handled before menu_event, so on the title Escape withdraws the question and its text but does
  // not leave the menu.
  if (event.is_key_down(Key::Escape)) {
    // The question of a new game over the saved one is taken back.
    if (confirm_new) effects.play(sound::SoundCue::MenuBack);
    confirm_new = false;
    menu.error.clear();
    return;
  }
  bool taken = false;
  if (auto action = menu_event(event, taken)) run_title_action(game, *action);
}

// Turns one event into at most one action and makes the sounds for it. `taken` reports that the
// focus handling used the key, even when no action came of it, so the caller must not give that
// key a second meaning.
std::optional<MenuAction> LevelSession::menu_event(const Event& event, bool& taken) {
  const auto focus_before = menu.focus.index;
  if (event.type == Event::Type::MouseMotion) {
    menu.hover(event.x, event.y);
    const auto at = menu.action_at(event.x, event.y);
    // Sounds when the button under the mouse differs from the last one. Moving within a button is
    // silent; leaving it for empty space resets `hovered`, so coming back is heard again.
    if (at && at != hovered) effects.play(sound::SoundCue::MenuHover);
    hovered = at;
  }
  const ui::MenuKeyResult keyed = menu.handle_focus_key(event);
  // Motion is left out because hovering may move the focus as well, and that has already been
  // heard through `hovered`.
  if (menu.focus.index != focus_before && event.type != Event::Type::MouseMotion)
    effects.play(sound::SoundCue::MenuHover);
  taken = keyed.taken;
  std::optional<MenuAction> action = keyed.action;
  if (!action && !keyed.taken && event.type == Event::Type::MouseDown && event.button == 1)
    action = menu.action_at(event.x, event.y);
  if (action) effects.play(sound::SoundCue::MenuPress);
  return action;
}

void LevelSession::run_title_action(LevelGame& game, MenuAction action) {
  if (action == MenuAction::Quit) {
    game.running = false;
    return;
  }
  if (action == MenuAction::New) {
    // The first press over an existing slot only asks. The second finds confirm_new set and goes
    // on to the save that replaces the slot.
    if (slot_exists(game) && !confirm_new) {
      confirm_new = true;
      menu.error = CONFIRM_NEW;
      return;
    }
    if (game.play().rules().story())
      game.view().panels.briefing->close();
    else
      game.view().panels.briefing->open_new();
    // The new game is written to the slot before the title is left. If the save is refused the
    // title stays, with the reason save() put in the error line.
    if (save(game)) begin_exit(game, MenuAction::New);
    return;
  }
  // Choosing something else withdraws the question, so a later "new game" asks again.
  confirm_new = false;
  if (action == MenuAction::Levels) {
    menu.error.clear();
    levels.open();
    return;
  }
  if (action == MenuAction::Settings) settings.open();
  if (action == MenuAction::Continue && game.load_progress()) begin_exit(game, MenuAction::Continue);
}

void LevelSession::level_changed(LevelGame& game) {
  menu.can_continue = slot_exists(game);
  menu.error.clear();
  menu.focus = {};
  // The confirmation was given for the previous level's slot and must not allow replacing this
  // one's.
  confirm_new = false;
  hovered.reset();
}

void LevelSession::handle_pause_event(LevelGame& game, const Event& event) {
  // The key the status line asks for (N or V of a waiting magnetometer)
  // works here too: play resumes and takes it.
  if (const auto command = magnetometer_asks(game, event)) {
    // Play has to be resumed first, so that the command reaches a running game and not a paused
    // one.
    close(game);
    game.command(*command);
    return;
  }
  if (event.type == Event::Type::PauseRequest) {
    effects.play(sound::SoundCue::MenuBack);
    close(game);
    return;
  }
  bool taken = false;
  if (const auto action = menu_event(event, taken)) run_pause_action(game, *action);
  // A key the focus handling used stops here; otherwise a key bound to saving or loading could
  // both work a button and run its command.
  if (taken || event.type != Event::Type::KeyDown) return;
  const KeyMap& keys = KeyMap::current();
  if (event.key == Key::Escape || keys.is(Command::Pause, event.key)) {
    effects.play(sound::SoundCue::MenuBack);
    close(game);
  } else if (keys.is(Command::Save, event.key)) {
    save(game);
  } else if (keys.is(Command::Load, event.key)) {
    load_and_play(game);
  }
}

void LevelSession::run_pause_action(LevelGame& game, MenuAction action) {
  switch (action) {
    case MenuAction::Resume: close(game); break;
    case MenuAction::Save: save(game); break;
    case MenuAction::Load: load_and_play(game); break;
    // Returns past the reset below, because save_and_quit itself sets confirm_quit. Any other
    // button clears it, so the quit without saving needs its two presses without another button
    // between them.
    case MenuAction::SaveAndQuit: save_and_quit(game); return;
    case MenuAction::Settings: settings.open(); break;
    default: break;
  }
  confirm_quit = false;
}

void LevelSession::save_and_quit(LevelGame& game) {
  // The save is tried again on the second press too; confirm_quit matters only if that fails as
  // well.
  if (save(game) || confirm_quit) {
    game.running = false;
    return;
  }
  // A refused save must not keep the player in: a second press quits without it.
  confirm_quit = true;
  // save() has just put its refusal in menu.error, which becomes the first part of the longer
  // message.
  menu.error = text::fill(text::tr("{reason} Нажмите «Сохранить и выйти» ещё раз, чтобы выйти без сохранения."),
                          {{"reason", menu.error}});
}

void LevelSession::load_and_play(LevelGame& game) {
  // A failed load leaves the pause menu open, with the frozen frame and opened_at intact, so play
  // can still be resumed.
  if (game.load_progress()) start_without_menu(game);
}

// Only marks the start: the mode stays Title while the bars open, and update() enters play once
// TRANSITION_SECONDS have passed.
void LevelSession::begin_exit(LevelGame& game, MenuAction action) {
  transition = {TransitionPhase::Out, game.clock(), action};
  std::cout << "[SESSION] leaving the title: " << (action == MenuAction::New ? "new game" : "continue") << std::endl;
}

// ---------------------------------------------------------------- time

void LevelSession::update(LevelGame& game, double /*dt*/) {
  if (transition.phase != TransitionPhase::Out) return;
  if (game.clock() - transition.started < TRANSITION_SECONDS) return;
  // Copied out first, because the next line overwrites the transition together with its action.
  const auto action = transition.action;
  transition = {TransitionPhase::None, game.clock(), std::nullopt};
  if (action == MenuAction::New || action == MenuAction::Continue) start_without_menu(game);
}

// Runs from 0 to 1 on the way in and back to 0 on the way out, 0 meaning open bars. At 1.25 of the
// 2.5 seconds both directions hand ease() 0.5. The value is not clamped here: 5 seconds into In it
// is 2.0.
double LevelSession::bars_progress(double now) const {
  const double elapsed = now - transition.started;
  switch (transition.phase) {
    case TransitionPhase::In: return numbers::ease(elapsed / TRANSITION_SECONDS);
    case TransitionPhase::Out: return numbers::ease(1.0 - elapsed / TRANSITION_SECONDS);
    case TransitionPhase::None: break;
  }
  return 0.0;
}

// Fading in waits for the delay and then uses the remaining 1.5 seconds: at 1.75 seconds the share
// is 0.5 and the cast cuts 127.5 to 127, one short of MENU_VISIBLE_ALPHA. Fading out starts at
// once and spans all 2.5 seconds. The clamps keep the result within 0 to 255.
int LevelSession::menu_alpha(double now) const {
  const double elapsed = now - transition.started;
  double share = 1.0;
  if (transition.phase == TransitionPhase::In)
    share = std::clamp((elapsed - MENU_DELAY_SECONDS) / (TRANSITION_SECONDS - MENU_DELAY_SECONDS), 0.0, 1.0);
  else if (transition.phase == TransitionPhase::Out)
    share = std::clamp(1.0 - elapsed / TRANSITION_SECONDS, 0.0, 1.0);
  return static_cast<int>(255.0 * share);
}

// ---------------------------------------------------------------- drawing

void LevelSession::draw(LevelGame& game) {
  platform::Surface& screen = game.screen();
  const double now = game.clock();
  const bool title = in_mode(MenuMode::Title);
  // The pause has its saved frame as background; show_death resets it, so the death screen stands
  // on the plain fill.
  if (title && loading)
    loading->draw_composition(screen);
  else if (background)
    screen.blit(*background, 0, 0);
  else
    screen.fill(ui::SESSION_BACKDROP);
  if (title && loading) loading->draw_bars(screen, bars_progress(now));
  menu.draw(screen, {game.input().mouse_x(), game.input().mouse_y()}, menu_alpha(now));
  if (title && levels.is_open()) levels.draw(game, screen);
  if (settings.is_open()) settings.draw(game, screen);
  // Later calls cover earlier ones, so the message comes last to stay readable over the menu, the
  // list and the settings.
  game.view().panels.message->draw(screen);
}

}  // namespace game
