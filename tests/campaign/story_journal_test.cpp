// The journal the campaign fills as the story goes, and the epilogue over
// the ending's picture.

#include "campaign/story_journal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/campaign.hpp"
#include "support/level_fixtures.hpp"

using campaign::Campaign;
using campaign::CampaignState;
using fixtures::Json;

namespace {

// Builds a small level with an ice crater, debris, a station and a base. The ids given here
// matter, since the station's "lab" turns up later as a journal id. The campaign's level id has to
// go into the document before level_from_dict reads it.
levels::LevelWorld journal_world() {
  Json doc = fixtures::level_document(Json::array(
      {fixtures::crater("ice_near", 30, 40, "crater_ice", 3.0), fixtures::object("debris", "wreck", 50, 20),
       fixtures::object("station", "lab", 75, 40), fixtures::object("base", "far_house", 50, 66)}));
  doc["id"] = campaign::CAMPAIGN_LEVEL_ID;
  return levels::build_level_world(levels::level_from_dict(doc));
}

// Keeps the journal as the game would: an id already there is not added again.
struct JournalHost : campaign::CampaignHost {
  campaign::ResearchJournal journal;
  // Counts every offer, including those the journal turns down as repeats. The journal's size
  // alone could not show whether the campaign keeps offering the same place.
  int offered = 0;
  campaign::OutingVitals suit;
  bool save() override { return true; }
  std::string save_error() const override { return {}; }
  void show_message(const std::string&, const std::string&) override {}
  void open_scene(const campaign::StoryScene&, const dialogue::StoryVariables&) override {}
  std::string place_beacon() override { return "Маяк установлен."; }
  void collect_debris(const std::string&) override {}
  // Returns a reference, so the gauges live in the host and last as long as it does.
  campaign::OutingVitals& vitals() override { return suit; }
  void quit() override {}
  void add_journal_entry(const campaign::JournalEntry& entry) override {
    ++offered;
    journal.add(entry);
  }
};

// Starts from the record of a default state, so the required fields are present, and then moves it
// to an active outing with the morning already done. Tests pick the day and the story variables.
Json outing_record(int day, Json variables = Json::object()) {
  Json record = CampaignState{}.to_data();
  record["day"] = day;
  record["phase"] = "active";
  record["morning_done"] = true;
  record["story_variables"] = std::move(variables);
  return record;
}

campaign::Surroundings near_station() {
  campaign::Surroundings out;
  out.near_station = true;
  return out;
}

std::vector<std::string> ids(const campaign::ResearchJournal& journal) {
  std::vector<std::string> out;
  for (const auto& e : journal.entries()) out.push_back(e.object_id);
  return out;
}

}  // namespace

TEST(StoryJournal, PlacesVisitedRecordsHeardAndFindsMadeFillTheJournal) {
  const auto world = journal_world();
  JournalHost host;
  const Json record = outing_record(3);
  Campaign c(world, &record);
  // Standing near the station for many frames notes it once.
  for (int frame = 0; frame < 5; ++frame) c.auto_base(host, near_station());
  // Five frames must give one offer, not five offers of which the journal drops four.
  EXPECT_EQ(host.offered, 1);
  // The host's open_scene does nothing, so the test ends the talk itself. Both calls are needed in
  // this order: interact starts the record, and finish_dialog closes it before the entry is
  // checked.
  c.interact(host, near_station());
  c.finish_dialog(host, std::nullopt);
  EXPECT_EQ(ids(host.journal), (std::vector<std::string>{"lab", "dialogue:record_vesna"}));
  // Вера's record can be read again: its own words, none of the crew's.
  const std::string& text = host.journal.entries().back().text;
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // how the text begins.
  EXPECT_EQ(text.rfind("Говорит Вера Ланская", 0), 0u) << text;
  EXPECT_NE(text.find("Нас никто не эвакуировал."), std::string::npos);
  EXPECT_EQ(text.find("Исследовательница:"), std::string::npos);
  EXPECT_NE(host.journal.build_text().find("Бортовой журнал «Весны»"), std::string::npos);

  // Away from the walk the places are not noted.
  JournalHost at_base;
  Json morning = outing_record(3);
  // Replaces the active phase set by outing_record. The surroundings are the same as above, so the
  // phase is what stops the note.
  morning["phase"] = "base";
  Campaign still(world, &morning);
  still.auto_base(at_base, near_station());
  EXPECT_EQ(at_base.offered, 0);
}

TEST(StoryJournal, TheProbesEntryRemembersThePlaqueAndTheLastRecordRelightsVerasBeacon) {
  const auto world = journal_world();
  // Each round gets its own host and campaign; a shared journal would refuse the second find_probe
  // entry as a repeat and keep the first text.
  for (const int plaque : {0, 1}) {
    JournalHost host;
    const Json record = outing_record(2, {{"Plaque", plaque}});
    Campaign c(world, &record);
    campaign::Surroundings debris;
    debris.near_debris = true;
    c.interact(host, debris);
    c.finish_dialog(host, std::nullopt);
    ASSERT_EQ(ids(host.journal), (std::vector<std::string>{"dialogue:find_probe"}));
    // The entry is written in both rounds, but the sentence about the plaque may appear only when
    // the variable is 1.
    const bool kept = host.journal.entries()[0].text.find("Табличку мы забрали") != std::string::npos;
    EXPECT_EQ(kept, plaque == 1);
  }
  JournalHost host;
  const Json record = outing_record(4);
  Campaign c(world, &record);
  campaign::Surroundings hull;
  hull.near_final = true;
  c.interact(host, hull);
  c.finish_dialog(host, std::nullopt);
  // One finished talk leaves two entries, and their order counts: the record comes first, then the
  // beacon. The text check below relies on the record being at index 0.
  EXPECT_EQ(ids(host.journal), (std::vector<std::string>{"dialogue:record_hull", "dialogue:find_vera_beacon"}));
  EXPECT_NE(host.journal.entries()[0].text.find("Зажгите свои."), std::string::npos);
}

TEST(StoryJournal, TheEpilogueReflectsWhatThePlayerDid) {
  // Builds a state by hand, without playing a campaign, and joins the epilogue into one string so
  // that a fragment can be looked for in any line. The variables go through validate_variables
  // first.
  const auto lines_of = [](campaign::Ending ending, dialogue::StoryVariables variables, bool south) {
    CampaignState state;
    state.ending = ending;
    state.story_variables = dialogue::validate_variables(variables);
    std::string all;
    for (const auto& line : campaign::epilogue(state, south)) all += line + "\n";
    return all;
  };
  const auto has = [](const std::string& text, const char* part) { return text.find(part) != std::string::npos; };
  // The two stories differ in everything the epilogue is given: the ending, the variables and the
  // south flag. A fragment found in just one of them shows that the text follows these inputs,
  // though not which one it follows.
  const std::string warm = lines_of(campaign::Ending::Stay,
                                    {{"ControlerTrust", 2}, {"Plaque", 1}, {"MusicBuddies", 1}, {"MakoHeard", 1}}, true);
  const std::string cold = lines_of(campaign::Ending::Earth, {}, false);
  const struct {
    const char* part;
    bool warm, cold;
  } cases[] = {
      {"остались двое", true, false},          {"Ася осталась на Тессариле", false, true},
      {"Семёныч сдержал слово", true, false},  {"обивал пороги", false, true},
      {"рядом с шестью кружками", true, false}, {"осталась на обломках", false, true},
      {"дедов джаз", true, false},             {"меняет Мак-о", true, false},
      {"Маяк Веры", true, true},               {"Маяк «Юг»", true, false},
      {"Отец встретил капитана", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has(warm, c.part), c.warm) << c.part;
    EXPECT_EQ(has(cold, c.part), c.cold) << c.part;
  }
}
