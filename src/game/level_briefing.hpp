#pragma once
// The briefing of a free level before its outing: the crew's introduction
// (the "Intro" conversation), the choice of a mission and the start, which
// saves the outing. It takes every event while open, and F5 and F9 save and
// load from it.

#include <optional>
#include <string>
#include <vector>

#include "campaign/briefing.hpp"
#include "game/menu_sounds.hpp"
#include "platform/input.hpp"
#include "platform/json.hpp"
#include "platform/surface.hpp"
#include "ui/menu_focus.hpp"
#include "ui/skin.hpp"

namespace game {

class LevelGame;

class LevelBriefing {
 public:
  static constexpr const char* INTRO_NODE = "Intro";

  LevelBriefing(ui::FontHandle font, ui::FontHandle title_font, std::vector<campaign::Mission> missions);

  bool is_open() const { return state_.active; }
  // A fresh briefing, open on its first screen: nothing heard, nothing chosen.
  void open_new();
  void close() { state_.active = false; }

  const std::vector<campaign::Mission>& missions() const { return missions_; }
  // The chosen mission's text, or empty.
  std::string objective() const { return campaign::mission_text(missions_, state_.mission); }
  const campaign::BriefingState& state() const { return state_; }
  int scroll() const { return scroll_; }
  // The button the arrows (the d-pad) reached; none before they were used.
  std::optional<std::size_t> focus() const { return focus_.index; }
  // The saved section, and the state a checked saved section gives (closed,
  // scrolled to the top, as after any load).
  platform::Json to_data() const { return campaign::briefing_to_data(state_); }
  // Checks a saved section against this level's missions; raises
  // progress::SectionError. Changes nothing: the restore installs the result.
  campaign::BriefingState validate(const platform::Json& data) const {
    return campaign::validate_briefing(data, missions_);
  }
  void restore(const campaign::BriefingState& state);

  // A mission the level lacks, and "start" before the talk and a mission,
  // do nothing.
  void act(LevelGame& game, const campaign::BriefingAction& action);
  // Every event while open: the wheel scrolls, a left click runs the button
  // under it, the arrows move a focus over the buttons and E, Return or
  // Space run the focused one, F5 saves and F9 loads. True when taken.
  bool handle_event(LevelGame& game, const platform::Event& event);
  void draw(platform::Surface& screen);

 private:
  campaign::BriefingScreen shown() const { return campaign::briefing_screen(state_, missions_); }
  void handle_focus_key(LevelGame& game, ui::MenuKey key);

  ui::FontHandle font_, title_font_;
  std::vector<campaign::Mission> missions_;
  campaign::BriefingState state_;
  int scroll_ = 0;
  ui::MenuFocus focus_;
  HoverSound<std::size_t> hover_;
};

}  // namespace game
