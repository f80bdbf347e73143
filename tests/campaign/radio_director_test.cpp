// The voice on the radio: which talk plays where and when, once per game.

#include "campaign/radio_director.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "dialogue/yarn_dialogue.hpp"
#include "progress/section_fields.hpp"

using campaign::RadioDirector;
using campaign::RadioMoment;
using platform::Json;

namespace {

// Every day's oxygen and fall talk, and two place talks.
std::shared_ptr<const dialogue::YarnProgram> radio_script(const std::string& extra = "") {
  // Builds eight nodes, Radio_D1_Oxygen to Radio_D4_Fall. Each holds one line with its kind and
  // day, such as "Инженер: Fall 1", so a test can tell from the text which node was played.
  std::string text;
  for (int day = 1; day <= 4; ++day)
    for (const char* what : {"Oxygen", "Fall"})
      text += "title: Radio_D" + std::to_string(day) + "_" + what + "\n---\nИнженер: " + what + " " +
              std::to_string(day) + "\n===\n";
  // Ridge has one line that always plays and one behind a condition. Silent has its single line
  // behind a condition, so it can come out with nothing to say.
  text +=
      "title: Ridge\n---\nИнженер: гряда\n<<if $ControlerTrust == 2>>\nКонтролёр: вижу вас\n<<endif>>\n===\n"
      "title: Silent\n---\n<<if $Plaque == 1>>\nМак-о: табличка\n<<endif>>\n===\n" +
      extra;
  return std::make_shared<const dialogue::FinalYarnProgram>(dialogue::FinalYarnProgram::from_text(text));
}

// The parameters put leg before when, while the braces below follow the field order of RadioZone,
// where when comes first. Every zone made here gets the same 5.0 radius.
levels::RadioZone zone(const std::string& id, Vec2 at, const std::string& node, std::vector<int> days,
                       levels::RadioLeg leg = levels::RadioLeg::Any, std::string when = "") {
  return {id, at, 5.0, node, std::move(days), std::move(when), leg};
}

// Sets just enough for a place talk to be possible. Fields not set here keep their defaults, and
// tests change them one at a time.
RadioMoment walking(int day, Vec2 at) {
  RadioMoment m;
  m.day = day;
  m.outing = true;
  m.position = at;
  return m;
}

}  // namespace

// One director serves the whole test, so the refusals at the start also show that a refused moment
// does not mark the talk as heard.
TEST(RadioDirector, APlaceTalksOnceOnItsDaysAndLeg) {
  RadioDirector radio({zone("ridge", {100, 50}, "Ridge", {2, 4}, levels::RadioLeg::Out)}, radio_script());
  // With a radius of 5.0 around (100, 50), the first point is 3 away and inside, the second 20
  // away and outside.
  const Vec2 at{103, 50}, away{120, 50};
  EXPECT_FALSE(radio.next(walking(1, at))) << "not its day";
  EXPECT_FALSE(radio.next(walking(2, away))) << "outside the circle";
  RadioMoment home = walking(2, at);
  // A finished task turns the walk into the way home, and this zone is limited to the Out leg.
  home.task_done = true;
  EXPECT_FALSE(radio.next(home)) << "on the way home";
  RadioMoment covered = walking(2, at);
  covered.quiet = true;
  EXPECT_FALSE(radio.next(covered)) << "a dialogue, a menu or a line on screen";
  RadioMoment at_base = walking(2, at);
  at_base.outing = false;
  EXPECT_FALSE(radio.next(at_base));

  // The moment keeps a pointer to these variables, so they must outlive the calls to next. A value
  // of 2 opens the second line of Ridge.
  const dialogue::StoryVariables trusted{{"ControlerTrust", 2}};
  RadioMoment moment = walking(2, at);
  moment.variables = &trusted;
  const auto call = radio.next(moment);
  ASSERT_TRUE(call);
  EXPECT_EQ(call->id, "ridge");
  EXPECT_EQ(call->lines, (std::vector<std::string>{"Инженер: гряда", "Контролёр: вижу вас"}));
  EXPECT_FALSE(radio.next(moment)) << "heard once";
  // Day 4 is on the zone's list, so what keeps it quiet is the memory of day 2.
  EXPECT_FALSE(radio.next(walking(4, at))) << "heard on an earlier day counts";
}

TEST(RadioDirector, ConditionsAndSilentTalksWaitForTheirTime) {
  RadioDirector radio({zone("gated", {10, 10}, "Ridge", {1}, levels::RadioLeg::Any, "$MusicBuddies == 1"),
                       zone("silent", {40, 10}, "Silent", {1})},
                      radio_script());
  const dialogue::StoryVariables none, music{{"MusicBuddies", 1}}, plaque{{"Plaque", 1}};
  RadioMoment m = walking(1, {10, 10});
  m.variables = &none;
  EXPECT_FALSE(radio.next(m)) << "the zone's condition does not hold";
  m.variables = &music;
  EXPECT_TRUE(radio.next(m));
  // Assigning a new moment also drops the variables pointer, so it has to be set again.
  m = walking(1, {40, 10});
  m.variables = &none;
  EXPECT_FALSE(radio.next(m)) << "every line behind a condition that fails: nothing to hear";
  // A talk that yields no lines must not be recorded as heard, or it could not play once its
  // condition holds, as it does below.
  EXPECT_FALSE(radio.heard().count("silent"));
  m.variables = &plaque;
  ASSERT_TRUE(radio.next(m));
}

TEST(RadioDirector, AFallOutranksLowOxygenWhichOutranksPlaces) {
  RadioDirector radio({zone("here", {10, 10}, "Ridge", {3})}, radio_script());
  RadioMoment m = walking(3, {10, 10});
  m.oxygen_limit = 60.0;
  // 30 % of 60 is 18, so 17 is just low enough.
  m.oxygen = 17.0;  // under 30 % of the day's limit
  m.now = 100.0;
  radio.fall_survived(95.0);
  // All three talks are due in the same unchanged moment. Each call hands out the highest-ranking
  // one not yet heard, until none is left.
  EXPECT_EQ(radio.next(m)->id, "fall_d3");
  EXPECT_EQ(radio.next(m)->id, "oxygen_d3");
  EXPECT_EQ(radio.next(m)->id, "here");
  EXPECT_FALSE(radio.next(m));

  // A fall is answered soon after it or never, and only once a day.
  RadioDirector later({}, radio_script());
  later.fall_survived(10.0);
  RadioMoment stale = walking(1, {0, 0});
  // One second past the time allowed for an answer.
  stale.now = 10.0 + campaign::FALL_ANSWER_SECONDS + 1.0;
  EXPECT_FALSE(later.next(stale));
  // The new fall happens at the current time, so its age is zero. The expired fall before it must
  // not have used up the day's answer.
  stale.now += 1.0;
  later.fall_survived(stale.now);
  stale.oxygen = 50.0;
  EXPECT_EQ(later.next(stale)->lines, (std::vector<std::string>{"Инженер: Fall 1"}));
  later.fall_survived(stale.now);
  EXPECT_FALSE(later.next(stale));
}

TEST(RadioDirector, WhatWasHeardSurvivesALoadAndBadMemoriesAreRefused) {
  RadioDirector radio({zone("a", {10, 10}, "Ridge", {1}), zone("b", {50, 10}, "Ridge", {1})}, radio_script());
  ASSERT_TRUE(radio.next(walking(1, {10, 10})));
  const Json saved = radio.to_data();
  EXPECT_EQ(saved, Json::parse(R"({"heard": ["a"]})"));
  // Heard after the save, then F9: the earlier save does not bring it back.
  ASSERT_TRUE(radio.next(walking(1, {50, 10})));
  // Restoring adds to what is already heard instead of replacing it: the save holds "a", the
  // director has heard "a" and "b", and both remain.
  radio.restore(saved);
  EXPECT_EQ(radio.heard(), (std::set<std::string>{"a", "b"}));

  RadioDirector fresh({zone("a", {10, 10}, "Ridge", {1}), zone("b", {50, 10}, "Ridge", {1})}, radio_script());
  fresh.restore(saved);
  EXPECT_FALSE(fresh.next(walking(1, {10, 10})));
  // A null memory is accepted; an exception here would fail the test.
  fresh.restore(nullptr);
  // Each text breaks one rule: the memory is an object, heard is a list, ids do not repeat, each
  // id belongs to a zone, ids are strings, no other key is present, and heard is required.
  for (const char* bad : {R"([])", R"({"heard": "a"})", R"({"heard": ["a", "a"]})", R"({"heard": ["elsewhere"]})",
                          R"({"heard": [1]})", R"({"heard": [], "more": 1})", R"({})"}) {
    RadioDirector d({zone("a", {10, 10}, "Ridge", {1})}, radio_script());
    try {
      d.restore(Json::parse(bad));
      ADD_FAILURE() << "accepted " << bad;
    } catch (const progress::SectionError& e) {
      EXPECT_STREQ(e.what(), campaign::RADIO_MEMORY_MESSAGE) << bad;
    }
    // Refusal must leave nothing behind, even where a valid id comes before the bad one, as in the
    // list with "a" twice.
    EXPECT_TRUE(d.heard().empty()) << bad;
  }
}

// The faults must surface in the constructor, before any call to next, so a broken talk cannot
// wait unnoticed until a player reaches its place.
TEST(RadioDirector, AScriptFaultShowsAtTheStart) {
  const struct {
    const char* name;
    levels::RadioZone zone;
    std::string extra;
  } cases[] = {
      {"a missing node", zone("z", {0, 0}, "Nowhere", {1}), ""},
      {"a node that asks", zone("z", {0, 0}, "Asks", {1}), "title: Asks\n---\n-> да\n-> нет\n===\n"},
      {"a node that sets", zone("z", {0, 0}, "Sets", {1}), "title: Sets\n---\n<<set $Plaque = 1>>\n===\n"},
      {"a node that leaves", zone("z", {0, 0}, "Leaves", {1}), "title: Leaves\n---\n<<jump Ridge>>\n===\n"},
      {"a malformed condition", zone("z", {0, 0}, "Ridge", {1}, levels::RadioLeg::Any, "$Mood == 1"), ""},
  };
  for (const auto& c : cases) EXPECT_THROW(RadioDirector({c.zone}, radio_script(c.extra)), std::runtime_error) << c.name;
  // The control case: the same zone with a plain node is accepted, so the throws above come from
  // the fault in each row.
  EXPECT_NO_THROW(RadioDirector({zone("z", {0, 0}, "Ridge", {1})}, radio_script()));
}
