/*
 * Drives a Magnetometer along simulated walks and checks what it samples, records, recognises,
 * saves and refuses to load. The fixture's walker holds the current position and a hand-set clock;
 * tests walk from the first and add to the second, so no test waits in real time. A recorded
 * crossing goes into the sample library, and later walking is compared against that library. The
 * loading tests skip the walking, hand JSON straight to from_data and read refusals back as
 * message text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instruments/magnetometer.hpp"
#include "progress/section_fields.hpp"
#include "support/magnetometer_walks.hpp"

using instruments::Magnetometer;
using instruments::MagnetometerSample;
using State = instruments::MagnetometerState;
using platform::Json;

namespace {

using fixtures::SOURCE_X;
using fixtures::SOURCE_Y;

// GoogleTest builds a new fixture for each test, so position and now never carry over from one
// test to the next. Protected inheritance still lets the test bodies use the walker's members
// directly, since TEST_F derives each body from this class.
class MagnetometerTest : public ::testing::Test, protected fixtures::MagnetometerWalker {
 protected:
  // Builds a valid saved library of version 2 with ids 1 to count and the first sample selected.
  // With count 0 the selection has to be null, because an id naming no stored sample is refused on
  // load.
  static Json library(int count) {
    Json samples = Json::array();
    for (int i = 1; i <= count; ++i) {
      std::vector<double> reference(20, 10.0);
      reference[10] = 50.0;
      samples.push_back({{"id", i}, {"name", "Образец " + std::to_string(i)}, {"reference", reference},
                         {"estimated_position", nullptr}});
    }
    return {{"version", 2}, {"selected_id", count ? Json(1) : Json(nullptr)}, {"samples", samples}};
  }
};

// Turns a load into text that a table can compare: the SectionError's message, or "accepted" if
// nothing was thrown. Other exception types pass through and fail the test, so a wrong kind of
// error can't be mistaken for a refusal.
std::string refusal(const Json& data) {
  try {
    Magnetometer::from_data(data, [] { return 0.0; });
  } catch (const progress::SectionError& error) {
    return error.what();
  }
  return "accepted";
}

}  // namespace

TEST_F(MagnetometerTest, SamplesEveryQuarterMetreOfTrueWalking) {
  auto m = make();
  m.sync({0.0, 0.0});
  m.update({0.0, 0.0}, {0.0, 0.0});
  EXPECT_EQ(m.sample_count(), 0);
  m.update({0.6, 0.0}, {0.6, 0.0});
  EXPECT_EQ(m.sample_count(), 2);  // at 0.25 and 0.5 m
  EXPECT_NEAR(m.remainder(), 0.1, 1e-12);
  // The 0.1 m carried over plus 0.15 m makes 0.25 m. Neither number has an exact binary form, so
  // the exact zero expected below means rounding may neither lose the third sample nor leave a
  // sliver behind.
  m.update({0.15, 0.0}, {0.75, 0.0});  // reaches the next quarter exactly
  EXPECT_EQ(m.sample_count(), 3);
  EXPECT_EQ(m.remainder(), 0.0);
  EXPECT_EQ(m.value(), Magnetometer::field().strength({0.75, 0.0}));
}

TEST_F(MagnetometerTest, RecordingStartsFromTheRecentPastAndEndsByItselfWhenFull) {
  auto m = make();
  m.sync({SOURCE_X, SOURCE_Y});
  m.toggle_recording({1.0, 2.0});
  EXPECT_EQ(m.state(), State::Recording);
  EXPECT_EQ(m.pending(), (std::vector<double>{m.value()}));  // nothing walked yet: the current value

  position = {SOURCE_X, SOURCE_Y};
  walk(m, {SOURCE_X, SOURCE_Y + 39.6});  // 158 more samples: 159 in all
  EXPECT_TRUE(m.recording());
  // 40 m makes 160 quarter steps, 161 values with the first, which is more than a saved profile
  // may hold. The recorder has to stop by itself before that, with no second toggle_recording, and
  // leave pending empty.
  walk(m, {SOURCE_X, SOURCE_Y + 40.0});
  EXPECT_FALSE(m.recording());
  EXPECT_TRUE(m.pending().empty());
}

TEST_F(MagnetometerTest, RecordedCrossingIsRecognisedOnAnotherPathTheOtherWay) {
  auto m = make();
  record_crossing(m, SOURCE_Y);
  ASSERT_EQ(m.samples().size(), 1u) << m.notice() << " / " << m.notice_hint();
  EXPECT_EQ(m.notice(), "Аномалия 1 сохранена");
  EXPECT_EQ(m.selected_id(), 1);
  EXPECT_EQ(m.reference_name(), "Аномалия 1");
  EXPECT_EQ(m.reference_position(), (Vec2{SOURCE_X - 2.0, SOURCE_Y}));
  EXPECT_EQ(m.state(), State::Collecting);

  // Back west, 0.4 m to the north of the first line.
  position = {SOURCE_X + 12.0, SOURCE_Y - 0.4};
  walk(m, {SOURCE_X - 3.0, SOURCE_Y - 0.4});
  ASSERT_EQ(m.state(), State::Recognized);
  EXPECT_EQ(m.result_name(), "Аномалия 1");
  ASSERT_TRUE(m.match());
  // left and right are both inclusive, hence the + 1: a match from 4 to 9 holds six values.
  EXPECT_EQ(m.match()->values.size(), static_cast<std::size_t>(m.match()->right - m.match()->left + 1));

  // The same bell is reported once: after the hold it stays decided.
  now += 5.0;
  walk(m, {SOURCE_X - 6.0, SOURCE_Y - 0.4});
  EXPECT_EQ(m.state(), State::Collecting);
  EXPECT_FALSE(m.match());

  // A broad source elsewhere is no match.
  position = {150.0, 48.0};
  walk(m, {180.0, 48.0});
  EXPECT_EQ(m.state(), State::NoMatch);
}

TEST_F(MagnetometerTest, ALookAlikeRecordingWaitsForTheDecision) {
  auto m = make();
  record_crossing(m, SOURCE_Y);
  record_crossing(m, SOURCE_Y);
  // The second recording is held back until the player answers; meanwhile N and V mean keep and
  // drop instead of record and next sample.
  ASSERT_TRUE(m.duplicate_pending());
  EXPECT_EQ(m.state(), State::Duplicate);
  EXPECT_EQ(m.notice(), "Запись похожа на: Аномалия 1");
  EXPECT_EQ(m.notice_hint(), "N — сохранить отдельно; V — не добавлять.");
  EXPECT_FALSE(m.comparing());
  m.toggle_comparing();  // B does nothing while the question is open
  EXPECT_EQ(m.state(), State::Duplicate);
  m.toggle_recording(position);  // N: keep it as a sample of its own
  EXPECT_FALSE(m.duplicate_pending());
  ASSERT_EQ(m.samples().size(), 2u);
  EXPECT_EQ(m.samples()[1].name, "Аномалия 2");
  EXPECT_EQ(m.selected_id(), 2);

  record_crossing(m, SOURCE_Y);
  ASSERT_TRUE(m.duplicate_pending());
  EXPECT_EQ(m.notice(), "Запись похожа на: Аномалия 1, Аномалия 2");
  m.cycle_reference();  // V: drop it
  EXPECT_FALSE(m.duplicate_pending());
  EXPECT_EQ(m.samples().size(), 2u);
  EXPECT_EQ(m.notice(), "Похожая запись не добавлена");
  // V would normally step from sample 2 round to sample 1. Staying on 2 shows that the key press
  // was spent on the answer alone.
  EXPECT_EQ(m.selected_id(), 2);
  EXPECT_TRUE(m.comparing());
}

TEST_F(MagnetometerTest, FailedRecordingsLeaveTheLibraryAlone) {
  auto m = make();
  record_crossing(m, SOURCE_Y);
  ASSERT_EQ(m.samples().size(), 1u);
  // auto makes a copy here, not a reference, so the comparison at the end sees any change made by
  // the three failed recordings in between.
  const auto library = m.samples();

  // The bell passed wholly before the key press.
  position = {SOURCE_X - 6.0, SOURCE_Y};
  walk(m, {SOURCE_X + 4.0, SOURCE_Y});
  m.toggle_recording(position);
  walk(m, {SOURCE_X + 8.0, SOURCE_Y});
  m.toggle_recording(position);
  EXPECT_EQ(m.notice(), "Нет полного подъёма и спада");
  EXPECT_EQ(m.notice_hint(),
            "N — повторить; начните до пика и завершите после снижения поля. Прежний образец не изменён.");

  // Too short (nothing walked before it since the sync), then too flat.
  m.sync(position);
  m.toggle_recording(position);
  // 3.5 m gives 14 samples, 15 with the value taken at the key press: one below the 16 that a
  // saved profile can load with.
  walk(m, {SOURCE_X + 11.5, SOURCE_Y});
  m.toggle_recording(position);
  EXPECT_EQ(m.notice(), "Запись слишком короткая");
  walk(m, {SOURCE_X + 20.0, SOURCE_Y});
  m.toggle_recording(position);
  walk(m, {SOURCE_X + 30.0, SOURCE_Y});
  m.toggle_recording(position);
  EXPECT_EQ(m.notice(), "В записи мало изменений поля");

  EXPECT_EQ(m.samples(), library);
  EXPECT_EQ(m.selected_id(), 1);
  EXPECT_EQ(m.state(), State::Collecting);
  EXPECT_TRUE(m.notice_shown());
  now += 7.5;
  EXPECT_FALSE(m.notice_shown());
}

TEST_F(MagnetometerTest, AFullLibraryRefusesTheThirteenthRecording) {
  auto m = Magnetometer::from_data(library(12), [this] { return now; });
  m.sync({0.0, 0.0});
  m.toggle_recording({0.0, 0.0});
  EXPECT_FALSE(m.recording());
  EXPECT_EQ(m.notice(), "Память образцов заполнена");
  EXPECT_EQ(m.notice_hint(), "Достигнут лимит: 12. Записи не перезаписаны.");
}

TEST_F(MagnetometerTest, TwoEquallyLikeSamplesAreAmbiguous) {
  auto first = make();
  record_crossing(first, SOURCE_Y);
  ASSERT_EQ(first.samples().size(), 1u);
  Json data = first.to_data();
  // A copy, so that changing its id and name leaves the first sample as it was. The id must differ
  // because the loader refuses repeats; the profiles stay equal, so neither sample can fit better
  // than the other.
  Json twin = data["samples"][0];
  twin["id"] = 2;
  twin["name"] = "Близнец";
  data["samples"].push_back(twin);
  auto m = Magnetometer::from_data(data, [this] { return now; });
  position = {SOURCE_X + 12.0, SOURCE_Y};
  m.sync(position);
  walk(m, {SOURCE_X - 6.0, SOURCE_Y});
  EXPECT_EQ(m.state(), State::Ambiguous);
  EXPECT_EQ(m.result_name(), "");
  EXPECT_EQ(m.selected_id(), 1);
}

TEST_F(MagnetometerTest, VStepsThroughTheSamples) {
  auto m = Magnetometer::from_data(library(3), [this] { return now; });
  m.sync({0.0, 0.0});
  // Starts from sample 1, which library() selects, and wraps from the last sample back to the
  // first.
  for (int expected : {2, 3, 1}) {
    m.cycle_reference();
    EXPECT_EQ(m.selected_id(), expected);
    EXPECT_EQ(m.reference_name(), "Образец " + std::to_string(expected));
  }
}

TEST_F(MagnetometerTest, LibraryRoundTripsExactly) {
  auto m = make();
  record_crossing(m, SOURCE_Y);
  record_crossing(m, SOURCE_Y - 3.0);  // weak and wide: a sample of its own
  const Json saved = m.to_data();
  EXPECT_EQ(saved["version"], 2);
  // Goes through text rather than handing the Json object over, so the profile's doubles must
  // survive printing and parsing unchanged for the equality checks to hold.
  const auto restored = Magnetometer::from_data(Json::parse(saved.dump()), [this] { return now; });
  EXPECT_EQ(restored.samples(), m.samples());
  EXPECT_EQ(restored.selected_id(), m.selected_id());
  EXPECT_EQ(restored.to_data(), saved);
}

TEST_F(MagnetometerTest, EarliestSingleProfileBecomesSampleOne) {
  std::vector<double> reference(16, 20.0);
  // Version 1 keeps a single profile at the top level instead of a list. An empty name becomes the
  // default for id 1, and the integer position 3, 4 is read as doubles.
  const auto m = Magnetometer::from_data(
      {{"version", 1}, {"name", ""}, {"reference", reference}, {"estimated_position", {3, 4}}}, [] { return 0.0; });
  ASSERT_EQ(m.samples().size(), 1u);
  EXPECT_EQ(m.samples()[0].id, 1);
  EXPECT_EQ(m.samples()[0].name, "Аномалия 1");
  EXPECT_EQ(m.samples()[0].estimated_position, (Vec2{3.0, 4.0}));
  EXPECT_EQ(m.selected_id(), 1);
  // An empty version 1 profile loads as an empty library, while an empty profile inside a version
  // 2 list is refused.
  EXPECT_TRUE(Magnetometer::from_data({{"version", 1}, {"reference", Json::array()}}, [] { return 0.0; })
                  .samples()
                  .empty());
  EXPECT_TRUE(Magnetometer::from_data(nullptr, [] { return 0.0; }).samples().empty());
}

TEST_F(MagnetometerTest, SavedLibraryRefusals) {
  const Json good = library(2);
  auto with = [&](auto change) {
    Json data = good;
    change(data);
    return data;
  };
  std::vector<double> short_reference(15, 10.0);
  std::vector<double> long_reference(161, 10.0);
  struct Case {
    Json data;
    const char* message;
  };
  // Booleans are refused where a number is required, and 2.0 where the version must be an integer.
  // library(0) loads because its selection is null, but emptying samples by hand leaves
  // selected_id at 1 and is refused. The last case has two errors, a two-value profile and a
  // numeric name; the length message must win, which fixes the order of those checks.
  for (const Case& c : std::vector<Case>{
           {good, "accepted"},
           // Library items are written without a version; one saying 1 is read too.
           {with([](Json& d) { d["samples"][0]["version"] = 1; }), "accepted"},
           {with([](Json& d) { d["samples"][0]["version"] = 2; }), "Некорректный раздел магнитометра"},
           {Json::array(), "Некорректная библиотека магнитометра"},
           {with([](Json& d) { d["version"] = true; }), "Некорректная библиотека магнитометра"},
           {with([](Json& d) { d["version"] = 2.0; }), "Некорректная библиотека магнитометра"},
           {with([](Json& d) { d["version"] = 3; }), "Неизвестная версия библиотеки магнитометра"},
           {library(13), "Некорректное число магнитных образцов"},
           {with([](Json& d) { d["samples"] = Json::object(); }), "Некорректное число магнитных образцов"},
           {with([](Json& d) { d["samples"][1] = "x"; }), "Некорректный образец"},
           {with([](Json& d) { d["samples"][1]["id"] = 1; }), "Некорректный или повторяющийся ID образца"},
           {with([](Json& d) { d["samples"][0]["id"] = 0; }), "Некорректный или повторяющийся ID образца"},
           {with([](Json& d) { d["samples"][0]["id"] = true; }), "Некорректный или повторяющийся ID образца"},
           {with([&](Json& d) { d["samples"][0]["reference"] = long_reference; }), "Некорректный магнитный профиль"},
           {with([&](Json& d) { d["samples"][0]["reference"] = short_reference; }), "Магнитный профиль слишком короткий"},
           {with([](Json& d) { d["samples"][0]["reference"][3] = true; }), "Некорректные измерения магнитного поля"},
           {with([](Json& d) { d["samples"][0]["reference"][3] = 1000.5; }), "Некорректные измерения магнитного поля"},
           {with([](Json& d) { d["samples"][0]["reference"][3] = -0.1; }), "Некорректные измерения магнитного поля"},
           {with([](Json& d) { d["samples"][0]["name"] = 5; }), "Некорректное имя магнитного профиля"},
           {with([](Json& d) { d["samples"][0]["name"] = std::string(101, 'a'); }), "Некорректное имя магнитного профиля"},
           {with([](Json& d) { d["samples"][0]["estimated_position"] = {1.0}; }), "Некорректная оценка положения ориентира"},
           {with([](Json& d) { d["samples"][0]["estimated_position"] = {1.0, false}; }), "Некорректная оценка положения ориентира"},
           {with([](Json& d) { d["samples"][0]["reference"] = Json::array(); }), "Пустой магнитный образец"},
           {with([](Json& d) { d["samples"][0]["name"] = "  "; }), "Пустой магнитный образец"},
           {with([](Json& d) { d["selected_id"] = 5; }), "Некорректный выбранный образец"},
           {with([](Json& d) { d["selected_id"] = nullptr; }), "Некорректный выбранный образец"},
           {library(0), "accepted"},
           {with([](Json& d) { d["samples"] = Json::array(); }), "Выбранный образец отсутствует"},
           {Json{{"version", 1}, {"reference", short_reference}}, "Магнитный профиль слишком короткий"},
           {Json{{"version", 1}, {"reference", {1, 2}}, {"name", 7}}, "Магнитный профиль слишком короткий"},
       })
    EXPECT_EQ(refusal(c.data), c.message) << c.data.dump().substr(0, 120);
}
