/*
 * Rebuilds a level while it plays when its files change on disk. poll() compares a map of file
 * times and sizes with the last one seen and calls reload() on any difference. A file that fails
 * to load becomes a message in the author's notes, over the last level that worked or, at the
 * first load, over an empty plain.
 */
#include "game/level_watch.hpp"

#include <iostream>

#include "game/level_game.hpp"
#include "levels/level_warnings.hpp"
#include "platform/process.hpp"

namespace game {

namespace fs = std::filesystem;

namespace {

// The empty plain: room to walk, every reference point at its middle.
constexpr double EMPTY_SIZE = 100.0;

// Must be called inside a catch block: elsewhere std::current_exception() is null and there is no
// message to read.
std::string current_error() { return platform::exception_message_line(std::current_exception()); }

}  // namespace

// With a side of 100 the spawn, the fix and the return point all lie at (50, 50), and the playable
// area runs from 1 to 99 on both axes.
levels::Level empty_watch_level() {
  const double middle = EMPTY_SIZE / 2;
  const levels::Json point{middle, middle};
  return levels::level_from_dict(levels::Json{
      {"schema", "hollowmere.level"},
      {"version", 3},
      {"id", "watch_empty"},
      {"name", "—"},
      {"world", {{"width", EMPTY_SIZE}, {"height", EMPTY_SIZE}}},
      {"camera", levels::Json::object()},
      {"player",
       {{"spawn", point},
        {"navigation_fix", {{"position", point}, {"radius", 3.0}}},
        {"return_to_base", {{"position", point}, {"radius", 4.0}}}}},
      {"bounds", {{"playable", {1.0, 1.0, EMPTY_SIZE - 1, EMPTY_SIZE - 1}}}},
      {"fall", levels::Json::object()},
      {"objects", levels::Json::array()}});
}

WatchedLevel load_watched_level(const fs::path& file) {
  try {
    auto [level, warnings] = levels::load_level_with_warnings(file);
    return {std::move(level), {{}, std::move(warnings)}};
  } catch (const std::exception&) {
    return {empty_watch_level(), {current_error(), {}}};
  }
}

LevelWatch::LevelWatch(fs::path level_file, std::vector<fs::path> watched)
    : level_file_(std::move(level_file)), watched_(std::move(watched)) {
  // The level file is watched even if the caller did not list it. The stamps taken next are the
  // baseline, so the first poll does not reload an unchanged level.
  watched_.push_back(level_file_);
  seen_ = stamps();
}

LevelWatch::Stamps LevelWatch::stamps() const {
  Stamps out;
  auto stamp = [&out](const fs::path& file) {
    std::error_code time_error, size_error;
    Stamp s{fs::last_write_time(file, time_error), fs::file_size(file, size_error)};
    // A file gone in the middle of a save counts as absent, not as an error.
    if (!time_error && !size_error) out[file] = s;
  };
  for (const fs::path& path : watched_) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
      stamp(path);
      continue;
    }
    // Only files directly in the folder are stamped; subfolders are not entered. A folder that
    // cannot be read adds nothing.
    for (const auto& entry : fs::directory_iterator(path, ec))
      if (entry.is_regular_file(ec)) stamp(entry.path());
  }
  return out;
}

void LevelWatch::poll(LevelGame& game, double now) {
  if (last_look_ && now - *last_look_ < POLL_SECONDS) return;
  last_look_ = now;
  Stamps current = stamps();
  // Comparing whole maps also notices files that were added or removed, not just changed ones.
  if (current == seen_) return;
  // Stored before the reload, so a refused file is not loaded again at each poll but waits for its
  // next change.
  seen_ = std::move(current);
  reload(game);
}

void LevelWatch::reload(LevelGame& game) {
  ui::AuthorNotes& notes = game.view().author_notes;
  try {
    auto [level, warnings] = levels::load_level_with_warnings(level_file_);
    for (const std::string& warning : warnings) std::cout << "[LEVEL V3] Warning: " << warning << std::endl;
    // Anything thrown here is caught below too, and the notes are replaced only once the level is
    // in place, which also clears an earlier error.
    game.replace_level(level);
    notes = {{}, std::move(warnings)};
    std::cout << "[WATCH] reloaded " << level_file_.string() << std::endl;
  } catch (const std::exception&) {
    // The last good level keeps running under the message.
    notes.error = current_error();
    std::cout << "[WATCH] refused: " << notes.error << std::endl;
  }
}

}  // namespace game
