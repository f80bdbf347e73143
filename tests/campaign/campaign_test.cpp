/*
 * Plays the campaign without the game around it. A small level supplies the places, a JSON record
 * puts the campaign on a given day and phase, and a fake host notes the saves, scenes and messages
 * asked of it. Scenes are not played: a test calls finish_dialog itself, and progress follows from
 * that call. A day runs from the morning panel through the outing and the return to the evening
 * talk and sleep, and the tests step through that path or start in its middle. Many of them also
 * make the host's save fail, to see what is rolled back and what is kept.
 */
#include "campaign/campaign.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.hpp"
#include "support/level_fixtures.hpp"

using campaign::Campaign;
using campaign::CampaignState;
using campaign::PanelActionKind;
using campaign::Phase;
using campaign::StoryFlag;
using fixtures::Json;

namespace {

// The story's places around the base at (50, 40); the debris and the ice
// each have a second, farther candidate.
Json campaign_objects() {
  // Distances from (50, 40) decide the roles: the near ice is 20 away and the far one about 37,
  // the near wreck 20 and the far one about 43. Moving an object can change which one the story
  // picks.
  return Json::array({fixtures::crater("ice_near", 30, 40, "crater_ice", 3.0),
                      fixtures::crater("ice_far", 80, 62, "crater_ice", 3.0),
                      fixtures::object("debris", "wreck", 50, 20), fixtures::object("debris", "wreck_far", 15, 15),
                      fixtures::object("station", "lab", 75, 40), fixtures::object("base", "far_house", 50, 66)});
}

levels::LevelWorld campaign_world(Json objects = campaign_objects(), const char* id = campaign::CAMPAIGN_LEVEL_ID) {
  Json doc = fixtures::level_document(std::move(objects));
  // The id decides whether the campaign is enabled at all, so passing another one gives an
  // ordinary level.
  doc["id"] = id;
  return levels::build_level_world(levels::level_from_dict(doc));
}

// Records what the campaign asks of the game.
struct CampaignTestHost : campaign::CampaignHost {
  bool save_works = true;
  int saves = 0;
  std::vector<std::pair<std::string, std::string>> messages;
  std::vector<std::string> scenes;  // start nodes
  std::vector<std::string> collected;
  std::string beacon_answer = "Маяк установлен.";
  int beacons = 0;
  bool quitted = false;
  campaign::OutingVitals suit;

  bool save() override {
    // Counted before the answer is given, so a failed attempt counts as well.
    ++saves;
    return save_works;
  }
  std::string save_error() const override { return "Диск переполнен"; }
  void show_message(const std::string& title, const std::string& text) override { messages.emplace_back(title, text); }
  void open_scene(const campaign::StoryScene& scene, const dialogue::StoryVariables&) override {
    // The start node is enough to tell scenes apart. The scene stays pending in the campaign until
    // the test calls finish_dialog.
    scenes.push_back(scene.start);
  }
  std::string place_beacon() override {
    ++beacons;
    return beacon_answer;
  }
  void collect_debris(const std::string& id) override { collected.push_back(id); }
  // Returned by reference, so the campaign changes the suit directly and tests read the result
  // from host.suit.
  campaign::OutingVitals& vitals() override { return suit; }
  void quit() override { quitted = true; }
};

// A saved record of the given day and phase, other fields as a new game's.
Json campaign_record(int day, const char* phase, Json changes = Json::object()) {
  Json record = CampaignState{}.to_data();
  record["day"] = day;
  record["phase"] = phase;
  // Applied last, so a change wins over the defaults and even over the day and phase arguments.
  // The result still has to pass the checks of CampaignState::from_data.
  for (auto it = changes.begin(); it != changes.end(); ++it) record[it.key()] = it.value();
  return record;
}

// The player standing near one place.
campaign::Surroundings standing(campaign::Place place, const std::string& ice = "ice_near") {
  // Sets the field for one place and leaves the others at their defaults. The ice id matters just
  // for Place::Ice, where a test can choose the crater.
  campaign::Surroundings out;
  out.at_base = place == campaign::Place::Base;
  if (place == campaign::Place::Ice) out.nearby_ice = ice;
  out.near_debris = place == campaign::Place::Debris;
  out.near_station = place == campaign::Place::Station;
  out.near_final = place == campaign::Place::Final;
  return out;
}

const std::pair<std::string, std::string>& last_message(const CampaignTestHost& host) {
  // Static so that a reference can be returned even when no message was shown. A reference into
  // the list may dangle once another message is added, so compare it at once.
  static const std::pair<std::string, std::string> none;
  return host.messages.empty() ? none : host.messages.back();
}

}  // namespace

TEST(Campaign, OxygenIsRationedByTheDaysRoute) {
  // Indexed by day - 1, one limit for each of the four days. They do not rise steadily: day 3
  // allows less than day 2.
  const double limits[] = {25.4, 53.4, 44.3, 89.7};
  for (int day = 1; day <= 4; ++day) EXPECT_NEAR(campaign::oxygen_limit(day), limits[day - 1], 0.05) << day;
  EXPECT_NEAR(campaign::oxygen_for_distance(158.51), 21.13, 0.01);
  // 190.2 units of walking use up the whole first-day ration: at about 0.1333 of oxygen a unit
  // that is roughly 25.35.
  EXPECT_NEAR(campaign::oxygen_for_distance(190.2), campaign::oxygen_limit(1), 0.01);
  // NaN needs its own check, because a comparison such as "less than zero" is false for it and
  // would let it through. HUGE_VAL stands for infinity.
  for (const double bad : {-1.0, std::nan(""), HUGE_VAL}) {
    try {
      campaign::oxygen_for_distance(bad);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Некорректный пройденный путь.");
    }
  }
}

TEST(Campaign, WalkingUsesOxygenOnlyOnTheOuting) {
  const auto world = campaign_world();
  CampaignTestHost host;
  host.suit.oxygen = campaign::oxygen_limit(1);
  // Without a record the campaign is in the morning at the base, where walking costs nothing.
  Campaign morning(world);
  morning.consume_oxygen(host, 100.0);
  EXPECT_DOUBLE_EQ(host.suit.oxygen, campaign::oxygen_limit(1));
  const Json active = campaign_record(1, "active");
  Campaign outing(world, &active);
  outing.consume_oxygen(host, 158.51);
  EXPECT_NEAR(host.suit.oxygen, campaign::oxygen_limit(1) - 21.13, 0.01);
  // About 4.2 is left at this point and 1000 units would need some 133, so the result must be cut
  // off at zero.
  outing.consume_oxygen(host, 1000.0);
  EXPECT_EQ(host.suit.oxygen, 0.0) << "never below empty";
  EXPECT_THROW(outing.consume_oxygen(host, -0.5), std::invalid_argument);
}

TEST(Campaign, RolesAreTheCandidatesNearestTheSpawn) {
  const auto world = campaign_world();
  const Campaign c(world);
  ASSERT_TRUE(c.enabled());
  EXPECT_EQ(c.roles().ice, "ice_near");
  EXPECT_EQ(c.roles().debris, "wreck");
  EXPECT_EQ(c.roles().station, "lab");
  EXPECT_EQ(c.roles().final_building, "far_house");
  // Every ice crater is kept as a site, the nearest first, while the debris role names one object.
  // That is why the first-day test can mine "ice_far".
  EXPECT_EQ(c.roles().ice_sites, (std::vector<std::string>{"ice_near", "ice_far"}));

  // A role is missing only when its last candidate is gone, so the ice and debris rows remove
  // both. The message ends with the role's key, not with an object id.
  const struct {
    std::vector<std::string> removed;
    const char* message;
  } cases[] = {
      {{"ice_near", "ice_far"}, "На сюжетной карте нет объекта: ice"},
      {{"wreck", "wreck_far"}, "На сюжетной карте нет объекта: debris"},
      {{"lab"}, "На сюжетной карте нет объекта: station"},
      {{"far_house"}, "На сюжетной карте нет объекта: final"},
  };
  for (const auto& c : cases) {
    Json objects = Json::array();
    for (const auto& o : campaign_objects())
      if (std::find(c.removed.begin(), c.removed.end(), o["id"].get<std::string>()) == c.removed.end())
        objects.push_back(o);
    const auto missing = campaign_world(objects);
    try {
      // The constructor is what throws: a campaign level without its places is refused before play
      // begins.
      Campaign refused(missing);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Other levels carry the campaign disabled and need none of its places.
  const auto free_level = campaign_world(Json::array(), "fixture");
  const Campaign disabled(free_level);
  EXPECT_FALSE(disabled.enabled());
  EXPECT_FALSE(disabled.panel_open());
  CampaignTestHost host;
  Campaign idle(free_level);
  // False means the key press was not used and is left for the game's own interaction.
  EXPECT_FALSE(idle.interact(host, {}));
  EXPECT_EQ(idle.soundtrack(), "main theme.mp3");
}

TEST(Campaign, OlderSaveWithTheIceTaskGetsItsBeacon) {
  const auto world = campaign_world();
  Json record = campaign_record(2, "base", {{"flags", {"ice1"}}});
  // A missing field marks the older save, and the beacon is placed at the nearest crater because
  // "ice1" is already done. The empty list below is a real answer from a newer save and must stay
  // empty.
  record.erase("ice_beacons");
  EXPECT_EQ(Campaign(world, &record).state().ice_beacons, (std::vector<std::string>{"ice_near"}));
  const Json kept = campaign_record(2, "base", {{"flags", {"ice1"}}, {"ice_beacons", Json::array()}});
  EXPECT_TRUE(Campaign(world, &kept).state().ice_beacons.empty());
}

TEST(Campaign, NearnessFollowsThePlaces) {
  const auto world = campaign_world();
  const Campaign c(world);
  constexpr double R = settings::PLAYER_RADIUS;
  const auto at_ice = c.surroundings(world, {32, 40}, R, false);
  EXPECT_EQ(at_ice.nearby_ice, "ice_near");
  EXPECT_FALSE(at_ice.near_debris);
  EXPECT_FALSE(c.surroundings(world, {50, 40}, R, true).nearby_ice);
  // The wreck stands at (50, 20), so this point is 2.5 away and counts as near, while y = 26 is 6
  // away and does not.
  EXPECT_TRUE(c.surroundings(world, {50, 22.5}, R, false).near_debris);
  EXPECT_FALSE(c.surroundings(world, {50, 26}, R, false).near_debris);
  EXPECT_TRUE(c.surroundings(world, {73, 40}, R, false).near_station);
  EXPECT_TRUE(c.surroundings(world, {50, 64}, R, false).near_final);
  // Collected debris still plays its part where it stood, also for a
  // campaign built after the collection (a restored game).
  auto emptied = campaign_world();
  // Removes the wreck from this copy of the world, leaving the one the first campaign was built
  // from as it was.
  ASSERT_TRUE(emptied.objects.erase("wreck"));
  EXPECT_TRUE(c.surroundings(emptied, {50, 22.5}, R, false).near_debris);
  const Campaign restored(emptied);
  EXPECT_EQ(restored.roles().debris, "wreck");
  EXPECT_TRUE(restored.surroundings(emptied, {50, 22.5}, R, false).near_debris);
  EXPECT_FALSE(restored.surroundings(emptied, {50, 26}, R, false).near_debris);
}

TEST(Campaign, FirstDayFromMorningToEvening) {
  const auto world = campaign_world();
  CampaignTestHost host;
  Campaign c(world);
  host.suit.oxygen = c.oxygen_limit();
  ASSERT_TRUE(c.panel_open());
  auto panel = c.panel();
  EXPECT_EQ(panel.rows, (std::vector<std::string>{"День 1 — утро на базе", "Добыть лёд",
                                                  "Батареи: 2 | Кислород на базе: 0.00 балл.",
                                                  "Спутники: Исследовательница и Мак-о"}));
  EXPECT_EQ(panel.actions, (std::vector<campaign::PanelAction>{{PanelActionKind::Talk, "Разговор с командой"}}));
  // Must do nothing at all: the save count of 1 checked after the real start would otherwise be 2.
  c.action(host, PanelActionKind::Start);
  EXPECT_EQ(c.state().phase, Phase::Base) << "no outing before the morning talk";
  c.action(host, PanelActionKind::Talk);
  EXPECT_EQ(host.scenes, (std::vector<std::string>{"Intro"}));
  // nullopt means the talk brought back no story variables. Finishing it is what replaces Talk
  // with Start in the panel.
  c.finish_dialog(host, std::nullopt);
  EXPECT_EQ(c.panel().actions, (std::vector<campaign::PanelAction>{{PanelActionKind::Start, "Начать вылазку"}}));
  c.action(host, PanelActionKind::Start);
  EXPECT_EQ(c.state().phase, Phase::Active);
  // Starting takes one battery of the two a new campaign has.
  EXPECT_EQ(c.state().batteries, 1);
  EXPECT_EQ(host.saves, 1);
  EXPECT_FALSE(c.panel_open());

  const campaign::Surroundings base = standing(campaign::Place::Base);
  EXPECT_TRUE(c.interact(host, base));
  EXPECT_EQ(last_message(host), (std::pair<std::string, std::string>{"Задание не завершено", "Добыть лёд"}));
  c.auto_base(host, base);
  EXPECT_EQ(c.state().phase, Phase::Active) << "the day's task is not done";

  const campaign::Surroundings ice = standing(campaign::Place::Ice, "ice_far");
  EXPECT_TRUE(c.interact(host, ice));
  EXPECT_EQ(host.scenes.back(), "Lighthouse_One");
  // The crater is remembered when the scene opens and turned into a beacon when the scene ends,
  // which also clears it. Without this the finished dialog could not tell which crater was meant.
  EXPECT_EQ(c.state().pending_ice, "ice_far");
  c.finish_dialog(host, std::nullopt);
  EXPECT_TRUE(c.state().has_flag(StoryFlag::Ice1));
  EXPECT_EQ(c.state().ice_beacons, (std::vector<std::string>{"ice_far"}));
  EXPECT_EQ(c.state().pending_ice, "");
  // The text begins with the host's own answer from place_beacon, followed by the campaign's
  // sentence.
  EXPECT_EQ(last_message(host), (std::pair<std::string, std::string>{
                                    "Лёд добыт", "Маяк установлен. Лёд погружен на Мак-о. Вернитесь на базу."}));
  EXPECT_TRUE(c.interact(host, ice));
  EXPECT_EQ(last_message(host),
            (std::pair<std::string, std::string>{"Ледяной кратер", "Маяк уже установлен. Вернитесь на базу."}));
  EXPECT_EQ(host.beacons, 1) << "the second press places nothing";

  // Stepping onto the base with the ice brings the evening by itself.
  c.auto_base(host, base);
  EXPECT_EQ(c.state().phase, Phase::Evening);
  // The first day's ice adds 60 to an empty stock.
  EXPECT_DOUBLE_EQ(c.state().oxygen_stock, 60.0);
  EXPECT_EQ(host.scenes.back(), "BackOnBase");
  // One save for the start and one for the return; finishing the ice scene does not save.
  EXPECT_EQ(host.saves, 2);
  EXPECT_TRUE(c.panel().actions.empty()) << "no sleep before the evening talk";
  c.finish_dialog(host, std::nullopt);
  EXPECT_EQ(c.panel().actions, (std::vector<campaign::PanelAction>{{PanelActionKind::Sleep, "Лечь спать"}}));
}

TEST(Campaign, SecondMorningFillsTheSuitFromTheStock) {
  const auto world = campaign_world();
  CampaignTestHost host;
  const Json record = campaign_record(2, "base", {{"morning_done", true}, {"oxygen_stock", 60.0}, {"flags", {"ice1"}}});
  Campaign c(world, &record);
  // The stock is shown divided by a hundred, so 60.0 reads as 0.60.
  EXPECT_EQ(c.panel().rows,
            (std::vector<std::string>{"День 2 — утро на базе", "Разобрать обломки",
                                      "Батареи: 2 | Кислород на базе: 0.60 балл.", "Спутник: Инженер"}));
  host.suit.oxygen = 4.2;
  c.action(host, PanelActionKind::Start);
  // The suit is topped up from 4.2 to the day's limit of about 53.4. The missing 49.2 comes out of
  // the stock, which leaves about 10.8 of the 60.
  EXPECT_NEAR(host.suit.oxygen, campaign::oxygen_limit(2), 1e-9);
  EXPECT_NEAR(c.state().oxygen_stock, 60.0 - (campaign::oxygen_limit(2) - 4.2), 1e-9);
  EXPECT_NEAR(c.state().oxygen_stock, 10.8, 0.05);
  // Starting the second day sets this flag by itself, with no visit to a crater.
  EXPECT_TRUE(c.state().has_flag(StoryFlag::Ice2));

  // Oxygen above the day's limit goes back into the stock.
  const Json rich = campaign_record(3, "base", {{"morning_done", true}, {"oxygen_stock", 5.0}});
  Campaign day3(world, &rich);
  host.suit.oxygen = 50.0;
  day3.action(host, PanelActionKind::Start);
  EXPECT_NEAR(host.suit.oxygen, campaign::oxygen_limit(3), 1e-9);
  // Nothing is lost in the exchange: 50 in the suit and 5 in stock make 55, of which about 44.3
  // stays in the suit and 10.7 goes to the base.
  EXPECT_NEAR(day3.state().oxygen_stock, 5.0 + 50.0 - campaign::oxygen_limit(3), 1e-9);
}

TEST(Campaign, FailedStartLeavesTheMorningAsItWas) {
  const auto world = campaign_world();
  CampaignTestHost host;
  const Json record = campaign_record(2, "base", {{"morning_done", true}, {"oxygen_stock", 60.0}});
  Campaign c(world, &record);
  // The copy covers the campaign's own state, including the battery, stock, phase and flags. The
  // suit belongs to the host, so its oxygen is checked separately and has to be put back
  // separately.
  const CampaignState before = c.state();
  host.suit.oxygen = 4.2;
  host.save_works = false;
  c.action(host, PanelActionKind::Start);
  EXPECT_EQ(c.state(), before);
  EXPECT_EQ(host.suit.oxygen, 4.2);
  EXPECT_TRUE(c.panel_open());
  EXPECT_EQ(last_message(host), (std::pair<std::string, std::string>{"Не удалось начать вылазку", "Диск переполнен"}));

  const Json flat = campaign_record(2, "base", {{"morning_done", true}, {"batteries", 0}});
  Campaign no_battery(world, &flat);
  // Saving works again, so the refusal below can come only from the empty battery count.
  host.save_works = true;
  no_battery.action(host, PanelActionKind::Start);
  EXPECT_EQ(no_battery.state().phase, Phase::Base);
  EXPECT_EQ(last_message(host), (std::pair<std::string, std::string>{
                                    "Нет батареи", "Нужны детали из обломков. Загрузите контрольную точку."}));
}

TEST(Campaign, LockedBuildingsNameTheirDayAndTheObjective) {
  const auto world = campaign_world();
  // The station opens on day 3 and the final building on day 4. The press is still taken, with a
  // message naming that day and the current objective, and no scene opens.
  const struct {
    int day;
    campaign::Surroundings around;
    const char* text;
  } cases[] = {
      {2, standing(campaign::Place::Station), "Доступ к этой постройке появится в день 3. Сейчас: Разобрать обломки"},
      {1, standing(campaign::Place::Final), "Доступ к этой постройке появится в день 4. Сейчас: Добыть лёд"},
      {3, standing(campaign::Place::Final),
       "Доступ к этой постройке появится в день 4. Сейчас: Найти и исследовать исследовательскую базу"},
  };
  for (const auto& c : cases) {
    CampaignTestHost host;
    const Json record = campaign_record(c.day, "active");
    Campaign campaign(world, &record);
    EXPECT_TRUE(campaign.interact(host, c.around));
    EXPECT_EQ(last_message(host), (std::pair<std::string, std::string>{"Объект закрыт", c.text})) << c.day;
    EXPECT_TRUE(host.scenes.empty());
  }
}

TEST(Campaign, TaskSitesOpenTheirScenes) {
  const auto world = campaign_world();
  {
    CampaignTestHost host;
    const Json record = campaign_record(2, "active");
    Campaign c(world, &record);
    EXPECT_TRUE(c.interact(host, standing(campaign::Place::Debris)));
    EXPECT_EQ(host.collected, (std::vector<std::string>{"wreck"}));
    EXPECT_EQ(host.scenes, (std::vector<std::string>{"ScrapScavangers"}));
    // The task counts as done when the scene ends, and from then on the target is the base.
    c.finish_dialog(host, std::nullopt);
    EXPECT_EQ(campaign::target(c.state()), campaign::Place::Base);
    EXPECT_TRUE(c.interact(host, standing(campaign::Place::Debris))) << "E near a place does nothing, but is taken";
    EXPECT_EQ(host.collected.size(), 1u);
    EXPECT_FALSE(c.interact(host, {})) << "away from the places the game's own interaction follows";
  }
  {
    CampaignTestHost host;
    const Json record = campaign_record(3, "active");
    Campaign c(world, &record);
    EXPECT_TRUE(c.interact(host, standing(campaign::Place::Debris)));
    EXPECT_EQ(host.scenes, (std::vector<std::string>{"TheSecondLightHouse"}));
    c.finish_dialog(host, std::nullopt);
    // The wreck's spot serves a different task on day 3: a beacon is placed there, and the station
    // comes next.
    EXPECT_EQ(host.beacons, 1);
    EXPECT_TRUE(c.interact(host, standing(campaign::Place::Station)));
    EXPECT_EQ(host.scenes.back(), "CruelBase");
    c.finish_dialog(host, std::nullopt);
    // Both tasks left their flag, in the order they were done.
    EXPECT_EQ(c.state().flags, (std::vector<StoryFlag>{StoryFlag::Beacon2, StoryFlag::Record1}));
    EXPECT_EQ(last_message(host).first, "Запись прочитана");
  }
}

TEST(Campaign, LastEveningEndsByTheStoryOrByTheButtons) {
  const auto world = campaign_world();
  // The story's "Ending" variable decides: 2 is Earth, 1 is staying, and 0 leaves the choice to
  // the two panel buttons.
  const struct {
    int ending_variable;
    std::optional<campaign::PanelActionKind> button;  // pressed when the talk left the choice open
    campaign::Ending ending;
  } cases[] = {
      {2, std::nullopt, campaign::Ending::Earth},
      {1, std::nullopt, campaign::Ending::Stay},
      {0, PanelActionKind::Earth, campaign::Ending::Earth},
      {0, PanelActionKind::Stay, campaign::Ending::Stay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ending_variable);
    CampaignTestHost host;
    const Json record = campaign_record(4, "active", {{"flags", {"record2"}}});
    Campaign campaign(world, &record);
    EXPECT_EQ(campaign.soundtrack(), "suit_rustle.mp3");
    campaign.auto_base(host, standing(campaign::Place::Base));
    EXPECT_EQ(host.scenes.back(), "TheFinalTalk");
    EXPECT_EQ(campaign.soundtrack(), "ending_theme.mp3");
    // A copy, since the state is read-only here. The changed set is handed back through
    // finish_dialog, as a played scene would do.
    auto variables = campaign.state().story_variables;
    variables["Ending"] = c.ending_variable;
    campaign.finish_dialog(host, variables);
    if (c.button) {
      EXPECT_EQ(campaign.state().phase, Phase::Evening);
      EXPECT_EQ(campaign.panel().actions,
                (std::vector<campaign::PanelAction>{{PanelActionKind::Earth, "Вернуться на Землю"},
                                                    {PanelActionKind::Stay, "Остаться на Луне"}}));
      campaign.action(host, *c.button);
    }
    EXPECT_EQ(campaign.state().phase, Phase::Ended);
    EXPECT_EQ(campaign.state().ending, c.ending);
    EXPECT_EQ(campaign::objective(campaign.state()), "Экспедиция завершена");
    EXPECT_EQ(campaign::ending_picture(campaign.state()),
              c.ending == campaign::Ending::Stay ? "ending_stay.png" : "ending_departure.png");
    EXPECT_EQ(campaign.panel().actions, (std::vector<campaign::PanelAction>{{PanelActionKind::Quit, "Выйти из игры"}}));
    campaign.action(host, PanelActionKind::Quit);
    EXPECT_TRUE(host.quitted);
    // Checked after Quit on purpose: leaving the game adds no third save.
    EXPECT_EQ(host.saves, 2) << "the return and the ending";
  }
}

// The saves that cannot be undone keep what happened and tell the player.
TEST(Campaign, FailedSavesAreReported) {
  const auto world = campaign_world();
  const struct {
    const char* name;
    Json record;
    // A plain function pointer is enough because the lambdas below capture nothing. Each performs
    // the one action whose save is going to fail.
    void (*step)(Campaign&, CampaignTestHost&);
    Phase phase;
  } cases[] = {
      {"return", campaign_record(1, "active", {{"flags", {"ice1"}}}),
       [](Campaign& c, CampaignTestHost& host) { c.interact(host, standing(campaign::Place::Base)); }, Phase::Evening},
      {"last record", campaign_record(4, "active", {{"pending", "record2"}}),
       [](Campaign& c, CampaignTestHost& host) { c.finish_dialog(host, std::nullopt); }, Phase::Active},
      {"ending by the story",
       campaign_record(4, "evening", {{"pending", "evening"}, {"story_variables", {{"Ending", 1}}}}),
       [](Campaign& c, CampaignTestHost& host) { c.finish_dialog(host, std::nullopt); }, Phase::Ended},
      {"ending by a button", campaign_record(4, "evening", {{"evening_index", 1}}),
       [](Campaign& c, CampaignTestHost& host) { c.action(host, PanelActionKind::Stay); }, Phase::Ended},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CampaignTestHost host;
    host.save_works = false;
    Campaign campaign(world, &c.record);
    // Compare with a failed start, which is rolled back. Here the phase moves on as if the save
    // had worked, except for the last record, which leaves the outing active.
    c.step(campaign, host);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(campaign.state().phase, c.phase);
    ASSERT_FALSE(host.messages.empty());
    // The failure is the first message; the action's own message may follow it, so the last one is
    // not the one to look at.
    EXPECT_EQ(host.messages.front(),
              (std::pair<std::string, std::string>{"Сохранение не выполнено", "Диск переполнен"}));
  }
}

TEST(Campaign, ReturnsRestockTheBase) {
  const auto world = campaign_world();
  // Day 1 adds 60 to the stock, day 2 adds 200 and three batteries, and day 3 adds nothing. The
  // salvage costs 35 durability, so 80 becomes 45, while 20 would fall to -15 and is held at 1.
  const struct {
    int day;
    const char* flag;
    double dore_before;
    double stock, dore_after;
    int batteries;
  } cases[] = {
      {1, "ice1", 80.0, 70.0, 80.0, 1},
      {2, "metal", 80.0, 210.0, 45.0, 4},
      {2, "metal", 20.0, 210.0, 1.0, 4},  // the salvage never breaks the rover outright
      {3, "record1", 80.0, 10.0, 80.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    CampaignTestHost host;
    host.suit.dore_durability = c.dore_before;
    const Json record =
        campaign_record(c.day, "active", {{"flags", {c.flag}}, {"oxygen_stock", 10.0}, {"batteries", 1}});
    Campaign campaign(world, &record);
    campaign.interact(host, standing(campaign::Place::Base));
    EXPECT_EQ(campaign.state().phase, Phase::Evening);
    EXPECT_DOUBLE_EQ(campaign.state().oxygen_stock, c.stock);
    EXPECT_EQ(campaign.state().batteries, c.batteries);
    EXPECT_DOUBLE_EQ(host.suit.dore_durability, c.dore_after);
  }
}

TEST(Campaign, SleepAdvancesTheDayOrUndoesItsFailedSave) {
  const auto world = campaign_world();
  // An evening_index of 1 on this day means the evening talk is over, without which sleep is not
  // offered.
  const Json record = campaign_record(2, "evening", {{"evening_index", 1}, {"flags", {"ice1", "metal"}}});
  for (const bool works : {true, false}) {
    SCOPED_TRACE(works);
    CampaignTestHost host;
    host.save_works = works;
    host.suit.dore_durability = 30.0;
    Campaign c(world, &record);
    const CampaignState before = c.state();
    c.action(host, PanelActionKind::Sleep);
    // The action merely starts the sleep, and time passed here carries it on. After 0.5 the veil
    // is half drawn: half of 255, rounded, is 128.
    EXPECT_TRUE(c.update_sleep(host, 0.5));
    EXPECT_EQ(c.sleep_veil_alpha(), 128);
    EXPECT_EQ(c.state().day, 2) << "the day turns at the darkest moment";
    // At 1.1 in total the turning point has been passed, so the day has changed and the save has
    // been tried. Success goes on to lift the veil, while failure ends the sleep at once.
    const bool running = c.update_sleep(host, 0.6);
    if (works) {
      EXPECT_TRUE(running);
      EXPECT_EQ(c.state().day, 3);
      EXPECT_EQ(c.state().phase, Phase::Base);
      EXPECT_FALSE(c.state().morning_done);
      // A night's sleep restores the durability from 30 to 100. After a failed save it has to go
      // back to 30, although it lives in the host and not in the campaign's state.
      EXPECT_EQ(host.suit.dore_durability, 100.0);
      EXPECT_FALSE(c.update_sleep(host, 1.0));
    } else {
      EXPECT_FALSE(running);
      EXPECT_EQ(c.state(), before);
      EXPECT_EQ(host.suit.dore_durability, 30.0);
      EXPECT_EQ(last_message(host), (std::pair<std::string, std::string>{"Сон не сохранён", "Диск переполнен"}));
    }
    EXPECT_FALSE(c.sleeping());
    // One attempt in both cases: neither falling asleep nor waking up saves again.
    EXPECT_EQ(host.saves, 1);
  }
}

TEST(Campaign, MusicFollowsTheLastDay) {
  // Day 4 alone changes the music. Its outing keeps the main theme until "record2" is set, and its
  // evening and the ended phase play the ending theme with or without that flag.
  const struct {
    int day;
    const char* phase;
    Json flags;
    const char* track;
  } cases[] = {
      {3, "evening", Json::array(), "main theme.mp3"}, {4, "active", Json::array(), "main theme.mp3"},
      {4, "active", {"record2"}, "suit_rustle.mp3"},   {4, "evening", Json::array(), "ending_theme.mp3"},
      {4, "ended", {"record2"}, "ending_theme.mp3"},
  };
  for (const auto& c : cases) {
    const Json record = campaign_record(c.day, c.phase, {{"flags", c.flags}});
    // The track follows from the state alone, so this calls the free function and needs neither a
    // level nor a host.
    EXPECT_EQ(campaign::soundtrack(CampaignState::from_data(&record)), c.track) << c.day << c.phase;
  }
}
