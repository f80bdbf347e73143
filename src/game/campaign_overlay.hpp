#pragma once
// The campaign's panels over play: the morning and evening panels, the sleep
// veil and the ending. While one is up it takes every event, and a click on
// a button (or the focused one's confirm key) runs its action.

#include <memory>

#include "game/play_view.hpp"

namespace game {

std::unique_ptr<Overlay> make_campaign_overlay();

}  // namespace game
