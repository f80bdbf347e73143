/*
 * Checks how the campaign's progress record is read from a save and written back. Most tests start
 * from one complete valid record, change a field, and pass it through from_data, which either
 * returns a state or throws a SectionError with a message for that field. Absent records, records
 * without the later fields, and values exactly on the limits are covered separately. The closing
 * tests deal with the story flags, both as a list in the state and as saved names.
 */
#include "campaign/campaign_state.hpp"

#include <gtest/gtest.h>

#include <string>

#include "progress/section_fields.hpp"

using campaign::CampaignState;
using platform::Json;

namespace {

// A saved record with every field away from its default.
Json full_campaign_record() {
  // Several values sit on their upper limit: 10 batteries, 300.0 oxygen, evening_index 2 and three
  // ice beacons. The refusal table can therefore go just one step over, with 11, 300.5, 3 and four
  // beacons. Changing this record may weaken those rows.
  return Json::parse(R"({
    "day": 3, "phase": "active", "flags": ["ice1", "ice2", "metal"], "morning_done": true,
    "evening_index": 2, "pending": "beacon2", "batteries": 10, "oxygen_stock": 300.0, "ending": "stay",
    "story_variables": {"AsyaFlirting": 3, "Belief": 2, "ControlerTrust": 2, "Ending": 2, "MakoHeard": 1,
                        "MusicBuddies": 1, "Plaque": 1},
    "ice_beacons": ["ice_a", "ice_b", "ice_c"], "pending_ice": "ice_b"})");
}

// Turns the outcome into a string so that acceptance and refusal can be compared in the same way:
// the error text, or "taken" when nothing was thrown. The parsed state is thrown away, and
// exceptions other than SectionError pass through.
std::string campaign_refusal(const Json& data) {
  try {
    CampaignState::from_data(&data);
  } catch (const progress::SectionError& e) {
    return e.what();
  }
  return "taken";
}

}  // namespace

TEST(CampaignState, NewCampaignStartsOnTheFirstMorning) {
  // Starts as true so that the expected false proves from_data wrote to it. The round-trip test
  // starts from false for the same reason.
  bool saved = true;
  const CampaignState fresh = CampaignState::from_data(nullptr, &saved);
  EXPECT_EQ(fresh, CampaignState{});
  EXPECT_FALSE(saved);
  // A default-constructed Json is null, and a pointer to it must mean the same as no pointer at
  // all: a new campaign.
  const Json null;
  EXPECT_EQ(CampaignState::from_data(&null), CampaignState{});
  EXPECT_EQ(fresh.day, 1);
  EXPECT_EQ(fresh.phase, campaign::Phase::Base);
  EXPECT_EQ(fresh.batteries, 2);
  EXPECT_EQ(fresh.oxygen_stock, 0.0);
  EXPECT_EQ(fresh.story_variables.size(), dialogue::VARIABLE_LIMITS.size()) << "the story's variables are always all there";
}

TEST(CampaignState, SavedRecordRoundTrips) {
  const Json record = full_campaign_record();
  bool saved = false;
  const CampaignState state = CampaignState::from_data(&record, &saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(state.day, 3);
  EXPECT_EQ(state.phase, campaign::Phase::Active);
  EXPECT_EQ(state.pending, campaign::Scene::Beacon2);
  EXPECT_EQ(state.ending, campaign::Ending::Stay);
  EXPECT_EQ(state.flags, (std::vector<campaign::StoryFlag>{campaign::StoryFlag::Ice1, campaign::StoryFlag::Ice2,
                                                           campaign::StoryFlag::Metal}));
  EXPECT_EQ(state.story_variables.at("AsyaFlirting"), 3);
  EXPECT_EQ(state.to_data(), record);
  // Pins the number of written fields at twelve, so a field added to the record has to be added
  // here and in the full record above.
  EXPECT_EQ(CampaignState{}.to_data().size(), 12u);
  // The defaults must themselves pass the reader's checks, otherwise a game saved straight after
  // starting could not be loaded.
  const Json fresh = CampaignState{}.to_data();
  EXPECT_EQ(CampaignState::from_data(&fresh), CampaignState{});
}

TEST(CampaignState, OlderRecordsLackTheLastThreeFields) {
  Json record = full_campaign_record();
  record.erase("story_variables");
  record.erase("ice_beacons");
  record.erase("pending_ice");
  bool saved = true;
  const CampaignState state = CampaignState::from_data(&record, &saved);
  // The flag says more than that a record was passed: a valid one is given here, and the answer is
  // still false because the ice beacons were not in it.
  EXPECT_FALSE(saved) << "the campaign places the first ice beacon itself for such a record";
  EXPECT_TRUE(state.ice_beacons.empty());
  EXPECT_EQ(state.pending_ice, "");
  // Missing variables are filled with the defaults of a new campaign, so later lookups by name
  // find them.
  EXPECT_EQ(state.story_variables, CampaignState{}.story_variables);
}

// One row per rule, each breaking one field of an otherwise good record.
TEST(CampaignState, RefusesEachBrokenField) {
  // Types are checked as strictly as ranges: true is not accepted as a number, nor 2.0 as a day,
  // nor 1 as a boolean. The day 18446744073709551615 is 2^64 - 1, beyond a signed 64-bit integer,
  // and must still end in the ordinary day message. "ice2" is a valid flag but not a valid pending
  // scene. A null in "ice_beacons" or "pending_ice" is refused, although leaving those fields out
  // is allowed.
  const struct {
    const char* field;
    Json value;  // null with `erase` set removes the field
    bool erase;
    const char* message;
  } cases[] = {
      {"extra", 1, false, "Некорректное сохранение смены."},
      {"day", nullptr, true, "Некорректное сохранение смены."},
      {"ending", nullptr, true, "Некорректное сохранение смены."},
      {"day", 0, false, "Некорректный день."},
      {"day", 5, false, "Некорректный день."},
      {"day", 2.0, false, "Некорректный день."},
      {"day", true, false, "Некорректный день."},
      {"day", "2", false, "Некорректный день."},
      {"day", Json(18446744073709551615ull), false, "Некорректный день."},
      {"phase", "night", false, "Некорректная фаза смены."},
      {"phase", nullptr, false, "Некорректная фаза смены."},
      {"flags", Json::array({"ice1", "wings"}), false, "Некорректные задачи смены."},
      {"flags", Json::array({"ice1", "ice1"}), false, "Некорректные задачи смены."},
      {"flags", Json::array({1}), false, "Некорректные задачи смены."},
      {"flags", "ice1", false, "Некорректные задачи смены."},
      {"morning_done", 1, false, "Некорректное состояние разговоров."},
      {"evening_index", 3, false, "Некорректное состояние разговоров."},
      {"evening_index", -1, false, "Некорректное состояние разговоров."},
      {"evening_index", false, false, "Некорректное состояние разговоров."},
      {"pending", "ice2", false, "Некорректная сцена смены."},
      {"pending", nullptr, false, "Некорректная сцена смены."},
      {"batteries", 11, false, "Некорректный запас батарей."},
      {"batteries", -1, false, "Некорректный запас батарей."},
      {"batteries", true, false, "Некорректный запас батарей."},
      {"batteries", 1.5, false, "Некорректный запас батарей."},
      {"oxygen_stock", 300.5, false, "Некорректный запас кислорода."},
      {"oxygen_stock", -0.1, false, "Некорректный запас кислорода."},
      {"oxygen_stock", true, false, "Некорректный запас кислорода."},
      {"oxygen_stock", "10", false, "Некорректный запас кислорода."},
      {"ending", "moon", false, "Некорректная концовка."},
      {"ice_beacons", Json::array({"a", "b", "c", "d"}), false, "Некорректные маяки у льда."},
      {"ice_beacons", Json::array({"a", "a"}), false, "Некорректные маяки у льда."},
      {"ice_beacons", Json::array({""}), false, "Некорректные маяки у льда."},
      {"ice_beacons", Json::array({3}), false, "Некорректные маяки у льда."},
      {"ice_beacons", nullptr, false, "Некорректные маяки у льда."},
      {"pending_ice", nullptr, false, "Некорректный выбранный кратер."},
      {"pending_ice", 4, false, "Некорректный выбранный кратер."},
      {"story_variables", Json::parse(R"({"Ending": true})"), false, "Некорректные переменные сюжета."},
      {"story_variables", Json::parse(R"({"Ending": 3})"), false, "Некорректные переменные сюжета."},
      {"story_variables", Json::parse(R"({"Luck": 1})"), false, "Некорректные переменные сюжета."},
      {"story_variables", Json::array(), false, "Некорректные переменные сюжета."},
  };
  for (const auto& c : cases) {
    // Built anew for each row, so that one broken field cannot hide behind the one broken before
    // it.
    Json record = full_campaign_record();
    if (c.erase)
      record.erase(c.field);
    else
      record[c.field] = c.value;
    EXPECT_EQ(campaign_refusal(record), c.message) << c.field << " = " << c.value.dump();
  }
  // A list or a string in place of the object is refused, unlike null, which counts as no record.
  EXPECT_EQ(campaign_refusal(Json::array()), "Некорректное сохранение смены.");
  EXPECT_EQ(campaign_refusal(Json("campaign")), "Некорректное сохранение смены.");
}

// The counterpart of the refusal table: the outermost accepted values, such as days 1 and 4 next
// to the refused 0 and 5. Empty lists and empty strings are valid too, the strings meaning that
// nothing is pending or chosen.
TEST(CampaignState, LimitsThemselvesAreTaken) {
  const struct {
    const char* field;
    Json value;
  } cases[] = {
      {"day", 1},
      {"day", 4},
      {"batteries", 0},
      {"batteries", 10},
      {"oxygen_stock", 0},
      {"oxygen_stock", 300},
      {"evening_index", 0},
      {"flags", Json::array()},
      {"ice_beacons", Json::array()},
      {"pending_ice", ""},
      {"ending", ""},
      {"pending", ""},
      {"phase", "ended"},
      {"flags", Json::array({"ice1", "ice2", "metal", "beacon2", "record1", "record2", "return_ice", "return_debris"})},
  };
  for (const auto& c : cases) {
    Json record = full_campaign_record();
    record[c.field] = c.value;
    EXPECT_EQ(campaign_refusal(record), "taken") << c.field << " = " << c.value.dump();
    // Being accepted is not enough, the value must also come back unchanged. The whole numbers 0
    // and 300 match the oxygen written as floating point, because the JSON library compares
    // numbers by value across its number types.
    EXPECT_EQ(CampaignState::from_data(&record).to_data()[c.field], c.value) << c.field;
  }
}

TEST(CampaignState, FlagsAreAddedOnceInOrder) {
  using campaign::StoryFlag;
  CampaignState state;
  // The second Ice1 is dropped and the first keeps its place, so the list records the order in
  // which flags were first earned.
  for (const StoryFlag flag : {StoryFlag::Ice1, StoryFlag::Ice2, StoryFlag::Ice1, StoryFlag::Metal})
    state.add_flag(flag);
  EXPECT_EQ(state.flags, (std::vector<StoryFlag>{StoryFlag::Ice1, StoryFlag::Ice2, StoryFlag::Metal}));
  EXPECT_TRUE(state.has_flag(StoryFlag::Ice2));
  EXPECT_FALSE(state.has_flag(StoryFlag::Record1));
}

// Every saved name reads back as its flag and is written as it was read;
// near misses are refused.
TEST(CampaignState, FlagNamesParseBothWays) {
  for (const std::string_view name : campaign::FLAGS) {
    const auto flag = campaign::parse_flag(name);
    // Asserted because the next line dereferences the optional.
    ASSERT_TRUE(flag) << name;
    EXPECT_EQ(campaign::flag_name(*flag), name);
  }
  EXPECT_EQ(campaign::parse_flag("return_debris"), campaign::StoryFlag::ReturnDebris);
  // Names match exactly: a capital letter, a trailing space or a mere beginning such as "record"
  // is not enough.
  for (const char* refused : {"ice3", "", "Ice1", "ice1 ", "record"})
    EXPECT_FALSE(campaign::parse_flag(refused)) << refused;
}
