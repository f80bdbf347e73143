// "Уровни" of the title: the shipped free levels and the author's own from
// the per-user folder's levels/, a failing one listed with its message; the
// chosen level takes the title's place as --level would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "game/level_game.hpp"
#include "support/game_events.hpp"
#include "support/level_fixtures.hpp"
#include "support/process_runner.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Key;

// Redirects LOCALAPPDATA to a temporary directory, so the test can plant level files there and
// compare the menu's whole list with them. The order matters: the files are written first, the
// game is built next, a click on the title opens the menu, and from then on keys move the
// selection and confirm it. TearDown puts the environment back for whatever test runs next in the
// same process.
class LevelsMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The final 0 keeps a driver that the environment already names.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  void SetUp() override {
    // A variable that was not set leaves saved_ empty, which TearDown answers by unsetting it
    // again instead of leaving an empty value.
    if (const char* old = std::getenv("LOCALAPPDATA")) saved_ = old;
    ::setenv("LOCALAPPDATA", dir.path().c_str(), 1);
  }
  void TearDown() override {
    // The game goes first, while LOCALAPPDATA still names the temporary folder it ran on.
    game.reset();
    if (saved_)
      ::setenv("LOCALAPPDATA", saved_->c_str(), 1);
    else
      ::unsetenv("LOCALAPPDATA");
  }
  void key(Key k) {
    game->input().inject(fixtures::key_down(k));
    game->handle_events();
  }

  test_support::TempDir dir;
  std::optional<std::string> saved_;
  std::unique_ptr<game::LevelGame> game;
};

}  // namespace

TEST_F(LevelsMenuTest, TheTitleListsShippedAndOwnLevelsAndStartsTheChosenOne) {
  const fs::path own = game::user_levels_dir();
  fs::create_directories(own);
  auto mine = fixtures::level_document();
  mine["id"] = "mine";
  mine["name"] = "Моя равнина";
  std::ofstream(own / "mine.level.json") << mine.dump();
  std::ofstream(own / "broken.level.json") << "{ \"schema\": ";
  std::ofstream(own / "notes.txt") << "not a level";

  game = std::make_unique<game::LevelGame>(fixtures::make_level());
  ASSERT_TRUE(game->session().in_mode(ui::MenuMode::Title));
  // The title has faded in: its buttons act once they can be seen.
  game->session().transition.started = game->clock() - game::TRANSITION_SECONDS;
  game->draw();
  std::optional<std::pair<int, int>> levels_button;
  // Walks down column 660 until a row answers Levels, so the test does not depend on the button's
  // height; the click lands 6 pixels below that row, off the edge.
  for (int y = 0; y < 720 && !levels_button; y += 4)
    if (game->session().menu.action_at(660, y) == ui::MenuAction::Levels) levels_button = {660, y + 6};
  ASSERT_TRUE(levels_button);
  game->input().inject(fixtures::click_at(levels_button->first, levels_button->second));
  game->handle_events();

  const game::LevelsMenu& menu = game->session().levels;
  ASSERT_TRUE(menu.is_open());
  std::vector<std::string> files;
  for (const auto& choice : menu.choices()) files.push_back(choice.file.filename().string());
  // Shipped levels come before the author's own, each group in name order, and notes.txt is not
  // listed.
  EXPECT_EQ(files, (std::vector<std::string>{"proving_ground.level.json", "sandbox.level.json", "broken.level.json",
                                             "mine.level.json"}));
  for (const auto& choice : menu.choices()) {
    SCOPED_TRACE(choice.file.string());
    const bool broken = choice.file.filename() == "broken.level.json";
    EXPECT_EQ(choice.error.empty(), !broken) << choice.error;
    EXPECT_EQ(choice.preview.has_value(), !broken);
  }
  EXPECT_EQ(menu.choices()[3].name, "Моя равнина");
  game->draw();

  // The broken one is refused with its message, the list stays.
  for (int i = 0; i < 3; ++i) key(Key::Down);
  // Three steps down end on index 2, the broken file, so the first step selected index 0.
  key(Key::Return);
  EXPECT_TRUE(menu.is_open());
  EXPECT_EQ(game->level().id.str(), "fixture");
  EXPECT_FALSE(game->session().menu.error.empty());

  key(Key::Down);
  key(Key::Return);
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(game->level().id.str(), "mine");
  EXPECT_TRUE(game->session().in_mode(ui::MenuMode::Title)) << "its title, as --level opens it";
  EXPECT_FALSE(game->session().menu.can_continue);
  game->draw();
}
