#pragma once
// One full-screen picture (pause, death) fitted to the screen, keeping its
// proportions, over a dark fill. Scaled once per screen size.

#include <filesystem>

#include "platform/image.hpp"
#include "platform/surface.hpp"
#include "ui/palette.hpp"

namespace ui {

class ArtScreen {
 public:
  // `backdrop` fills what the picture leaves free and shows through its
  // transparent pixels.
  explicit ArtScreen(const std::filesystem::path& path, platform::Color backdrop = ART_BACKDROP);
  void draw(platform::Surface& screen);

 private:
  platform::Color backdrop_;
  platform::Image source_;
  int screen_w_ = -1, screen_h_ = -1;
  int x_ = 0, y_ = 0;
  platform::Surface scaled_;
};

}  // namespace ui
