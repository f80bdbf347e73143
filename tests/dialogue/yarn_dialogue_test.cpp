/*
 * Drives a dialogue through small scripts compiled in memory and checks its visible state: the
 * position, the visited nodes, the awaited choice and the scene boundaries. Calls to next() yield
 * lines and choices and follow jumps on the way; a shown choice has to be answered with choose()
 * before the dialogue moves on. The later tests save that state with to_data() at a chosen moment,
 * restore it and compare how both continue. The refusal tests also fix the order of the checks, by
 * giving data with several faults and expecting the message of the first.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogue/yarn_fixtures.hpp"
#include "progress/section_fields.hpp"

using dialogue::Op;
using dialogue::YarnDialogue;
using dialogue::YarnError;
using fixtures::refusal;
using fixtures::transcript;
using platform::Json;

namespace {

// Both options of Middle end at Boundary, but through different jumps: "stay" runs its line and
// falls through to the text after the choice, while "go on" jumps at once and skips that text.
const char* const SCENES =
    "title: Intro\n---\nhello\n<<jump Middle>>\n"
    "===\ntitle: Middle\n---\n"
    "-> stay\n  staying\n-> go on\n  <<jump Boundary>>\n"
    "after the choice\n<<jump Boundary>>\n"
    "===\ntitle: Boundary\n---\nnext scene\n";


}  // namespace

TEST(YarnDialogue, StartChecksVariablesThenNodeThenBoundaries) {
  const auto program = fixtures::plain_program(SCENES);
  EXPECT_EQ(refusal([&] { YarnDialogue("Nowhere", program); }), "Yarn: неизвестный узел Nowhere");
  // One unknown name is enough, even after a valid boundary.
  EXPECT_EQ(refusal([&] { YarnDialogue("Intro", program, {"Boundary", "Nowhere"}); }), "Yarn: неизвестная граница сцены");
  // All three arguments are wrong here and the variables are reported. The next call repairs only
  // the variables, and the node is then reported ahead of the boundary.
  EXPECT_EQ(refusal([&] { YarnDialogue("Nowhere", program, {"Nowhere"}, {{"Ending", 3}}); }),
            "Некорректные переменные сюжета.");
  EXPECT_EQ(refusal([&] { YarnDialogue("Nowhere", program, {"Nowhere"}); }), "Yarn: неизвестный узел Nowhere");
  const YarnDialogue d("Middle", program, {"Boundary"});
  // A dialogue starts at the node's index in the program's code, with that node already counted as
  // visited.
  EXPECT_EQ(d.pc, program->nodes.at("Middle"));
  EXPECT_EQ(d.visited, (std::vector<std::string>{"Middle"}));
  EXPECT_EQ(d.variables.size(), dialogue::VARIABLE_LIMITS.size());  // every story variable, at zero
}

TEST(YarnDialogue, AJumpToABoundaryEndsTheSceneThere) {
  const auto program = fixtures::plain_program(SCENES);
  // The two answers reach Boundary through different jump instructions, and both must stop.
  // Boundary stays out of the visited list because the jump to it is not taken.
  for (const std::size_t answer : {0, 1}) {
    YarnDialogue d("Intro", program, {"Boundary"});
    transcript(d, {answer});
    EXPECT_EQ(d.visited, (std::vector<std::string>{"Intro", "Middle"})) << answer;
    // The jump stays where it is: every later call ends again.
    const std::size_t at = d.pc;
    EXPECT_EQ(program->code[at].op, Op::Jump);
    EXPECT_EQ(d.next(), nullptr);
    EXPECT_EQ(d.pc, at);
  }
  YarnDialogue scene("Intro", program, {"Boundary"});
  EXPECT_EQ(transcript(scene, {0}), "hello / [stay|go on] / staying / after the choice");
  // Without the boundary the jump is followed.
  YarnDialogue whole("Intro", program);
  // With answer 1 the line "after the choice" is missing, since the option's own jump leaves the
  // node before it.
  EXPECT_EQ(transcript(whole, {1}), "hello / [stay|go on] / next scene");
  EXPECT_EQ(whole.visited, (std::vector<std::string>{"Intro", "Middle", "Boundary"}));
}

TEST(YarnDialogue, RunawayJumpsFailAfterAThousandStepsInOneCall) {
  // The node jumps to itself and shows nothing, so without a step limit this call would not
  // return.
  YarnDialogue loop("Loop", fixtures::plain_program("title: Loop\n---\n<<jump Loop>>\n"));
  EXPECT_EQ(refusal([&] { loop.next(); }), "Yarn: бесконечный переход между узлами.");

  // A chain of `jumps` nodes, each only jumping on, then one line: the line
  // is the step after the last jump.
  auto chain = [](int jumps) {
    // For example, chain(2) makes N0 jump to N1 and N1 to N2, which says "reached". Only the last
    // node yields an item, so a single next() has to run through the whole chain.
    std::string text;
    for (int i = 0; i < jumps; ++i) text += "title: N" + std::to_string(i) + "\n---\n<<jump N" + std::to_string(i + 1) + ">>\n===\n";
    text += "title: N" + std::to_string(jumps) + "\n---\nreached\n";
    return YarnDialogue("N0", fixtures::plain_program(text));
  };
  YarnDialogue just_enough = chain(999);  // 999 jumps and the line: 1000 steps
  ASSERT_NE(just_enough.next(), nullptr);
  EXPECT_EQ(just_enough.visited.size(), 1000u);
  // One more jump makes the thousandth step a jump as well, and the line would need step 1001.
  YarnDialogue too_long = chain(1000);
  EXPECT_EQ(refusal([&] { too_long.next(); }), "Yarn: бесконечный переход между узлами.");

  // A loop that shows a line each time is no runaway: every call has a result.
  YarnDialogue chatter("Loop", fixtures::plain_program("title: Loop\n---\nagain\n<<jump Loop>>\n"));
  // From the second call on, each call takes two steps, the jump and the line, so 1500 calls pass
  // 1000 steps in total. This holds only if the count restarts with each call.
  for (int i = 0; i < 1500; ++i) ASSERT_NE(chatter.next(), nullptr);
}

TEST(YarnDialogue, AnswersOnlyTheAwaitedChoiceWithOneOfItsOptions) {
  YarnDialogue d("Middle", fixtures::plain_program(SCENES), {"Boundary"});
  // Middle opens with the choice, but it cannot be answered until next() has shown it.
  EXPECT_EQ(refusal([&] { d.choose(0); }), "Yarn: сейчас нет выбора.");
  const auto* choice = d.next();
  ASSERT_EQ(choice->op, Op::Choice);
  EXPECT_EQ(d.waiting, d.pc);
  EXPECT_EQ(d.next(), choice);  // asking again shows the same choice
  // The choice has two options, 0 and 1, so 2 is the first index past the end. A refused answer
  // leaves the choice pending, and a valid one can still follow.
  EXPECT_EQ(refusal([&] { d.choose(2); }), "Yarn: неверный вариант.");
  EXPECT_TRUE(d.waiting);
  d.choose(1);
  EXPECT_FALSE(d.waiting);
  EXPECT_EQ(refusal([&] { d.choose(0); }), "Yarn: сейчас нет выбора.");
  // Option 1 holds only the jump to Boundary, so the scene ends without another item.
  EXPECT_EQ(d.next(), nullptr);
}

TEST(YarnDialogue, SavedWhileAChoiceWaitsItRestoresWaitingAtTheSameChoice) {
  const auto program = fixtures::plain_program(SCENES);
  YarnDialogue d("Intro", program, {"Boundary"});
  ASSERT_EQ(d.next()->text, "hello");
  // This call follows the jump out of Intro before it stops, which is why the saved list of
  // visited nodes already contains Middle.
  const auto* choice = d.next();
  ASSERT_EQ(choice->op, Op::Choice);

  const Json saved = d.to_data();
  // The whole object is compared, so a plain program's save must hold no "program" or "variables"
  // key. "waiting" repeats the value of "pc" while a choice is open.
  EXPECT_EQ(saved, Json::parse(R"({"pc": )" + std::to_string(d.pc) + R"(, "visited": ["Intro", "Middle"], "waiting": )" +
                               std::to_string(d.pc) + R"(, "stop_before": ["Boundary"]})"));

  // Going through text and back checks that the state survives as a saved document, not just as a
  // value in memory.
  YarnDialogue restored = YarnDialogue::restore(Json::parse(saved.dump()), program);
  EXPECT_EQ(restored.pc, d.pc);
  EXPECT_EQ(restored.waiting, d.pc);
  EXPECT_EQ(restored.visited, d.visited);
  EXPECT_EQ(restored.stop_before, d.stop_before);
  EXPECT_EQ(restored.to_data(), saved);
  // Both dialogues are answered and played on, so the restored one must continue exactly like the
  // one that was never saved.
  restored.choose(0);
  d.choose(0);
  EXPECT_EQ(transcript(restored), "staying / after the choice");
  EXPECT_EQ(transcript(d), "staying / after the choice");
}

TEST(YarnDialogue, AStoryDialogueSavesItsProgramAndVariables) {
  // The set runs before "said" and the condition after it, so a save taken between them must carry
  // the changed value.
  const auto story = fixtures::story_program(
      "title: Intro\n---\n<<set $Ending = 2>>\nsaid\n<<if $Ending == 2>>\n  leaving\n<<endif>>\n");
  YarnDialogue d("Intro", story, {}, {{"MusicBuddies", 1}});
  ASSERT_EQ(d.next()->text, "said");
  const Json saved = d.to_data();
  EXPECT_EQ(saved.at("program"), "final_v1");
  EXPECT_EQ(saved.at("variables"), Json::parse(R"({"AsyaFlirting": 0, "Belief": 0, "ControlerTrust": 0, "Ending": 2,
                                                    "MakoHeard": 0, "MusicBuddies": 1, "Plaque": 0})"));
  // An empty boundary list is left out of the save, whereas "waiting" is written as null when no
  // choice is open.
  EXPECT_FALSE(saved.contains("stop_before"));
  EXPECT_TRUE(saved.at("waiting").is_null());

  // The plain program may be null here, because the save names the story program, passed as the
  // third argument.
  YarnDialogue restored = YarnDialogue::restore(saved, nullptr, story);
  EXPECT_TRUE(restored.is_story());
  EXPECT_EQ(restored.variables, d.variables);
  // The position lies past the set, so it does not run again: "leaving" appears only because
  // Ending came back as 2.
  EXPECT_EQ(transcript(restored), "leaving");
}

TEST(YarnDialogue, RestoreRefusesEveryFaultInOrder) {
  const auto plain = fixtures::plain_program(SCENES);
  const auto story = fixtures::story_program(SCENES);
  YarnDialogue d("Intro", plain, {"Boundary"});
  d.next();
  d.next();  // waits at the choice
  const Json good = d.to_data();
  const std::size_t choice = d.pc;
  const std::size_t say = plain->nodes.at("Intro");
  // Copies the valid save and changes one key, so each case differs from good data only by its
  // stated fault. A discarded value removes the key instead of setting it.
  auto with = [&](const char* key, Json value) {
    Json out = good;
    if (value.is_discarded())
      out.erase(key);
    else
      out[key] = std::move(value);
    return out;
  };
  // Null cannot serve as the removal mark, because a key set to null is a case of its own, as in
  // "a null program".
  const Json removed = Json(Json::value_t::discarded);
  // Takes the data by value, so calls can be nested to add a further fault without touching the
  // valid save.
  auto both = [](Json data, const char* key, Json value) {
    data[key] = std::move(value);
    return data;
  };

  // The rows follow the order of checks: program, variables, pc, visited, waiting, boundaries.
  // Rows with two faults expect the message of the earlier check. Variables are checked even when
  // the save names no program, as in "variables with a boolean". The size of the code is the first
  // invalid pc.
  const struct {
    const char* name;
    Json data;
    std::string message;
  } cases[] = {
      {"an array", Json::array(), "Некорректное состояние Yarn."},
      {"null", Json(nullptr), "Некорректное состояние Yarn."},
      {"another program", with("program", "final_v2"), "Неизвестная версия сюжета."},
      {"a null program", with("program", nullptr), "Неизвестная версия сюжета."},
      // The program is checked before anything else; the variables before the position.
      {"another program and a bad pc", both(with("program", 2), "pc", "x"), "Неизвестная версия сюжета."},
      {"variables out of range", both(with("program", "final_v1"), "variables", Json{{"Ending", 3}}),
       "Некорректные переменные сюжета."},
      {"variables not an object", both(both(with("program", "final_v1"), "variables", Json::array()), "pc", "x"),
       "Некорректные переменные сюжета."},
      {"variables with a boolean", with("variables", Json{{"Ending", true}}), "Некорректные переменные сюжета."},
      {"no pc", with("pc", removed), "Некорректное состояние Yarn."},
      {"pc as text", with("pc", "3"), "Некорректное состояние Yarn."},
      {"pc as a float", with("pc", 3.0), "Некорректное состояние Yarn."},
      {"pc as a boolean", with("pc", true), "Некорректное состояние Yarn."},
      {"pc negative", with("pc", -1), "Некорректное состояние Yarn."},
      {"pc past the code", with("pc", plain->code.size()), "Некорректное состояние Yarn."},
      {"pc and visited both bad", both(with("pc", -1), "visited", 5), "Некорректное состояние Yarn."},
      {"no visited", with("visited", removed), "Некорректные узлы Yarn."},
      {"visited as text", with("visited", "Intro"), "Некорректные узлы Yarn."},
      {"visited with an unknown node", with("visited", Json{"Intro", "Elsewhere"}), "Некорректные узлы Yarn."},
      {"visited with a number", with("visited", Json{"Intro", 1}), "Некорректные узлы Yarn."},
      {"waiting elsewhere than pc", with("waiting", choice + 1), "Некорректный выбор Yarn."},
      {"waiting at a choice that pc is not at", both(with("pc", say), "waiting", choice), "Некорректный выбор Yarn."},
      {"waiting as a boolean", with("waiting", true), "Некорректный выбор Yarn."},
      {"waiting as text", with("waiting", std::to_string(choice)), "Некорректный выбор Yarn."},
      {"waiting at a spoken line", both(with("pc", say), "waiting", say), "Некорректный выбор Yarn."},
      {"waiting and boundaries both bad", both(with("waiting", true), "stop_before", "Boundary"), "Некорректный выбор Yarn."},
      {"boundaries as text", with("stop_before", "Boundary"), "Некорректные границы сцены Yarn."},
      {"an unknown boundary", with("stop_before", Json{"Nowhere"}), "Некорректные границы сцены Yarn."},
      {"a boundary as a number", with("stop_before", Json{1}), "Некорректные границы сцены Yarn."},
  };
  for (const auto& c : cases) {
    try {
      // Both programs are passed, so the rows that name "final_v1" get past the program check and
      // fail on their variables.
      YarnDialogue::restore(c.data, plain, story);
      ADD_FAILURE() << "restored: " << c.name;
    } catch (const progress::SectionError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.name;
    }
  }

  // Absent boundaries and waiting are none; a bare position is enough.
  const YarnDialogue bare = YarnDialogue::restore(Json{{"pc", say}, {"visited", Json::array()}}, plain);
  EXPECT_EQ(bare.pc, say);
  EXPECT_FALSE(bare.waiting);
  EXPECT_TRUE(bare.stop_before.empty());
}

TEST(YarnDialogue, RestoreNeedsTheIntroNodeOfItsProgram) {
  const auto without_intro = fixtures::plain_program("title: Other\n---\nline\n");
  try {
    // Position 0 and the visited node both exist in this program, so the absent Intro node is the
    // only reason to refuse. The message is worded like the constructor's, but arrives as a
    // SectionError.
    YarnDialogue::restore(Json{{"pc", 0}, {"visited", {"Other"}}, {"waiting", nullptr}}, without_intro);
    ADD_FAILURE() << "restored";
  } catch (const progress::SectionError& e) {
    EXPECT_STREQ(e.what(), "Yarn: неизвестный узел Intro");
  }
}
