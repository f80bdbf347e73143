// Warnings never refuse a level; each names the object or key it is about.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "levels/level_warnings.hpp"
#include "levels/prepared_level.hpp"
#include "support/level_fixtures.hpp"

namespace level_warnings_test {

using levels::Json;
using testing::ElementsAre;
using testing::IsEmpty;

// Feeds the checker both the raw JSON and the level parsed from it, so every case document must
// also be one that level_from_dict accepts, misspelt keys included.
std::vector<std::string> warnings_of(const Json& document) {
  return levels::level_warnings(document, levels::level_from_dict(document));
}

// Each case compares the whole list, so wording, order and number of warnings all count, and an
// empty list demands silence. The base case brackets the radius: with home at (30, 30) and radius
// 5, the beacon at x = 33 is 3 away and is named, while the one at x = 35.5 is 5.5 away and is
// not.
TEST(LevelWarnings, DocumentSlipsAreNamed) {
  const struct {
    const char* what;
    Json document;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a clean level", fixtures::level_document(Json::array({fixtures::object("beacon", "b1", 30, 30)})), {}},
      {"a misspelt objects key",
       [] {
         Json d = fixtures::level_document();
         d["objets"] = Json::array({fixtures::object("beacon", "b1", 30, 30)});
         return d;
       }(),
       {"Unknown top-level key is ignored: objets"}},
      {"an editor's schema key",
       [] {
         // This key is also outside the level's own data, yet it must stay exempt from the
         // unknown-key warning.
         Json d = fixtures::level_document();
         d["$schema"] = "level.schema.json";
         return d;
       }(),
       {}},
      {"a dialogue on a rock",
       fixtures::level_document(Json::array({fixtures::object("rock_small", "r1", 30, 30, {{"dialogue_node", "Intro"}})})),
       {"r1.dialogue_node Intro never starts: only beacons and debris can be acted on"}},
      {"a journal entry without a dialogue",
       fixtures::level_document(Json::array({fixtures::object("debris", "d1", 30, 30, {{"dialogue_journal", {{"text", "Обломки"}}}})})),
       {"d1.dialogue_journal is never granted: the object has no dialogue_node"}},
      {"a beacon inside the base and one beside it",
       fixtures::level_document(Json::array({fixtures::object("base", "home", 30, 30, {{"collision_radius", 5.0}}),
                                             fixtures::object("beacon", "inside", 33, 30),
                                             fixtures::object("beacon", "beside", 35.5, 30)})),
       {"inside: the beacon stands inside the footprint of home"}},
      {"a beacon inside the station's shifted disk",
       fixtures::level_document(Json::array({fixtures::object("station", "lab", 30, 30),
                                             fixtures::object("beacon", "lamp", 30, 28.6)})),
       {"lamp: the beacon stands inside the footprint of lab"}},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch; the streamed label
  // tells which one failed.
  for (const auto& c : cases) EXPECT_EQ(warnings_of(c.document), c.warnings) << c.what;
}

TEST(LevelWarnings, DebrisOnAFissuresOpenGround) {
  const Json fissure = fixtures::object("fissure", "crack", 50, 40, {{"size", {40.0, 8.0}}});
  // The probe holds the fissure alone, so the ground is prepared before any debris exists.
  levels::LevelWorld probe = levels::build_level_world(fixtures::make_level(Json::array({fissure})));
  const auto prepared = levels::prepare_level(probe);
  // A point of open ground, found on the prepared field itself.
  std::optional<Vec2> open;
  // Samples a 38 by 6 window around the fissure's centre (50, 40), one unit short of each side of
  // a 40 by 8 box. Both loops test open, so the first hit ends the whole search.
  for (double x = 31; x < 69 && !open; x += 0.25)
    for (double y = 37; y < 43 && !open; y += 0.25)
      if (prepared->fissures->hit_disk({x, y}, 0.0)) open = Vec2{x, y};
  // Must be fatal, because open is dereferenced below.
  ASSERT_TRUE(open);

  // Builds a fresh world per position but reuses the field prepared from the probe, so the point
  // found there still applies.
  auto warnings_with_debris_at = [&](Vec2 at) {
    levels::LevelWorld world = levels::build_level_world(
        fixtures::make_level(Json::array({fissure, fixtures::object("debris", "wreck", at.x, at.y)})));
    return levels::placement_warnings(world, *prepared);
  };
  EXPECT_THAT(warnings_with_debris_at(*open), ElementsAre("wreck: the debris lies in a fissure's open ground"));
  // Control case: y = 60 is 20 units from the fissure's centre line.
  EXPECT_THAT(warnings_with_debris_at({50, 60}), IsEmpty());
}

}  // namespace level_warnings_test
