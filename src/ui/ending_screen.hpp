#pragma once
// The campaign's last screen: the ending's picture fitted over black, the
// epilogue's few lines over it, and the one button that leaves the game.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/font.hpp"
#include "platform/surface.hpp"
#include "ui/art_screen.hpp"
#include "ui/palette.hpp"

namespace ui {

inline constexpr int ENDING_BUTTON_W = 280, ENDING_BUTTON_H = 48;
inline constexpr int ENDING_BUTTON_BOTTOM_GAP = 12;  // from the screen's bottom
inline constexpr const char* ENDING_QUIT_LABEL = "Выйти из игры";

// The epilogue's box: across the picture's upper part, as tall as its lines need.
platform::Rect epilogue_rect(int screen_w, int screen_h, int text_height);

// The quit button, its bottom centre above the screen's bottom centre.
platform::Rect ending_button_rect(int screen_w, int screen_h);

class EndingScreen {
 public:
  // Draws `picture` (prepared again only when it changes; the scaling
  // follows the screen size) and the quit button, outlined when the keys
  // (the d-pad) focused it; returns the button.
  platform::Rect draw(platform::Surface& screen, const std::filesystem::path& picture, const platform::Font& font,
                      bool focused = false);
  // The lines drawn over the picture, each a paragraph; none by default.
  void set_epilogue(std::vector<std::string> lines);
  // The box the last draw gave the epilogue; empty without one.
  const platform::Rect& epilogue_box() const { return epilogue_box_; }

 private:
  void draw_epilogue(platform::Surface& screen);

  std::vector<std::string> epilogue_;
  // The wrapped lines as drawn, made again when the lines or the width change.
  std::vector<platform::Surface> rendered_;
  int rendered_width_ = -1, line_skip_ = 0;
  platform::Rect epilogue_box_{};
  std::filesystem::path shown_;
  std::unique_ptr<ArtScreen> art_;
};

}  // namespace ui
