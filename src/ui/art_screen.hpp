#pragma once
// One full-screen picture (pause, death) fitted to the screen, keeping its
// proportions, over a dark fill. Scaled once per screen size.

#include <filesystem>

#include "platform/image.hpp"
#include "platform/surface.hpp"

namespace ui {

class ArtScreen {
 public:
  explicit ArtScreen(const std::filesystem::path& path);
  void draw(platform::Surface& screen);

 private:
  platform::Image source_;
  int screen_w_ = -1, screen_h_ = -1;
  int x_ = 0, y_ = 0;
  platform::Surface scaled_;
};

}  // namespace ui
