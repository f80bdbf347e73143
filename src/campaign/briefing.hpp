#pragma once
// The pre-outing briefing of free levels, as state: whether it is open, the
// crew's introduction heard, the chosen mission and the screen shown. The
// level's missions come from its objects; drawing and acting live with the
// panel and the game.

#include <optional>
#include <string>
#include <vector>

#include "levels/level_format.hpp"
#include "platform/json.hpp"

namespace campaign {

struct Mission {
  std::string key;   // the object's id, or "explore"
  std::string text;  // what the list shows, e.g. "Разобрать обломки — Обломки А"
  bool operator==(const Mission&) const = default;
};

enum class BriefingTab { Base, Missions };

struct BriefingState {
  bool active = false;
  bool intro_done = false;
  std::optional<std::string> mission;
  BriefingTab tab = BriefingTab::Base;
  bool operator==(const BriefingState&) const = default;
};

// The missions of a level in its object order: debris, ice craters and the
// station, or the one mission "Исследовать район" when it has none. Read from
// the level itself, so a mission stays one after its debris is collected.
std::vector<Mission> level_missions(const levels::Level& level);

// The chosen mission's text; empty without a mission or for an unknown key.
std::string mission_text(const std::vector<Mission>& missions, const std::optional<std::string>& key);

// What a briefing button does; a mission button carries its mission's key.
enum class BriefingActionKind { Talk, Missions, Start, Back, Mission };
struct BriefingAction {
  BriefingActionKind kind = BriefingActionKind::Back;
  std::string mission;  // the key, for Mission only
  bool operator==(const BriefingAction&) const = default;
};
// Its text in the log: "talk", "missions", "start", "back" or "mission:<key>".
std::string briefing_action_text(const BriefingAction& action);

// What the open briefing shows: the line under the title and its buttons.
struct BriefingButton {
  BriefingAction action;
  std::string label;
  bool enabled = true;
  bool operator==(const BriefingButton&) const = default;
};
struct BriefingScreen {
  std::string subtitle;
  std::vector<BriefingButton> buttons;
};
BriefingScreen briefing_screen(const BriefingState& state, const std::vector<Mission>& missions);

// Whether "start" may go: the introduction heard and a mission chosen.
bool can_start(const BriefingState& state);

// The saved `briefing` section: exactly the four state keys.
platform::Json briefing_to_data(const BriefingState& state);
// The state of a saved section (null when absent: the closed initial
// state). Raises progress::SectionError with the player's message.
BriefingState validate_briefing(const platform::Json& data, const std::vector<Mission>& missions);

}  // namespace campaign
