#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/files.hpp"
#include "platform/json.hpp"
#include "support/process_runner.hpp"

namespace {

using platform::Json;
using testing::HasSubstr;
using testing::StartsWith;

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonParse, BuildsTheDocumentInOrder) {
  const Json parsed = platform::parse_json(R"({"b": 1, "a": [true, null, "x\"]", -2.5, {}]})", "doc");
  EXPECT_EQ(parsed.dump(), R"({"b":1,"a":[true,null,"x\"]",-2.5,{}]})");
}

TEST(JsonParse, WideDocumentParses) {
  std::string text = "[";
  for (int i = 0; i < 100000; ++i) text += i ? ",{}" : "{}";
  text += "]";
  const Json parsed = platform::parse_json(text, "doc");
  ASSERT_TRUE(parsed.is_array());
  EXPECT_EQ(parsed.size(), 100000u);
}

TEST(JsonParse, FaultsNameTheSourceLineAndColumn) {
  using namespace std::string_literals;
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
  };
  for (const auto& c : cases) {
    try {
      platform::parse_json(c.text, "doc");
      ADD_FAILURE() << "parsed: " << c.text;
    } catch (const platform::JsonError& e) {
      EXPECT_THAT(e.what(), StartsWith("Invalid JSON in doc at " + c.place + ": ")) << c.text;
      EXPECT_THAT(e.what(), HasSubstr(c.reason)) << c.text;
    }
  }
}

TEST(JsonParse, NestingIsCappedOutsideStringsOnly) {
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
      EXPECT_STREQ(e.what(), "JSON nesting deeper than 3 levels in doc") << c.text;
    }
  }
  EXPECT_NO_THROW(platform::parse_json(nested(platform::MAX_JSON_DEPTH), "doc"));
  EXPECT_THROW(platform::parse_json(nested(platform::MAX_JSON_DEPTH + 1), "doc"), platform::JsonError);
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
  EXPECT_EQ(platform::load_json_file(path, true, platform::MAX_JSON_DEPTH, 6), Json::parse("[1, 2]"));
  EXPECT_THROW(platform::load_json_file(path, true, platform::MAX_JSON_DEPTH, 5), platform::FileError);
}

}  // namespace
