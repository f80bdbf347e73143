/*
 * Checks how JSON text is parsed, how values are written back and how a document is loaded from
 * disk. Most tests walk a table of inputs and compare the error's message or constant with the
 * row, and ADD_FAILURE reports an input that should have been refused but was not. Messages are
 * compared as text, so a change of wording in the platform code has to be repeated here. The tests
 * share no state, and just the last one touches the disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/files.hpp"
#include "platform/json.hpp"
#include "support/process_runner.hpp"

namespace {

using platform::Json;
using testing::HasSubstr;
using testing::StartsWith;

// Gives arrays nested exactly this deep: nested(3) is "[[[]]]".
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonParse, BuildsTheDocumentInOrder) {
  // The key b stands before a on purpose: a parser that sorted its keys would fail the comparison.
  // The string holds an escaped quote and a bracket, which must not end it early.
  const Json parsed = platform::parse_json(R"({"b": 1, "a": [true, null, "x\"]", -2.5, {}]})", "doc");
  EXPECT_EQ(parsed.dump(), R"({"b":1,"a":[true,null,"x\"]",-2.5,{}]})");
}

TEST(JsonParse, WideDocumentParses) {
  std::string text = "[";
  // A hundred thousand siblings open as many brackets but never go deeper than two levels, so a
  // cap that counted openings instead of depth would refuse this.
  for (int i = 0; i < 100000; ++i) text += i ? ",{}" : "{}";
  text += "]";
  const Json parsed = platform::parse_json(text, "doc");
  ASSERT_TRUE(parsed.is_array());
  EXPECT_EQ(parsed.size(), 100000u);
}

TEST(JsonParse, FaultsNameTheSourceLineAndColumn) {
  using namespace std::string_literals;
  // Lines and columns count from 1. An early end is reported one past the last character, so "[1,
  // 2" with its five characters gives column 6, and a trailing comma is reported at the bracket
  // that follows it. Texts with a NUL need the s suffix, since a plain literal would be cut at the
  // NUL when turned into a string.
  const struct {
    std::string text;
    std::string place;
    std::string reason;
  } cases[] = {
      {"[1e400]", "line 1, column 2", "number out of range"},
      {"{\n  \"a\": -1e400\n}", "line 2, column 8", "number out of range"},
      // Columns count letters, not bytes.
      {"[\"é\", 1e400]", "line 1, column 7", "number out of range"},
      // A NUL must not end the document early and hide what follows.
      {"{\"a\": 1}\n\0garbage"s, "line 2, column 1", "NUL byte"},
      {"[\"a\0b\"]"s, "line 1, column 4", "NUL byte"},
      {"[\"\\\0\"]"s, "line 1, column 4", "NUL byte"},
      {"{\n  \"a\": 1,,\n}", "line 2, column 10", "syntax error while parsing object key - unexpected ','"},
      {"[1, 2", "line 1, column 6", "unexpected end of input"},
      {"{} x", "line 1, column 4", "expected end of input"},
      // What hand-written files get wrong most is said plainly.
      {"{\n  \"a\": 1,\n}", "line 3, column 1", "a trailing comma before '}' is not allowed in JSON"},
      {"[1, 2, ]", "line 1, column 8", "a trailing comma before ']' is not allowed in JSON"},
      {"{\"a\": 1 // the first\n}", "line 1, column 9", "comments are not allowed in JSON"},
      {"/* level */ {}", "line 1, column 1", "comments are not allowed in JSON"},
  };
  for (const auto& c : cases) {
    try {
      platform::parse_json(c.text, "doc");
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const platform::JsonError& e) {
      // The start of the message is fixed exactly, the reason just has to occur somewhere after
      // it.
      EXPECT_THAT(e.what(), StartsWith("Invalid JSON in doc at " + c.place + ": ")) << c.text;
      EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.text;
    }
  }
}

TEST(JsonParse, NestingIsCappedOutsideStringsOnly) {
  // All rows run with a cap of 3. In the row with the escaped backslash, a scanner that took the
  // quote after it as escaped would treat the brackets as text and miss the fourth level. The last
  // row opens seven brackets but is never more than three deep.
  const struct {
    std::string text;
    bool accepted;
  } cases[] = {
      {"[[[]]]", true},
      {"[[[[]]]]", false},
      {R"({"a": [{}]})", true},
      {R"({"a": [{"b": []}]})", false},
      // Brackets inside strings, escaped quotes included, are text.
      {R"([["[[[[", "\"[[{{"], {}])", true},
      // An escaped backslash ends before the quote, which closes the string.
      {R"(["\\", [[[]]]])", false},
      // Closing brackets free their level for the next sibling.
      {"[[[]],[[]],[[]]]", true},
  };
  for (const auto& c : cases) {
    if (c.accepted) {
      EXPECT_NO_THROW(platform::parse_json(c.text, "doc", 3)) << c.text;
      continue;
    }
    try {
      platform::parse_json(c.text, "doc", 3);
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const platform::JsonError& e) {
      // The whole message is compared: a document nested too deep is reported without a line or
      // column.
      EXPECT_STREQ(e.what(), "JSON nesting deeper than 3 levels in doc") << c.text;
    }
  }
  // Without a third argument the cap is MAX_JSON_DEPTH, which is itself still accepted.
  EXPECT_NO_THROW(platform::parse_json(nested(platform::MAX_JSON_DEPTH), "doc"));
  EXPECT_THROW(platform::parse_json(nested(platform::MAX_JSON_DEPTH + 1), "doc"), platform::JsonError);
}

TEST(JsonParse, TheMissingConstantsAreNamedWhereAValueBelongs) {
  // A constant is recognised by how it begins, so "[NaNa]" is still reported as NaN. For -Infinity
  // the expected column is that of the I, one past the minus sign.
  const struct {
    std::string text;
    std::string constant;  // empty: an ordinary syntax fault
    std::string place;
  } cases[] = {
      {"NaN", "NaN", "line 1, column 1"},
      {"[1,\n NaN]", "NaN", "line 2, column 2"},
      {R"({"a": Infinity})", "Infinity", "line 1, column 7"},
      {R"({"a": [-Infinity]})", "-Infinity", "line 1, column 9"},
      {"[NaNa]", "NaN", "line 1, column 2"},
      // Not constants, or not where a value goes.
      {"[-NaN]", "", ""},
      {"[Infinit]", "", ""},
      {"[nan]", "", ""},
      {R"({NaN: 1})", "", ""},
      {"[1 NaN]", "", ""},
  };
  for (const auto& c : cases) {
    try {
      platform::parse_json(c.text, "doc");
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const platform::JsonConstantError& e) {
      EXPECT_EQ(e.constant(), c.constant) << c.text;
      EXPECT_THAT(e.what(), StartsWith("Invalid JSON in doc at " + c.place + ": ")) << c.text;
    } catch (const platform::JsonError& e) {
      // A row that names a constant must not end up here, as its name would then be compared with
      // the empty string.
      EXPECT_EQ(c.constant, "") << c.text << ": " << e.what();
    }
  }
  // In quotes the same words are ordinary strings.
  EXPECT_EQ(platform::parse_json(R"(["NaN", "-Infinity"])", "doc"), Json::array({"NaN", "-Infinity"}));
}

TEST(JsonWrite, IndentsKeepsTextAndRefusesWhatJsonCannotHold) {
  // Built with the library's own parser, so a fault in parse_json cannot disturb the writing test.
  const Json value = Json::parse(R"({"b": [1, 2.5, {}], "a": "Луна \"ночью\"", "e": []})");
  EXPECT_EQ(platform::write_json(value, 2),
            "{\n  \"b\": [\n    1,\n    2.5,\n    {}\n  ],\n  \"a\": \"Луна \\\"ночью\\\"\",\n  \"e\": []\n}");
  EXPECT_EQ(platform::write_json(value, -1), R"({"b":[1,2.5,{}],"a":"Луна \"ночью\"","e":[]})");

  const double inf = std::numeric_limits<double>::infinity();
  // The library's own dump would turn these numbers into null and lose them silently. The rows put
  // one in an array, one two objects deep and one at the top, so the search has to cover the whole
  // value.
  const struct {
    Json value;
    std::string constant;
  } non_finite[] = {{Json::array({1, std::nan("")}), "NaN"}, {Json{{"x", {{"y", inf}}}}, "Infinity"}, {-inf, "-Infinity"}};
  for (const auto& c : non_finite) {
    try {
      platform::write_json(c.value, 2);
      ADD_FAILURE() << "written: " << c.constant;
    } catch (const platform::JsonConstantError& e) {
      EXPECT_EQ(e.constant(), c.constant);
    }
  }
  // The byte C3 begins a two-byte UTF-8 letter whose second byte is absent, so the string is not
  // valid text.
  EXPECT_THROW(platform::write_json(Json::array({"ok", "\xC3"}), 2), platform::JsonError);
}

TEST(JsonFile, ReadsWithinTheCapAndNamesTheFile) {
  test_support::TempDir dir;
  const auto path = dir / "doc.json";
  test_support::write_text(path, "[1e400]");
  try {
    platform::load_json_file(path);
    ADD_FAILURE() << "parsed";
  } catch (const platform::JsonError& e) {
    EXPECT_STREQ(e.what(), ("Invalid JSON in " + path.string() + " at line 1, column 2: number out of range").c_str());
  }
  test_support::write_text(path, "[1, 2]");
  // The text is six bytes long: a cap of 6 still lets it through, and 5 fails as a file error
  // before any parsing.
  EXPECT_EQ(platform::load_json_file(path, true, platform::MAX_JSON_DEPTH, 6), Json::parse("[1, 2]"));
  EXPECT_THROW(platform::load_json_file(path, true, platform::MAX_JSON_DEPTH, 5), platform::FileError);
}

}  // namespace
