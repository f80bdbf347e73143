// The four days played head-less on the shipped campaign map, as a player
// would: walking by held keys along a shortest walk, pressing E at the
// places, talking every scene through and clicking the panels' buttons, to
// each of the three ways the story ends.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "campaign/campaign.hpp"
#include "campaign_explorer.hpp"
#include "core/asset_paths.hpp"
#include "core/settings.hpp"
#include "game/level_game.hpp"
#include "game/progress_runtime.hpp"
#include "levels/walking_routes.hpp"
#include "support/campaign_clicks.hpp"
#include "support/game_events.hpp"
#include "support/process_runner.hpp"
#include "ui/campaign_panel.hpp"
#include "ui/ending_screen.hpp"
#include "ui/skin.hpp"

using campaign::Phase;
using game::LevelGame;
using platform::Event;
using platform::Key;

namespace {

class CampaignPlaythrough : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    game_ = new LevelGame(levels::load_level(asset_paths::catalogue().MAPS_DIR / "campaign.level.json"));
    game_->session().start_without_menu(*game_);
  }
  static void TearDownTestSuite() {
    delete grid_;
    delete game_;
    grid_ = nullptr;
    game_ = nullptr;
  }
  void SetUp() override {
    game().restart_from_level_start();
    game().clock = [this] { return now; };
    game().save_outing = [this] {
      ++saves;
      return std::optional<std::string>();
    };
    game().update(0.0);  // the release wait of a restart ends with no key held
  }
  static LevelGame& game() { return *game_; }
  const campaign::CampaignState& st() { return game().play().campaign().state(); }

  void send(const Event& event) {
    game().input().inject(event);
    game().handle_events();
  }
  void tick(double dt = 0.05) {
    now += dt;
    game().update(dt);
  }
  void press(Key key) {
    now += 1.0;
    send(fixtures::key_event(Event::Type::KeyDown, key));
    send(fixtures::key_event(Event::Type::KeyUp, key));
    tick(0.0);
  }
  // Clicks the panel's button for `action`, as drawn in the current frame.
  void click_action(campaign::PanelActionKind action) {
    game().draw();
    const auto click = fixtures::campaign_button_click(game().play().campaign(), action);
    ASSERT_TRUE(click) << "no button " << campaign::panel_action_name(action);
    send(*click);
  }
  // Talks through whatever is open: E for the lines, the answer `choose`
  // gives for a choice (the first by default), E for a message after it.
  void talk_through(const std::function<std::size_t(const std::vector<dialogue::ChoiceOption>&)>& choose = nullptr) {
    tick(0.0);
    for (int presses = 0; (game().play().talk().shown() || game().view().message_open()) && presses < 600; ++presses) {
      const auto& choices = game().play().bundle().dialog_panel->choices();
      if (game().view().message_open() || choices.empty()) {
        press(Key::E);
      } else {
        const std::size_t pick = choose ? choose(choices) : 0;
        press(Key(int(Key::Num1) + int(pick)));
      }
    }
    ASSERT_FALSE(game().play().talk().shown());
    ASSERT_FALSE(game().view().message_open());
  }

  // Walks the shortest walk from where the player stands until `arrived`
  // holds, steering with the eight key directions and Shift, as a player would.
  void walk_until(const std::vector<levels::ReachTest>& stops, Vec2 finish, const std::function<bool()>& arrived) {
    // The player's beacons stand in the way too: the walk is planned around them.
    const std::size_t beacons = game().play().world().player_beacons.size();
    if (!grid_ || beacons != grid_beacons_) {
      delete grid_;
      grid_ = new levels::WalkingGrid(game().play().world(), game().play().factory().prepared()->fissures.get(), settings::PLAYER_RADIUS,
                                      0.5);
      grid_beacons_ = beacons;
    }
    // A player just moved aside by a beacon may stand closer to it than the
    // plan allows: the walk starts at the nearest free point.
    Vec2 start = game().play().player().position;
    for (double r = 0.0; r <= 1.5 && !grid_->walkable(start); r += 0.125)
      for (int k = 0; k < 16 && !grid_->walkable(start); ++k)
        start = game().play().player().position + Vec2{r * std::cos(k * M_PI / 8), r * std::sin(k * M_PI / 8)};
    levels::WalkedRoute route = grid_->route(start, stops, finish);
    ASSERT_TRUE(std::isfinite(route.length)) << "no walk from " << game().play().player().position.x << ", "
                                             << game().play().player().position.y;
    // The walk to a place ends where it first reaches it: steering cuts
    // corners, so the player heads for that point, not past it.
    if (!stops.empty())
      for (std::size_t i = 0; i < route.path.size(); ++i)
        if (stops.front()(route.path[i])) {
          route.path.resize(i + 1);
          break;
        }
    std::set<Key> held;
    auto hold = [&](std::set<Key> wanted) {
      for (Key k : held)
        if (!wanted.count(k)) send(fixtures::key_event(Event::Type::KeyUp, k));
      for (Key k : wanted)
        if (!held.count(k)) send(fixtures::key_event(Event::Type::KeyDown, k));
      held = wanted;
    };
    std::size_t next = 0;
    for (int step = 0; step < 20000 && !arrived(); ++step) {
      ASSERT_FALSE(game().play().memory().fall_started) << "fell on day " << st().day;
      ASSERT_FALSE(game().session().death_shown()) << game().session().menu.error << " on day " << st().day;
      if (game().play().talk().shown() || game().view().message_open()) {
        hold({});
        talk_through();
        continue;
      }
      const Vec2 at = game().play().player().position;
      while (next + 1 < route.path.size() && distance(at, route.path[next]) < 0.75) ++next;
      hold(bench::steering_keys(route.path[next] - at, true));
      tick();
    }
    hold({});
    tick();
    ASSERT_TRUE(arrived()) << "did not arrive on day " << st().day << ": stopped at " << game().play().player().position.x
                           << ", " << game().play().player().position.y << ", the walk's point " << next << " of "
                           << route.path.size() << " at " << route.path[next].x << ", " << route.path[next].y;
  }
  // To a place of the story, then E there.
  void walk_to_and_press_e(campaign::Place place) {
    // Where the campaign itself counts the player as there; collected debris
    // still counts at its place.
    const levels::ReachTest near = [this, place](Vec2 p) {
      return game().play().campaign().surroundings(game().play().world(), p, game().play().player().radius, false).near(place);
    };
    walk_until({near}, game().play().world().return_position, [&] { return near(game().play().player().position); });
    press(Key::E);
  }
  // Home: the campaign takes the player in by itself and opens the evening talk.
  void walk_home() {
    walk_until({}, game().play().world().return_position, [&] { return st().phase != Phase::Active; });
    EXPECT_EQ(st().phase, Phase::Evening);
  }
  void morning() {
    EXPECT_EQ(st().phase, Phase::Base);
    click_action(campaign::PanelActionKind::Talk);
    talk_through();
    EXPECT_TRUE(st().morning_done);
    click_action(campaign::PanelActionKind::Start);
    tick();
    ASSERT_EQ(st().phase, Phase::Active) << "day " << st().day;
  }
  void evening_and_sleep() {
    talk_through();
    const int day = st().day;
    click_action(campaign::PanelActionKind::Sleep);
    for (int i = 0; i < 60 && game().play().campaign().sleeping(); ++i) tick();
    EXPECT_EQ(st().day, day + 1);
  }

  // Days 1 to 3 and the fourth up to its evening talk.
  void play_to_the_last_evening() {
    morning();
    walk_to_and_press_e(campaign::Place::Ice);
    talk_through();
    EXPECT_TRUE(st().has_flag(campaign::StoryFlag::Ice1));
    EXPECT_EQ(st().ice_beacons.size(), 1u) << "the ice beacon stands";
    walk_home();
    evening_and_sleep();

    morning();
    walk_to_and_press_e(campaign::Place::Debris);
    talk_through();
    EXPECT_TRUE(st().has_flag(campaign::StoryFlag::Metal));
    EXPECT_EQ(game().play().world().collected_debris_count, 1);
    walk_home();
    EXPECT_EQ(st().batteries, 3) << "two at the start, one used by each outing, three salvaged";
    evening_and_sleep();

    morning();
    const std::size_t beacons = game().play().world().player_beacons.size();
    walk_to_and_press_e(campaign::Place::Debris);
    talk_through();
    EXPECT_TRUE(st().has_flag(campaign::StoryFlag::Beacon2));
    EXPECT_EQ(game().play().world().player_beacons.size(), beacons + 1) << "the second beacon stands at the debris";
    walk_to_and_press_e(campaign::Place::Station);
    talk_through();
    EXPECT_TRUE(st().has_flag(campaign::StoryFlag::Record1));
    walk_home();
    evening_and_sleep();

    morning();
    walk_to_and_press_e(campaign::Place::Final);
    talk_through();
    EXPECT_TRUE(st().has_flag(campaign::StoryFlag::Record2));
    const double drift_before = game().play().bundle().navigation.estimated_x - game().play().player().position.x;
    walk_home();
    const double drift_after = game().play().bundle().navigation.estimated_x - game().play().player().position.x;
    EXPECT_GT(drift_after - drift_before, 10.0) << "the walk home drifted east";
    EXPECT_EQ(st().day, 4);
  }

  static std::size_t answer(const std::vector<dialogue::ChoiceOption>& choices, const std::string& text) {
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (choices[i].text.find(text) != std::string::npos) return i;
    return 0;
  }

  static LevelGame* game_;
  static levels::WalkingGrid* grid_;
  static std::size_t grid_beacons_;
  double now = 1000.0;
  int saves = 0;
};

LevelGame* CampaignPlaythrough::game_ = nullptr;
levels::WalkingGrid* CampaignPlaythrough::grid_ = nullptr;
std::size_t CampaignPlaythrough::grid_beacons_ = 0;

}  // namespace

TEST_F(CampaignPlaythrough, StayingOnTheMoonChosenInTheLastTalk) {
  play_to_the_last_evening();
  talk_through([](const auto& choices) { return answer(choices, "Я остаюсь на Луне"); });
  EXPECT_EQ(st().phase, Phase::Ended);
  EXPECT_EQ(st().ending, campaign::Ending::Stay);
  EXPECT_EQ(saves, 13) << "four starts, four returns, three nights, the last record and the ending";
  EXPECT_EQ(game().play().campaign().soundtrack(), "ending_theme.mp3");
  game().draw();
  const platform::Rect quit = ui::ending_button_rect(1280, 720);
  send(fixtures::click_at(quit.x + quit.w / 2, quit.y + quit.h / 2));
  EXPECT_FALSE(game().running);
  game().running = true;
}

TEST_F(CampaignPlaythrough, GoingHomeChosenInTheLastTalk) {
  play_to_the_last_evening();
  talk_through([](const auto& choices) { return answer(choices, "Я лечу домой"); });
  EXPECT_EQ(st().phase, Phase::Ended);
  EXPECT_EQ(st().ending, campaign::Ending::Earth);
  EXPECT_EQ(campaign::ending_picture(st()), "ending_departure.png");
  // The ending's epilogue darkens the picture's upper part under its lines.
  game().draw();
  platform::Surface bare(1280, 720);
  ui::EndingScreen plain;
  plain.draw(bare, asset_paths::catalogue().IMAGES_DIR / "ending_departure.png", *ui::make_font(settings::UI_FONT_SIZE));
  int darker = 0;
  for (int x = 80; x < 1200; x += 40)
    for (int y = 40; y < 400; y += 40) {
      const auto a = game().screen().pixel(x, y), b = bare.pixel(x, y);
      if (a.r + a.g + a.b + 30 < b.r + b.g + b.b) ++darker;
    }
  EXPECT_GT(darker, 10) << "the epilogue stands over the picture";
}

TEST_F(CampaignPlaythrough, TheDecisionLeftToTheButtons) {
  play_to_the_last_evening();
  talk_through([](const auto& choices) { return answer(choices, "Дайте мне время до утра"); });
  EXPECT_EQ(st().phase, Phase::Evening);
  EXPECT_EQ(game().play().campaign().panel().actions.size(), 2u);
  click_action(campaign::PanelActionKind::Earth);
  EXPECT_EQ(st().phase, Phase::Ended);
  EXPECT_EQ(st().ending, campaign::Ending::Earth);
}

// Saves made before the map had its radio zones and the beacons' talks load,
// and the slot is rewritten with today's fingerprint, its old bytes kept once.
TEST_F(CampaignPlaythrough, ASaveOfTheMapBeforeItsRadioLoadsAndIsMigrated) {
  platform::Json before = platform::load_json_file(asset_paths::catalogue().MAPS_DIR / "campaign.level.json");
  before.erase("radio");
  for (auto& object : before["objects"])
    if (object["type"] == "beacon")
      for (const char* key : {"dialogue_node", "dialogue_once", "dialogue_journal", "dialogue_effect"}) object.erase(key);
  const std::string earlier = progress::fingerprint(levels::level_from_dict(before), game::field_sources());
  const std::string current = progress::fingerprint(game().level(), game::field_sources());
  ASSERT_NE(earlier, current);

  test_support::TempDir folder;
  const progress::ProgressStore shipped_store = game().progress_store;
  game().progress_store = progress::ProgressStore(folder.path());
  const std::string id = game().level().id.str();
  game().play().memory().wait_release = false;  // the morning panel holds the restart's release wait
  ASSERT_EQ(game::save_to_store(game()), std::nullopt);
  platform::Json saved = game().progress_store.load(id);
  saved["level_fingerprint"] = earlier;
  game().progress_store.save(id, saved);
  const std::filesystem::path slot = game().progress_store.path(id);
  const std::string old_bytes = test_support::read_text(slot);

  EXPECT_EQ(game::load_from_store(game(), false), std::nullopt);
  EXPECT_EQ(game().progress_store.load(id)["level_fingerprint"], current);
  std::filesystem::path backup = slot;
  backup.replace_extension(".before-map-update.json");
  EXPECT_EQ(test_support::read_text(backup), old_bytes);
  game().progress_store = shipped_store;
}
