#pragma once
// The campaign's last screen: the ending's picture fitted over black and the
// one button that leaves the game.

#include <filesystem>
#include <memory>

#include "platform/font.hpp"
#include "platform/surface.hpp"
#include "ui/art_screen.hpp"

namespace ui {

inline constexpr int ENDING_BUTTON_W = 280, ENDING_BUTTON_H = 48;
inline constexpr int ENDING_BUTTON_BOTTOM_GAP = 12;  // from the screen's bottom
inline constexpr platform::Color ENDING_BUTTON_VEIL{0, 0, 0, 175};
inline constexpr const char* ENDING_QUIT_LABEL = "Выйти из игры";
inline constexpr platform::Color ENDING_FOCUS_OUTLINE{236, 226, 200, 255};

// The quit button, its bottom centre above the screen's bottom centre.
platform::Rect ending_button_rect(int screen_w, int screen_h);

class EndingScreen {
 public:
  // Draws `picture` (prepared again only when it changes; the scaling
  // follows the screen size) and the quit button, outlined when the keys
  // (the d-pad) focused it; returns the button.
  platform::Rect draw(platform::Surface& screen, const std::filesystem::path& picture, const platform::Font& font,
                      bool focused = false);

 private:
  std::filesystem::path shown_;
  std::unique_ptr<ArtScreen> art_;
};

}  // namespace ui
