/*
 * Drives a magnetometer through approach, recording, saving, matching and failure, and checks the
 * title and hint that panel_message gives for it. The fixture's walker holds the shared state:
 * position, moved by the walks, and now, the clock read by the instruments. Steps build on one
 * another, since a saved sample is what later crossings are compared with. Advancing now by hand
 * ends timed notices without waiting.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "support/magnetometer_walks.hpp"
#include "ui/magnetic_panel_message.hpp"

using instruments::Magnetometer;
using State = instruments::MagnetometerState;
using fixtures::SOURCE_X;
using fixtures::SOURCE_Y;
using ui::PanelMessage;

namespace {

class PanelMessageTest : public ::testing::Test, protected fixtures::MagnetometerWalker {};

}  // namespace

TEST(PanelMessage, SpanOfSamples) {
  EXPECT_EQ(ui::span_metres(0, 0.25), 0.0);
  EXPECT_EQ(ui::span_metres(1, 0.25), 0.0);
  // Samples are fence posts: 9 of them enclose 8 gaps, and 8 * 0.25 = 2.0 metres. With 0 or 1
  // sample there is no gap, so the span is zero rather than negative.
  EXPECT_EQ(ui::span_metres(9, 0.25), 2.0);
}

TEST_F(PanelMessageTest, EverySituationHasItsWording) {
  auto m = make();
  position = {SOURCE_X - 20.0, SOURCE_Y};
  m.sync(position);
  EXPECT_EQ(ui::panel_message(m), (PanelMessage{"Образцов пока нет", "N — записать аномалию при подходе к отклику."}));

  m.toggle_recording(position);
  walk(m, position + Vec2{2.0, 0.0});  // eight samples after the first
  EXPECT_EQ(ui::panel_message(m),
            (PanelMessage{"Записываю образец: 2.0 м", "Пройдите подъём и спад. N — завершить запись."}));
  m.toggle_recording(position);  // too short: the notice speaks for a while
  EXPECT_EQ(ui::panel_message(m).title, "Запись слишком короткая");
  now += 8.0;
  EXPECT_EQ(ui::panel_message(m).title, "Образцов пока нет");

  record_crossing(m, SOURCE_Y);
  EXPECT_EQ(ui::panel_message(m), (PanelMessage{"Аномалия 1 сохранена",
                                                "Сравнение автоматическое. V — посмотреть другие образцы."}));
  now += 6.0;
  EXPECT_EQ(ui::panel_message(m), (PanelMessage{"Автосравнение со всеми образцами: 1",
                                                "Пройдите через отклик. N — запись; V — просмотр образцов."}));

  // Crossing it again shows the candidate, then the recognition.
  std::map<State, PanelMessage> seen;
  position = {SOURCE_X + 12.0, SOURCE_Y};
  // emplace keeps the first message met in a state, and later steps in that state don't replace
  // it. A state the walk skipped would come out of seen[] as an empty message and fail the
  // comparison.
  walk(m, {SOURCE_X - 6.0, SOURCE_Y}, [&](const Magnetometer& now_m) { seen.emplace(now_m.state(), ui::panel_message(now_m)); });
  EXPECT_EQ(seen[State::Candidate], (PanelMessage{"Возможное совпадение", "Проверяю следующие измерения."}));
  EXPECT_EQ(seen[State::Recognized],
            (PanelMessage{"Похоже на Аномалия 1", "Сверьтесь со своей картой. Планшет не корректируется."}));

  // A broad source elsewhere: no match.
  now += 5.0;
  position = {150.0, 48.0};
  walk(m, {180.0, 48.0});
  ASSERT_EQ(m.state(), State::NoMatch);
  EXPECT_EQ(ui::panel_message(m),
            (PanelMessage{"Знакомый образец не найден", "N — запомнить новый участок; V — образцы."}));

  // The same crossing recorded again waits for the decision, whatever the clock says.
  record_crossing(m, SOURCE_Y);
  now += 60.0;
  EXPECT_EQ(ui::panel_message(m),
            (PanelMessage{"Запись похожа на: Аномалия 1", "N — сохранить отдельно; V — не добавлять."}));
}

TEST_F(PanelMessageTest, AmbiguityAndUnusableSamples) {
  auto first = make();
  record_crossing(first, SOURCE_Y);
  platform::Json data = first.to_data();
  platform::Json twin = data["samples"][0];
  // The twin differs from the first sample in its id alone, so both references fit the crossing
  // equally well and neither can be preferred.
  twin["id"] = 2;
  data["samples"].push_back(twin);
  auto m = Magnetometer::from_data(data, [this] { return now; });
  position = {SOURCE_X + 12.0, SOURCE_Y};
  m.sync(position);
  walk(m, {SOURCE_X - 6.0, SOURCE_Y});
  ASSERT_EQ(m.state(), State::Ambiguous);
  EXPECT_EQ(ui::panel_message(m),
            (PanelMessage{"Похожи несколько сохранённых образцов", "По этим измерениям место не определить."}));

  // Twenty equal readings have no rise and fall, so the stored sample loads but can't serve for
  // comparison.
  platform::Json flat = {{"version", 2},
                         {"selected_id", 1},
                         {"samples", {{{"id", 1}, {"name", "Ровно"}, {"reference", std::vector<double>(20, 30.0)}}}}};
  auto unusable = Magnetometer::from_data(flat, [this] { return now; });
  unusable.sync({0.0, 0.0});
  EXPECT_EQ(ui::panel_message(unusable), (PanelMessage{"Нужен образец одного полного колокола",
                                                       "N — записать подъём и спад. Старые записи сохранены."}));
}
