#pragma once
// --watch: the level's file, the dialogue scripts and the presets are looked
// at a few times a second while the level plays. A save rebuilds the level
// in place; a refused one leaves the last good level running with the
// message over it, and the level's warnings show the same way.

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "levels/level_format.hpp"
#include "ui/author_notes.hpp"

namespace game {

class LevelGame;

// A level loaded for a watch and what its author should read; a refused file
// gives an empty plain to stand on, with the message.
struct WatchedLevel {
  levels::Level level;
  ui::AuthorNotes notes;
};
WatchedLevel load_watched_level(const std::filesystem::path& file);

// The empty plain a watch shows while its file is refused.
levels::Level empty_watch_level();

class LevelWatch {
 public:
  // A save is seen within this, well inside the half second an author waits.
  static constexpr double POLL_SECONDS = 0.2;

  // `watched` are files, or folders whose files all count (the scripts').
  LevelWatch(std::filesystem::path level_file, std::vector<std::filesystem::path> watched);

  // The frame's look at the files, when due; a change reloads the level.
  void poll(LevelGame& game, double now);
  // Loads the file again and puts it in place of the level playing.
  void reload(LevelGame& game);

 private:
  struct Stamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  using Stamps = std::map<std::filesystem::path, Stamp>;
  Stamps stamps() const;

  std::filesystem::path level_file_;
  std::vector<std::filesystem::path> watched_;
  Stamps seen_;
  std::optional<double> last_look_;
};

}  // namespace game
