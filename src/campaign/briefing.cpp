/*
 * Derives a level's missions from its objects, and turns the briefing's state into what the screen
 * shows and what a save holds. The functions keep nothing between calls: the caller passes in the
 * BriefingState and the mission list. That list should come from the level being played, because
 * mission_text and validate_briefing both look keys up in it. Buttons only describe an action;
 * nothing here changes the state when one is pressed.
 */
#include "campaign/briefing.hpp"

#include <algorithm>

#include "core/translation.hpp"
#include "progress/section_fields.hpp"

namespace campaign {

namespace {

constexpr const char* ICE_CRATER_ARTWORK = "crater_ice";
constexpr const char* EXPLORE_KEY = "explore";
constexpr const char* EXPLORE_TEXT = "Исследовать район";

bool is_mission(const std::vector<Mission>& missions, const std::string& key) {
  return std::any_of(missions.begin(), missions.end(), [&](const Mission& m) { return m.key == key; });
}

}  // namespace

std::vector<Mission> level_missions(const levels::Level& level) {
  std::vector<Mission> out;
  for (const auto& object : level.objects) {
    const char* what = nullptr;
    switch (object->kind()) {
      case levels::ObjectKind::Debris: what = "Разобрать обломки"; break;
      case levels::ObjectKind::Station: what = "Исследовать станцию"; break;
      case levels::ObjectKind::Crater:
        // Only a crater with this artwork is a mission; for another crater `what` stays null and
        // nothing is added.
        if (const auto* crater = object->as<levels::CraterObject>(); crater && crater->artwork.json() == ICE_CRATER_ARTWORK)
          what = "Исследовать залежь льда";
        break;
      default: break;
    }
    if (what)
      out.push_back({object->object_id(), text::fill(text::tr("{task} — {place}"),
                                                     {{"task", text::tr(what)}, {"place", text::tr(object->label.str())}})});
  }
  // Without this entry the Missions tab would offer nothing but the way back, and can_start needs
  // a chosen mission.
  if (out.empty()) out.push_back({EXPLORE_KEY, text::tr(EXPLORE_TEXT)});
  return out;
}

std::string mission_text(const std::vector<Mission>& missions, const std::optional<std::string>& key) {
  if (!key) return {};
  for (const auto& m : missions)
    if (m.key == *key) return m.text;
  return {};
}

bool can_start(const BriefingState& state) { return state.intro_done && state.mission.has_value(); }

std::string briefing_action_text(const BriefingAction& action) {
  switch (action.kind) {
    case BriefingActionKind::Talk: return "talk";
    case BriefingActionKind::Missions: return "missions";
    case BriefingActionKind::Start: return "start";
    case BriefingActionKind::Back: return "back";
    case BriefingActionKind::Mission: return "mission:" + action.mission;
  }
  return {};
}

// The Missions tab returns early with one button per mission and the way back. The base tab has
// three fixed buttons; Start is listed even while can_start is false, but disabled.
BriefingScreen briefing_screen(const BriefingState& state, const std::vector<Mission>& missions) {
  BriefingScreen out;
  if (state.tab == BriefingTab::Missions) {
    out.subtitle = text::tr("Выберите цель вылазки");
    for (const auto& m : missions) out.buttons.push_back({{BriefingActionKind::Mission, m.key}, m.text, true});
    out.buttons.push_back({{BriefingActionKind::Back}, text::tr("Назад"), true});
    return out;
  }
  const std::string chosen = mission_text(missions, state.mission);
  out.subtitle = chosen.empty() ? text::tr("Поговорите с командой и выберите миссию.") : chosen;
  out.buttons = {
      {{BriefingActionKind::Talk},
       state.intro_done ? text::tr("Разговор с командой — прослушан") : text::tr("Разговор с командой"), true},
      {{BriefingActionKind::Missions}, text::tr("Выбрать миссию"), true},
      {{BriefingActionKind::Start}, text::tr("Начать вылазку"), can_start(state)}};
  return out;
}

platform::Json briefing_to_data(const BriefingState& state) {
  platform::Json out = platform::Json::object();
  out["active"] = state.active;
  out["intro_done"] = state.intro_done;
  out["mission"] = state.mission ? platform::Json(*state.mission) : platform::Json(nullptr);
  out["tab"] = state.tab == BriefingTab::Missions ? "missions" : "base";
  return out;
}

BriefingState validate_briefing(const platform::Json& data, const std::vector<Mission>& missions) {
  if (data.is_null()) return {};
  // Tests the type as well as the presence, so the get<bool>() calls further down cannot meet a
  // number or a string.
  const auto boolean = [&](const char* key) { return data.contains(key) && data.at(key).is_boolean(); };
  if (!data.is_object() || !boolean("active") || !boolean("intro_done"))
    throw progress::SectionError("Некорректная подготовка вылазки.");
  // A missing tab becomes null, matches neither name and is refused; a missing mission also
  // becomes null but is accepted as no choice.
  const platform::Json tab = data.value("tab", platform::Json());
  if (tab != "base" && tab != "missions") throw progress::SectionError("Некорректный экран подготовки.");
  const platform::Json mission = data.value("mission", platform::Json());
  // The key must name a mission of this level. For example, "explore" is refused on a level with a
  // station, unless an object has that id.
  if (!mission.is_null() && !(mission.is_string() && is_mission(missions, mission.get<std::string>())))
    throw progress::SectionError("Цель вылазки отсутствует на карте.");
  BriefingState out;
  out.active = data.at("active").get<bool>();
  out.intro_done = data.at("intro_done").get<bool>();
  if (mission.is_string()) out.mission = mission.get<std::string>();
  out.tab = tab == "missions" ? BriefingTab::Missions : BriefingTab::Base;
  return out;
}

}  // namespace campaign
