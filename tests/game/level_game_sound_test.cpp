// The game's events reach the effect player through the real event route:
// keys and clicks into the level game, the mixer's start counts read back
// (the dummy audio driver mixes without a device).

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "campaign/campaign.hpp"
#include "game/level_game.hpp"
#include "support/campaign_clicks.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"

using game::LevelGame;
using platform::Event;
using platform::Key;
using sound::SoundCue;

namespace {

// Feeds keys to a LevelGame on a hand-moved clock and reads back how often each cue started and
// which loops are running. The counts belong to the game: a new game starts them at zero, and
// within one game they only add up. Tests that use one game for several checks therefore compare
// with an earlier reading.
class SoundEventsTest : public ::testing::Test {
 protected:
  // A driver already set in the environment wins, because the last argument is 0. The audio driver
  // must be chosen before the first game opens its mixer.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Unlike a game with a save folder of its own, this one keeps its default store, so a test that
  // reaches a save replaces save_outing first. The ASSERT leaves only this helper when it fails,
  // not the test that called it.
  void make(fixtures::Json objects = fixtures::Json::array()) {
    game = std::make_unique<LevelGame>(fixtures::make_level(std::move(objects)));
    game->clock = [this] { return now; };
    game->session().start_without_menu(*game);
    ASSERT_NE(game->session().effects.player(), nullptr) << "the dummy driver plays";
  }
  // The player knows effects only by index, so the cue's enum value must match its place in the
  // player's list.
  std::uint32_t starts(SoundCue cue) const {
    return game->session().effects.player()->starts(static_cast<std::size_t>(cue));
  }
  bool looping(SoundCue cue) const { return game->session().effects.looping(cue); }
  // The clock and the simulation step move together at 60 frames a second: frames(60) is one
  // second of play and frames(20) a third of one. Input is not handled here, so events must be
  // sent before the frames that should show their effect.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      now += 1.0 / 60;
      game->update(1.0 / 60);
    }
  }
  // A tap of a key, handled, then a frame.
  void tap(Key k) {
    // Press and release are queued together and handled in one go, so the key is already up when
    // the frame runs and a tapped movement key does not walk.
    game->input().inject(fixtures::key_event(Event::Type::KeyDown, k));
    game->input().inject(fixtures::key_event(Event::Type::KeyUp, k));
    game->handle_events();
    frames(1);
  }
  // Sends one edge of the key and runs no frame. The key counts as held until a second call with
  // false, so each hold(k, true) needs its partner before a check on standing still.
  void hold(Key k, bool down) {
    game->input().inject(fixtures::key_event(down ? Event::Type::KeyDown : Event::Type::KeyUp, k));
    game->handle_events();
  }

  double now = 1000.0;
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(SoundEventsTest, EachKeyOfPlayIsHeardWithItsOwnEffect) {
  // Each row taps its keys in order and expects its cue exactly once. Where a row has two keys,
  // the first only brings the game into the state the second one leaves, as the first N starts the
  // recording that the second stops.
  const struct {
    const char* name;
    std::vector<Key> keys;
    Vec2 at;  // where the player stands; the fix is at the spawn (50, 40)
    SoundCue cue;
  } cases[] = {
      {"fix in reach", {Key::R}, {50, 40}, SoundCue::FixTaken},
      {"fix out of reach", {Key::R}, {60, 40}, SoundCue::FixRefused},
      {"scanner on", {Key::G}, {60, 40}, SoundCue::ScannerSweep},
      {"recording starts", {Key::N}, {60, 40}, SoundCue::RecordingStart},
      {"recording stops", {Key::N, Key::N}, {60, 40}, SoundCue::RecordingStop},
      {"comparison restarts", {Key::B}, {60, 40}, SoundCue::ComparisonRestart},
      {"next sample", {Key::V}, {60, 40}, SoundCue::NextSample},
      {"tablet opens", {Key::Tab}, {60, 40}, SoundCue::TabletOpen},
      {"tablet closes", {Key::Tab, Key::Escape}, {60, 40}, SoundCue::TabletClose},
      {"panel closes", {Key::M}, {60, 40}, SoundCue::PanelClose},  // shown at the start
      {"panel opens", {Key::M, Key::M}, {60, 40}, SoundCue::PanelOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make();
    // At (60, 40) the player stands 10 units from the fix, which is what makes the second row a
    // refusal.
    game->play().player().position = c.at;
    for (Key k : c.keys) tap(k);
    EXPECT_EQ(starts(c.cue), 1u);
  }
  // G turning the scanner off again is silent.
  tap(Key::G);
  // The two taps turn the scanner on and off in the game of the last row. The count of 1 is the
  // sweep of turning it on; the sweep of the earlier scanner row belonged to another game.
  tap(Key::G);
  EXPECT_EQ(starts(SoundCue::ScannerSweep), 1u);
}

TEST_F(SoundEventsTest, TheWorldAnswersEAndThePlacementOfABeacon) {
  // The beacon lies 2 units from the spawn and the debris below 3, so E reaches each without a
  // walk.
  make(fixtures::Json::array({fixtures::object("beacon", "b", 52.0, 40.0, {{"state", "off"}})}));
  tap(Key::E);
  EXPECT_EQ(starts(SoundCue::BeaconSwitched), 1u);
  EXPECT_EQ(game->play().world().objects.find("b")->beacon_state, levels::BeaconState::On);

  make(fixtures::Json::array({fixtures::object("debris", "d", 53.0, 40.0, {{"size", 2.0}})}));
  tap(Key::E);
  EXPECT_EQ(starts(SoundCue::DebrisCollected), 1u);

  make();
  game->play().player().position = {30, 30};
  EXPECT_EQ(game->play().place_beacon(), "Маяк установлен.");
  EXPECT_EQ(starts(SoundCue::BeaconPlaced), 1u);
  tap(Key::Tab);  // the open tablet stands in the way
  // Only the success text is ruled out, so the wording of the refusal may change. The counts below
  // show that a refused placement sounds as a refusal and not as a beacon.
  EXPECT_NE(game->play().place_beacon(), "Маяк установлен.");
  EXPECT_EQ(starts(SoundCue::BeaconPlaced), 1u);
  EXPECT_EQ(starts(SoundCue::MenuRefused), 1u);
}

TEST_F(SoundEventsTest, StepsKeepToTheStrideAndComeFasterWhenRunning) {
  make();
  game->play().player().position = {20, 20};
  hold(Key::D, true);
  const double x0 = game->play().player().position.x;
  frames(60);
  const double walked = game->play().player().position.x - x0;
  const auto walking = starts(SoundCue::Step);
  // A step sounds each time another full stride is covered, so the count is the distance divided
  // by the stride, rounded down: 3.4 strides give 3 steps.
  EXPECT_EQ(walking, static_cast<std::uint32_t>(walked / settings::PLAYER_WALK_FRAME_DISTANCE));
  hold(Key::LeftShift, true);
  frames(60);
  // The count goes on from the walking second, so the difference is the running second alone, and
  // it has to exceed the first.
  EXPECT_GT(starts(SoundCue::Step) - walking, walking) << "running takes more steps a second";
  hold(Key::D, false);
  hold(Key::LeftShift, false);
  const auto stopped = starts(SoundCue::Step);
  frames(60);
  EXPECT_EQ(starts(SoundCue::Step), stopped) << "standing still is silent";
}

TEST_F(SoundEventsTest, BreathingAndTheAlarmFollowTheOxygen) {
  make();
  // A reference into the bundle, so writing to it sets the suit's oxygen directly. It holds only
  // as long as the bundle is not replaced, for instance by a load.
  auto& oxygen = game->play().bundle().vitals.oxygen;
  // The rows run in one game, in order, and sit on both sides of each change: fast breathing comes
  // in between 25.01 and 24, the alarm between 24 and 20, the critical alarm between 11 and 10. Of
  // each pair of loops at most one runs. The last row refills to 80 and shows that the low-oxygen
  // loops stop again.
  const struct {
    double oxygen;
    bool breath, fast, alarm, critical;
  } cases[] = {
      {100, true, false, false, false}, {25.01, true, false, false, false}, {24, false, true, false, false},
      {20, false, true, true, false},   {11, false, true, true, false},  {10, false, true, false, true},
      {80, true, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.oxygen);
    oxygen = c.oxygen;
    frames(1);
    EXPECT_EQ(looping(SoundCue::Breath), c.breath);
    EXPECT_EQ(looping(SoundCue::BreathFast), c.fast);
    EXPECT_EQ(looping(SoundCue::OxygenAlarm), c.alarm);
    EXPECT_EQ(looping(SoundCue::OxygenAlarmCritical), c.critical);
  }
  // A pause holds the loops; the title or the death screen ends them.
  oxygen = 15;
  // 15 lies in the band of the ordinary alarm, so there is a loop for the pause to hold.
  frames(1);
  tap(Key::Escape);
  ASSERT_TRUE(game->session().in_mode(ui::MenuMode::Pause));
  EXPECT_TRUE(looping(SoundCue::OxygenAlarm));
  tap(Key::Escape);
  EXPECT_EQ(starts(SoundCue::MenuBack), 1u);
  oxygen = 0;
  // Empty oxygen brings up the death screen within two frames; the sting must sound once, not once
  // per frame.
  frames(2);
  ASSERT_TRUE(game->session().death_shown());
  EXPECT_EQ(starts(SoundCue::DeathSting), 1u);
  for (SoundCue cue : {SoundCue::Breath, SoundCue::BreathFast, SoundCue::OxygenAlarm, SoundCue::OxygenAlarmCritical})
    EXPECT_FALSE(looping(cue)) << static_cast<int>(cue);
}

TEST_F(SoundEventsTest, TheRadioClicksInAndOutAndTicksWhileTyping) {
  make(fixtures::Json::array({fixtures::object("beacon", "talker", 52.0, 40.0, {{"dialogue_node", "Intro"}})}));
  // Low enough for the ordinary alarm, so the dialogue has a loop to silence and to give back at
  // the end.
  game->play().bundle().vitals.oxygen = 15;
  frames(1);
  ASSERT_TRUE(looping(SoundCue::OxygenAlarm));
  tap(Key::E);
  frames(1);
  ASSERT_TRUE(game->play().talk().shown());
  EXPECT_EQ(starts(SoundCue::RadioIn), 1u);
  EXPECT_FALSE(looping(SoundCue::OxygenAlarm)) << "never over a line";
  frames(40);  // typing, and past the guard of a dialogue's opening
  const auto& panel = game->play().talk().panel();
  EXPECT_GE(starts(SoundCue::TypingTick), 1u);
  // At most one tick for every two characters typed. The division rounds down, so 21 characters
  // allow 10 ticks.
  EXPECT_LE(starts(SoundCue::TypingTick), static_cast<std::uint32_t>(panel.typed()) / 2);
  // E shows the rest of the page at once: no tick for it.
  const auto ticks = starts(SoundCue::TypingTick);
  tap(Key::E);
  ASSERT_TRUE(panel.fully_typed());
  EXPECT_EQ(starts(SoundCue::TypingTick), ticks);
  // Taps through to the end: E turns pages, and 1 takes the first answer where there are choices.
  // The limit of 60 taps turns a dialogue that never closes into a failed assertion instead of an
  // endless loop.
  for (int i = 0; i < 60 && game->play().talk().shown(); ++i) {
    tap(panel.choices().empty() ? Key::E : Key::Num1);
    frames(20);  // past the guard against a held key
  }
  ASSERT_FALSE(game->play().talk().shown());
  EXPECT_EQ(starts(SoundCue::RadioOut), 1u);
  EXPECT_TRUE(looping(SoundCue::OxygenAlarm)) << "the alarm comes back after the dialogue";
}

TEST_F(SoundEventsTest, TheFallIsHeardOnceAndSilencesTheSuit) {
  auto doc = fixtures::level_document(fixtures::Json::array({fixtures::object(
      "fissure", "f1", 58.0, 40.0, {{"artwork", "fissure"}, {"size", {3.0, 12.0}}, {"rotation_degrees", 90.0}})}));
  game = std::make_unique<LevelGame>(levels::level_from_dict(doc));
  game->clock = [this] { return now; };
  game->session().start_without_menu(*game);
  frames(1);
  ASSERT_TRUE(looping(SoundCue::Breath));
  hold(Key::D, true);
  // The fissure's centre is 8 units east of the spawn. The limit of 400 frames, under seven
  // seconds, lets a missed fall fail the next assertion instead of looping forever.
  for (int n = 0; !game->play().memory().fall_started && n < 400; ++n) frames(1);
  ASSERT_TRUE(game->play().memory().fall_started);
  // Several more frames with D still held: the impact must not sound again on each frame of the
  // fall.
  frames(5);
  EXPECT_EQ(starts(SoundCue::FallImpact), 1u);
  EXPECT_FALSE(looping(SoundCue::Breath));
}

TEST_F(SoundEventsTest, TheMenusAnswerFocusPressBackAndRefusal) {
  make();
  tap(Key::Escape);
  ASSERT_TRUE(game->session().in_mode(ui::MenuMode::Pause));
  tap(Key::Down);
  EXPECT_EQ(starts(SoundCue::MenuHover), 1u);
  // A save that fails is refused.
  game->save_outing = [] { return std::optional<std::string>("disk full"); };
  // The replaced save_outing returns a text, which means failure, so F5 is answered with the
  // refusal and no file is written.
  tap(Key::F5);
  EXPECT_EQ(starts(SoundCue::MenuRefused), 1u);
  // The focused Resume pressed.
  game->session().menu.focus = {};
  // The focus was cleared above, so this Down starts from no button rather than from where the
  // first Down left it.
  tap(Key::Down);
  tap(Key::Return);
  EXPECT_GE(starts(SoundCue::MenuPress), 1u);
}

TEST_F(SoundEventsTest, TheDaysHaveTheirMorningSleepAndEnding) {
  // Builds the campaign level, which make() cannot, and has each save report success without
  // writing anything.
  auto campaign_game = [&] {
    game = std::make_unique<LevelGame>(levels::level_from_dict(fixtures::campaign_document()));
    game->clock = [this] { return now; };
    game->session().start_without_menu(*game);
    game->save_outing = [] { return std::optional<std::string>(); };
  };
  // The panel is drawn before its button is looked up and clicked. Two frames follow, so the
  // sounds the click leads to are counted when it returns. A missing button ends only this lambda,
  // after recording the failure.
  auto click = [&](campaign::PanelActionKind action) {
    game->draw();
    const auto event = fixtures::campaign_button_click(game->play().campaign(), action);
    ASSERT_TRUE(event) << campaign::panel_action_name(action);
    game->input().inject(*event);
    game->handle_events();
    frames(2);
  };
  // Swaps in a campaign built from a prepared state while the game stays the same, so the sound
  // counts carry over from one evening to the next.
  auto restore_evening = [&](std::vector<campaign::StoryFlag> flags, int day) {
    campaign::CampaignState state;
    state.day = day;
    state.phase = campaign::Phase::Evening;
    state.evening_index = 1;
    state.flags = std::move(flags);
    const platform::Json data = state.to_data();
    game->play().bundle().campaign = std::make_unique<campaign::Campaign>(game->play().world(), &data);
    frames(1);
  };

  campaign_game();
  click(campaign::PanelActionKind::Talk);
  EXPECT_EQ(starts(SoundCue::Morning), 1u);
  EXPECT_EQ(starts(SoundCue::RadioIn), 1u) << "a story scene is a radio talk too";

  // One game, its evenings restored in turn (a game costs a second).
  campaign_game();
  restore_evening({campaign::StoryFlag::Ice1}, 1);
  click(campaign::PanelActionKind::Sleep);
  EXPECT_EQ(starts(SoundCue::Sleep), 1u);
  // Counts the endings heard so far in this one game: the sum of both cues must be 1 after Stay
  // and 2 after Earth. A choice that also played the other ending would break the sum.
  std::uint32_t endings = 0;
  for (const auto& [choice, cue] : {std::pair{campaign::PanelActionKind::Stay, SoundCue::EndingStay},
                                    std::pair{campaign::PanelActionKind::Earth, SoundCue::EndingEarth}}) {
    SCOPED_TRACE(campaign::panel_action_name(choice));
    using campaign::StoryFlag;
    // Day 4 with these six flags offers both last choices, and the state is restored for each
    // because the click before has already ended the story.
    restore_evening({StoryFlag::Ice1, StoryFlag::Ice2, StoryFlag::Metal, StoryFlag::Beacon2, StoryFlag::Record1,
                     StoryFlag::Record2},
                    4);
    click(choice);
    EXPECT_EQ(starts(cue), 1u);
    EXPECT_EQ(starts(SoundCue::EndingStay) + starts(SoundCue::EndingEarth), ++endings);
  }
}

namespace {

// The briefing's buttons on the 1280 x 720 screen: the first centred at
// (640, 277), one every 64 px below; the third is the start.
int briefing_button_y(int index) { return 277 + 64 * index; }

// Adds raw events to the fixture. Its helpers run no frame, unlike tap(), so the checks after them
// see the sounds made while the event was handled.
class PanelSoundsTest : public SoundEventsTest {
 protected:
  void send(const Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  // Sends only the press, marked as coming from the gamepad. No release follows.
  void pad(Key k) {
    Event down = fixtures::key_down(k);
    down.from_pad = true;
    send(down);
  }
};

}  // namespace

TEST_F(PanelSoundsTest, TheBriefingAnswersTheMouseTheArrowsAndARefusal) {
  make();
  game->view().panels.briefing->open_new();
  // Both motions fall on the first button, at y = 277, so only the first of them changes what is
  // under the mouse.
  send(fixtures::motion_at(640, briefing_button_y(0)));
  send(fixtures::motion_at(650, briefing_button_y(0)));
  EXPECT_EQ(starts(SoundCue::MenuHover), 1u) << "once for one button";
  send(fixtures::motion_at(640, briefing_button_y(2)));
  EXPECT_EQ(starts(SoundCue::MenuHover), 1u) << "the start is not open yet";
  // The third button is at 277 + 2 * 64 = 405. While the start is closed a click on it counts as a
  // refusal and not also as a press.
  send(fixtures::click_at(640, briefing_button_y(2)));
  EXPECT_EQ(starts(SoundCue::MenuRefused), 1u);
  EXPECT_EQ(starts(SoundCue::MenuPress), 0u);
  send(fixtures::click_at(640, briefing_button_y(1)));  // the missions
  EXPECT_EQ(starts(SoundCue::MenuPress), 1u);
  // The click on the missions added no hover, so the count goes from 1 to 2 with this key.
  tap(Key::Down);
  EXPECT_EQ(starts(SoundCue::MenuHover), 2u);
  tap(Key::Return);  // the one mission, chosen
  EXPECT_EQ(starts(SoundCue::MenuPress), 2u);
  EXPECT_FALSE(game->view().panels.briefing->objective().empty());
}

TEST_F(PanelSoundsTest, TheCampaignPanelAnswersTheArrowsAndRefusesAStartWithoutBattery) {
  game = std::make_unique<LevelGame>(levels::level_from_dict(fixtures::campaign_document()));
  game->clock = [this] { return now; };
  game->session().start_without_menu(*game);
  campaign::CampaignState state;
  // With the morning done the panel can offer the start, and with no battery the start must be
  // refused. Both are needed to reach the refusal.
  state.morning_done = true;
  state.batteries = 0;
  const platform::Json data = state.to_data();
  game->play().bundle().campaign = std::make_unique<campaign::Campaign>(game->play().world(), &data);
  frames(1);
  game->draw();
  tap(Key::Down);
  EXPECT_EQ(starts(SoundCue::MenuHover), 1u);
  tap(Key::Return);
  EXPECT_EQ(starts(SoundCue::MenuPress), 1u);
  EXPECT_EQ(starts(SoundCue::MenuRefused), 1u) << "no battery: the start is refused with a message";
  ASSERT_TRUE(game->view().message_open());
}

TEST_F(PanelSoundsTest, ADialoguesAnswersAnswerTheArrowsTheMouseAndANumberTooFar) {
  make(fixtures::Json::array({fixtures::object("beacon", "talker", 52.0, 40.0, {{"dialogue_node", "Intro"}})}));
  tap(Key::E);
  auto& panel = game->play().talk().panel();
  // Pages on until the first choices appear. The bound and the shown() test end the loop if the
  // dialogue closes without any, and the assertion below then fails.
  for (int i = 0; i < 60 && panel.choices().empty() && game->play().talk().shown(); ++i) {
    frames(40);  // typed, and past the guard against a held key
    tap(Key::E);
  }
  ASSERT_FALSE(panel.choices().empty());
  // Keeps 9 out of range. With nine or more answers the key would pick one, and no refusal would
  // sound.
  ASSERT_LT(panel.choices().size(), 9u);
  frames(40);
  const auto hovers = starts(SoundCue::MenuHover);
  tap(Key::Num9);
  EXPECT_EQ(starts(SoundCue::MenuRefused), 1u);
  tap(Key::Right);
  EXPECT_EQ(starts(SoundCue::MenuHover), hovers + 1);
  game->draw();
  const platform::Rect first = panel.visible_option_rect(0);
  ASSERT_GT(first.w, 0);
  // Right has moved the focus off the first answer, so the mouse arriving there is one new hover.
  // The second point lies 2 px further inside the same answer and adds none.
  send(fixtures::motion_at(first.x + 2, first.y + 2));
  send(fixtures::motion_at(first.x + 4, first.y + 2));
  EXPECT_EQ(starts(SoundCue::MenuHover), hovers + 2);
  const auto presses = starts(SoundCue::MenuPress);
  frames(20);  // past the guard against a held key
  tap(Key::Num1);
  EXPECT_EQ(starts(SoundCue::MenuPress), presses + 1);
}

TEST_F(PanelSoundsTest, EscOrThePadsBClosingTheJournalOrAMessageIsBack) {
  make();
  tap(Key::J);
  ASSERT_TRUE(game->view().message_open());
  tap(Key::Escape);
  EXPECT_FALSE(game->view().message_open());
  EXPECT_FALSE(game->session().paused()) << "the Esc went to the journal only";
  EXPECT_EQ(starts(SoundCue::MenuBack), 1u);
  game->view().show_message("Заголовок", "Текст");
  pad(Key::Escape);
  EXPECT_FALSE(game->view().message_open());
  EXPECT_EQ(starts(SoundCue::MenuBack), 2u);
  tap(Key::J);
  tap(Key::E);  // read and closed: not "back"
  EXPECT_FALSE(game->view().message_open());
  EXPECT_EQ(starts(SoundCue::MenuBack), 2u);
}

TEST_F(PanelSoundsTest, TheMouseOverThePauseMenuIsHeardOncePerButton) {
  make();
  tap(Key::Escape);
  ASSERT_TRUE(game->session().in_mode(ui::MenuMode::Pause));
  game->draw();
  // Two points over two different buttons, found as a player's mouse would.
  std::vector<std::pair<int, int>> points;
  std::optional<ui::MenuAction> last;
  for (int y = 0; y < 720 && points.size() < 2; y += 4) {
    // Scans one column of the menu every 4 px and notes each new action it meets. The point is set
    // 8 px below the first hit, so a button found at y = 200 gives 208, inside it rather than on
    // its edge. A gap leaves last unchanged, so the same button is not taken twice.
    const auto at = game->session().menu.action_at(308, y);
    if (at && at != last) points.push_back({308, y + 8});
    if (at) last = at;
  }
  ASSERT_EQ(points.size(), 2u);
  send(fixtures::motion_at(points[0].first, points[0].second));
  send(fixtures::motion_at(points[0].first + 3, points[0].second));
  EXPECT_EQ(starts(SoundCue::MenuHover), 1u);
  send(fixtures::motion_at(points[1].first, points[1].second));
  EXPECT_EQ(starts(SoundCue::MenuHover), 2u);
  send(fixtures::motion_at(0, 0));
  EXPECT_EQ(starts(SoundCue::MenuHover), 2u) << "nothing under the mouse";
}

namespace {

// A world wide enough for the isolated magnetic source at (131, 60).
levels::Level magnetic_level() {
  auto doc = fixtures::level_document();
  doc["world"] = {{"width", 200.0}, {"height", 120.0}};
  // The playable area ends at x = 190, well past 143, the furthest east the test below places the
  // player.
  doc["bounds"]["playable"] = {10.0, 10.0, 190.0, 110.0};
  return levels::level_from_dict(doc);
}

}  // namespace

TEST_F(SoundEventsTest, TheMagnetometerIsHeardFindingAMatchAndAskingAboutALookAlike) {
  game = std::make_unique<LevelGame>(magnetic_level());
  game->clock = [this] { return now; };
  game->session().start_without_menu(*game);
  auto& player = game->play().player();
  // Walks with the key of `k` until x passes `to`.
  auto walk = [&](Key k, double to) {
    // Holds the key frame by frame until x reaches the mark, so the player may stop up to one
    // frame's step beyond it. Any key but D is treated as going west. The limit of 2000 frames
    // keeps a blocked walk from looping forever.
    hold(k, true);
    const bool east = k == Key::D;
    for (int n = 0; n < 2000 && (east ? player.position.x < to : player.position.x > to); ++n) frames(1);
    hold(k, false);
  };
  // East across the source: N two metres before it, N again six after.
  auto record_crossing = [&] {
    // Starts 12 units west of the source. Placing the player is a jump, and one frame runs before
    // the key goes down so that the game has taken in the new position.
    player.position = {119.0, 60.0};
    frames(1);
    walk(Key::D, 129.0);
    tap(Key::N);
    walk(Key::D, 137.0);
    tap(Key::N);
  };
  record_crossing();
  ASSERT_EQ(game->play().bundle().magnetometer.samples().size(), 1u);
  // The first recording has nothing stored to be compared with, so no match may sound yet.
  EXPECT_EQ(starts(SoundCue::MatchFound), 0u);
  // Back west a little to the north: the same bell, recognised.
  player.position = {143.0, 59.6};
  frames(1);
  // From x = 143 to 126 the walk crosses the source at 131 again, this time without N: the match
  // comes from walking past, not from a recording.
  walk(Key::A, 126.0);
  EXPECT_EQ(starts(SoundCue::MatchFound), 1u);
  EXPECT_EQ(starts(SoundCue::LookAlikeQuestion), 0u);
  frames(400);  // the match is decided
  record_crossing();
  // Recording the same crossing a second time leaves the sample waiting for an answer, and that is
  // when the question sounds.
  ASSERT_TRUE(game->play().bundle().magnetometer.duplicate_pending());
  EXPECT_EQ(starts(SoundCue::LookAlikeQuestion), 1u);
}
