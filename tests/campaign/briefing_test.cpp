/*
 * Checks the screen shown before an outing, from the missions a level offers to the state kept in
 * a save. The first test derives missions from level objects. The second feeds a mission list and
 * a state to the screen builder and looks at its buttons and subtitle. The last reads a saved
 * section against the mission list, writes it back, and then expects a particular error text for
 * each way of spoiling the section.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/briefing.hpp"
#include "progress/section_fields.hpp"
#include "support/level_fixtures.hpp"

using campaign::BriefingState;
using campaign::BriefingTab;
using campaign::Mission;
using fixtures::Json;

namespace {

std::vector<Mission> missions_of(Json objects) { return campaign::level_missions(fixtures::make_level(std::move(objects))); }

}  // namespace

// A beacon and a plain crater give no mission, so the first level falls back to the single
// "explore" entry. In the second, the station, the debris and the ice crater each give one, the
// "dry" crater is still skipped, and the fallback disappears. The expected order is that of the
// object array.
TEST(Briefing, MissionsFollowTheLevelsObjects) {
  const auto none = missions_of(Json::array({fixtures::object("beacon", "b", 20, 20),
                                             fixtures::crater("dry", 30, 30, "crater_test", 4.0)}));
  EXPECT_EQ(none, (std::vector<Mission>{{"explore", "Исследовать район"}}));

  const auto some = missions_of(Json::array({fixtures::object("station", "st", 40, 40),
                                             fixtures::crater("dry", 30, 30, "crater_test", 4.0),
                                             fixtures::object("debris", "wreck", 20, 20),
                                             fixtures::crater("ice", 60, 30, "crater_ice", 4.0)}));
  EXPECT_EQ(some, (std::vector<Mission>{{"st", "Исследовать станцию — Label st"},
                                        {"wreck", "Разобрать обломки — Label wreck"},
                                        {"ice", "Исследовать залежь льда — Label ice"}}));
}

TEST(Briefing, StartWaitsForTheTalkAndAMission) {
  const std::vector<Mission> missions{{"wreck", "Разобрать обломки — Обломки"}};
  // The two loops cover the four combinations, and Start may be enabled in just one of them, when
  // both flags are true.
  for (const bool heard : {false, true})
    for (const bool chosen : {false, true}) {
      BriefingState state;
      state.active = true;
      state.intro_done = heard;
      if (chosen) state.mission = "wreck";
      const auto screen = campaign::briefing_screen(state, missions);
      // The size is asserted, not merely expected, because the lines below index up to buttons[2]
      // and would read past the end of a shorter list.
      ASSERT_EQ(screen.buttons.size(), 3u);
      EXPECT_EQ(screen.buttons[0].label, heard ? "Разговор с командой — прослушан" : "Разговор с командой");
      EXPECT_EQ(screen.buttons[2].action.kind, campaign::BriefingActionKind::Start);
      EXPECT_EQ(screen.buttons[2].enabled, heard && chosen) << heard << chosen;
      // The subtitle depends on the mission alone: with the talk heard and no mission chosen it
      // still asks for both.
      EXPECT_EQ(screen.subtitle, chosen ? "Разобрать обломки — Обломки" : "Поговорите с командой и выберите миссию.");
    }
  BriefingState list;
  list.tab = BriefingTab::Missions;
  const auto screen = campaign::briefing_screen(list, missions);
  EXPECT_EQ(screen.subtitle, "Выберите цель вылазки");
  // The list tab has one button per mission, carrying the mission's id in its action, and then
  // Back, whose action has no id.
  EXPECT_EQ(screen.buttons, (std::vector<campaign::BriefingButton>{
                                {{campaign::BriefingActionKind::Mission, "wreck"}, "Разобрать обломки — Обломки", true},
                                {{campaign::BriefingActionKind::Back}, "Назад", true}}));
}

TEST(Briefing, SavedSectionIsCheckedAndRoundTrips) {
  const std::vector<Mission> missions{{"wreck", "Разобрать обломки — Обломки"}};
  const Json good = Json::parse(R"({"active": true, "intro_done": true, "mission": "wreck", "tab": "missions"})");
  const BriefingState state = campaign::validate_briefing(good, missions);
  EXPECT_TRUE(state.active && state.intro_done);
  EXPECT_EQ(state.mission, "wreck");
  EXPECT_EQ(state.tab, BriefingTab::Missions);
  EXPECT_EQ(campaign::briefing_to_data(state), good);
  // A null section means nothing was saved and gives the default state, not an error.
  EXPECT_EQ(campaign::validate_briefing(Json(), missions), BriefingState{});
  // Only the four keys are taken.
  Json extra = good;
  extra["scroll"] = 480;
  EXPECT_EQ(campaign::validate_briefing(extra, missions), state);

  // Shape errors in "active" and "intro_done" share one message, while the tab and the mission
  // have their own. The mission is looked up in the list passed in, so "rock" is refused because
  // "wreck" is the sole mission here.
  const struct {
    const char* what;
    const char* json;
    const char* message;
  } cases[] = {
      {"a list", "[]", "Некорректная подготовка вылазки."},
      {"active a number", R"({"active": 1, "intro_done": true, "mission": null, "tab": "base"})",
       "Некорректная подготовка вылазки."},
      {"no intro_done", R"({"active": true, "mission": null, "tab": "base"})", "Некорректная подготовка вылазки."},
      {"an unknown tab", R"({"active": true, "intro_done": false, "mission": null, "tab": "map"})",
       "Некорректный экран подготовки."},
      {"no tab", R"({"active": true, "intro_done": false, "mission": null})", "Некорректный экран подготовки."},
      {"a mission gone from the map", R"({"active": true, "intro_done": true, "mission": "rock", "tab": "base"})",
       "Цель вылазки отсутствует на карте."},
      {"a mission that is no text", R"({"active": true, "intro_done": true, "mission": 3, "tab": "base"})",
       "Цель вылазки отсутствует на карте."},
  };
  for (const auto& c : cases) {
    // If the call returns, the next line reports the row as wrongly accepted. An exception of
    // another type is not caught here and fails the test.
    try {
      campaign::validate_briefing(Json::parse(c.json), missions);
      ADD_FAILURE() << c.what << ": taken";
    } catch (const progress::SectionError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
  }
}
