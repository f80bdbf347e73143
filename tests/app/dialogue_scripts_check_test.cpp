// --check loads the dialogue scripts each level uses; a broken copy of one in
// the data root stops the start with the script's message and status 1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "campaign/story_scenes.hpp"
#include "dialogue/yarn_program.hpp"
#include "support/data_root_copy.hpp"
#include "support/game_run.hpp"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

// A story with one line per scene node, less `missing`, and no jumps.
std::string story_without(const std::string& missing) {
  std::set<std::string> names;
  for (const auto& scene : campaign::story_scenes()) {
    names.insert(scene.start);
    if (scene.boundary) names.insert(*scene.boundary);
  }
  std::string text;
  for (const auto& name : names)
    if (name != missing) text += "title: " + name + "\n---\nРация: " + name + "\n===\n";
  return text;
}

struct Case {
  const char* name;
  bool campaign;            // otherwise the free sandbox level
  const char* file;         // the script changed in the copy; empty: none
  std::string text;         // its new content; "remove" deletes it
  bool append;              // added to the shipped text instead of replacing it
  int status;
  std::vector<std::string> logged;
  std::vector<std::string> not_logged;
  bool prepend = false;     // put before the shipped text instead
};

}  // namespace

TEST(DialogueScriptsCheck, EachLevelLoadsItsScriptsAndABrokenOneStopsTheStart) {
  const std::string story = "[YARN] Loaded: story program nodes: ";
  const std::string plain = "[YARN] Loaded: default program nodes: ";
  const std::string shipped_nodes = std::to_string(dialogue::YarnProgram().nodes.size()) + "\n";
  const Case cases[] = {
      {"the campaign as shipped", true, "", "", false, 0, {story + "13\n", plain}, {}},
      {"a free level as shipped", false, "", "", false, 0, {plain}, {story}},
      {"a story block without endif", true, "FinalFinal.yarn", "===\ntitle: Broken\n---\n<<if $Ending == 1>>\n", true, 1,
       {"Yarn: нет endif", "FinalFinal.yarn, node Broken"}, {}},
      {"a story without a scene boundary", true, "FinalFinal.yarn", story_without("HomeAgain"), false, 1,
       {"Yarn: неизвестная граница сцены", "Story scene metal of day 2 (ScrapScavangers to HomeAgain)"}, {}},
      {"no story script", true, "FinalFinal.yarn", "remove", false, 1,
       {"Yarn: не удалось прочитать файл: File not found: ", "FinalFinal.yarn"}, {}},
      // The campaign's beacons «Запад» and «Юг» talk, so the campaign needs the default program too.
      {"the campaign's beacons need the default program", true, "LightHouseV2.yarn",
       "===\ntitle: More\n---\n<<wait 2>>\n", true, 1, {"Yarn: неподдерживаемая команда <<wait 2>>"}, {}},
      {"an unknown command", false, "LightHouseV2.yarn", "===\ntitle: More\n---\n<<wait 2>>\n", true, 1,
       {"Yarn: неподдерживаемая команда <<wait 2>>"}, {}},
      {"a second file that is not UTF-8", false, "Day3.yarn", "title: X\n---\n\xFF\n", false, 1,
       {"Yarn: файл не в кодировке UTF-8: "}, {}},
      {"a node repeated in the second file", false, "Day3.yarn", "title: Intro\n---\n", false, 1,
       {"Yarn: повторный узел Intro"}, {}},
      {"no Intro for the briefing", false, "LightHouseV2.yarn", "title: Hello\n---\nhi\n", false, 1,
       {"Unknown dialogue node(s): Intro"}, {}},
      // The shipped free level names object nodes of the first file, so the mark goes before its whole text.
      {"a byte-order mark", false, "LightHouseV2.yarn", "\xEF\xBB\xBF", false, 0, {plain + shipped_nodes}, {}, true},
      {"a free level ignores the story", false, "FinalFinal.yarn", "remove", false, 0, {plain}, {story}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::DataRootCopy root;
    if (*c.file) {
      const fs::path path = root.dialogs() / c.file;
      if (c.text == "remove")
        fs::remove(path);
      else
        test_support::write_text(path, c.prepend ? c.text + test_support::read_text(path)
                                                 : (c.append ? test_support::read_text(path) : std::string()) + c.text);
    }
    std::vector<std::string> args{"--headless", "--check"};
    if (!c.campaign) args.insert(args.end(), {"--level", (root.maps() / "sandbox.level.json").string()});
    test_support::TempDir app_data;
    const auto run = test_support::run_game(args, app_data.path(), {}, root.program());
    EXPECT_EQ(run.process.exit_status, c.status) << run.log;
    for (const auto& text : c.logged) EXPECT_THAT(run.log, HasSubstr(text));
    for (const auto& text : c.not_logged) EXPECT_THAT(run.log, Not(HasSubstr(text)));
    if (c.status == 1) {
      EXPECT_THAT(run.log, Not(HasSubstr("[LEVEL V3] Loaded:")));
    }
  }
}
