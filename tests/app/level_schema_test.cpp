/*
 * Holds the level format's JSON Schema and the game's own loading code to the same verdicts. A
 * sample level is cut out of the guide, changed by one fault at a time and written to a temporary
 * folder; an external validator then judges the whole batch in one run, while the game's code
 * judges the same documents in memory. Verdicts are matched to documents by file path, so the path
 * handed to the validator must come back unchanged in its output. Some faults are ones a schema
 * cannot state, and for those the two sides are expected to differ.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "levels/level_format.hpp"
#include "levels/level_world.hpp"
#include "rendering/crater_visuals.hpp"
#include "support/process_runner.hpp"
#include "test_paths.hpp"

namespace level_schema_test {

namespace fs = std::filesystem;
using levels::Json;

const fs::path SOURCE_DIR = HOLLOWMERE_SOURCE_DIR;

// The guide's closing example, the level every faulty case below starts from.
Json guide_level() {
  const std::string guide = test_support::read_text(SOURCE_DIR / "docs" / "levels.md");
  const auto marker = guide.find("<!-- guide-example");
  const auto start = guide.find("```json\n", marker);
  const auto end = guide.find("\n```", start + 8);
  // Checking this late is sound: a search starting at npos finds nothing, so a missing marker also
  // leaves start at npos. The null value returned here fails is_object() in the test that checks
  // for it.
  if (marker == std::string::npos || start == std::string::npos || end == std::string::npos) return {};
  return Json::parse(guide.substr(start + 8, end - start - 8));
}

// The game's own verdict on a document: the format's rules, then what
// building the world and the crater pictures refuses. Empty when accepted.
std::string game_refusal(const Json& document) {
  try {
    const levels::LevelWorld world = levels::build_level_world(levels::level_from_dict(document));
    // The picture itself is dropped; only an exception thrown while making it counts.
    for (const auto& crater : world.crater_records) rendering::make_crater_visual(*crater);
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Runs the Debian validator over the files; the verdict line of each file.
std::map<std::string, std::string> schema_verdicts(const std::vector<fs::path>& files, const fs::path& work) {
  std::vector<std::string> args{(SOURCE_DIR / "tests" / "scripts" / "validate_levels.py").string(),
                                (SOURCE_DIR / "docs" / "level.schema.json").string()};
  for (const auto& file : files) args.push_back(file.string());
  test_support::ProcessOptions options;
  options.output_file = work / "verdicts.txt";
  const auto run = test_support::run_process("/usr/bin/python3", args, options);
  const std::string output = test_support::read_text(options.output_file);
  // Status 0 is expected even for a batch with invalid levels, because refusals are read from the
  // text; another status means the run itself failed.
  EXPECT_EQ(run.exit_status, 0) << output;
  std::map<std::string, std::string> verdicts;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // The first space ends the verdict word, so spaces in file names do no harm. For "invalid
    // /tmp/x.level.json: why" the space is at 7 and the colon at 25, which gives a path of 25 - 7
    // - 1 = 17 characters; without a colon the rest of the line is the path.
    const auto space = line.find(' ');
    const auto colon = line.find(": ", space);
    verdicts[line.substr(space + 1, colon == std::string::npos ? colon : colon - space - 1)] = line;
  }
  return verdicts;
}

struct Fault {
  // Also becomes the file name, so it must be unique across both tables, or two faults would share
  // one file and one verdict.
  const char* name;
  const char* pointer;  // where the guide's level is changed
  Json value;           // null with `remove`: the key is taken out
  bool remove = false;
};

// Faults a JSON Schema can express: the editor and the game must both refuse.
const std::vector<Fault>& shared_faults() {
  // The numbers in the pointers are positions in the guide's object list, so reordering the
  // objects there moves these faults to other targets.
  static const std::vector<Fault> faults = {
      {"schema name", "/schema", "hollowmere.lvl"},
      {"version as text", "/version", "3"},
      {"missing player", "/player", nullptr, true},
      {"blank id", "/id", "  "},
      {"zero world width", "/world/width", 0},
      {"unknown world key", "/world/depth", 5},
      {"negative focal length", "/camera/focal_length", -1},
      {"three playable values", "/bounds/playable", Json::array({1, 1, 59})},
      {"collision mode", "/bounds/collision", "bounce"},
      {"rgb_max above a byte", "/fall/rgb_max", 300},
      {"fall mode", "/fall/mode", "fade"},
      {"misspelt point radius", "/player/navigation_fix/radus", 3},
      {"unknown object type", "/objects/0/type", "tower"},
      {"crater artwork", "/objects/2/artwork", "crater_huge"},
      {"misspelt ring", "/objects/2/rings/rimm", Json{{"dx", 0}, {"dy", 0}, {"rx", 5}, {"ry", 5}}},
      {"misspelt ring key", "/objects/2/rings/rim/rxx", 4.4},
      {"zero ring radius", "/objects/2/rings/outer/ry", 0},
      {"crater render key", "/objects/2/render/scale", 2},
      {"hill without back height", "/objects/5/hill_collision/back_height", nullptr, true},
      {"crater outline key", "/objects/2/hill_collision/width", 2},
      {"beacon state", "/objects/1/state", "dim"},
      {"unknown object key", "/objects/6/colour", "red"},
      {"dialogue_once as text", "/objects/1/dialogue_once", "yes"},
      {"journal key", "/objects/1/dialogue_journal/note", "x"},
      {"effect state", "/objects/1/dialogue_effect/beacon_state", "blink"},
      {"anchor outside the picture", "/objects/4/anchor", Json::array({0.5, 1.5})},
      {"fissure size of one value", "/objects/3/size", Json::array({26})},
      {"missing label", "/objects/6/label", nullptr, true},
      {"position of three values", "/objects/6/position", Json::array({1, 2, 3})},
      {"journal text too long", "/objects/6/dialogue_journal/text", std::string(20001, 'a')},
  };
  return faults;
}

// Faults the schema cannot express (geometry, relations between values,
// how a number is written): the guide lists them as the game's alone.
const std::vector<Fault>& game_only_faults() {
  // JSON Schema counts 48.0 as an integer, which is why the decimal point case belongs here.
  static const std::vector<Fault> faults = {
      {"rings that do not nest", "/objects/2/rings/inner/rx", 5.0},
      {"object outside the world", "/objects/6/position", Json::array({61.0, 25.0})},
      {"duplicate id", "/objects/6/id", "rock_big"},
      {"playable beyond the world", "/bounds/playable", Json::array({1.0, 1.0, 61.0, 39.0})},
      {"spawn outside the playable rectangle", "/player/spawn", Json::array({0.5, 20.0})},
      {"beacon disk wider than the beacon", "/objects/1/collision_radius", 3.0},
      {"byte written with a decimal point", "/fall/rgb_max", 48.0},
  };
  return faults;
}

// Works on a copy, so faults never add up. Assigning through a pointer creates a last key that
// does not exist yet, which is how the misspelt and unknown keys get in.
Json with_fault(const Json& level, const Fault& fault) {
  Json out = level;
  const Json::json_pointer at(fault.pointer);
  // Removal has to go through the parent: for /objects/6/label, the key label is erased from
  // /objects/6.
  if (fault.remove)
    out[at.parent_pointer()].erase(at.back());
  else
    out[at] = fault.value;
  return out;
}

class LevelSchema : public ::testing::Test {
 protected:
  fs::path write(const std::string& name, const Json& document) {
    const fs::path path = dir_ / (name + ".level.json");
    test_support::write_text(path, document.dump(2));
    return path;
  }

  test_support::TempDir dir_;
  // Must stay below dir_: members are initialised in the order of declaration, and this one calls
  // dir_.path().
  const fs::path& work_ = dir_.path();
};

TEST_F(LevelSchema, ShippedLevelsAndTheGuideExampleAreValid) {
  const Json guide = guide_level();
  ASSERT_TRUE(guide.is_object()) << "no example level in docs/levels.md";
  std::vector<fs::path> files{write("guide", guide)};
  for (const auto& entry : fs::directory_iterator(SOURCE_DIR / "data" / "maps")) files.push_back(entry.path());
  // The guide's example plus at least three files from data/maps, so an almost empty folder cannot
  // pass unnoticed.
  ASSERT_GE(files.size(), 4u);
  const auto verdicts = schema_verdicts(files, work_);
  for (const auto& file : files) {
    ASSERT_TRUE(verdicts.count(file.string())) << file;
    EXPECT_EQ(verdicts.at(file.string()), "valid " + file.string());
  }
}

TEST_F(LevelSchema, RefusesWhatTheGameRefusesWhereASchemaCanSayIt) {
  const Json guide = guide_level();
  // The unchanged level must be accepted first; otherwise the refusals below would prove nothing
  // about the faults.
  ASSERT_EQ(game_refusal(guide), "");
  std::vector<fs::path> files;
  for (const auto* table : {&shared_faults(), &game_only_faults()})
    for (const Fault& fault : *table) files.push_back(write(fault.name, with_fault(guide, fault)));
  const auto verdicts = schema_verdicts(files, work_);
  std::size_t i = 0;
  for (const auto* table : {&shared_faults(), &game_only_faults()}) {
    // Comparing addresses works because both functions return a reference to one static table.
    const bool schema_refuses = table == &shared_faults();
    for (const Fault& fault : *table) {
      // Relies on this loop visiting the tables and faults in the same order as the loop that
      // wrote the files.
      const std::string file = files[i++].string();
      EXPECT_NE(game_refusal(with_fault(guide, fault)), "") << fault.name;
      ASSERT_TRUE(verdicts.count(file)) << fault.name;
      // Checks both directions: the schema must refuse a shared fault and must accept a game-only
      // one, so a fault the schema learns to catch has to move to the shared table.
      EXPECT_EQ(verdicts.at(file).starts_with("invalid "), schema_refuses) << fault.name << ": " << verdicts.at(file);
    }
  }
}

}  // namespace level_schema_test
