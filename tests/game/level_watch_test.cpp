// --watch: a save of the level's file (or of a watched script or preset)
// rebuilds the level in place with the player where they stand; a refused
// save leaves the last good level running under its message.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "game/level_game.hpp"
#include "game/level_watch.hpp"
#include "support/level_fixtures.hpp"
#include "support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;
using fixtures::Json;

class LevelWatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void save(const std::string& text) { std::ofstream(file, std::ios::trunc) << text; }
  void save(const Json& doc) { save(doc.dump(2)); }
  static Json with_beacon(const std::string& id) {
    return fixtures::level_document(Json::array({fixtures::object("beacon", id, 60.0, 40.0)}));
  }
  // The game on what the file holds now, watched with `also`.
  void start(std::vector<fs::path> also = {}) {
    game::WatchedLevel loaded = game::load_watched_level(file);
    notes_at_start = loaded.notes;
    game = std::make_unique<game::LevelGame>(loaded.level);
    game->session().start_without_menu(*game);
    game->view().author_notes = loaded.notes;
    watch = std::make_unique<game::LevelWatch>(file, std::move(also));
    watch->poll(*game, now);
  }
  // The next look that is due.
  void look() {
    now += game::LevelWatch::POLL_SECONDS + 0.01;
    watch->poll(*game, now);
  }
  const ui::AuthorNotes& notes() { return game->view().author_notes; }

  test_support::TempDir dir;
  fs::path file = dir / "watched.level.json";
  double now = 0.0;
  ui::AuthorNotes notes_at_start;
  std::unique_ptr<game::LevelGame> game;
  std::unique_ptr<game::LevelWatch> watch;
};

}  // namespace

TEST_F(LevelWatchTest, ASaveRebuildsInPlaceAndARefusedOneLeavesTheLastGoodLevelRunning) {
  save(with_beacon("first"));
  start();
  ASSERT_TRUE(notes_at_start.empty());
  game->play().player().position = {30, 30};
  look();
  const levels::LevelWorld* before = &game->play().world();

  save(std::string("{\"schema\": \"hollowmere.level\", "));
  look();
  EXPECT_FALSE(notes().error.empty());
  EXPECT_EQ(&game->play().world(), before) << "the last good level runs on";
  EXPECT_TRUE(game->play().world().objects.find("first"));

  // Fixed, with a misspelt key that only warns: rebuilt, the player where they stood.
  Json fixed = with_beacon("second");
  fixed["objets"] = Json::array();
  save(fixed);
  look();
  EXPECT_TRUE(notes().error.empty());
  ASSERT_EQ(notes().warnings.size(), 1u);
  EXPECT_TRUE(game->play().world().objects.find("second"));
  EXPECT_FALSE(game->play().world().objects.find("first"));
  EXPECT_EQ(game->play().player().position, (Vec2{30, 30}));
  EXPECT_EQ(game->play().bundle().navigation.estimated_position(), (Vec2{30, 30}));
  game->draw();  // the new level's scene, with pictures of its own

  // Where the player stood is now outside the playable bounds: back to the spawn.
  Json smaller = with_beacon("second");
  smaller["bounds"]["playable"] = {35.0, 35.0, 90.0, 70.0};
  save(smaller);
  look();
  EXPECT_TRUE(notes().empty()) << notes().error;
  EXPECT_EQ(game->play().player().position, (Vec2{50, 40}));
}

TEST_F(LevelWatchTest, AWindowStartsOnABrokenLevelWithItsMessageAndAWatchedScriptReloadsToo) {
  save(std::string("{ \"version\": 3, }"));
  start({dir / "scripts"});
  EXPECT_NE(notes_at_start.error.find("trailing comma"), std::string::npos) << notes_at_start.error;
  EXPECT_EQ(game->level().id.str(), "watch_empty");
  EXPECT_TRUE(game->play().world().objects.empty());

  save(with_beacon("first"));
  look();
  EXPECT_EQ(game->level().id.str(), "fixture");
  EXPECT_TRUE(notes().empty());

  // Nothing saved: no rebuild; a file saved in a watched folder: a rebuild.
  fs::create_directories(dir / "scripts");
  const levels::LevelWorld* before = &game->play().world();
  look();
  EXPECT_EQ(&game->play().world(), before);
  std::ofstream(dir / "scripts" / "Mine.yarn") << "title: Mine\n---\n===\n";
  look();
  EXPECT_NE(&game->play().world(), before);
}
