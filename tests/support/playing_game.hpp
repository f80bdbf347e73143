#pragma once
// A game past its title menu, the way --check and --frames start one.

#include <memory>

#include "game/level_game.hpp"

namespace test_support {

inline std::unique_ptr<game::LevelGame> playing(std::unique_ptr<game::LevelGame> game) {
  game->session().start_without_menu(*game);
  return game;
}

}  // namespace test_support
