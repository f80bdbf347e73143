#include "game/level_briefing.hpp"

#include <algorithm>
#include <iostream>

#include "game/key_map.hpp"
#include "game/level_game.hpp"
#include "ui/briefing_panel.hpp"

namespace game {

using platform::Event;

LevelBriefing::LevelBriefing(ui::FontHandle font, ui::FontHandle title_font, std::vector<campaign::Mission> missions)
    : font_(std::move(font)), title_font_(std::move(title_font)), missions_(std::move(missions)) {}

void LevelBriefing::open_new() {
  state_ = campaign::BriefingState{};
  state_.active = true;
  scroll_ = 0;
  focus_ = {};
}

void LevelBriefing::restore(const campaign::BriefingState& state) {
  state_ = state;
  state_.active = false;
  scroll_ = 0;
  focus_ = {};
}

void LevelBriefing::act(LevelGame& game, const campaign::BriefingAction& action) {
  using Kind = campaign::BriefingActionKind;
  std::cout << "[BRIEFING] " << campaign::briefing_action_text(action) << std::endl;
  if (action.kind == Kind::Talk) {
    // Opened by the next update, like every conversation: a script that
    // fails to start shows its message there and the briefing stays.
    game.play().talk().request(INTRO_NODE, std::nullopt);
    state_.intro_done = true;
  } else if (action.kind == Kind::Missions) {
    state_.tab = campaign::BriefingTab::Missions;
    scroll_ = 0;
  } else if (action.kind == Kind::Back) {
    state_.tab = campaign::BriefingTab::Base;
    scroll_ = 0;
  } else if (action.kind == Kind::Mission) {
    const std::string& key = action.mission;
    if (campaign::mission_text(missions_, key).empty()) return;
    state_.mission = key;
    state_.tab = campaign::BriefingTab::Base;
    scroll_ = 0;
  } else if (action.kind == Kind::Start && campaign::can_start(state_)) {
    // Closed first, so the save keeps the outing as started.
    state_.active = false;
    if (auto error = game.save_outing()) {
      std::cout << "[BRIEFING] not started: " << *error << std::endl;
      state_.active = true;
      game.session().effects.play(sound::SoundCue::MenuRefused);
      game.view().show_message("Сохранение не выполнено", *error);
      return;
    }
    std::cout << "[BRIEFING] outing started: " << objective() << std::endl;
  }
}

bool LevelBriefing::handle_event(LevelGame& game, const Event& event) {
  if (!is_open()) return false;
  const campaign::BriefingScreen screen = shown();
  const auto layout = ui::briefing_layout(game.screen().width(), game.screen().height(), screen.buttons.size(), scroll_);
  switch (event.type) {
    case Event::Type::MouseWheel:
      // Kept within what overflows, so scrolling back up answers at once.
      scroll_ = std::clamp(scroll_ - event.wheel_y * ui::BRIEFING_WHEEL_STEP, 0, layout.max_scroll);
      break;
    case Event::Type::MouseMotion: {
      // Only a button that can be pressed answers the mouse.
      const auto at = ui::briefing_button_at(layout, screen, event.x, event.y);
      hover_.at(game.session().effects, at && screen.buttons[*at].enabled ? at : std::nullopt);
      break;
    }
    case Event::Type::MouseDown:
      if (event.button != 1) break;
      if (auto action = ui::briefing_action_at(layout, screen, event.x, event.y)) {
        game.session().effects.play(sound::SoundCue::MenuPress);
        act(game, *action);
      } else if (ui::briefing_button_at(layout, screen, event.x, event.y)) {
        // A button not yet open to the player, such as the start before a mission.
        game.session().effects.play(sound::SoundCue::MenuRefused);
      }
      break;
    case Event::Type::KeyDown:
      if (const ui::MenuKey key = ui::menu_key(event); key != ui::MenuKey::None) handle_focus_key(game, key);
      if (KeyMap::current().is(Command::Save, event.key)) game.save_progress();
      if (KeyMap::current().is(Command::Load, event.key)) game.load_progress();
      break;
    default: break;
  }
  return true;
}

void LevelBriefing::handle_focus_key(LevelGame& game, ui::MenuKey key) {
  const campaign::BriefingScreen screen = shown();
  const std::size_t count = screen.buttons.size();
  const auto on = [&screen](std::size_t i) { return screen.buttons[i].enabled; };
  focus_.fit(count, on);
  if (key == ui::MenuKey::Confirm && focus_.index) {
    game.session().effects.play(sound::SoundCue::MenuPress);
    const campaign::BriefingTab tab = state_.tab;
    act(game, screen.buttons[*focus_.index].action);
    // Another page of buttons: the focus starts again at its top.
    if (state_.tab != tab) {
      const campaign::BriefingScreen next = shown();
      focus_ = {};
      focus_.move(1, next.buttons.size(), [&next](std::size_t i) { return next.buttons[i].enabled; });
    }
    return;
  }
  // Left and Up go back, Right and Down on; a first press only shows the focus.
  const auto before = focus_.index;
  focus_.move(key == ui::MenuKey::Up || key == ui::MenuKey::Left ? -1 : 1, count, on);
  hear_focus_move(game.session().effects, before, focus_.index);
  if (focus_.index) {
    const auto layout = ui::briefing_layout(game.screen().width(), game.screen().height(), count, scroll_);
    scroll_ = ui::briefing_scroll_to(layout, *focus_.index);
  }
}

void LevelBriefing::draw(platform::Surface& screen) {
  ui::draw_briefing(screen, *font_, *title_font_, shown(), scroll_, focus_.index);
}

}  // namespace game
