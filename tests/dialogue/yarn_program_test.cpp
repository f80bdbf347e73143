#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/asset_paths.hpp"
#include "dialogue/yarn_fixtures.hpp"
#include "platform/files.hpp"
#include "support/process_runner.hpp"

using dialogue::FinalYarnProgram;
using dialogue::Op;
using dialogue::YarnDialogue;
using dialogue::YarnProgram;
using fixtures::load_refusal;
using fixtures::refusal;
using fixtures::run_plain;
using fixtures::transcript;
using testing::HasSubstr;
using testing::StartsWith;

TEST(YarnProgram, NodesAreCutAtEveryTripleEqualsAndReadFromTheirTitle) {
  const auto program = fixtures::plain_program(
      "title: First\ntags: ignored\n---\nhello\n"
      "===\n   \n\t\n===\n"  // only blanks: skipped
      "colour: blue\ntitle:   Second  \n---\n"
      "// a comment is dropped\n"
      "   // so is an indented one\n"
      "a line with // inside is spoken\n"
      "\n"
      "<<jump First>>\n"
      "===\n");
  ASSERT_EQ(program->nodes.size(), 2u);
  // Each node's code ends with a stop, so the second starts after "hello" and it.
  EXPECT_EQ(program->nodes.at("First"), 0u);
  EXPECT_EQ(program->nodes.at("Second"), 2u);
  EXPECT_EQ(program->code[1].op, Op::Stop);
  YarnDialogue d("Second", program);
  EXPECT_EQ(transcript(d), "a line with // inside is spoken / hello");
  EXPECT_EQ(d.visited, (std::vector<std::string>{"Second", "First"}));
}

TEST(YarnProgram, EveryFaultOfAPlainScriptRefusesTheWholeProgram) {
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"text without ---", "title: A\n---\nhi\n===\nstray words\n===\n", "Yarn: отсутствуют title или ---."},
      {"no title line", "tags: x\n---\nhi\n", "Yarn: отсутствуют title или ---."},
      {"title not at the start of its line", "  title: A\n---\nhi\n", "Yarn: отсутствуют title или ---."},
      {"empty title", "title:   \n---\nhi\n", "Yarn: отсутствуют title или ---."},
      {"title after the dashes", "---\ntitle: A\n", "Yarn: отсутствуют title или ---."},
      {"duplicate node", "title: A\n---\nx\n===\ntitle: A\n---\ny\n", "Yarn: повторный узел A"},
      {"jump to a missing node", "title: A\n---\n<<jump Nowhere>>\n", "Yarn: неизвестный узел Nowhere"},
      {"unknown command", "title: A\n---\n<<wait 2>>\n", "Yarn: неподдерживаемая команда <<wait 2>>"},
      {"jump with a blank before >>", "title: A\n---\n<<jump A >>\n", "Yarn: неподдерживаемая команда <<jump A >>"},
      {"jump without a blank", "title: A\n---\n<<jumpA>>\n", "Yarn: неподдерживаемая команда <<jumpA>>"},
      {"jump with trailing text", "title: A\n---\n<<jump A>> now\n", "Yarn: неподдерживаемая команда <<jump A>> now"},
      {"jump to a name with a dash", "title: A\n---\n<<jump A-B>>\n", "Yarn: неподдерживаемая команда <<jump A-B>>"},
      {"stop with a blank", "title: A\n---\n<<stop >>\n", "Yarn: неподдерживаемая команда <<stop >>"},
      {"set outside the story", "title: A\n---\n<<set $Ending = 1>>\n", "Yarn: неподдерживаемая команда <<set $Ending = 1>>"},
      {"if outside the story", "title: A\n---\n<<if $Ending == 1>>\nx\n<<endif>>\n",
       "Yarn: неподдерживаемая команда <<if $Ending == 1>>"},
      {"a fault inside an option body", "title: A\n---\n-> go\n    <<wait>>\n", "Yarn: неподдерживаемая команда <<wait>>"},
  };
  for (const auto& c : cases) EXPECT_EQ(load_refusal<YarnProgram>(c.text), c.message) << c.name;
}

// A Russian author names nodes in Russian: titles and jumps take letters of
// any alphabet (a decomposed «й» included), still no blanks or dashes.
TEST(YarnProgram, NamesAreWrittenInAnyAlphabet) {
  const auto program = fixtures::plain_program(
      "title: Маяк_Запад\n---\nсвет\n===\n"
      "title: Начало\n---\n<<jump Маяк_Запад>>\n===\n"
      "title: Ἀρχή_2\n---\n<<jump Начало>>\n===\n"
      "title: Мои\xCC\x86\n---\n<<jump Ἀρχή_2>>\n===\n");
  YarnDialogue d("Мои\xCC\x86", program);
  EXPECT_EQ(transcript(d), "свет");
  EXPECT_EQ(d.visited, (std::vector<std::string>{"Мои\xCC\x86", "Ἀρχή_2", "Начало", "Маяк_Запад"}));
  for (const std::string jump : {"<<jump Маяк Запад>>", "<<jump Маяк\u00A0Запад>>", "<<jump Маяк-Запад>>",
                                 "<<jump Маяк«Запад»>>"})
    EXPECT_EQ(load_refusal<YarnProgram>("title: A\n---\n" + jump + "\n"), "Yarn: неподдерживаемая команда " + jump)
        << jump;
  // A story variable's name is read in any alphabet too, and then must be one of the story's.
  EXPECT_EQ(load_refusal<FinalYarnProgram>("title: S\n---\n<<set $Смелость = 1>>\n"), "Некорректные переменные сюжета.");
  EXPECT_EQ(load_refusal<FinalYarnProgram>("title: S\n---\n<<if $Смелость == 1>>\n<<endif>>\n"),
            "Yarn: неподдерживаемое условие $Смелость == 1");
}

TEST(YarnProgram, ByteOrderMarkIsSkippedAndBrokenUtf8Refused) {
  // With the mark left in, the first line would not begin with "title:".
  EXPECT_TRUE(YarnProgram::from_text("\xEF\xBB\xBFtitle: A\n---\nhi\n").has_node("A"));
  EXPECT_THAT(load_refusal<YarnProgram>("title: A\n---\n\xFF\xFE\n"), StartsWith("Yarn: файл не в кодировке UTF-8: "));
  // A mark anywhere else is text, not a mark: the title line does not begin with "title:".
  EXPECT_EQ(load_refusal<YarnProgram>("title: A\n---\nhi\n===\n\xEF\xBB\xBFtitle: B\n---\n"),
            "Yarn: отсутствуют title или ---.");
}

TEST(YarnProgram, AnyLineBreakEndsALine) {
  for (const char* text : {"title: A\r\n---\r\none\r\n  -> x\r\n  -> y\r\ntwo\r\n", "title: A\r---\rone\r  -> x\r  -> y\rtwo\r",
                           "title: A\n---\none\xE2\x80\xA8  -> x\xE2\x80\xA8  -> y\xE2\x80\xA8two"}) {
    YarnDialogue d("A", fixtures::plain_program(text));
    EXPECT_EQ(transcript(d, {1}), "one / [x|y] / two");
  }
}

TEST(YarnProgram, ShortcutOptionsGroupByIndentation) {
  const struct {
    const char* name;
    std::string body;
    std::vector<std::size_t> answers;
    std::string shown;
  } cases[] = {
      {"the line after the group runs after the first option", "-> A\n    a1\n    a2\n-> B\n    b1\nafter\n", {0},
       "[A|B] / a1 / a2 / after"},
      {"and after the second", "-> A\n    a1\n-> B\n    b1\nafter\n", {1}, "[A|B] / b1 / after"},
      {"an empty body leads straight past the choice", "-> A\n-> B\n    b1\nafter\n", {0}, "[A|B] / after"},
      {"labels are trimmed", "->   A  \n->B\n", {1}, "[A|B]"},
      {"options inside an option", "-> A\n    -> A1\n        deep\n    -> A2\n    inner after\n-> B\nouter after\n", {0, 0},
       "[A|B] / [A1|A2] / deep / inner after / outer after"},
      {"the outer choice skips the inner one", "-> A\n    -> A1\n    -> A2\n-> B\nouter after\n", {1},
       "[A|B] / outer after"},
      // Less indented: a separate group after the first one.
      {"a different indentation starts a separate group", "  -> A\n  -> B\n-> C\n-> D\nend\n", {0, 1},
       "[A|B] / [C|D] / end"},
      {"a line between options splits them", "-> A\nmiddle\n-> B\n", {0, 0}, "[A] / middle / [B]"},
      // Indentation counts characters: a tab and a full-width blank are one each.
      {"tabs and wide blanks count one each", "\t-> A\n\xE3\x80\x80-> B\n  -> C\n", {1, 0}, "[A|B] / [C]"},
      {"a stop inside an option ends the dialogue", "-> A\n    <<stop>>\n-> B\nafter\n", {0}, "[A|B]"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_plain(c.body, c.answers), c.shown) << c.name;
}

TEST(YarnProgram, OptionsCompileToChoiceTargetsAndExits) {
  // choice, [A's body: say, goto], [B's body: goto], say, stop
  const auto program = fixtures::plain_program("title: N\n---\n-> A\n  a\n-> B\nafter\n");
  const auto& code = program->code;
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(code[0].op, Op::Choice);
  EXPECT_EQ(code[0].options[0].target, 1u);
  EXPECT_EQ(code[0].options[1].target, 3u);  // empty body: straight to its goto
  EXPECT_EQ(code[2].op, Op::Goto);
  EXPECT_EQ(code[2].target, 4u);
  EXPECT_EQ(code[3].target, 4u);
  EXPECT_EQ(code[4].text, "after");
  EXPECT_EQ(code[5].op, Op::Stop);
}

TEST(YarnProgram, RunawayNestingIsRefusedInsteadOfExhaustingTheStack) {
  std::string deep = "title: Deep\n---\n";
  for (int i = 0; i < 1000; ++i) deep += std::string(i, ' ') + "-> x\n";
  EXPECT_EQ(load_refusal<YarnProgram>(deep), "Yarn: слишком глубокая вложенность");
  std::string fine = "title: Fine\n---\n";
  for (int i = 0; i < 50; ++i) fine += std::string(i, ' ') + "-> x\n";
  EXPECT_EQ(load_refusal<YarnProgram>(fine), "");
}

// ------------------------------------------------------------ story grammar

TEST(StoryProgram, ConditionalBlocksRunTheFirstBranchThatHolds) {
  const std::string script =
      "title: S\n---\n"
      "<<if $Ending == 1>>\n  one\n"
      "<<elseif $Ending == 2 && $MusicBuddies == 1>>\n  two with music\n"
      "<<elseif $Ending >= 2>>\n  two\n"
      "<<else>>\n  none\n"
      "<<endif>>\n"
      "after\n";
  const auto program = fixtures::story_program(script);
  const struct {
    dialogue::StoryVariables variables;
    std::string shown;
  } cases[] = {
      {{}, "none / after"},
      {{{"Ending", 1}, {"MusicBuddies", 1}}, "one / after"},
      {{{"Ending", 2}, {"MusicBuddies", 1}}, "two with music / after"},
      {{{"Ending", 2}}, "two / after"},
  };
  for (const auto& c : cases) {
    YarnDialogue d("S", program, {}, c.variables);
    EXPECT_EQ(transcript(d), c.shown) << c.shown;
  }
}

TEST(StoryProgram, BlocksNestAndMixWithOptions) {
  const auto program = fixtures::story_program(
      "title: S\n---\n"
      "<<if $AsyaFlirting >= 1>>\n"
      "  <<if $MusicBuddies == 1>>\n    music\n  <<else>>\n    quiet\n  <<endif>>\n"
      "  -> stay\n"
      "    <<set $Ending = 1>>\n"
      "    <<if $Ending == 1>>\n      staying\n    <<endif>>\n"
      "  -> leave\n"
      "    <<set $Ending = 2>>\n"
      "<<elseif $AsyaFlirting == 0>>\n  alone\n"
      "<<else>>\n  never\n"
      "<<endif>>\n"
      "<<if $ControlerTrust == 2>>\n  trusted\n<<endif>>\n"
      "end\n");
  const struct {
    dialogue::StoryVariables variables;
    std::vector<std::size_t> answers;
    std::string shown;
    int ending;
  } cases[] = {
      // The inner block's <<else>> leaves the outer branches as they are.
      {{{"AsyaFlirting", 1}}, {0}, "quiet / [stay|leave] / staying / end", 1},
      {{{"AsyaFlirting", 2}, {"MusicBuddies", 1}}, {1}, "music / [stay|leave] / end", 2},
      {{{"ControlerTrust", 2}}, {}, "alone / trusted / end", 0},
  };
  for (const auto& c : cases) {
    YarnDialogue d("S", program, {}, c.variables);
    EXPECT_EQ(transcript(d, c.answers), c.shown);
    EXPECT_EQ(d.variables.at("Ending"), c.ending) << c.shown;
  }
}

TEST(StoryProgram, ABlockWhoseConditionsAllFailRunsNothing) {
  YarnDialogue d("S", fixtures::story_program("title: S\n---\n<<if $Ending == 1>>\n a\n<<elseif $Ending == 2>>\n b\n<<endif>>\nafter\n"));
  EXPECT_EQ(transcript(d), "after");
}

TEST(StoryProgram, SetChangesTheDialoguesVariablesAndDeclareDoesNot) {
  const auto program = fixtures::story_program(
      "title: S\n---\n<<declare $MusicBuddies = 1>>\n<<set $AsyaFlirting=3>>\n<<set   $Ending   =   02>>\n"
      "<<if $Ending == 2 && $MusicBuddies == 0>>\n  set\n<<endif>>\n");
  const dialogue::StoryVariables given{{"Ending", 1}};
  YarnDialogue d("S", program, {}, given);
  EXPECT_EQ(transcript(d), "set");
  EXPECT_EQ(d.variables,
            (dialogue::StoryVariables{{"AsyaFlirting", 3},
                                      {"Belief", 0},
                                      {"ControlerTrust", 0},
                                      {"Ending", 2},
                                      {"MakoHeard", 0},
                                      {"MusicBuddies", 0},
                                      {"Plaque", 0}}));
  EXPECT_EQ(given.at("Ending"), 1);  // the dialogue works on its own copy
}

TEST(StoryProgram, EveryFaultOfTheStoryGrammarRefusesTheLoad) {
  const std::string head = "title: S\n---\n";
  const struct {
    const char* name;
    std::string body;
    std::string message;
  } cases[] = {
      {"missing endif", "<<if $Ending == 1>>\n a\n", "Yarn: нет endif"},
      {"nested block missing its endif", "<<if $Ending == 1>>\n<<if $Ending == 2>>\n<<endif>>\n", "Yarn: нет endif"},
      {"endif outside the option body", "-> x\n  <<if $Ending == 1>>\n  a\n<<endif>>\n", "Yarn: нет endif"},
      {"single equals", "<<if $Ending = 1>>\n<<endif>>\n", "Yarn: неподдерживаемое условие $Ending = 1"},
      {"negative number", "<<if $Ending > -1>>\n<<endif>>\n", "Yarn: неподдерживаемое условие $Ending > -1"},
      {"unknown variable", "<<if $Mood == 1>>\n<<endif>>\n", "Yarn: неподдерживаемое условие $Mood == 1"},
      {"or", "<<if $Ending == 1 || $Ending == 2>>\n<<endif>>\n",
       "Yarn: неподдерживаемое условие $Ending == 1 || $Ending == 2"},
      {"malformed elseif", "<<if $Ending == 1>>\n<<elseif $Ending>>\n<<endif>>\n", "Yarn: неподдерживаемое условие $Ending"},
      {"empty condition", "<<if >>\n<<endif>>\n", "Yarn: неподдерживаемое условие "},
      {"if without its closing", "<<if $Ending == 1\n<<endif>>\n", "Yarn: неподдерживаемая команда <<if $Ending == 1"},
      {"value above the limit", "<<set $AsyaFlirting = 4>>\n", "Некорректные переменные сюжета."},
      {"declare of an unknown variable", "<<declare $Mood = 0>>\n", "Некорректные переменные сюжета."},
      {"huge value", "<<set $Ending = 99999999999999999999>>\n", "Некорректные переменные сюжета."},
      {"set of a negative value", "<<set $Ending = -1>>\n", "Yarn: неподдерживаемая команда <<set $Ending = -1>>"},
      {"set with to", "<<set $Ending to 1>>\n", "Yarn: неподдерживаемая команда <<set $Ending to 1>>"},
      {"set without the dollar", "<<set Ending = 1>>\n", "Yarn: неподдерживаемая команда <<set Ending = 1>>"},
      {"stray else", "<<else>>\n", "Yarn: неподдерживаемая команда <<else>>"},
      {"stray endif", "<<endif>>\n", "Yarn: неподдерживаемая команда <<endif>>"},
      {"stray elseif", "<<elseif $Ending == 1>>\n", "Yarn: неподдерживаемая команда <<elseif $Ending == 1>>"},
      {"a branch after else", "<<if $Ending == 1>>\n<<else>>\n<<elseif $Ending == 2>>\n<<endif>>\n",
       "Yarn: неподдерживаемая команда <<elseif $Ending == 2>>"},
      {"a fault inside a branch", "<<if $Ending == 1>>\n  <<wait>>\n<<endif>>\n", "Yarn: неподдерживаемая команда <<wait>>"},
  };
  for (const auto& c : cases) EXPECT_EQ(load_refusal<FinalYarnProgram>(head + c.body), c.message) << c.name;
  EXPECT_EQ(load_refusal<FinalYarnProgram>(head + "<<set $AsyaFlirting = 3>>\n"), "");
}

TEST(StoryProgram, CarriesItsMarker) {
  EXPECT_EQ(fixtures::story_program("title: S\n---\n")->id(), "final_v1");
  EXPECT_EQ(fixtures::plain_program("title: S\n---\n")->id(), "");
}

// ------------------------------------------------------------ files

namespace {

// Points the catalogue at a folder of the test's own for its lifetime.
class ScriptFolder {
 public:
  ScriptFolder() {
    previous_ = asset_paths::catalogue().PROJECT_ROOT;
    std::filesystem::create_directories(root_ / "dialogs");
    asset_paths::set_project_root(root_.path());
  }
  ~ScriptFolder() { asset_paths::set_project_root(previous_); }
  void write(const std::string& name, const std::string& text) { test_support::write_text(root_ / "dialogs" / name, text); }
  std::filesystem::path path(const std::string& name) const { return root_ / "dialogs" / name; }

 private:
  test_support::TempDir root_;
  std::filesystem::path previous_;
};


}  // namespace

TEST(YarnFiles, TheDefaultProgramJoinsItsTwoFilesInOrder) {
  ScriptFolder folder;
  folder.write("LightHouseV2.yarn", "title: Intro\n---\nfirst\n<<jump Later>>\n");
  folder.write("Day3.yarn", "\xEF\xBB\xBFtitle: Later\n---\nsecond\n");
  YarnProgram program;
  EXPECT_EQ(program.nodes.at("Intro"), 0u);
  EXPECT_EQ(program.nodes.at("Later"), 3u);  // say, jump, stop of the first file come first
  YarnDialogue d("Intro", std::make_shared<const YarnProgram>(program));
  EXPECT_EQ(transcript(d), "first / second");

  // The first file alone cannot reach into the second.
  EXPECT_EQ(refusal([&] { YarnProgram(folder.path("LightHouseV2.yarn")); }), "Yarn: неизвестный узел Later");
  // Titles are unique across the files of a program.
  folder.write("Day3.yarn", "title: Intro\n---\n");
  EXPECT_EQ(refusal([] { YarnProgram(); }), "Yarn: повторный узел Intro");
  // An empty second file is a file without nodes.
  folder.write("Day3.yarn", "");
  folder.write("LightHouseV2.yarn", "title: Intro\n---\n");
  EXPECT_EQ(YarnProgram().nodes.size(), 1u);
}

TEST(YarnFiles, AMissingOrUnreadableFileIsRefusedNamingIt) {
  ScriptFolder folder;
  folder.write("LightHouseV2.yarn", "title: Intro\n---\n");
  EXPECT_THAT(refusal([] { YarnProgram(); }), StartsWith("Yarn: не удалось прочитать файл: "));
  EXPECT_THAT(refusal([] { YarnProgram(); }), HasSubstr(folder.path("Day3.yarn").string()));
  EXPECT_THAT(refusal([] { FinalYarnProgram(); }), HasSubstr(folder.path("FinalFinal.yarn").string()));
  std::filesystem::create_directory(folder.path("Day3.yarn"));
  EXPECT_THAT(refusal([] { YarnProgram(); }), HasSubstr("directory"));
  folder.write("FinalFinal.yarn", "title: Intro\n---\n\xC3\x28\n");
  EXPECT_THAT(refusal([] { FinalYarnProgram(); }),
              testing::AllOf(StartsWith("Yarn: файл не в кодировке UTF-8: "), HasSubstr("FinalFinal.yarn")));
}

TEST(YarnFiles, AFaultNamesItsFileAndNodeForTheLog) {
  ScriptFolder folder;
  folder.write("FinalFinal.yarn", "title: Intro\n---\nfine\n===\ntitle: Broken\n---\n<<if $Ending == 1>>\n");
  try {
    FinalYarnProgram program;
    ADD_FAILURE() << "loaded";
  } catch (const dialogue::YarnError& e) {
    EXPECT_STREQ(e.what(), "Yarn: нет endif");
    EXPECT_EQ(e.where(), folder.path("FinalFinal.yarn").string() + ", node Broken");
  }
}
