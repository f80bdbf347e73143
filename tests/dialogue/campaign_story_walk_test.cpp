// The shipped story walked as the campaign plays it: scene after scene in
// campaign order, each scene started with the story variables the previous
// one left, every path of choices tried. Paths are bounded by merging them at
// scene boundaries: two paths that leave a scene with the same variables play
// the rest of the story alike, so each scene is walked once per distinct
// set of variables it can start with. Also checks the shipped scripts' lines
// (one page each, a speaker the dialogue panel knows) and the object
// dialogues the shipped free levels name.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "campaign/radio_director.hpp"
#include "campaign/story_scenes.hpp"
#include "core/asset_paths.hpp"
#include "dialogue/yarn_dialogue.hpp"
#include "levels/level_format.hpp"
#include "levels/radio_zones.hpp"

using dialogue::Instruction;
using dialogue::Op;
using dialogue::StoryVariables;
using dialogue::YarnDialogue;
using dialogue::YarnProgram;

namespace {

namespace fs = std::filesystem;

// More choices than this on one scene's path, or more paths than this in one
// scene from one set of variables, means the walk is not bounded.
constexpr int MAX_CHOICES_PER_PATH = 40;
constexpr int MAX_PATHS_PER_START = 20000;

// A line longer than this (in characters) does not fit one page of the
// dialogue panel at a readable size.
constexpr std::size_t MAX_LINE_CHARS = 300;

// The dialogue panel's speakers, as the scripts should write them.
const std::set<std::string> SPEAKERS = {"Рация", "Мак-о", "Инженер", "Капитан", "Контролёр", "Исследовательница"};
// Story nodes whose lines may be read out by the panel's "Запись" (a line
// without a speaker): the two records.
const std::set<std::string> RECORD_NODES = {"CruelBase", "OldPiligrims"};

std::size_t utf8_length(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The node each instruction belongs to.
std::string node_of(const YarnProgram& program, std::size_t index) {
  std::string best;
  std::size_t best_start = 0;
  for (const auto& [title, start] : program.nodes)
    if (start <= index && (best.empty() || start >= best_start)) {
      best = title;
      best_start = start;
    }
  return best;
}

// How one path through a scene ended.
struct SceneEnd {
  StoryVariables variables;
  bool at_boundary = false;  // stopped at the jump to the scene's boundary
  bool at_stop = false;      // stopped at <<stop>> or the end of a node
};

// Walks every path of choices of one scene from `start`; `on_end` sees each
// finished path, `on_say` every line shown. Returns the number of paths.
int walk_scene(YarnDialogue d, const campaign::StoryScene& scene, const std::function<void(const SceneEnd&)>& on_end,
               const std::function<void(std::size_t)>& on_say, int choices = 0) {
  if (choices > MAX_CHOICES_PER_PATH) {
    ADD_FAILURE() << scene.start << ": more than " << MAX_CHOICES_PER_PATH << " choices on one path";
    return 0;
  }
  for (;;) {
    const Instruction* item = nullptr;
    try {
      item = d.next();
    } catch (const dialogue::YarnError& e) {
      // The loop guard: the scene never reached its end.
      ADD_FAILURE() << scene.start << ": " << e.what();
      return 0;
    }
    if (item == nullptr) {
      const Instruction& here = d.program->code.at(d.pc);
      SceneEnd end;
      end.variables = d.variables;
      end.at_boundary = scene.boundary && here.op == Op::Jump && here.node == *scene.boundary;
      end.at_stop = here.op == Op::Stop;
      on_end(end);
      return 1;
    }
    if (item->op == Op::Say) {
      on_say(static_cast<std::size_t>(item - d.program->code.data()));
      continue;
    }
    int paths = 0;
    for (std::size_t i = 0; i < item->options.size(); ++i) {
      YarnDialogue branch = d;
      branch.choose(i);
      paths += walk_scene(branch, scene, on_end, on_say, choices + 1);
      if (paths > MAX_PATHS_PER_START) {
        ADD_FAILURE() << scene.start << ": more than " << MAX_PATHS_PER_START << " paths";
        return paths;
      }
    }
    return paths;
  }
}

// What the walk of the whole story found.
struct StoryWalk {
  std::vector<std::set<StoryVariables>> starts;  // per scene: the variables it can start with
  std::set<StoryVariables> finals;                // variables after the final talk
  std::map<std::string, std::set<int>> values;    // every value each variable held at a scene's end
  std::set<std::size_t> lines_shown;              // indices of the "say" instructions shown
  long long paths = 0;                            // scene paths walked (after merging)
};

StoryWalk walk_story(const std::shared_ptr<const YarnProgram>& story) {
  StoryWalk walk;
  std::set<StoryVariables> incoming = {dialogue::validate_variables(StoryVariables{})};
  for (const auto& scene : campaign::story_scenes()) {
    SCOPED_TRACE("scene " + scene.pending + " of day " + std::to_string(scene.day) + " at " + scene.start);
    walk.starts.push_back(incoming);
    std::set<StoryVariables> outgoing;
    std::vector<std::string> stop_before;
    if (scene.boundary) stop_before.push_back(*scene.boundary);
    for (const auto& variables : incoming) {
      walk.paths += walk_scene(
          YarnDialogue(scene.start, story, stop_before, variables), scene,
          [&](const SceneEnd& end) {
            // A scene with a boundary ends there; the last one ends by its stop.
            if (scene.boundary)
              EXPECT_TRUE(end.at_boundary) << "ended before its boundary " << *scene.boundary;
            else
              EXPECT_TRUE(end.at_stop) << "the final talk did not end at a stop";
            for (const auto& [name, value] : end.variables) walk.values[name].insert(value);
            outgoing.insert(end.variables);
          },
          [&](std::size_t index) { walk.lines_shown.insert(index); });
    }
    incoming = outgoing;
  }
  walk.finals = incoming;
  return walk;
}

std::vector<std::size_t> say_indices(const YarnProgram& program) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < program.code.size(); ++i)
    if (program.code[i].op == Op::Say) out.push_back(i);
  return out;
}

// Faults of one spoken line: too long, or not written as "Speaker: text"
// (record lines, spoken by "Запись", are allowed in `record_nodes` only when
// they hold no colon at all, so a misspelt speaker is never read out).
std::string line_fault(const std::string& text, const std::string& node, const std::set<std::string>& record_nodes) {
  if (utf8_length(text) > MAX_LINE_CHARS) return "longer than " + std::to_string(MAX_LINE_CHARS) + " characters";
  if (text.find("===") != std::string::npos) return "holds ===";
  const auto colon = text.find(':');
  if (colon == std::string::npos) return record_nodes.count(node) ? "" : "has no speaker";
  const std::string speaker = text.substr(0, colon);
  if (!SPEAKERS.count(speaker)) return "names an unknown speaker \"" + speaker + "\"";
  if (colon + 2 > text.size() || text[colon + 1] != ' ') return "has nothing after its speaker";
  return "";
}

void expect_lines_fit(const YarnProgram& program, const std::set<std::string>& record_nodes, const std::string& what) {
  for (const std::size_t i : say_indices(program)) {
    const std::string node = node_of(program, i);
    const std::string fault = line_fault(program.code[i].text, node, record_nodes);
    EXPECT_EQ(fault, "") << what << ", node " << node << ": " << program.code[i].text;
  }
}

// Every "===" of a script file stands alone on its line as a node separator.
void expect_separators_alone(const fs::path& path) {
  std::istringstream lines(read_file(path));
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (line.find("===") == std::string::npos) continue;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    EXPECT_EQ(line, "===") << path.filename() << ":" << number;
  }
}

// Walks every path of a node of the default program; every path must end
// without the loop guard.
int walk_object_dialogue(const std::shared_ptr<const YarnProgram>& program, const std::string& node) {
  campaign::StoryScene scene{"object", 0, node, std::nullopt};
  return walk_scene(YarnDialogue(node, program), scene, [](const SceneEnd& end) { EXPECT_TRUE(end.at_stop); },
                    [](std::size_t) {});
}

}  // namespace

class StoryCampaignWalk : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    story_ = std::make_shared<const dialogue::FinalYarnProgram>();
    walk_ = new StoryWalk(walk_story(story_));
  }
  static void TearDownTestSuite() {
    delete walk_;
    walk_ = nullptr;
    story_.reset();
  }
  static inline std::shared_ptr<const YarnProgram> story_;
  static inline StoryWalk* walk_ = nullptr;
};

TEST_F(StoryCampaignWalk, EveryPathEndsEachSceneAtItsBoundaryAndTheFinalTalkAtAStop) {
  // The expectations sit in the walk; here only that it walked all thirteen scenes.
  ASSERT_EQ(walk_->starts.size(), campaign::story_scenes().size());
  for (std::size_t i = 0; i < walk_->starts.size(); ++i) EXPECT_FALSE(walk_->starts[i].empty()) << i;
  EXPECT_GT(walk_->paths, 13);
  std::cout << "[STORY WALK] scene paths walked: " << walk_->paths
            << ", variable sets at the final talk: " << walk_->starts.back().size() << std::endl;
}

TEST_F(StoryCampaignWalk, ChoicesGiveEveryVariableAtLeastTwoValues) {
  for (const auto& [name, limit] : dialogue::VARIABLE_LIMITS) {
    const auto& seen = walk_->values[name];
    EXPECT_GE(seen.size(), 2u) << name;
    for (const int value : seen) EXPECT_TRUE(value >= 0 && value <= limit) << name << " = " << value;
  }
  // Each of the three persistent variables reaches its limit on some path.
  EXPECT_EQ(*walk_->values["ControlerTrust"].rbegin(), 2);
  EXPECT_EQ(*walk_->values["AsyaFlirting"].rbegin(), 3);
  EXPECT_EQ(*walk_->values["MusicBuddies"].rbegin(), 1);
}

TEST_F(StoryCampaignWalk, OnlyTheFinalTalkChoosesTheEnding) {
  // Before the final talk the ending is never chosen.
  for (const auto& variables : walk_->starts.back()) EXPECT_EQ(variables.at("Ending"), 0);
  // The final talk reaches both endings and the buttons' case (Ending 0).
  std::set<int> endings;
  for (const auto& variables : walk_->finals) endings.insert(variables.at("Ending"));
  EXPECT_EQ(endings, (std::set<int>{0, 1, 2}));
}

TEST_F(StoryCampaignWalk, EarlierChoicesReachTheFinalTalkInDifferentWays) {
  // The final talk is met with every trust level and every warmth with Ася.
  std::set<int> trust, warmth, music;
  for (const auto& variables : walk_->starts.back()) {
    trust.insert(variables.at("ControlerTrust"));
    warmth.insert(variables.at("AsyaFlirting"));
    music.insert(variables.at("MusicBuddies"));
  }
  EXPECT_EQ(trust, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(warmth, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(music, (std::set<int>{0, 1}));
}

TEST_F(StoryCampaignWalk, EveryLineOfTheStoryIsShownOnSomePath) {
  // No line sits behind a condition that no path satisfies.
  std::vector<std::string> never;
  for (const std::size_t i : say_indices(*story_))
    if (!walk_->lines_shown.count(i)) never.push_back(node_of(*story_, i) + ": " + story_->code[i].text);
  EXPECT_TRUE(never.empty()) << never.size() << " lines never shown, the first: " << (never.empty() ? "" : never[0]);
}

TEST_F(StoryCampaignWalk, TheStoryIsOfItsIntendedLengthAndEveryLineFitsOnePage) {
  const auto lines = say_indices(*story_);
  EXPECT_GE(lines.size(), 300u);
  EXPECT_LE(lines.size(), 600u);
  expect_lines_fit(*story_, RECORD_NODES, "FinalFinal.yarn");
  // Each morning and evening talk offers at least one choice.
  for (const auto& scene : campaign::story_scenes()) {
    if (scene.pending != "morning" && scene.pending != "evening") continue;
    const std::size_t start = story_->nodes.at(scene.start);
    bool choice = false;
    for (std::size_t i = start; i < story_->code.size() && node_of(*story_, i) == scene.start; ++i)
      choice = choice || story_->code[i].op == Op::Choice;
    EXPECT_TRUE(choice) << scene.start;
  }
}

TEST(StoryScripts, SeparatorsStandAloneAndDefaultLinesNameTheirSpeakers) {
  const fs::path dialogs = asset_paths::catalogue().DIALOGS_DIR;
  for (const char* name : {"FinalFinal.yarn", "LightHouseV2.yarn", "Day3.yarn"}) expect_separators_alone(dialogs / name);
  const YarnProgram plain;
  expect_lines_fit(plain, {}, "default program");
  // The default program is plain Yarn: it never sets or tests story variables.
  for (const auto& ins : plain.code) EXPECT_TRUE(ins.op != Op::Set && ins.op != Op::Test && ins.op != Op::Declare);
}

TEST(StoryScripts, EveryObjectDialogueOfTheDefaultProgramEndsOnEveryPath) {
  const auto program = std::make_shared<const YarnProgram>();
  for (const auto& [node, start] : program->nodes) {
    SCOPED_TRACE(node);
    EXPECT_GT(walk_object_dialogue(program, node), 0);
  }
}

TEST(StoryScripts, ShippedFreeLevelsTalkThroughTheFirstDefaultFile) {
  const auto& catalogue = asset_paths::catalogue();
  // The nodes must be in LightHouseV2.yarn itself: saved conversations are
  // fingerprinted from that file alone when they lie within it.
  const YarnProgram first(catalogue.DIALOGS_DIR / "LightHouseV2.yarn");
  int levels_checked = 0;
  for (const auto& entry : fs::directory_iterator(catalogue.MAPS_DIR)) {
    if (entry.path().filename() == "campaign.level.json") continue;
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const auto level = levels::load_level(entry.path());
    int talking = 0, rewarding = 0;
    for (const auto& object : level.objects) {
      const auto kind = object->kind();
      if (kind != levels::ObjectKind::Beacon && kind != levels::ObjectKind::Debris) continue;
      if (object->dialogue_node.is_null()) continue;
      const std::string node = object->dialogue_node.str();
      EXPECT_TRUE(first.has_node(node)) << object->object_id() << " names " << node;
      ++talking;
      if (!object->dialogue_journal.json().empty()) ++rewarding;
    }
    EXPECT_GE(talking, 1);
    EXPECT_EQ(rewarding, talking) << "every talking object grants a journal entry";
    ++levels_checked;
  }
  EXPECT_GE(levels_checked, 2);
}

namespace {

// The scene each instruction of the story belongs to: the index in
// story_scenes() of the scene whose start node holds it.
int scene_of(const YarnProgram& program, std::size_t index) {
  const std::string node = node_of(program, index);
  const auto& scenes = campaign::story_scenes();
  for (std::size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].start == node) return static_cast<int>(i);
  return -1;
}

// The speaker of a spoken line; the records' lines are Вера's.
std::string speaker_of(const std::string& text) {
  const auto colon = text.find(':');
  return colon == std::string::npos ? "Запись (Вера)" : text.substr(0, colon);
}

std::vector<levels::RadioZone> campaign_radio_zones() {
  const auto level = levels::load_level(asset_paths::catalogue().MAPS_DIR / "campaign.level.json");
  // The level's own director reads the same zones.
  EXPECT_NO_THROW(campaign::RadioDirector::for_level(level));
  return levels::read_radio_zones(level.radio.json(), {level.world.width.num(), level.world.height.num()});
}

}  // namespace

TEST_F(StoryCampaignWalk, EveryVariableAChoiceSetsIsReadInALaterScene) {
  // Ending is read by the campaign itself when the last talk ends.
  for (std::size_t i = 0; i < story_->code.size(); ++i) {
    const Instruction& set = story_->code[i];
    if (set.op != Op::Set || set.name == "Ending") continue;
    const int scene = scene_of(*story_, i);
    bool read_later = false;
    for (std::size_t j = 0; j < story_->code.size() && !read_later; ++j) {
      const Instruction& test = story_->code[j];
      read_later = test.op == Op::Test && test.expression.find("$" + set.name) != std::string::npos &&
                   scene_of(*story_, j) > scene;
    }
    EXPECT_TRUE(read_later) << set.name << " set in " << node_of(*story_, i) << " is never read afterwards";
  }
}

TEST_F(StoryCampaignWalk, EveryRadioTalkPlaysOnItsDayWithTheVariablesThatDayCanHave) {
  const auto program = std::make_shared<const dialogue::FinalYarnProgram>(asset_paths::catalogue().DIALOGS_DIR /
                                                                          campaign::RADIO_FILE);
  const auto zones = campaign_radio_zones();
  ASSERT_FALSE(zones.empty());
  // The variables each day's walk can be made with: those its morning talk leaves.
  std::map<int, std::set<StoryVariables>> day_variables;
  const auto& scenes = campaign::story_scenes();
  for (std::size_t i = 0; i + 1 < scenes.size(); ++i)
    if (scenes[i].pending == "morning") day_variables[scenes[i].day] = walk_->starts[i + 1];

  std::set<std::string> played;
  std::set<std::size_t> lines_shown;
  for (const auto& [day, sets] : day_variables)
    for (const auto& variables : sets) {
      campaign::RadioDirector radio(zones, program);
      for (const auto& cue : radio.cues()) {
        if (std::find(cue.days.begin(), cue.days.end(), day) == cue.days.end()) continue;
        campaign::RadioMoment m;
        m.day = day;
        m.outing = true;
        m.variables = &variables;
        m.now = 1000.0;
        if (cue.trigger == campaign::RadioTrigger::Fall) radio.fall_survived(m.now);
        if (cue.trigger == campaign::RadioTrigger::LowOxygen) m.oxygen = 0.0;
        if (cue.zone) {
          m.position = cue.zone->position;
          m.task_done = cue.zone->leg == levels::RadioLeg::Home;
        }
        if (const auto call = radio.next(m)) {
          EXPECT_EQ(call->id, cue.id);
          played.insert(cue.id);
          for (const auto& line : call->lines) EXPECT_EQ(line_fault(line, cue.node, {}), "") << cue.node << ": " << line;
        }
      }
      // Which of the script's lines these variables let be heard.
      for (const auto& cue : radio.cues()) {
        if (std::find(cue.days.begin(), cue.days.end(), day) == cue.days.end()) continue;
        dialogue::YarnDialogue d(cue.node, program, {}, variables);
        while (const Instruction* item = d.next()) lines_shown.insert(static_cast<std::size_t>(item - program->code.data()));
      }
    }
  campaign::RadioDirector all(zones, program);
  for (const auto& cue : all.cues()) EXPECT_TRUE(played.count(cue.id)) << cue.id << " never plays";
  std::vector<std::string> never;
  for (const std::size_t i : say_indices(*program))
    if (!lines_shown.count(i)) never.push_back(node_of(*program, i) + ": " + program->code[i].text);
  EXPECT_TRUE(never.empty()) << never.size() << " radio lines never heard, the first: " << (never.empty() ? "" : never[0]);
  // Every node of the radio script is some cue's: none is written for nothing.
  for (const auto& [node, start] : program->nodes) {
    const bool used = std::any_of(all.cues().begin(), all.cues().end(), [&](const auto& c) { return c.node == node; });
    EXPECT_TRUE(used) << node;
  }
  EXPECT_GE(say_indices(*program).size(), 60u);
}

TEST_F(StoryCampaignWalk, SpokenLinesPerDayAndPerCharacter) {
  // The figures the story is planned by, printed for its notes; the checks
  // are that every day speaks, on the radio too, and every character speaks every day.
  std::map<int, std::map<std::string, int>> story, radio;
  for (const std::size_t i : say_indices(*story_)) {
    const int scene = scene_of(*story_, i);
    ASSERT_GE(scene, 0);
    ++story[campaign::story_scenes()[scene].day][speaker_of(story_->code[i].text)];
  }
  const dialogue::FinalYarnProgram radio_program(asset_paths::catalogue().DIALOGS_DIR / campaign::RADIO_FILE);
  for (const std::size_t i : say_indices(radio_program)) {
    const std::string node = node_of(radio_program, i);
    ASSERT_EQ(node.rfind("Radio_D", 0), 0u) << node;
    ++radio[node[7] - '0'][speaker_of(radio_program.code[i].text)];
  }
  for (int day = 1; day <= 4; ++day) {
    int story_total = 0, radio_total = 0;
    std::ostringstream by_speaker;
    for (const auto& [who, n] : story[day]) {
      story_total += n;
      by_speaker << " " << who << " " << n << (radio[day].count(who) ? "+" + std::to_string(radio[day][who]) : "");
    }
    for (const auto& [who, n] : radio[day]) radio_total += n;
    std::cout << "[STORY WALK] day " << day << ": " << story_total << " scene lines + " << radio_total
              << " radio lines;" << by_speaker.str() << std::endl;
    EXPECT_GT(radio_total, 0) << day;
    for (const char* who : {"Капитан", "Контролёр", "Инженер", "Исследовательница", "Мак-о"})
      EXPECT_GT(story[day][who] + radio[day][who], 0) << who << " on day " << day;
  }
}
