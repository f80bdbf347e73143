/*
 * Checks the two places where story variables meet outside data: validation of saved or typed
 * values, and evaluation of the conditions written in scripts. Validation runs over accepted
 * inputs, whose completed map is compared whole, and over refused ones, which must all give one
 * message. Conditions run against a small fixed map for their results, then against malformed text
 * for the refusal that quotes it. The tables carry a label or the expression itself, so a failing
 * row names itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogue/story_variables.hpp"

using dialogue::StoryVariables;
using dialogue::YarnError;
using platform::Json;

namespace {

// Reaching the final return means the values were accepted, which then fails the caller's
// comparison with the expected message. An exception of another type is not caught here and fails
// the test.
std::string refusal_of(const Json& values) {
  try {
    dialogue::validate_variables(values);
  } catch (const YarnError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(StoryVariables, SavedValuesAreCheckedAndCompletedWithZeros) {
  EXPECT_EQ(dialogue::validate_variables(Json::object()),
            (StoryVariables{{"AsyaFlirting", 0},
                            {"Belief", 0},
                            {"ControlerTrust", 0},
                            {"Ending", 0},
                            {"MakoHeard", 0},
                            {"MusicBuddies", 0},
                            {"Plaque", 0}}));
  // Ending 2 is accepted here and AsyaFlirting 3 is its upper limit, since 4 is refused below.
  // Given values are kept while the four missing names are filled with 0.
  EXPECT_EQ(dialogue::validate_variables(Json{{"AsyaFlirting", 3}, {"Ending", 2}, {"Belief", 2}}),
            (StoryVariables{{"AsyaFlirting", 3},
                            {"Belief", 2},
                            {"ControlerTrust", 0},
                            {"Ending", 2},
                            {"MakoHeard", 0},
                            {"MusicBuddies", 0},
                            {"Plaque", 0}}));

  // Types are strict: true and 1.0 are refused although both could convert to 1. The largest case,
  // 2^64 - 1, does not fit a signed 64-bit integer, so it must be refused rather than wrapped.
  const struct {
    const char* name;
    Json values;
  } refused[] = {
      {"boolean value", Json{{"Ending", true}}},
      {"float value", Json{{"Ending", 1.0}}},
      {"text value", Json{{"Ending", "1"}}},
      {"null value", Json{{"Ending", nullptr}}},
      {"above the limit", Json{{"AsyaFlirting", 4}}},
      {"negative", Json{{"MusicBuddies", -1}}},
      {"the plaque above its limit", Json{{"Plaque", 2}}},
      {"far above any integer", Json{{"Ending", 18446744073709551615ull}}},
      {"unknown name", Json{{"Ending", 0}, {"Mood", 0}}},
      {"not an object", Json::array({0, 1})},
      {"null", Json(nullptr)},
  };
  for (const auto& c : refused) EXPECT_EQ(refusal_of(c.values), "Некорректные переменные сюжета.") << c.name;
}

TEST(StoryVariables, TypedValuesAreCheckedAlike) {
  EXPECT_EQ(dialogue::validate_variables(StoryVariables{{"ControlerTrust", 2}}).at("ControlerTrust"), 2);
  // The last map shows that names are case-sensitive: "ending" is an unknown name even with the
  // harmless value 0.
  for (const StoryVariables& values :
       {StoryVariables{{"ControlerTrust", 3}}, StoryVariables{{"Ending", -1}}, StoryVariables{{"ending", 0}}})
    EXPECT_THROW(dialogue::validate_variables(values), YarnError);
}

TEST(StoryConditions, ComparisonsJoinedByAndHoldOnlyTogether) {
  // The map is left incomplete on purpose, so that the conditions on $Ending exercise a missing
  // variable. In the last case 2>=1, 1==1 and 0<1 all hold.
  const StoryVariables values{{"AsyaFlirting", 2}, {"MusicBuddies", 1}};
  const struct {
    const char* expression;
    bool holds;
  } cases[] = {
      {"$AsyaFlirting == 2", true},
      {"$AsyaFlirting==2", true},  // no blanks around the operator
      {"  $AsyaFlirting   !=   2  ", false},
      {"$AsyaFlirting < 2", false},
      {"$AsyaFlirting <= 2", true},
      {"$AsyaFlirting > 1", true},
      {"$AsyaFlirting >= 3", false},
      {"$Ending == 0", true},  // absent from the map: 0
      {"$AsyaFlirting == 02", true},
      {"$AsyaFlirting < 99999999999999999999999", true},  // no overflow into a small number
      {"$AsyaFlirting >= 1 && $MusicBuddies == 1", true},
      {"$AsyaFlirting >= 1 && $MusicBuddies == 0", false},
      {"$AsyaFlirting >= 3 && $MusicBuddies == 1", false},
      {"$AsyaFlirting>=1&&$MusicBuddies==1&&$Ending<1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(dialogue::condition(c.expression, values), c.holds) << c.expression;
}

TEST(StoryConditions, AnythingButTheNarrowGrammarIsRefused) {
  const char* refused[] = {
      "$Ending = 1",                         // a single "="
      "$Ending == -1",                       // negative numbers
      "$Mood == 1",                          // not a story variable
      "$Ending == 1 || $MusicBuddies == 1",  // only "&&" joins
      "$Ending == 1 and $MusicBuddies == 1",
      "$Ending == $MusicBuddies",  // two variables
      "($Ending == 1)",
      "Ending == 1",
      "$ Ending == 1",
      "$Ending == 1.5",
      "$Ending == 1 &&",
      "$Ending => 1",
      "$Ending == \xD9\xA1",  // an Arabic-Indic one is not a decimal digit here
      "",
      // A malformed part is refused even after a part that is false.
      "$Ending == 2 && $Mood == 1",
  };
  // ADD_FAILURE does not leave the loop, so one wrongly accepted expression does not hide the
  // others.
  for (const char* expression : refused) {
    try {
      dialogue::condition(expression, {});
      ADD_FAILURE() << "accepted: " << expression;
    } catch (const YarnError& e) {
      // The message quotes the whole expression, not just the bad part: for the last case it
      // includes the valid "$Ending == 2" too.
      EXPECT_EQ(std::string(e.what()), std::string("Yarn: неподдерживаемое условие ") + expression);
    }
  }
}
