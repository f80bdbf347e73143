/*
 * These tests put the player into small levels with the spawn at (50, 40) and check what nearness,
 * walking and the keys do to objects, navigation, instruments and the journal. Some set the
 * position directly and call update(0.0) so that the game notices the new place; others hold a key
 * and let real time steps walk the player at 3 m/s. For held keys an injected event followed by
 * update is enough, while commands given by a press go through handle_events. Every test calls
 * make first, because the game does not exist before that.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/level_game.hpp"
#include "support/level_fixtures.hpp"

using game::LevelGame;
using platform::Event;
using platform::Key;

namespace {

class InteractionTest : public ::testing::Test {
 protected:
  // The drivers are chosen before any game exists, and the 0 lets a value already in the
  // environment win.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void make(fixtures::Json objects) {
    game = std::make_unique<LevelGame>(fixtures::make_level(std::move(objects)));
    game->session().start_without_menu(*game);
  }
  // Only injects the event; the test itself decides whether update or handle_events comes next.
  void key(Key k, bool down) {
    Event e;
    e.type = down ? Event::Type::KeyDown : Event::Type::KeyUp;
    e.key = k;
    game->input().inject(e);
  }
  // Dereferences the lookup, so the object must still be in the world. The debris test calls find
  // itself, because a collected object gives null.
  levels::RuntimeObject& object(const std::string& id) { return *game->play().world().objects.find(id); }

  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(InteractionTest, NearestObjectBoundAndTieGoToTheLaterObject) {
  // Spawn (50, 40): two beacons 2.0 m away on either side, and one 3 m south.
  make(fixtures::Json::array({fixtures::object("beacon", "west", 48.0, 40.0),
                              fixtures::object("beacon", "east", 52.0, 40.0),
                              fixtures::object("beacon", "far", 50.0, 43.0)}));
  // West and east are both exactly 2.0 m away, and east wins because it comes later in the level's
  // list.
  EXPECT_EQ(game->play().find_nearby_object()->object_id, "east");
  game->play().player().position = {45.5, 40.0};  // west exactly 2.5 m away, the others farther
  // The bound is inclusive: 48 - 45.5 is 2.5, which a double holds exactly, so rounding plays no
  // part. A step of 0.0001 m further west makes it 2.5001 and nothing is found.
  EXPECT_EQ(game->play().find_nearby_object()->object_id, "west");
  game->play().player().position = {45.4999, 40.0};
  EXPECT_EQ(game->play().find_nearby_object(), nullptr);
}

TEST_F(InteractionTest, BeaconSwitchesOncePerPressOfE) {
  make(fixtures::Json::array({fixtures::object("beacon", "b", 52.0, 40.0, {{"state", "off"}})}));
  EXPECT_TRUE(game->play().try_interact());
  EXPECT_EQ(object("b").beacon_state, levels::BeaconState::On);
  // Held E: the latch keeps further presses from acting until E is released.
  key(Key::E, true);
  // The update with E down must keep the latch set; the later one, with E up, clears it. Of the
  // three attempts two act, so the beacon goes from off to on and back to off.
  game->update(0.016);
  EXPECT_FALSE(game->play().try_interact());
  EXPECT_EQ(object("b").beacon_state, levels::BeaconState::On);
  key(Key::E, false);
  game->update(0.016);
  EXPECT_TRUE(game->play().try_interact());
  EXPECT_EQ(object("b").beacon_state, levels::BeaconState::Off);
}

TEST_F(InteractionTest, DebrisIsCollectedOnceAndStopsBlocking) {
  make(fixtures::Json::array({fixtures::object("debris", "d", 53.0, 40.0, {{"size", 2.0}})}));
  // The centre is 3 m away, farther than the 2.5 m that bounds a beacon's reach, yet debris of
  // size 2 can be used from here.
  ASSERT_NE(game->play().find_nearby_object(), nullptr);
  EXPECT_TRUE(game->play().try_interact());
  EXPECT_EQ(game->play().world().collected_debris_count, 1);
  EXPECT_EQ(game->play().world().objects.find("d"), nullptr);
  // The debris was the level's only object, so an empty list shows that its obstacle went with it.
  EXPECT_TRUE(game->play().world().obstacles.empty());
  // Releasing E clears the latch, so the refusal that follows comes from the debris being gone and
  // not from the key.
  key(Key::E, false);
  game->update(0.016);
  EXPECT_FALSE(game->play().try_interact());
  EXPECT_EQ(game->play().world().collected_debris_count, 1);
}

TEST_F(InteractionTest, AutomaticDialogueStartsOnArrivalAndAgainOnlyAfterLeaving) {
  make(fixtures::Json::array(
      {fixtures::object("beacon", "talker", 56.0, 40.0, {{"dialogue_node", "Intro"}, {"dialogue_auto", true}})}));
  // The zero step moves nothing itself; it makes the game look at what is near the new position.
  // The beacon is at x = 56, so 54 is 2 m away and in range, while 50 is 6 m away and out of it.
  auto walk_to = [&](double x) {
    game->play().player().position = {x, 40.0};
    game->update(0.0);
  };
  walk_to(54.0);  // within 2.5 m: the dialogue becomes pending
  EXPECT_EQ(game->play().talk().pending_node(), "Intro");
  game->update(0.0);  // it opens
  EXPECT_TRUE(game->play().talk().shown());
  EXPECT_FALSE(game->play().talk().pending_node());
  // Closes the panel directly instead of talking to the end. The player is still beside the
  // beacon, so the next update shows whether standing there restarts the dialogue.
  game->play().bundle().dialog_panel->close();
  walk_to(54.0);  // still in range of the same object: no restart
  EXPECT_FALSE(game->play().talk().pending_node());
  walk_to(50.0);  // out of range
  walk_to(54.0);  // back: it starts again
  EXPECT_EQ(game->play().talk().pending_node(), "Intro");
}

TEST_F(InteractionTest, NavigationFixOnlyInsideTheFixRadius) {
  make(fixtures::Json::array());
  game->play().player().position = {53.5, 40.0};  // fix radius 3 around (50, 40)
  // At 53.5 the player is 3.5 m from the point, outside the radius of 3, and the refusal still
  // opens a message. At 52 the distance is 2 m and the fix is made.
  EXPECT_FALSE(game->play().try_navigation_fix());
  EXPECT_EQ(game->view().panels.message->text(), "Подойдите ближе к точке навигационной привязки.");
  game->view().panels.message->close();
  game->play().player().position = {52.0, 40.0};
  EXPECT_TRUE(game->play().try_navigation_fix());
  EXPECT_EQ(game->view().panels.message->title(), "Навигация");
  EXPECT_EQ(game->view().panels.message->text(), "Позиция уточнена, начат новый отрезок маршрута.");
}

TEST_F(InteractionTest, WalkingDriftsTheEstimateAndRAtTheBaseSetsItRight) {
  make(fixtures::Json::array());
  key(Key::D, true);
  for (int i = 0; i < 3; ++i) game->update(0.25);  // 2.25 m east, inside the fix radius
  key(Key::D, false);
  // This refers to the live navigation and so shows the state after R as well, while drifted below
  // is a copy kept from before the fix.
  const auto& nav = game->play().bundle().navigation;
  const Vec2 drifted = nav.estimated_position();
  EXPECT_NEAR(game->play().player().position.x, 52.25, 1e-9);
  // The sensor lengthens the walk by 2 % and turns it slightly south.
  EXPECT_NEAR(drifted.x, 50.0 + 2.25 * 1.02, 1e-3);
  EXPECT_GT(drifted.y, 40.0);
  // The slight turn does not change the length, so 2.25 × 1.02 = 2.295 holds to 1e-9. The x above
  // is allowed 1e-3, because a little of that length goes south.
  EXPECT_NEAR(nav.distance_since_fix, 2.25 * 1.02, 1e-9);
  EXPECT_EQ(game->play().bundle().route_history.point_count(), 4u);  // spawn and one sample per 0.75 m

  Event r;
  r.type = Event::Type::KeyDown;
  r.key = Key::R;
  game->input().inject(r);
  game->handle_events();
  EXPECT_EQ(game->view().panels.message->text(), "Позиция уточнена, начат новый отрезок маршрута.");
  // The fix sets the estimate to the base point, not to where the player really stands, which is
  // 2.25 m east of it.
  EXPECT_EQ(nav.estimated_position(), (Vec2{50.0, 40.0}));
  EXPECT_EQ(nav.distance_since_fix, 0.0);
  const auto segments = game->play().bundle().route_history.get_display_segments(nav.estimated_position());
  ASSERT_EQ(segments.size(), 2u);
  // The fix closes the old segment where the drifted estimate ended and begins a new one at the
  // base. The jump between them belongs to neither, so it does not count as a walked stretch.
  EXPECT_EQ(segments[0].back(), drifted);
  EXPECT_EQ(segments[1], (std::vector<Vec2>{{50.0, 40.0}}));

  // While the message is open nothing moves and nothing is measured.
  const double phase = game->play().bundle().sensor.distance_travelled();
  key(Key::D, true);
  game->update(0.25);
  EXPECT_EQ(game->play().bundle().sensor.distance_travelled(), phase);
  EXPECT_EQ(nav.estimated_position(), (Vec2{50.0, 40.0}));
}

TEST_F(InteractionTest, MagnetometerKeysRecordAtTheEstimate) {
  make(fixtures::Json::array());
  auto press = [&](Key k) {
    Event e;
    e.type = Event::Type::KeyDown;
    e.key = k;
    game->input().inject(e);
    game->handle_events();
  };
  const auto& magnetometer = game->play().bundle().magnetometer;
  // The instrument already shows the field at the spawn before the player has moved or a recording
  // has begun.
  EXPECT_EQ(magnetometer.value(), instruments::Magnetometer::field().strength({50.0, 40.0}));
  press(Key::N);
  EXPECT_TRUE(magnetometer.recording());
  key(Key::D, true);
  game->update(0.5);  // 1.5 m: six samples reach the recording
  key(Key::D, false);
  // Six samples come from the walk and one from the start of the recording, which makes seven.
  EXPECT_EQ(magnetometer.pending().size(), 7u);
  press(Key::V);  // ignored while recording
  EXPECT_TRUE(magnetometer.recording());
  press(Key::N);
  EXPECT_FALSE(magnetometer.recording());
  // The second N ends the recording, but 1.5 m is too short to be accepted, and the notice says
  // so.
  EXPECT_EQ(magnetometer.notice(), "Запись слишком короткая");
}

TEST_F(InteractionTest, FinalWalkDriftMovesTheEstimateEastAndIntoTheRoute) {
  make(fixtures::Json::array());
  game->play().drift_estimate_east(0.9);
  const auto& bundle = game->play().bundle();
  EXPECT_EQ(bundle.navigation.estimated_position(), (Vec2{50.9, 40.0}));
  // This drift is not walking, so the distance since the last fix stays at zero although the
  // estimate has moved 0.9 m. The route must still receive the new point.
  EXPECT_EQ(bundle.navigation.distance_since_fix, 0.0);
  EXPECT_EQ(bundle.route_history.segments().back().back(), (Vec2{50.9, 40.0}));
}

TEST_F(InteractionTest, OpenMessageHoldsThePlayerAndTakesTheCloseRequest) {
  make(fixtures::Json::array());
  game->command(game::Command::Journal);
  key(Key::D, true);
  // Half a second at 3 m/s would be 1.5 m, so an unchanged position shows that the open message
  // holds the walk back.
  game->update(0.5);
  EXPECT_EQ(game->play().player().position, (Vec2{50.0, 40.0}));
  // Closing the window while a message is open must not end the run under it.
  Event close_request;
  close_request.type = Event::Type::Quit;
  game->input().inject(close_request);
  game->handle_events();
  EXPECT_TRUE(game->running);
  EXPECT_TRUE(game->view().message_open());
  game->view().panels.message->close();
  // D was never released, so the same held key walks again once the message is closed: 50 + 1.5 =
  // 51.5.
  game->update(0.5);
  EXPECT_NEAR(game->play().player().position.x, 51.5, 1e-9);
}

TEST_F(InteractionTest, FinishedDialogueGrantsItsJournalEntryAndBeaconEffect) {
  make(fixtures::Json::array({fixtures::object(
      "beacon", "b", 58.0, 40.0,
      {{"dialogue_node", "Intro"}, {"dialogue_journal", {{"title", "Маяк"}}}, {"dialogue_effect", {{"beacon_state", "off"}}}})}));
  game->play().talk().finish_object_dialogue("b");
  // Finishing a second time must add nothing; the journal still has one entry below.
  game->play().talk().finish_object_dialogue("b");
  ASSERT_EQ(game->play().bundle().research_journal.entries().size(), 1u);
  const auto& entry = game->play().bundle().research_journal.entries()[0];
  // The level gives only a title here, so the id is built from the prefix and the object's id, and
  // the category and status are the defaults.
  EXPECT_EQ(entry.object_id, "dialogue:b");
  EXPECT_EQ(entry.category, "Диалог");
  EXPECT_EQ(entry.title, "Маяк");
  EXPECT_EQ(entry.status, "Завершён");
  EXPECT_EQ(object("b").beacon_state, levels::BeaconState::Off);
  EXPECT_TRUE(object("b").dialogue_completed);
}

TEST_F(InteractionTest, JournalEntryTakesWhatTheLevelGivesAndFallsBackForTheRest) {
  // Debris d gives a usable id, category, status and text but a number for its title, while beacon
  // b gives nothing except a null id. Those four fields are therefore seen both taken from the
  // level and replaced.
  make(fixtures::Json::array(
      {fixtures::object("debris", "d", 58.0, 40.0,
                        {{"dialogue_journal", {{"id", "dialogue:wreck"}, {"title", 7}, {"category", "Находки"},
                                               {"status", "Изучен"}, {"text", "Обломок зонда."}}},
                         {"dialogue_effect", {{"beacon_state", "off"}}}}),
       fixtures::object("beacon", "b", 30.0, 40.0, {{"dialogue_journal", {{"id", nullptr}}}})}));
  game->play().talk().finish_object_dialogue("d");
  game->play().talk().finish_object_dialogue("b");
  const auto& entries = game->play().bundle().research_journal.entries();
  ASSERT_EQ(entries.size(), 2u);
  // An id that already carries the prefix keeps it; a title that is not text gives way to the label.
  EXPECT_EQ(entries[0].object_id, "dialogue:wreck");
  EXPECT_EQ(entries[0].title, "Label d");
  EXPECT_EQ(entries[0].category, "Находки");
  EXPECT_EQ(entries[0].status, "Изучен");
  EXPECT_EQ(entries[0].text, "Обломок зонда.");
  // A journal holding only nulls still grants an entry, all of it fallbacks.
  EXPECT_EQ(entries[1].object_id, "dialogue:b");
  EXPECT_EQ(entries[1].title, "Label b");
  EXPECT_EQ(entries[1].category, "Диалог");
  EXPECT_EQ(entries[1].status, "Завершён");
  // The entry itself keeps an empty text; the sentence about a missing description appears only
  // when the journal is shown.
  EXPECT_EQ(entries[1].text, "");
  // The effect is for beacons: debris keeps its state.
  EXPECT_EQ(object("d").beacon_state, levels::BeaconState::On);
}

TEST_F(InteractionTest, JShowsTheJournalNumberedInTheOrderOfFindings) {
  make(fixtures::Json::array({fixtures::object("beacon", "b", 30.0, 40.0, {{"dialogue_journal", {{"title", "Маяк"}}}}),
                              fixtures::object("debris", "d", 70.0, 40.0, {{"dialogue_journal", {{"text", "Обломок."}}}})}));
  // The debris is finished first although the level lists it second, so number 1 in the text
  // proves that the order of findings counts.
  game->play().talk().finish_object_dialogue("d");
  game->play().talk().finish_object_dialogue("b");
  key(Key::J, true);
  game->handle_events();
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->title(), "Журнал исследований");
  // Entry 1 has no title and shows its label; entry 2 has no text and shows the stock sentence in
  // its place.
  EXPECT_EQ(game->view().panels.message->text(),
            "Материалы текущей вылазки.\nКоординатная привязка в этой версии не выполняется."
            "\n\n--------------------\n\n"
            "1. Label d\nРаздел: Диалог\nСтатус: Завершён\n\nОбломок."
            "\n\n--------------------\n\n"
            "2. Маяк\nРаздел: Диалог\nСтатус: Завершён\n\n"
            "Подробное описание отсутствует. Подойдите к участку и осмотрите его.");
}

TEST_F(InteractionTest, PromptAtBaseAndNearAnObject) {
  make(fixtures::Json::array({fixtures::object("beacon", "b", 56.0, 40.0)}));
  // At the spawn the beacon is 6 m away, so only the base offers an action. At x = 54 the beacon
  // is 2 m away and its prompt takes over.
  EXPECT_EQ(game->play().interaction_prompt(), "E — вернуться к команде");
  game->play().player().position = {54.0, 40.0};
  game->update(0.0);
  EXPECT_EQ(game->play().interaction_prompt(), "E — действие: Label b");
}
