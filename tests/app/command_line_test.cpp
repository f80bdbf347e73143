/*
 * Checks the game's command line in two ways. The first tests call parse_options in this process
 * and compare the parsed fields, the usage errors and the help, whose option rows must also match
 * the manual page and the README. The StartUp tests run the built program with a temporary
 * application data folder and judge it by exit status, log, standard output and standard error.
 * Throughout, status 0 stands for success, 1 for a level that cannot be used and 2 for refused
 * options.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/play_level.hpp"
#include "core/process_exit.hpp"
#include "platform/json.hpp"
#include "support/game_run.hpp"
#include "test_paths.hpp"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

using Args = std::vector<std::string>;

// One line per field, so a mismatch shows which option went wrong.
std::string describe(const play_level::Options& o) {
  // An unset option becomes - and a set string gets quotes, so an empty dialog node ('') can be
  // told from none (-). decay_t strips the const reference that *value yields; without it neither
  // is_same test would match.
  auto text = [](const auto& value) -> std::string {
    if (!value) return "-";
    using Value = std::decay_t<decltype(*value)>;
    if constexpr (std::is_same_v<Value, std::string>) return "'" + *value + "'";
    else if constexpr (std::is_same_v<Value, settings::RendererKind>)
      return "'" + std::string(settings::renderer_name(*value)) + "'";
    else return std::to_string(*value);
  };
  return "level=" + text(o.level) + " renderer=" + text(o.renderer) + " check=" + std::to_string(o.check) +
         " frames=" + text(o.frames) + " headless=" + std::to_string(o.headless) + " dialog_node=" + text(o.dialog_node) +
         (o.watch ? " watch" : "");
}

// Names the failing case in assertion messages; an empty argument shows up just as a doubled
// space.
std::string join(const Args& args) {
  std::string out;
  for (const auto& a : args) out += (out.empty() ? "" : " ") + a;
  return out;
}

// A case is compared as one describe string, so options not given must show their defaults too.
// The cases cover both spellings of a value, --level FILE and --level=FILE, and --headless with
// each of the two options that allow it, --check and --frames.
TEST(CommandLine, AcceptedOptions) {
  const struct {
    Args args;
    std::string expected;
  } cases[] = {
      {{}, "level=- renderer=- check=0 frames=- headless=0 dialog_node=-"},
      {{"--level", "maps/x.level.json", "--renderer", "perspective", "--check", "--headless"},
       "level='maps/x.level.json' renderer='perspective' check=1 frames=- headless=1 dialog_node=-"},
      {{"--renderer=angled-topdown", "--level=a.json"}, "level='a.json' renderer='angled-topdown' check=0 frames=- headless=0 dialog_node=-"},
      {{"--frames", "5", "--headless"}, "level=- renderer=- check=0 frames=5 headless=1 dialog_node=-"},
      {{"--frames", "1"}, "level=- renderer=- check=0 frames=1 headless=0 dialog_node=-"},
      {{"--dialog-node", "Intro"}, "level=- renderer=- check=0 frames=- headless=0 dialog_node='Intro'"},
      // An empty node asks for nothing, so it does not clash with --check.
      {{"--dialog-node", "", "--check"}, "level=- renderer=- check=1 frames=- headless=0 dialog_node=''"},
      {{"--watch", "--level", "a.json"}, "level='a.json' renderer=- check=0 frames=- headless=0 dialog_node=- watch"},
  };
  for (const auto& c : cases) {
    play_level::Options options;
    ASSERT_NO_THROW(options = play_level::parse_options(c.args)) << join(c.args);
    EXPECT_EQ(describe(options), c.expected) << join(c.args);
  }
}

// A refusal is reported twice: the exception carries the status and the reason, and standard error
// gets the usage text with that reason. For the parser's own errors the fragment is the offending
// argument, so the wording around it may vary.
TEST(CommandLine, UsageErrorsEndWithStatusTwo) {
  const struct {
    Args args;
    std::string reason;  // exact for our own checks, a fragment for the parser's
    bool exact;
  } cases[] = {
      {{"--frames", "0"}, "--frames must be positive", true},
      {{"--frames", "-3", "--headless"}, "--frames must be positive", true},
      {{"--headless"}, "--headless needs --check or --frames", true},
      {{"--dialog-node", "Intro", "--check"}, "--dialog-node is only available for interactive play", true},
      {{"--dialog-node", "Intro", "--frames", "3"}, "--dialog-node is only available for interactive play", true},
      // The checks run in a fixed order.
      {{"--frames", "0", "--dialog-node", "Intro"}, "--frames must be positive", true},
      {{"--bogus"}, "--bogus", false},
      {{"stray"}, "stray", false},
      {{"--renderer", "vulkan"}, "vulkan", false},
      {{"--renderer"}, "--renderer", false},
      {{"--frames", "many"}, "many", false},
      {{"--frames", "2.5"}, "2.5", false},
      {{"--level"}, "--level", false},
      {{"--watch"}, "--watch needs --level", true},
      {{"--watch", "--level", "a.json", "--check"}, "--watch is only available for play", true},
      {{"--watch", "--level", "a.json", "--preview", "a.png"}, "--watch is only available for play", true},
  };
  for (const auto& c : cases) {
    // GoogleTest allows one stderr capture at a time, so the accepted and the refused path must
    // both end it before the next case starts.
    testing::internal::CaptureStderr();
    try {
      play_level::parse_options(c.args);
      testing::internal::GetCapturedStderr();
      ADD_FAILURE() << "accepted: " << join(c.args);
      continue;
    } catch (const ProcessExit& e) {
      const std::string written = testing::internal::GetCapturedStderr();
      EXPECT_EQ(e.status(), 2) << join(c.args);
      if (c.exact) {
        EXPECT_EQ(std::string(e.what()), c.reason) << join(c.args);
      }
      EXPECT_THAT(written, HasSubstr("usage:")) << join(c.args);
      EXPECT_THAT(written, HasSubstr(c.reason)) << join(c.args);
    }
  }
}

// Help is delivered by throwing too, with status 0 and the text on standard output. The last case
// shows that --help wins over an option standing before it.
TEST(CommandLine, HelpEndsWithStatusZero) {
  for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"--check", "--help"}}) {
    testing::internal::CaptureStdout();
    try {
      play_level::parse_options(args);
      testing::internal::GetCapturedStdout();
      ADD_FAILURE() << "no help for " << join(args);
    } catch (const ProcessExit& e) {
      const std::string written = testing::internal::GetCapturedStdout();
      EXPECT_EQ(e.status(), 0) << join(args);
      EXPECT_THAT(written, HasSubstr(play_level::DESCRIPTION)) << join(args);
    }
  }
}

// ------------------------------------------------- --help, the manual, the README

// Option rows as people read them ("-h, --help", "--level FILE") and their
// help text.
using OptionRows = std::map<std::string, std::string>;

// The search resumes behind the inserted text, so that text is not searched again. Three spaces
// therefore shrink to two, not one, when a double space is replaced by a single one. `from` must
// not be empty: an empty string is found at every position and the loop would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

// The parser's help: "  --level FILE        Explicit level; ...", the text
// on the next line when the names are too long for the column.
OptionRows options_in_help(const std::string& help) {
  OptionRows rows;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("  -", 0) != 0) continue;
    // The search starts behind the indent, which is itself two spaces. In "  --level FILE
    // Explicit" the gap is at 14, so the name is the 12 characters from 2.
    auto gap = line.find("  ", 2);
    if (gap == std::string::npos) {
      // No gap means that the names fill the line. The next line is joined on, and its indent then
      // serves as the gap.
      gap = line.size();
      std::string next;
      std::getline(in, next);
      line += next;
    }
    // A short form printed as "-h,--help" becomes "-h, --help". The row must have a help text:
    // without one find_first_not_of returns npos and substr throws.
    rows[replace_all(line.substr(2, gap - 2), ",-", ", -")] = line.substr(line.find_first_not_of(' ', gap));
  }
  return rows;
}

// The manual's OPTIONS section: ".TP", the names in bold, the help below.
OptionRows options_in_manual(const std::string& page) {
  // The line .BI "\-\-level " FILE loses its macro and then its quotes, which leaves two spaces
  // before FILE; unescaping the dashes and joining the spaces gives --level FILE. The dashes come
  // before \e, or the backslash made from \e would be taken for the escape of a dash behind it:
  // \e- has to become \- and not a lone dash.
  const auto plain = [](std::string line) {
    for (const char* macro : {".BI ", ".B "})
      if (line.rfind(macro, 0) == 0) line.erase(0, std::string(macro).size());
    line = replace_all(replace_all(replace_all(line, "\"", ""), "\\-", "-"), "\\e", "\\");
    return replace_all(line, "  ", " ");
  };
  OptionRows rows;
  const auto begin = page.find(".SH OPTIONS\n");
  if (begin == std::string::npos) return rows;
  // The section ends before the next .SH line. If it is the last one, find returns npos, and
  // substr cuts the huge count that remains to the end of the page.
  std::istringstream in(page.substr(begin, page.find("\n.SH ", begin + 1) - begin));
  // The two lines behind .TP are consumed as names and help, so a help text has to stand on one
  // line of the page.
  for (std::string line, names, help; std::getline(in, line);)
    if (line == ".TP" && std::getline(in, names) && std::getline(in, help)) rows[plain(names)] = plain(help);
  return rows;
}

// The README's table: "| `--level FILE` | Explicit level; ... |".
OptionRows options_in_readme(const std::string& readme) {
  OptionRows rows;
  std::istringstream in(readme);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| `-", 0) != 0) continue;
    const auto middle = line.find(" | ");
    // For "| `--level FILE` | Explicit level |" middle is 16: the name is the 14 characters from
    // 2, less the backquotes, and the help runs from 19 to the closing bar.
    rows[replace_all(line.substr(2, middle - 2), "`", "")] = line.substr(middle + 3, line.rfind(" |") - middle - 3);
  }
  return rows;
}

TEST(CommandLine, ManualPageAndReadmeListTheOptionsOfHelp) {
  testing::internal::CaptureStdout();
  try {
    play_level::parse_options({"--help"});
  } catch (const ProcessExit&) {
  }
  const OptionRows help = options_in_help(testing::internal::GetCapturedStdout());
  // Guards against a help layout that options_in_help cannot read, since three empty maps would
  // compare equal. The sample row below then shows that names and text are split at the right
  // place.
  ASSERT_GE(help.size(), 8u);
  EXPECT_EQ(help.at("--level FILE"), "Explicit level; otherwise maps/campaign.level.json");
  EXPECT_EQ(options_in_manual(test_support::read_text(HOLLOWMERE_MANUAL_PAGE)), help);
  EXPECT_EQ(options_in_readme(test_support::read_text(fs::path(HOLLOWMERE_SOURCE_DIR) / "README.md")), help);
}

// ------------------------------------------------------------ the real program

// A valid level without objects; each faulty case changes one thing.
platform::Json small_level() {
  return platform::Json::parse(R"({
    "schema": "hollowmere.level", "version": 3, "id": "cli_level", "name": "CLI level",
    "world": {"width": 100, "height": 80}, "camera": {},
    "player": {"spawn": [50, 40], "navigation_fix": {"position": [48, 40]}, "return_to_base": {"position": [52, 40]}},
    "bounds": {"playable": [10, 10, 90, 70]}, "fall": {}, "objects": []
  })");
}

fs::path campaign_path() { return fs::path(HOLLOWMERE_EXECUTABLE).parent_path() / "maps" / "campaign.level.json"; }

// GoogleTest builds a new fixture for each test, so no test sees another's log or levels. Runs
// within one test share app_data_, which SecondRunReplacesTheLog depends on.
class StartUp : public testing::Test {
 protected:
  test_support::GameRun run(const Args& args, const fs::path& working_dir = {}) {
    return test_support::run_game(args, app_data_.path(), working_dir);
  }
  fs::path write_level(const std::string& name, const std::string& text) {
    const fs::path path = files_ / name;
    test_support::write_text(path, text);
    return path;
  }
  test_support::TempDir app_data_;  // LOCALAPPDATA of the runs
  test_support::TempDir files_;     // level documents of the test
};

TEST_F(StartUp, FaultyLevelEndsWithStatusOneAndTheMessageInTheLog) {
  auto document = [](auto change) {
    platform::Json d = small_level();
    change(d);
    return d.dump(2);
  };
  using platform::Json;
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"schema.level.json", document([](Json& d) { d["schema"] = "hollowmere.map"; }), "Unsupported level schema: hollowmere.map"},
      {"bounds.level.json", document([](Json& d) { d["bounds"]["playable"] = Json::array({10, 70, 90, 10}); }),
       "Invalid vertical playable bounds"},
      {"beacon.level.json",
       document([](Json& d) {
         d["objects"].push_back(Json::parse(
             R"({"id": "b1", "label": "B", "type": "beacon", "position": [5, 5], "size": 1, "collision_radius": 1.5})"));
       }),
       "b1.collision_radius cannot exceed visual size"},
      {"rock.level.json",
       document([](Json& d) {
         d["objects"].push_back(Json::parse(R"({"id": "r1", "label": "R", "type": "rock_small", "position": [5, 5], "colour": "grey"})"));
       }),
       "Unknown rock_small fields: colour"},
      {"hill.level.json",
       document([](Json& d) {
         d["objects"].push_back(Json::parse(
             R"({"id": "h1", "label": "H", "type": "hill_small", "position": [5, 5], "hill_collision": {"front_width": 2, "back_radius": 1}})"));
       }),
       "h1.hill_collision must define front_width, back_radius and back_height; front_depth_gain is optional"},
      {"fall.level.json", document([](Json& d) { d["fall"]["rgb_max"] = 48.5; }), "fall.rgb_max must be an integer from 0 to 255"},
      {"syntax.level.json", "{\n  \"schema\": \"hollowmere.level\",,\n}", "line 2, column"},
      // The campaign's id on a map without the story's places.
      {"story.level.json", document([](Json& d) { d["id"] = "tessaril_campaign"; }), "На сюжетной карте нет объекта: ice"},
  };
  for (const auto& c : cases) {
    const fs::path path = write_level(c.name, c.text);
    const auto result = run({"--headless", "--check", "--level", path.string()});
    EXPECT_EQ(result.process.exit_status, 1) << c.name;
    // The chosen file and the way it was chosen must be in the log of a failed load too; only the
    // Loaded line has to be missing.
    EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] File: " + path.string() + "\n")) << c.name;
    EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] Selection: explicit --level\n")) << c.name;
    EXPECT_THAT(result.log, HasSubstr(c.message)) << c.name;
    EXPECT_THAT(result.log, Not(HasSubstr("[LEVEL V3] Loaded:"))) << c.name;
    // The terminal's verdict: one line, the file and the first error.
    EXPECT_THAT(result.err, testing::StartsWith(path.string() + ": error: ")) << c.name;
    EXPECT_THAT(result.err, HasSubstr(c.message)) << c.name;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.name;
  }
}

// A valid level can still be too large to draw: its ground image is measured
// before any conversion to pixels, however far beyond int it reaches.
TEST_F(StartUp, HugeWorldIsRefusedByTheGroundBudget) {
  // The sizes show 10 pixels per unit across and 8.5 down: a width of 100 gives 1000 and a height
  // of 80 gives 680. A side of 1e9 gives 10,000,000,000 or 8,500,000,000, both above the
  // 2,147,483,647 of a 32-bit int, so a size converted too early would appear as another number in
  // the message.
  const struct {
    const char* name;
    double width, height;
    std::string size;
  } cases[] = {
      {"wide.level.json", 1e9, 80, "10000000000 x 680"},
      {"deep.level.json", 100, 1e9, "1000 x 8500000000"},
  };
  for (const auto& c : cases) {
    platform::Json d = small_level();
    d["world"] = {{"width", c.width}, {"height", c.height}};
    const fs::path path = write_level(c.name, d.dump(2));
    const auto result = run({"--headless", "--check", "--level", path.string()});
    EXPECT_EQ(result.process.exit_status, 1) << c.name;
    EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] Renderer: angled-topdown\n")) << c.name;  // the level was read
    EXPECT_THAT(result.log, HasSubstr("Ground image exceeds the 128 MiB preparation budget: " + c.size)) << c.name;
  }
}

TEST_F(StartUp, MissingLevelFileIsAFailureNamingIt) {
  const fs::path path = files_ / "nowhere.level.json";
  const auto result = run({"--headless", "--check", "--level", path.string()});
  EXPECT_EQ(result.process.exit_status, 1);
  EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] File: " + path.string() + "\n"));
  // The File line already holds the path, so the search starts at the Selection line to prove that
  // the failure names it as well. Without a Selection line find gives npos and substr throws,
  // which fails the test.
  EXPECT_THAT(result.log.substr(result.log.find("Selection:")), HasSubstr(path.string()));
}

// These paths pass the option parser and are refused at start-up, hence status 1 and not 2, even
// for an empty --level.
TEST_F(StartUp, UnusableLevelPathEndsWithStatusOneAndAPlainMessage) {
  const fs::path fifo = files_ / "pipe.level.json";
  // Without the pipe the last case would test a missing file instead, so the test stops here if it
  // cannot be made.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string level;
    std::string message;
  } cases[] = {
      {"", "Level path is empty"},
      {files_.path().string(), "Path is a directory, not a file: " + files_.path().string()},
      // Nobody writes to it, so opening it would wait for ever.
      {fifo.string(), "Not a regular file: " + fifo.string()},
  };
  for (const auto& c : cases) {
    const auto result = run({"--headless", "--check", "--level", c.level});
    EXPECT_EQ(result.process.exit_status, 1) << c.level;
    // Searching from the failure heading on keeps a path logged earlier from satisfying the check.
    // The text "filesystem error" would come from a std::filesystem exception whose message was
    // passed on as it is.
    const auto failure = result.log.find("[ERROR] Start-up failed\n");
    ASSERT_NE(failure, std::string::npos) << c.level << "\n" << result.log;
    EXPECT_THAT(result.log.substr(failure), HasSubstr(c.message)) << c.level;
    EXPECT_THAT(result.log, Not(HasSubstr("filesystem error"))) << c.level;
  }
}

TEST_F(StartUp, RelativeLevelPathIsMadeAbsolute) {
  // An empty JSON array is enough: it is no usable level, so the run ends with status 1, yet the
  // path is still logged. The program runs in files_, so the bare name must be resolved against
  // that folder.
  write_level("odd.level.json", "[]");
  const auto result = run({"--headless", "--check", "--level", "odd.level.json"}, files_.path());
  EXPECT_EQ(result.process.exit_status, 1);
  EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] File: " + (files_.path() / "odd.level.json").string() + "\n"));
}

// Repeats refusals of the parser's test through the whole program. The absence of [LEVEL V3] lines
// shows that the options are judged before a level is chosen.
TEST_F(StartUp, UsageErrorsEndWithStatusTwoBeforeTheLevel) {
  const struct {
    Args args;
    std::string message;
  } cases[] = {
      {{"--frames", "0"}, "--frames must be positive"},
      {{"--headless", "--frames", "-3"}, "--frames must be positive"},
      {{"--headless"}, "--headless needs --check or --frames"},
      {{"--dialog-node", "Intro", "--check"}, "--dialog-node is only available for interactive play"},
      {{"--headless", "--check", "--bogus"}, "--bogus"},
      {{"--headless", "--check", "--renderer", "vulkan"}, "vulkan"},
  };
  for (const auto& c : cases) {
    const auto result = run(c.args);
    EXPECT_EQ(result.process.exit_status, 2) << join(c.args);
    EXPECT_THAT(result.log, HasSubstr("usage:")) << join(c.args);
    EXPECT_THAT(result.log, HasSubstr(c.message)) << join(c.args);
    EXPECT_THAT(result.log, Not(HasSubstr("[LEVEL V3]"))) << join(c.args);
    // The same lines reach the terminal's error stream, and only those.
    EXPECT_THAT(result.err, testing::StartsWith("usage: hollowmere [-h] [--version] [--level FILE]")) << join(c.args);
    EXPECT_THAT(result.err, HasSubstr(c.message)) << join(c.args);
    EXPECT_EQ(result.out, "") << join(c.args);
  }
}

TEST_F(StartUp, HelpListsEveryOption) {
  const auto result = run({"--help"});
  EXPECT_EQ(result.process.exit_status, 0);
  EXPECT_THAT(result.log, HasSubstr(play_level::DESCRIPTION));
  const std::pair<const char*, const char*> options[] = {
      {"--level", "Explicit level; otherwise maps/campaign.level.json"},
      {"--renderer", "Scene renderer; defaults to LEVEL_RENDERER in settings"},
      {"--check", "Build scene and validate real asset masks, then exit"},
      {"--frames", "Render a limited number of frames for smoke testing"},
      {"--headless", "Use real SDL dummy display for smoke test"},
      {"--dialog-node", "Open a Yarn node after starting/continuing the game"},
  };
  // Names and texts are looked for separately; that they belong together is checked by the
  // comparison with the manual page and the README.
  for (const auto& [option, help] : options) {
    EXPECT_THAT(result.log, HasSubstr(option));
    EXPECT_THAT(result.log, HasSubstr(help));
  }
  // The terminal gets the same text; the log keeps it as before.
  EXPECT_EQ(result.out, result.log);
  EXPECT_EQ(result.err, "");
}

// The test writes no ignored.level.json, so status 0 and the version line alone show that
// --version wins over --level.
TEST_F(StartUp, VersionIsTheProjectsOnTheTerminal) {
  const auto result = run({"--version", "--level", "ignored.level.json"});
  EXPECT_EQ(result.process.exit_status, 0);
  EXPECT_EQ(result.out, std::string("hollowmere ") + HOLLOWMERE_PROJECT_VERSION + "\n");
  EXPECT_EQ(result.log, result.out);
  EXPECT_EQ(result.err, "");
}

// Calls run_game directly because run passes app_data_ itself. Neither "not" nor "yet" exists in
// the fresh folder, so two levels of folders must be made before the log can be written.
TEST_F(StartUp, UserFolderIsCreatedWithMissingParents) {
  const fs::path nested = app_data_.path() / "not" / "yet";
  const auto result = test_support::run_game({"--help"}, nested);
  EXPECT_EQ(result.process.exit_status, 0);
  EXPECT_TRUE(fs::is_regular_file(test_support::game_log_path(nested)));
  EXPECT_THAT(result.log, HasSubstr(play_level::DESCRIPTION));
}

TEST_F(StartUp, CampaignCheckWithoutLevel) {
  // The object count is read from the campaign file, so adding objects to that map needs no change
  // here.
  const auto campaign = platform::load_json_file(campaign_path());
  // Run from elsewhere: the campaign is found next to the program, not in the working folder.
  const auto result = run({"--headless", "--check"}, files_.path());
  EXPECT_EQ(result.process.exit_status, 0) << result.log;
  EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] File: " + campaign_path().string() + "\n"));
  EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] Selection: four-day campaign\n"));
  EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] Renderer: angled-topdown\n"));
  EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] Loaded: tessaril_campaign objects: " +
                                    std::to_string(campaign.at("objects").size()) + "\n"));
  EXPECT_EQ(result.out, campaign_path().string() + ": OK\n");
  EXPECT_EQ(result.err, "");
}

TEST_F(StartUp, RendererOptionShowsInTheLog) {
  // Only the choice is checked here; whether that renderer builds the scene
  // belongs to the renderer's own tests.
  const auto result = run({"--headless", "--check", "--renderer", "perspective"});
  EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] Renderer: perspective\n"));
  EXPECT_THAT(result.log, Not(HasSubstr("[LEVEL V3] Renderer: angled-topdown")));
}

TEST_F(StartUp, EveryShippedLevelChecksAndPlaysInThePerspectiveView) {
  // The perspective view loads all it draws when built, so a check proves
  // the level can be drawn and the frames show no first frame fails.
  int levels = 0;
  for (const auto& entry : fs::directory_iterator(campaign_path().parent_path())) {
    if (entry.path().string().find(".level.json") == std::string::npos) continue;
    ++levels;
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"--check"}, {"--frames", "20"}}) {
      std::vector<std::string> args{"--headless", "--renderer", "perspective", "--level", entry.path().string()};
      args.insert(args.end(), mode.begin(), mode.end());
      const auto result = run(args);
      EXPECT_EQ(result.process.exit_status, 0) << entry.path() << " " << mode[0] << "\n" << result.log;
    }
  }
  // Without this floor an empty maps folder would pass, since the loop would have nothing to
  // check.
  EXPECT_GE(levels, 3);
}

TEST_F(StartUp, SecondRunReplacesTheLog) {
  // The first log is made much longer than the second, so an old log that is
  // only overwritten from the start, not replaced, still shows the marker.
  const fs::path faulty =
      write_level("schema.level.json", R"({"schema": ")" + std::string(4000, '.') + R"(first-run-marker"})");
  const auto first = run({"--headless", "--check", "--level", faulty.string()});
  // The schema message repeats the faulty value, which carries the marker into the log. Were it
  // missing here, its absence from the second log would prove nothing, so the test stops.
  ASSERT_THAT(first.log, HasSubstr("first-run-marker"));
  const auto second = run({"--help"});
  EXPECT_EQ(second.process.exit_status, 0);
  EXPECT_THAT(second.log, Not(HasSubstr("first-run-marker")));
  // rfind with position 0 looks at the start alone: the help must open the log with nothing before
  // it.
  EXPECT_EQ(second.log.rfind(play_level::DESCRIPTION, 0), 0u) << second.log;
}

}  // namespace

namespace {

TEST_F(StartUp, FramesWithADisplayPassTheLoadingPictureAndSkipTheTitle) {
  // Without --headless the loading picture is drawn while the worker
  // prepares (the dummy driver asked for by the environment stands in for a
  // screen); the frames then run in play, not in the title menu.
  const auto result = run({"--frames", "3", "--level", (campaign_path().parent_path() / "sandbox.level.json").string()});
  // Status 0 is not enough by itself: the session line shows that play was entered, and the
  // completion line that the run ended by its count of 3 frames.
  EXPECT_EQ(result.process.exit_status, 0) << result.log;
  EXPECT_THAT(result.log, HasSubstr("[SESSION] play\n"));
  EXPECT_THAT(result.log, HasSubstr("[LEVEL V3] Limited-frame smoke run completed.\n"));
  EXPECT_THAT(result.log, Not(HasSubstr("[ERROR]")));
}

}  // namespace
