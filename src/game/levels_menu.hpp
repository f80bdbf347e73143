#pragma once
// "Уровни" of the title menu: the shipped free levels and every level in the
// per-user folder's levels/, each with its preview picture and name, a level
// that does not load with its message. Choosing one puts it in place of the
// level of the title, as if the game had been started with --level.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/menu_sounds.hpp"
#include "platform/input.hpp"
#include "platform/surface.hpp"
#include "ui/menu_focus.hpp"

namespace game {

class LevelGame;

// The file name a level must have to be listed.
inline constexpr std::string_view LEVEL_FILE_SUFFIX = ".level.json";
inline constexpr const char* CAMPAIGN_FILE = "campaign.level.json";

struct LevelChoice {
  std::filesystem::path file;
  std::string name;  // the level's own, or its file's when it does not load
  std::optional<platform::Surface> preview;
  std::string error;  // why it does not load; empty when it does
};

// The levels of `shipped_dir` but the campaign, then those of `user_dir`,
// each in the order of their file names, loaded and pictured.
std::vector<LevelChoice> list_levels(const std::filesystem::path& shipped_dir, const std::filesystem::path& user_dir);

// The per-user folder's levels/.
std::filesystem::path user_levels_dir();

class LevelsMenu {
 public:
  bool is_open() const { return open_; }
  // Lists the levels again: a level saved meanwhile shows as it is now.
  void open();
  void close() { open_ = false; }
  const std::vector<LevelChoice>& choices() const { return choices_; }

  // Every event while open: the arrows and the mouse move over the rows,
  // a click, E, Return or Space choose, Esc or "Назад" go back.
  void handle_event(LevelGame& game, const platform::Event& event);
  void draw(LevelGame& game, platform::Surface& screen);
  // Puts the level of row `i` in place of the title's; a level that does
  // not load is refused with its message.
  void choose(LevelGame& game, std::size_t i);

 private:
  void run(LevelGame& game, std::size_t item);

  bool open_ = false;
  std::vector<LevelChoice> choices_;
  ui::MenuFocus focus_;
  HoverSound<std::size_t> hover_;
};

}  // namespace game
