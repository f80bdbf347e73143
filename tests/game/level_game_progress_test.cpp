/*
 * Plays a LevelGame through injected keys and clicks, on a clock moved by hand, and checks what
 * saving and loading an outing do to the running game and to the slot file. A test first calls
 * make(), which builds the game and points its store at the fixture's temporary folder, then
 * saves, changes the game or the slot, and loads. Saves and loads go either through F5 and F9,
 * where a refusal shows as an open message, or through save_to_store and load_from_store, where an
 * empty optional means success. Several tests edit the stored document between the two steps to
 * reach a refusal or a migration.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "campaign/campaign.hpp"
#include "game/level_game.hpp"
#include "game/progress_runtime.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"
#include "platform/digest.hpp"
#include "support/process_runner.hpp"

using game::LevelGame;
using platform::Event;
using platform::Key;

namespace {

// Two pieces of debris beside the spawn (50, 40) and a house to stand in;
// saves go to a folder of the test's own.
class ProgressGameTest : public ::testing::Test {
 protected:
  // The last argument 0 keeps a driver already set in the environment, so a run can still choose a
  // real one. This has to happen before the first game starts SDL, hence once for the suite.
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Must run before any other helper, since they all go through game. A second call replaces the
  // game but keeps the folder and its slot. The store is swapped before a test can press F5, so no
  // save lands outside the folder.
  void make(fixtures::Json document = fixtures::level_document(fixtures::Json::array(
                {fixtures::object("debris", "d_west", 47.0, 40.0, {{"size", 1.0}, {"collision_radius", 0.5}}),
                 fixtures::object("debris", "d_east", 53.0, 40.0, {{"size", 1.0}, {"collision_radius", 0.5}}),
                 fixtures::object("base", "house", 70.0, 55.0)}))) {
    game = std::make_unique<LevelGame>(levels::level_from_dict(document));
    game->session().start_without_menu(*game);
    game->progress_store = progress::ProgressStore(folder.path());
    game->clock = [this] { return now; };
  }
  void send(const Event& event) {
    game->input().inject(event);
    game->handle_events();
  }
  // The clock moves a whole second, but update gets a zero step. The game handles the key at a
  // later time without the player walking on or the simulation advancing by that second.
  void press(Key key) {
    now += 1.0;
    send(fixtures::key_event(Event::Type::KeyDown, key));
    send(fixtures::key_event(Event::Type::KeyUp, key));
    game->update(0.0);
  }
  // Holds the key down over steps of 0.05 s that move the clock and the simulation together.
  // Adding 0.5 rounds the step count to the nearest whole number: 1.0 s gives 20 steps and 0.5 s
  // gives 10, even if the division comes out slightly low.
  void walk(Key key, double seconds) {
    send(fixtures::key_event(Event::Type::KeyDown, key));
    for (int i = 0; i < int(seconds / 0.05 + 0.5); ++i) {
      now += 0.05;
      game->update(0.05);
    }
    send(fixtures::key_event(Event::Type::KeyUp, key));
    game->update(0.0);
  }
  std::filesystem::path slot() { return game->progress_store.path(game->level().id.str()); }
  std::string message_text() { return game->view().panels.message->title(); }

  test_support::TempDir folder;
  double now = 50.0;
  std::unique_ptr<LevelGame> game;
};

}  // namespace

TEST_F(ProgressGameTest, F5AndF9BringTheOutingBack) {
  make();
  // Both pieces of debris collected, a walk south, the journal left empty.
  press(Key::E);
  // From the spawn both pieces lie 3 units away. From x = 48 the west one is 1 unit away and the
  // east one 5, so the second E is pressed from a different place than the first.
  game->play().player().position = {48.0, 40.0};
  press(Key::E);
  ASSERT_EQ(game->play().world().collected_debris_count, 2);
  walk(Key::S, 1.0);
  // Copies taken just before F5. They are compared exactly after F9, so the values must come back
  // from the file without any rounding.
  const Vec2 saved_at = game->play().player().position;
  const Vec2 saved_estimate = game->play().bundle().navigation.estimated_position();
  const double saved_oxygen = game->play().bundle().vitals.oxygen;
  press(Key::F5);
  ASSERT_FALSE(game->view().message_open()) << message_text();
  ASSERT_TRUE(std::filesystem::exists(slot()));
  const auto document = game->progress_store.load(game->level().id.str());
  EXPECT_EQ(document["collected_debris"], (platform::Json{"d_east", "d_west"})) << "sorted";

  walk(Key::D, 2.0);
  ASSERT_NE(game->play().player().position.x, saved_at.x);
  // Only the address is kept. It is compared after the load and never followed, because the world
  // it points to may be gone by then.
  const auto* world_before = &game->play().world();
  press(Key::F9);
  ASSERT_FALSE(game->view().message_open()) << message_text();
  EXPECT_NE(&game->play().world(), world_before) << "a new world was built";
  EXPECT_EQ(game->play().player().position.x, saved_at.x);
  EXPECT_EQ(game->play().player().position.y, saved_at.y);
  EXPECT_EQ(game->play().bundle().navigation.estimated_position().x, saved_estimate.x);
  EXPECT_EQ(game->play().bundle().navigation.estimated_position().y, saved_estimate.y);
  EXPECT_EQ(game->play().bundle().vitals.oxygen, saved_oxygen);
  EXPECT_EQ(game->play().world().collected_debris_count, 2);
  // The count alone could be right while the pieces lay on the ground again, so both ids are
  // looked up as well.
  EXPECT_FALSE(game->play().world().objects.find("d_west"));
  EXPECT_FALSE(game->play().world().objects.find("d_east"));
  // Play goes on from there.
  walk(Key::D, 0.5);
  EXPECT_GT(game->play().player().position.x, saved_at.x);
}

TEST_F(ProgressGameTest, SavesWaitForAFallAndForARecording) {
  make();
  // The clock stands at 50, so the fall starts at 1050 and F5 arrives at 51. The start stays ahead
  // of the clock, and the fall cannot run out during the test.
  game->play().memory().fall_started = now + 1000.0;  // still fading
  press(Key::F5);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(message_text(), "Сохранение не выполнено");
  EXPECT_EQ(game->view().panels.message->text(), "Дождитесь окончания падения и возвращения управления.");
  press(Key::E);
  // With the fall cleared, the recording started next is the only reason left to refuse the save.
  game->play().memory().fall_started.reset();

  press(Key::N);
  ASSERT_TRUE(game->play().bundle().magnetometer.recording());
  press(Key::F5);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->text(), "Сначала завершите запись аномалии клавишей N.");
  EXPECT_FALSE(std::filesystem::exists(slot())) << "nothing is written";
}

TEST_F(ProgressGameTest, ARefusedLoadLeavesTheRunningGameAsItWas) {
  make();
  press(Key::F5);
  ASSERT_TRUE(std::filesystem::exists(slot()));
  // The saved place is moved into the house: the load builds everything
  // else first and fails on the last check.
  auto document = game->progress_store.load(game->level().id.str());
  document["player_position"] = platform::Json::array({70.0, 55.0});
  game->progress_store.save(game->level().id.str(), document);
  // Read after the edited document is stored, so the comparison at the end is with the edited slot
  // and not with the one F5 wrote.
  const std::string bytes = test_support::read_text(slot());

  // Moves the player away from the saved spot and from the house, so a load that applied only part
  // of the document would show in the position.
  walk(Key::D, 1.0);
  const auto* bundle = &game->play().bundle();
  const Vec2 at = game->play().player().position;
  press(Key::F9);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(message_text(), "Загрузка не выполнена");
  EXPECT_EQ(game->view().panels.message->text(), "Сохранённое положение внутри препятствия");
  EXPECT_EQ(&game->play().bundle(), bundle);
  EXPECT_EQ(game->play().player().position.x, at.x);
  EXPECT_EQ(test_support::read_text(slot()), bytes) << "the slot is left as it was";
}

TEST_F(ProgressGameTest, NoSaveYetIsSaidPlainly) {
  // GoogleTest builds a new fixture for each test, so the folder is empty here and F9 finds no
  // slot.
  make();
  press(Key::F9);
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(game->view().panels.message->text(), "Для этого уровня ещё нет сохранения. Используйте F5.");
}

TEST_F(ProgressGameTest, TheCampaignComesBackWithItsDayAndNoMoreOxygenThanTheDayAllows) {
  make(fixtures::campaign_document());
  campaign::CampaignState state;
  state.day = 2;
  state.phase = campaign::Phase::Active;
  state.morning_done = true;
  state.flags = {campaign::StoryFlag::Ice1, campaign::StoryFlag::Ice2};
  state.oxygen_stock = 42.0;
  const platform::Json data = state.to_data();
  game->play().bundle().campaign = std::make_unique<campaign::Campaign>(game->play().world(), &data);
  game->play().bundle().vitals.oxygen = 90.0;  // above day 2's ration
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);

  // A fresh campaign replaces the prepared one, so the equality below can only come from the slot.
  // The oxygen is left at 90, and the load has to bring it down to the limit of day 2.
  game->play().bundle().campaign = std::make_unique<campaign::Campaign>(game->play().world());
  ASSERT_EQ(game::load_from_store(*game, false), std::nullopt);
  EXPECT_EQ(game->play().campaign().state(), state);
  EXPECT_NEAR(game->play().bundle().vitals.oxygen, campaign::oxygen_limit(2), 1e-9);
}

TEST_F(ProgressGameTest, AStorySceneSavedOpenStartsAgainAfterTheLoad) {
  make(fixtures::campaign_document());
  campaign::CampaignState state;
  state.phase = campaign::Phase::Evening;
  state.flags = {campaign::StoryFlag::Ice1};
  state.pending = campaign::Scene::Evening;
  const platform::Json data = state.to_data();
  game->play().bundle().campaign = std::make_unique<campaign::Campaign>(game->play().world(), &data);
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  ASSERT_EQ(game::load_from_store(*game, false), std::nullopt);
  // The load drops the pending scene instead of restoring it. The next update finds the evening
  // talk due and opens it.
  EXPECT_EQ(game->play().campaign().state().pending, campaign::Scene::None);
  game->update(0.05);
  EXPECT_TRUE(game->play().talk().shown()) << "the evening talk opens again by itself";
}

// Saves from when levels still carried player.respawn load, and the slot is
// rewritten with today's fingerprint after its old bytes are kept aside once.
TEST_F(ProgressGameTest, ASaveOfTheOldRespawnFingerprintIsMigratedOnLoad) {
  fixtures::Json document = fixtures::level_document();
  // Set before make(), so the parsed level carries the old point in legacy_respawn, which is
  // dereferenced below.
  document["player"]["respawn"] = fixtures::Json::array({20.0, 15.0});
  make(document);
  ASSERT_EQ(game::save_to_store(*game), std::nullopt);
  auto saved = game->progress_store.load(game->level().id.str());
  const std::string current = saved["level_fingerprint"];
  // Rebuilds the old fingerprint by hand: the level's dictionary with the respawn point put back,
  // plus the magnetic sources as rows of four values, written as canonical JSON and hashed. Key
  // names and row order matter, since any difference changes the hash and the load would not
  // recognise it.
  platform::Json legacy_level = game->level().to_dict();
  legacy_level["player"]["respawn"] = *game->level().legacy_respawn;
  platform::Json rows = platform::Json::array();
  for (const auto& r : game::field_sources()) rows.push_back({r[0], r[1], r[2], r[3]});
  const std::string legacy = platform::sha256_hex(
      progress::canonical_json(platform::Json{{"level", legacy_level}, {"magnetic_sources", rows}}));
  ASSERT_NE(legacy, current);
  saved["level_fingerprint"] = legacy;
  game->progress_store.save(game->level().id.str(), saved);
  // These bytes already hold the old fingerprint, and the backup must match them exactly.
  const std::string old_bytes = test_support::read_text(slot());

  ASSERT_EQ(game::load_from_store(*game, false), std::nullopt);
  EXPECT_EQ(game->progress_store.load(game->level().id.str())["level_fingerprint"], current);
  std::filesystem::path backup = slot();
  // replace_extension swaps only the last extension, so a slot named a.json has its backup at
  // a.before-no-respawn.json beside it.
  backup.replace_extension(".before-no-respawn.json");
  EXPECT_EQ(test_support::read_text(backup), old_bytes);
}

TEST_F(ProgressGameTest, AClickOnTheDeathScreenLoadsTheSaveAfterTheFall) {
  make();
  press(Key::F5);
  ASSERT_TRUE(std::filesystem::exists(slot()));
  const Vec2 saved_at = game->play().player().position;
  walk(Key::D, 1.0);
  game->play().memory().fall_started = now;
  game->session().show_death(*game, "Падение в разлом");
  // The middle of the 1280 x 720 screen. send() runs no update, so the checks below see the state
  // the click itself left.
  send(fixtures::click_at(640, 360));
  EXPECT_FALSE(game->session().death_shown());
  EXPECT_FALSE(game->play().memory().fall_started);
  EXPECT_TRUE(game->play().memory().wait_release) << "movement waits for the keys to be let go";
  EXPECT_EQ(game->play().player().position.x, saved_at.x);
}

namespace {

// Caps the size of any file this process writes, as a full disk or a quota
// would, until the end of the scope. Root is bound by it too, unlike by file
// permissions. The signal the kernel would send is ignored, so the write just
// fails with EFBIG.
class FileSizeCap {
 public:
  // The old limit is read first, and the signal is ignored before the cap takes hold, because the
  // default action of SIGXFSZ ends the process. Only the soft limit is lowered: the hard one
  // stays, so the destructor may raise the soft limit again without privileges.
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = old_;
    cap.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &cap);
  }
  // Undone in reverse order: the limit goes back up before the signal gets its old handler, so no
  // write meets the cap with the default action in force.
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};

}  // namespace

TEST_F(ProgressGameTest, ASaveTheDiskRefusesLeavesTheOldSlotByteForByte) {
  make();
  press(Key::E);
  press(Key::F5);
  ASSERT_FALSE(game->view().message_open()) << message_text();
  const std::string before = test_support::read_text(slot());
  // The old slot must be larger than the cap used below. A save that fitted into 256 bytes would
  // succeed and the test would prove nothing.
  ASSERT_GT(before.size(), 256u);

  walk(Key::S, 1.0);
  {
    // The cap holds for the whole process, including test output sent to a file, so the scope
    // covers just the one key press.
    FileSizeCap cap(256);
    press(Key::F5);
  }
  ASSERT_TRUE(game->view().message_open());
  EXPECT_EQ(message_text(), "Сохранение не выполнено");
  const std::string why = game->view().panels.message->text();
  // rfind with position 0 looks only at the start of the text, so this checks the prefix. The
  // system's own words for EFBIG follow it.
  EXPECT_EQ(why.rfind("Не удалось сохранить прогресс: ", 0), 0u) << why;
  EXPECT_NE(why.find("File too large"), std::string::npos) << why;
  EXPECT_EQ(test_support::read_text(slot()), before);
  // No half-written temporary is left beside the slot.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);

  // Once the disk takes writes again, so does F5.
  game->view().panels.message->close();
  // The failure message was closed first, or the next check would see it still open. The walk
  // south makes this save differ from the old slot.
  press(Key::F5);
  EXPECT_FALSE(game->view().message_open()) << message_text();
  EXPECT_NE(test_support::read_text(slot()), before);
}

// Found by fuzzing: a document without a section its checks let be absent
// passed them, then the restore looked the section up and failed with the
// JSON library's own words. Without the manual map the load goes through
// with an empty map; whatever the others do, the player reads the game's text.
TEST_F(ProgressGameTest, ALoadWithoutAnOptionalSectionNeverShowsALibraryError) {
  for (const char* key : {"manual_map", "player_beacons", "journal", "route_history"}) {
    SCOPED_TRACE(key);
    // Each round gets a new game in the same folder, and its F5 overwrites the damaged slot of the
    // round before.
    make();
    press(Key::F5);
    ASSERT_FALSE(game->view().message_open()) << message_text();
    auto document = game->progress_store.load(game->level().id.str());
    document.erase(key);
    // Written straight to the file, past the store's save, so the load is the first to meet the
    // missing section.
    test_support::write_text(slot(), platform::write_json(document, 2));
    press(Key::F9);
    // Stays empty when the load succeeds, and the search below then finds nothing and passes. A
    // refusal is allowed for every key except manual_map.
    const std::string why = game->view().message_open() ? game->view().panels.message->text() : "";
    EXPECT_EQ(why.find("json.exception"), std::string::npos) << why;
    if (std::string(key) == "manual_map") EXPECT_FALSE(game->view().message_open()) << why;
  }
}
