// Radio zones on a map: read, checked and kept out of the canonical form of
// maps that have none.

#include "levels/radio_zones.hpp"

#include <gtest/gtest.h>

#include <string>

#include "levels/level_format.hpp"
#include "support/level_fixtures.hpp"

using fixtures::Json;

namespace {

// The given changes replace whole top-level keys or add new ones, but can't remove one, so the
// case without a node erases it by hand. The days stand as 4, 2 on purpose: a reader that forgot
// to sort them would show.
Json radio_zone(Json changes = Json::object()) {
  Json z{{"id", "ridge"}, {"position", {40.0, 30.0}}, {"radius", 8.0}, {"node", "Radio_D4_Ridge"}, {"days", {4, 2}}};
  for (auto it = changes.begin(); it != changes.end(); ++it) z[it.key()] = it.value();
  return z;
}

// Puts the given value in the otherwise valid fixture map and returns the refusal's text, or an
// empty string when the map loads. Only LevelValidationError is caught; an exception of an
// unrelated type escapes and fails the calling test.
std::string radio_refusal(const Json& radio) {
  Json doc = fixtures::level_document();
  doc["radio"] = radio;
  try {
    levels::level_from_dict(doc);
  } catch (const levels::LevelValidationError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(RadioZones, AreReadWithTheirDefaultsAndKeptInTheCanonicalForm) {
  Json doc = fixtures::level_document();
  // The first zone leaves out "when" and "leg" to show their defaults; the second sets both, with
  // spaces around the condition that the reader must trim.
  doc["radio"] = Json::array({radio_zone(), radio_zone({{"id", "home"}, {"when", " $Plaque == 1 "}, {"leg", "home"}})});
  const auto level = levels::level_from_dict(doc);
  const auto zones = levels::read_radio_zones(level.radio.json(), {100, 80});
  ASSERT_EQ(zones.size(), 2u);
  // Written as 4, 2 and read as 2, 4: the parsed days come out in ascending order.
  EXPECT_EQ(zones[0].days, (std::vector<int>{2, 4}));
  EXPECT_EQ(zones[0].leg, levels::RadioLeg::Any);
  EXPECT_EQ(zones[0].when, "");
  EXPECT_EQ(zones[1].leg, levels::RadioLeg::Home);
  EXPECT_EQ(zones[1].when, "$Plaque == 1");
  // The level keeps the section as written, so the days are still 4, 2 and the spaces around the
  // condition survive here, though the reader sorts and trims its own result.
  EXPECT_EQ(level.to_dict().at("radio"), doc["radio"]);
  // A map without zones writes none: its saves' fingerprints stay as they were.
  EXPECT_FALSE(fixtures::make_level().to_dict().contains("radio"));
}

TEST(RadioZones, EveryFaultIsRefusedWithItsPlace) {
  // A row spoils one thing in a valid zone, or the shape of the list itself, and gives the whole
  // expected message. Changing a message's wording or its path, such as radio[0].position[0],
  // therefore breaks its row.
  const struct {
    const char* name;
    Json radio;
    const char* message;
  } cases[] = {
      {"not a list", Json::object(), "radio must be a list"},
      {"not an object", Json::array({1}), "radio[0] must be an object"},
      {"unknown key", Json::array({radio_zone({{"sound", "beep"}})}), "Unknown radio[0] fields: sound"},
      {"no node", [] { Json z = radio_zone(); z.erase("node"); return Json::array({z}); }(),
       "Missing required key: radio[0].node"},
      {"blank id", Json::array({radio_zone({{"id", "\u00A0"}})}), "radio[0].id must be a non-empty string"},
      {"duplicate id", Json::array({radio_zone(), radio_zone()}), "Duplicate radio zone id: ridge"},
      {"outside the world", Json::array({radio_zone({{"position", {140.0, 30.0}}})}), "radio[0] is outside world bounds"},
      {"a text position", Json::array({radio_zone({{"position", {"1", 2}}})}), "radio[0].position[0] must be a finite number"},
      {"no radius", Json::array({radio_zone({{"radius", 0}})}), "radio[0].radius must be above 0 and at most 60.0"},
      {"too wide", Json::array({radio_zone({{"radius", 61}})}), "radio[0].radius must be above 0 and at most 60.0"},
      {"day five", Json::array({radio_zone({{"days", {5}}})}),
       "radio[0].days must be a non-empty list of days 1 to 4 without repeats"},
      {"no days", Json::array({radio_zone({{"days", Json::array()}})}),
       "radio[0].days must be a non-empty list of days 1 to 4 without repeats"},
      {"a day twice", Json::array({radio_zone({{"days", {2, 2}}})}),
       "radio[0].days must be a non-empty list of days 1 to 4 without repeats"},
      {"a day as a number with a fraction", Json::array({radio_zone({{"days", {2.5}}})}),
       "radio[0].days must be a non-empty list of days 1 to 4 without repeats"},
      {"condition not text", Json::array({radio_zone({{"when", 1}})}), "radio[0].when must be a string"},
      {"unknown leg", Json::array({radio_zone({{"leg", "back"}})}), "radio[0].leg must be out, home or any"},
  };
  for (const auto& c : cases) EXPECT_EQ(radio_refusal(c.radio), c.message) << c.name;
  // A null section is accepted just as a missing one is, and raises no "must be a list" refusal.
  EXPECT_EQ(radio_refusal(nullptr), "");
}
