/*
 * Builds and runs the list of levels that can be chosen from the title. open() loads and pictures
 * each level file anew, and a broken one stays listed with its error. Rows are addressed by index,
 * with the index just past the last level standing for the way back. Choosing a row loads its file
 * again, puts the level into the game and then tells the session, which looks up the save for it.
 */
#include "game/levels_menu.hpp"

#include <algorithm>
#include <iostream>

#include "core/asset_paths.hpp"
#include "game/level_game.hpp"
#include "levels/level_world.hpp"
#include "levels/prepared_level.hpp"
#include "platform/files.hpp"
#include "platform/process.hpp"
#include "rendering/level_preview.hpp"
#include "ui/level_list.hpp"

namespace game {

namespace fs = std::filesystem;

namespace {

// The long side that fits the world's picture in the row's preview box.
int preview_side(const levels::LevelWorld& world) {
  const double w = world.width, h = world.height;
  // The smaller ratio makes both sides fit. In a box of 160 by 90, a world of 200 by 100 gets
  // min(0.8, 0.9) = 0.8 and a long side of 160. The lower bound of 1 keeps a picture from having
  // no size.
  const double scale = std::min(ui::LEVEL_PREVIEW_W / w, ui::LEVEL_PREVIEW_H / h);
  return std::max(1, static_cast<int>(std::max(w, h) * scale));
}

// The name starts as the file's and is replaced once the level has loaded. If building the world
// or the picture fails after that, the row shows the level's own name with the error.
LevelChoice make_choice(const fs::path& file) {
  LevelChoice out{file, file.filename().string(), std::nullopt, {}};
  try {
    const levels::Level level = levels::load_level(file);
    out.name = level.name.str();
    levels::LevelWorld world = levels::build_level_world(level);
    const auto prepared = levels::prepare_level(world);
    out.preview = rendering::draw_level_preview(world, *prepared, preview_side(world));
  } catch (const std::exception&) {
    out.error = platform::exception_message_line(std::current_exception());
  }
  return out;
}

std::vector<fs::path> level_files(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  // With the error_code a missing folder gives an empty list, so a player without a levels folder
  // of their own is no special case.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(LEVEL_FILE_SUFFIX) && name != CAMPAIGN_FILE) out.push_back(entry.path());
  }
  // The order of directory iteration is unspecified, so sorting keeps the rows in the same places
  // between openings.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

fs::path user_levels_dir() { return platform::user_data_dir() / "levels"; }

std::vector<LevelChoice> list_levels(const fs::path& shipped_dir, const fs::path& user_dir) {
  std::vector<LevelChoice> out;
  for (const fs::path& dir : {shipped_dir, user_dir})
    for (const fs::path& file : level_files(dir)) out.push_back(make_choice(file));
  return out;
}

void LevelsMenu::open() {
  choices_ = list_levels(asset_paths::catalogue().MAPS_DIR, user_levels_dir());
  focus_ = {};
  hover_ = {};
  open_ = true;
  std::cout << "[LEVELS] listed " << choices_.size() << std::endl;
}

void LevelsMenu::handle_event(LevelGame& game, const platform::Event& event) {
  using platform::Event;
  sound::SoundEffects& effects = game.session().effects;
  const std::size_t count = choices_.size() + 1;  // the rows and "Назад"
  // Computed from the same sizes, row count and focus as in draw(), so a click meets the row the
  // player sees there.
  const auto layout = ui::level_list_layout(game.screen().width(), game.screen().height(), choices_.size(), focus_.index);
  if (event.is_key_down(platform::Key::Escape)) {
    effects.play(sound::SoundCue::MenuBack);
    close();
    return;
  }
  if (event.type == Event::Type::MouseMotion) {
    const auto at = ui::level_list_item_at(layout, choices_.size(), event.x, event.y);
    hover_.at(effects, at);
    // The mouse moves an existing focus but does not create one, and leaving the rows keeps the
    // last.
    if (at && focus_.index) focus_.index = at;
    return;
  }
  if (event.type == Event::Type::MouseDown && event.button == 1) {
    if (const auto at = ui::level_list_item_at(layout, choices_.size(), event.x, event.y)) run(game, *at);
    return;
  }
  const ui::MenuKey key = ui::menu_key(event);
  if (key == ui::MenuKey::None) return;
  if (key == ui::MenuKey::Confirm) {
    if (focus_.index) run(game, *focus_.index);
    return;
  }
  const auto before = focus_.index;
  // Up and Left step back, other keys that get here step forward. The count includes the back row:
  // three levels make four items, 0 to 3.
  focus_.move(key == ui::MenuKey::Up || key == ui::MenuKey::Left ? -1 : 1, count);
  hear_focus_move(effects, before, focus_.index);
}

void LevelsMenu::run(LevelGame& game, std::size_t item) {
  if (item >= choices_.size()) {
    game.session().effects.play(sound::SoundCue::MenuBack);
    close();
    return;
  }
  choose(game, item);
}

void LevelsMenu::choose(LevelGame& game, std::size_t i) {
  sound::SoundEffects& effects = game.session().effects;
  const LevelChoice& choice = choices_.at(i);
  try {
    // The file is read again, since it may have changed after listing. Loading finishes before the
    // replacement begins, so a file that does not load leaves the current level and the open list
    // as they were.
    game.replace_level(levels::load_level(choice.file));
  } catch (const std::exception&) {
    // Listed with its message; said again if it broke since the listing.
    const std::string error = platform::exception_message_line(std::current_exception());
    std::cout << "[LEVELS] refused " << choice.file.string() << ": " << error << std::endl;
    effects.play(sound::SoundCue::MenuRefused);
    game.session().menu.error = error;
    return;
  }
  effects.play(sound::SoundCue::MenuPress);
  std::cout << "[LEVELS] chosen " << choice.file.string() << std::endl;
  close();
  // Comes after the replacement, because the session looks for the slot by the id of the level now
  // in the game.
  game.session().level_changed(game);
}

void LevelsMenu::draw(LevelGame& game, platform::Surface& screen) {
  std::vector<ui::LevelRow> rows;
  rows.reserve(choices_.size());
  // The rows point at the pictures inside choices_ without copying them, so the list must not be
  // rebuilt before they are drawn.
  for (const LevelChoice& c : choices_) rows.push_back({c.name, c.preview ? &*c.preview : nullptr, c.error});
  const auto layout = ui::level_list_layout(screen.width(), screen.height(), rows.size(), focus_.index);
  const auto& panel = *game.view().panels.message;
  ui::draw_level_list(screen, *panel.font(), *panel.title_font(), rows, layout, focus_.index);
}

}  // namespace game
