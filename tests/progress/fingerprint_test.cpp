/*
 * Fixes the exact bytes behind a level's fingerprint. A level read from JSON is written back with
 * its defaults, joined with the magnetic source rows, turned into canonical text and hashed with
 * SHA-256. The golden text and digests below form a chain: a new default in the level format or
 * another way of writing numbers changes them together, and saves that hold the old digest stop
 * matching. The last test covers the exception, saves whose digest still included the respawn
 * point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "instruments/magnetic_field.hpp"
#include "levels/level_format.hpp"
#include "platform/digest.hpp"
#include "progress/fingerprint.hpp"

namespace {

using platform::Json;
using progress::MagneticSourceRow;

// A level small enough to write out by hand. Integers and floats are mixed
// on purpose: 20 and 20.0 are different canonical texts.
Json tiny_level_document() {
  // In a raw string the \" and \n of the name reach the JSON parser as escapes, so the name holds
  // a real quote and a line break that the canonical text has to escape again.
  return Json::parse(R"({
    "schema": "hollowmere.level", "version": 3, "id": "tiny", "name": "Tiny \"moon\"\n",
    "world": {"width": 40, "height": 30.0},
    "camera": {},
    "player": {"spawn": [20, 15],
               "navigation_fix": {"position": [20.0, 15.0], "radius": 3},
               "return_to_base": {"position": [20.0, 15.0], "radius": 4.0}},
    "bounds": {"playable": [5, 5, 35, 25]},
    "fall": {},
    "objects": [{"id": "b1", "label": "Маяк «Север»", "type": "beacon", "position": [12.5, 8]}]
  })");
}

// The second row puts 1e-06 and 1e16 into the golden text, so the digest also depends on the
// exponent form of numbers, not just the positional one.
const std::vector<MagneticSourceRow> TINY_SOURCES = {{1.0, 2.5, 3.0, 0.1}, {1e-06, 1e16, 200.0, 0.35}};

// Written by hand from the level above with every default the format adds
// (the playable rectangle becomes floating point), keys sorted.
const std::string TINY_CANONICAL =
    R"({"level":{"bounds":{"collision":"clamp_player_circle_inside_playable_bounds","playable":[5.0,5.0,35.0,25.0],)"
    R"("service_zone":null},"camera":{"focal_length":500.0,"follow_distance":12.0,"height":10.0,"horizon_y":130.0,)"
    R"("near_distance":1.0},"fall":{"alpha_min":32,"fade_seconds":0.35,"mask_dilation_m":0.12,)"
    R"("mode":"short_fade_and_respawn","rgb_max":48,"test_entire_movement_segment":true},"id":"tiny",)"
    R"("name":"Tiny \"moon\"\n","objects":[{"collision_offset":[0.0,0.0],"collision_radius":0.5,)"
    R"("dialogue_auto":false,"dialogue_effect":{},"dialogue_journal":{},"dialogue_node":null,"dialogue_once":false,)"
    R"("id":"b1","label":"Маяк «Север»","position":[12.5,8],"size":2.0,"state":"on","type":"beacon"}],)"
    R"("player":{"navigation_fix":{"position":[20.0,15.0],"radius":3},"return_to_base":{"position":[20.0,15.0],)"
    R"("radius":4.0},"spawn":[20,15]},"schema":"hollowmere.level","version":3,)"
    R"("world":{"ground_z":0.0,"height":30.0,"width":40}},"magnetic_sources":[[1.0,2.5,3.0,0.1],[1e-06,1e+16,200.0,0.35]]})";

// SHA-256 of the texts above, computed once outside the game.
const std::string TINY_FINGERPRINT = "7595f9b9a206c1e4d67de0502af50041d9224e041160997ca846693b1495d33a";
// The same with "respawn":[20,15] inside "player".
const std::string TINY_RESPAWN_FINGERPRINT = "86554fd1836a4fee3333f48d3659a790b496b5b641cfa09cd84301cc5a813a4d";
// The tiny level against the game's own fifteen sources.
const std::string TINY_GAME_SOURCES_FINGERPRINT = "ad03415b06cdfe62590f4517d4010b1541f21f81065df9f5c7235f8177f76312";

// The column order x, y, peak, width is part of the fingerprint, because a row is written as a
// plain array without names.
std::vector<MagneticSourceRow> game_sources() {
  std::vector<MagneticSourceRow> rows;
  for (const auto& s : instruments::MagneticField::SOURCES) rows.push_back({s.x, s.y, s.peak, s.width});
  return rows;
}

TEST(CanonicalJson, NumbersInShortestRoundTripForm) {
  // The type held by the Json value picks the form: integer 3 gives "3" and double 3.0 gives
  // "3.0". The lowest 64-bit integer is written as a subtraction because 9223372036854775808 alone
  // does not fit a signed 64-bit literal.
  const struct {
    Json value;
    std::string text;
  } cases[] = {
      {200.0, "200.0"},
      {0.35, "0.35"},
      {3, "3"},
      {3.0, "3.0"},
      {-7, "-7"},
      {Json(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
      {Json(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1234.5, "1234.5"},
      // Positional from 1e-4 up to below 1e16, exponent form outside.
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {1e-05, "1e-05"},
      {1e-06, "1e-06"},
      {1.5e-07, "1.5e-07"},
      {1e15, "1000000000000000.0"},
      {123456789012345.6, "123456789012345.6"},
      {1e16, "1e+16"},
      {1.5e300, "1.5e+300"},
      {-2.5e-100, "-2.5e-100"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(progress::canonical_json(c.value), c.text) << c.text;
}

TEST(CanonicalJson, TextKeysAndNesting) {
  // Keys by code point: upper case before lower, ASCII before Cyrillic, Б (U+0411) before а (U+0430).
  const Json object = Json::parse(R"({"b": 1, "a": {"z": [], "y": {}}, "Б": null, "B": true, "а": false})");
  EXPECT_EQ(progress::canonical_json(object), R"({"B":true,"a":{"y":{},"z":[]},"b":1,"Б":null,"а":false})");
  // Only the quote, the backslash and control characters are escaped; the
  // usual short forms where JSON has them.
  const std::string text = std::string("q\"b\\/é\n\r\t\b\f") + '\x01' + '\x1f' + '\x7f' + "€";
  EXPECT_EQ(progress::canonical_json(text), std::string("\"q\\\"b\\\\/é\\n\\r\\t\\b\\f\\u0001\\u001f") + '\x7f' + "€\"");
  EXPECT_EQ(progress::canonical_json(Json::array({1, "x", nullptr, Json::array({2.5})})), R"([1,"x",null,[2.5]])");
}

TEST(CanonicalJson, RefusesNonFiniteNumbersByName) {
  const struct {
    double value;
    const char* constant;
  } cases[] = {{std::nan(""), "NaN"},
               {std::numeric_limits<double>::infinity(), "Infinity"},
               {-std::numeric_limits<double>::infinity(), "-Infinity"}};
  for (const auto& c : cases) {
    try {
      // The number sits in an array inside an object, so the refusal has to come up through the
      // nesting. Without an exception the next line fails the test.
      progress::canonical_json(Json{{"deep", Json::array({1, c.value})}});
      ADD_FAILURE() << c.constant;
    } catch (const platform::JsonConstantError& e) {
      EXPECT_EQ(e.constant(), c.constant);
    }
  }
}

TEST(Fingerprint, GoldenDigestsOfATinyLevel) {
  const levels::Level level = levels::level_from_dict(tiny_level_document());
  // Puts together by hand the document that fingerprint() hashes. The checks below then split a
  // failure by stage: the text, the hash of that text, or the way fingerprint() joins the two.
  const Json document{{"level", level.to_dict()},
                      {"magnetic_sources", Json::array({Json::array({1.0, 2.5, 3.0, 0.1}),
                                                        Json::array({1e-06, 1e16, 200.0, 0.35})})}};
  EXPECT_EQ(progress::canonical_json(document), TINY_CANONICAL);
  EXPECT_EQ(platform::sha256_hex(TINY_CANONICAL), TINY_FINGERPRINT);
  EXPECT_EQ(progress::fingerprint(level, TINY_SOURCES), TINY_FINGERPRINT);
  EXPECT_EQ(progress::fingerprint(level, game_sources()), TINY_GAME_SOURCES_FINGERPRINT);
}

TEST(Fingerprint, AnyChangeOfLevelOrSourcesChangesIt) {
  const std::string original = progress::fingerprint(levels::level_from_dict(tiny_level_document()), TINY_SOURCES);
  // Edits the JSON before the level is read and keeps the sources fixed, so a different digest can
  // come from the level alone.
  auto with = [](auto change) {
    Json doc = tiny_level_document();
    change(doc);
    return progress::fingerprint(levels::level_from_dict(doc), TINY_SOURCES);
  };
  EXPECT_NE(with([](Json& d) { d["objects"][0]["position"] = {12.51, 8}; }), original);  // one centimetre
  EXPECT_NE(with([](Json& d) { d["objects"][0]["position"] = {12.5, 8.0}; }), original);  // 8 read as 8.0
  EXPECT_NE(with([](Json& d) { d["objects"][0]["state"] = "off"; }), original);
  EXPECT_NE(with([](Json& d) { d["name"] = "Tiny"; }), original);
  // An edit that does nothing must give the original digest, or the inequalities above would prove
  // nothing.
  EXPECT_EQ(with([](Json&) {}), original);

  const levels::Level level = levels::level_from_dict(tiny_level_document());
  for (std::size_t row = 0; row < TINY_SOURCES.size(); ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      // A fresh copy per step leaves exactly one of the eight numbers changed. Neighbouring
      // doubles have different shortest round-trip texts, so even one step upward must reach the
      // digest.
      auto sources = TINY_SOURCES;
      // The smallest change a number can have.
      sources[row][column] = std::nextafter(sources[row][column], 1e300);
      EXPECT_NE(progress::fingerprint(level, sources), original) << row << ", " << column;
    }
  }
  // The rows are hashed in the order given, so the same sources in another order count as a
  // change.
  auto reordered = TINY_SOURCES;
  std::swap(reordered[0], reordered[1]);
  EXPECT_NE(progress::fingerprint(level, reordered), original);
}

TEST(Fingerprint, LegacyRespawnSavesStillMatch) {
  Json doc = tiny_level_document();
  // Integers, as in the spawn point: 20.0 would give another text and so would not match the
  // stored respawn digest.
  doc["player"]["respawn"] = {20, 15};
  const levels::Level legacy = levels::level_from_dict(doc);
  const levels::Level plain = levels::level_from_dict(tiny_level_document());
  // The respawn value is not part of today's fingerprint...
  EXPECT_EQ(progress::fingerprint(legacy, TINY_SOURCES), TINY_FINGERPRINT);
  // ...but a save made when it was still matches, and only for that level.
  EXPECT_TRUE(progress::matches_level_fingerprint(TINY_RESPAWN_FINGERPRINT, legacy, TINY_SOURCES));
  EXPECT_TRUE(progress::matches_level_fingerprint(TINY_FINGERPRINT, legacy, TINY_SOURCES));
  // Without a respawn point the level has no older form to compare with, so the old digest is
  // refused.
  EXPECT_FALSE(progress::matches_level_fingerprint(TINY_RESPAWN_FINGERPRINT, plain, TINY_SOURCES));
  EXPECT_TRUE(progress::matches_level_fingerprint(TINY_FINGERPRINT, plain, TINY_SOURCES));

  // The older form is hashed with the level's present respawn point, so moving it from 15 to 16
  // refuses the old save.
  doc["player"]["respawn"] = {20, 16};
  EXPECT_FALSE(progress::matches_level_fingerprint(TINY_RESPAWN_FINGERPRINT, levels::level_from_dict(doc), TINY_SOURCES));
  // A saved value that is null, a number, one character short or wrapped in an array is answered
  // with false, not with an exception.
  for (const Json& saved : {Json(nullptr), Json(42), Json(TINY_FINGERPRINT.substr(1)), Json::array({TINY_FINGERPRINT})})
    EXPECT_FALSE(progress::matches_level_fingerprint(saved, legacy, TINY_SOURCES)) << saved.dump();
}

}  // namespace
