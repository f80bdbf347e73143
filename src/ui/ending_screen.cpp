#include "ui/ending_screen.hpp"

#include "platform/draw.hpp"
#include "ui/skin.hpp"

namespace ui {

platform::Rect ending_button_rect(int screen_w, int screen_h) {
  return {screen_w / 2 - ENDING_BUTTON_W / 2, screen_h - ENDING_BUTTON_BOTTOM_GAP - ENDING_BUTTON_H, ENDING_BUTTON_W,
          ENDING_BUTTON_H};
}

platform::Rect EndingScreen::draw(platform::Surface& screen, const std::filesystem::path& picture,
                                  const platform::Font& font, bool focused) {
  if (!art_ || picture != shown_) {
    art_ = std::make_unique<ArtScreen>(picture, platform::Color{0, 0, 0, 255});
    shown_ = picture;
  }
  art_->draw(screen);
  const platform::Rect button = ending_button_rect(screen.width(), screen.height());
  platform::overlay_rect(screen, button, ENDING_BUTTON_VEIL);
  fitted_text(screen, font, ENDING_QUIT_LABEL, button);
  if (focused) platform::outline_rounded_rect(screen, button, 0, 2, ENDING_FOCUS_OUTLINE);
  return button;
}

}  // namespace ui
